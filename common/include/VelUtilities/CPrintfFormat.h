#pragma once
// Fills the printf-style patterns of the satellite bundles (tooltips, labels,
// axis titles, pictures built from parts) from a typed argument list. The
// patterns are translators' texts, so a pattern that asks for more arguments,
// or other kinds, than the code passes must never read past the list or
// misread an argument: the conversion then stays in the result as written.
//
//   %s   text                  %d   int          %u   unsigned    %ld  long
//   %f   %lf   double with 6 decimals;  %.Nf  %.Nlf  with N decimals (N 0..99)
//   %%   a percent sign
//
// Conversions take the arguments in order. A conversion whose turn finds no
// argument left, or an argument of another kind, stays as written; its
// argument is used up all the same, so the conversions after it keep their
// pairing. Anything else after a "%" (flags, widths, other letters) is plain
// text and takes no argument. Arguments the pattern does not ask for are left
// unused. Texts are inserted as they are, never read as patterns.
//
// Numbers are written with a point, whatever the process locale says, or with
// the decimal separator the caller gives (a label shown in the user's locale).
// A double is rounded as its binary value lies, or, when the caller asks,
// as a reader rounds it (DecimalRounding.h): a label showing a figure that a
// number text shows elsewhere rounds it as that text does.
#include <string>
#include <string_view>
#include <vector>

class CPrintfFormat {
public:
    // One argument with its kind, fixed by the type the caller passes.
    class Arg {
    public:
        enum class Kind { Text, Int, UInt, Long, Double };

        Arg(const char* text) : kind_(Kind::Text), text_(text ? text : "") {}
        Arg(std::string_view text) : kind_(Kind::Text), text_(text) {}
        Arg(const std::string& text) : kind_(Kind::Text), text_(text) {}
        Arg(int value) : kind_(Kind::Int), integer_(value) {}
        Arg(unsigned value) : kind_(Kind::UInt), unsignedValue_(value) {}
        Arg(long value) : kind_(Kind::Long), integer_(value) {}
        Arg(double value) : kind_(Kind::Double), double_(value) {}
        Arg(bool) = delete; // a flag is no number: say which one is meant

        Kind GetKind() const { return kind_; }
        const std::string& Text() const { return text_; }
        long Integer() const { return integer_; }
        unsigned UnsignedValue() const { return unsignedValue_; }
        double Double() const { return double_; }

    private:
        Kind kind_;
        std::string text_;
        long integer_ = 0;
        unsigned unsignedValue_ = 0;
        double double_ = 0;
    };

    enum class Halves { AsTheBinaryValueLies, AwayFromZero };

    static std::string Format(std::string_view pattern, const std::vector<Arg>& args,
                              std::string_view decimalSeparator = ".",
                              Halves halves = Halves::AsTheBinaryValueLies);
};
