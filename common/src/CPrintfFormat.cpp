/*
 * Expands a small set of printf conversions from a list of typed arguments. Format walks the
 * pattern, ParseConversion recognises what follows a percent sign, and Number writes numeric
 * arguments, with RoundedAsRead for halves that go away from zero. A conversion whose argument is
 * missing or of another kind stays in the output as written, so an argument is never read as the
 * wrong type.
 */
#include "VelUtilities/CPrintfFormat.h"

#include "VelUtilities/DecimalRounding.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace {

// One recognised conversion at the start of a pattern's tail (after its "%").
struct Conversion {
    CPrintfFormat::Arg::Kind kind;
    int precision;      // decimals of a double
    std::size_t length; // characters after the "%"
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Flags and widths are not recognised, so "5d" gives nullopt. The tail ".2f" gives a double with
// precision 2 and length 3. Characters after the conversion are left for Format to copy.
std::optional<Conversion> ParseConversion(std::string_view tail)
{
    using Kind = CPrintfFormat::Arg::Kind;
    if (tail.starts_with('s')) return Conversion{Kind::Text, 0, 1};
    if (tail.starts_with('d')) return Conversion{Kind::Int, 0, 1};
    if (tail.starts_with('u')) return Conversion{Kind::UInt, 0, 1};
    if (tail.starts_with("ld")) return Conversion{Kind::Long, 0, 2};

    std::size_t at = 0;
    // Six decimals apply when no precision is written, as in printf. A lone point, as in "%.f",
    // means none.
    int precision = 6;
    if (tail.starts_with('.')) {
        at = 1;
        precision = 0;
        while (at < tail.size() && IsDigit(tail[at])) {
            // The digits start at index 1, so a digit at index 3 is the third. This caps the
            // precision at 99, which the buffer in Number relies on.
            if (at == 3) return std::nullopt; // more than two digits
            precision = precision * 10 + (tail[at] - '0');
            ++at;
        }
    }
    const std::string_view letters = tail.substr(at);
    if (letters.starts_with('f')) return Conversion{Kind::Double, precision, at + 1};
    if (letters.starts_with("lf")) return Conversion{Kind::Double, precision, at + 2};
    return std::nullopt;
}

// `value` in fixed notation with `precision` decimals, its halves rounded
// away from zero; "" when it is no finite number.
std::string RoundedAsRead(double value, int precision)
{
    std::string whole, fraction;
    // The magnitude is rounded and the sign put back afterwards, which makes halves move away from
    // zero on both sides.
    if (!decimal_rounding::Round(std::fabs(value), precision, whole, fraction)) return {};
    // A value that rounds to zero keeps no sign.
    const bool zero = whole.find_first_not_of('0') == std::string::npos &&
                      fraction.find_first_not_of('0') == std::string::npos;
    // With -0.004 and two decimals the parts are "0" and "00", so the result is "0.00" and not
    // "-0.00".
    return (value < 0 && !zero ? "-" : "") + whole + (precision > 0 ? "." + fraction : std::string());
}

std::string Number(const CPrintfFormat::Arg& arg, int precision, std::string_view decimalSeparator,
                   CPrintfFormat::Halves halves)
{
    // Room for the largest double in fixed notation with 99 decimals.
    char text[512];
    std::to_chars_result written{};
    switch (arg.GetKind()) {
    case CPrintfFormat::Arg::Kind::Double:
        if (halves == CPrintfFormat::Halves::AwayFromZero) {
            // An empty result means the value is not finite. It then falls through to
            // std::to_chars below, which writes infinities and NaN as text.
            if (std::string rounded = RoundedAsRead(arg.Double(), precision); !rounded.empty()) {
                if (decimalSeparator != ".")
                    if (const std::size_t point = rounded.find('.'); point != std::string::npos)
                        rounded.replace(point, 1, decimalSeparator);
                return rounded;
            }
        }
        written = std::to_chars(text, text + sizeof text, arg.Double(), std::chars_format::fixed, precision);
        break;
    case CPrintfFormat::Arg::Kind::UInt: written = std::to_chars(text, text + sizeof text, arg.UnsignedValue()); break;
    // Serves Int and Long. Text does not get here, because Format appends it directly.
    default: written = std::to_chars(text, text + sizeof text, arg.Integer()); break;
    }
    std::string result(text, written.ptr);
    if (arg.GetKind() == CPrintfFormat::Arg::Kind::Double && decimalSeparator != ".") {
        // std::to_chars ignores the locale and writes a point, so there is at most one to replace.
        // Whole numbers, infinities and NaN have none.
        const std::size_t point = result.find('.');
        if (point != std::string::npos) result.replace(point, 1, decimalSeparator);
    }
    return result;
}

} // namespace

std::string CPrintfFormat::Format(std::string_view pattern, const std::vector<Arg>& args,
                                  std::string_view decimalSeparator, Halves halves)
{
    std::string out;
    out.reserve(pattern.size());
    std::size_t next = 0; // the argument the next conversion takes
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        const std::string_view tail = pattern.substr(i + 1);
        if (tail.starts_with('%')) {
            out += '%';
            ++i;
            continue;
        }
        const std::optional<Conversion> conversion = ParseConversion(tail);
        // Only the percent sign is written and no argument is used up; the loop then copies the
        // rest as plain text. "50% off" therefore comes out unchanged.
        if (!conversion) {
            out += '%';
            continue;
        }
        const Arg* arg = next < args.size() ? &args[next] : nullptr;
        // Moves on even when the argument is missing or of the wrong kind, so that later
        // conversions still meet the arguments in their own positions.
        ++next;
        if (!arg || arg->GetKind() != conversion->kind)
            out.append(pattern.substr(i, conversion->length + 1));
        else if (arg->GetKind() == Arg::Kind::Text)
            out += arg->Text();
        else
            out += Number(*arg, conversion->precision, decimalSeparator, halves);
        // Skips the conversion's characters, while the loop's own increment passes the percent
        // sign. For "%.2f" that is 3 plus 1.
        i += conversion->length;
    }
    return out;
}
