#pragma once
// One field of the date/time edit's text: the literal prefix before it and
// the run of its picture letter ("dd", "yyyy"). A field formats its member of
// the control, reads it back from typed text, measures its part of the text
// and steps its member. Texts count characters (UTF-32 inside); `Parse`,
// `Locate` and `GetLength` consume what they recognise from the front of the
// text, so a list calls them field after field on one copy.
#include "controls/dedit/CPelDEditFieldOwner.h"

#include <string>
#include <string_view>

class CPelDEditField {
public:
    virtual ~CPelDEditField() = default;

    // Cuts the prefix and this field's run of letters from the front of `format`.
    virtual void Init(std::u32string& format, CPelDEditFieldOwner* owner);
    std::u32string GetMask() const { return prefix_ + ValueMask(); }
    std::u32string GetText() const { return prefix_ + ValueText(); }
    const std::u32string& GetPrefix() const { return prefix_; }
    const std::u32string& GetSpecifier() const { return specifier_; }
    // Reads the member from the front of `text` when it starts with the prefix.
    void Parse(std::u32string& text, const std::u32string* nextPrefix);
    // Where `position` lies relative to this field: 0 not here (further on),
    // 1 before the prefix, 2 inside it, 3 at the start of the value, 4 inside
    // it, 5 at its end. Consumes the field and moves `position` past it.
    short Locate(short& position, std::u32string& text, const std::u32string* nextPrefix) const;
    // The characters this field takes from the front of `text` (consumed); 0
    // when the text does not start with the prefix.
    short GetLength(std::u32string& text, const std::u32string* nextPrefix) const;
    virtual void Increment() {}
    virtual void Decrement() {}
    // A typed letter the field acts on (the AM/PM tag takes its designators'
    // first letters); false when the field takes no letters.
    virtual bool TakeLetter(char32_t /*typed*/) { return false; }
    // Where the field's letter first appears in `format`; npos for none.
    virtual std::size_t FindStart(const std::u32string& format) const = 0;

protected:
    // The specifier's length as the field formats it.
    virtual int EffectiveLength() const { return int(specifier_.size()); }
    virtual std::u32string ValueMask() const = 0;
    virtual std::u32string ValueText() const = 0;
    // How many characters of `rest` (the text after the prefix) the value takes.
    virtual std::size_t ValueLength(std::u32string_view rest, const std::u32string* nextPrefix) const = 0;
    // Stores what `value` (the characters ValueLength measured) says.
    virtual void ReadValue(std::u32string_view value) = 0;

    CPelDEditFieldOwner& Owner() const { return *owner_; }
    // Moves `member` by `delta`, kept within [low, high], through the change handling.
    void Step(DEditMember member, int delta, int low, int high) const;

private:
    std::u32string prefix_;
    std::u32string specifier_;
    CPelDEditFieldOwner* owner_ = nullptr; // not owned
};

// Days, months, hours and minutes show two digits even for a one-letter
// picture ("d", "h"): their mask has two digit places, and a shorter text
// would be laid out on it with the next field's digits pulled in ("3/5/2001"
// on "##/##/####" is "35/20/").
inline constexpr int kNumberWidth = 2;

// A number read as the fields read typed digits: within the first `width`
// characters, leading blanks, a sign and the digits up to the first other
// character. `used` counts the characters read, 0 when no digit was found.
struct DEditNumber {
    long value = 0;
    std::size_t used = 0;
};
DEditNumber ReadDEditNumber(std::u32string_view text, std::size_t width);
// `value` in decimal, at least `digits` digits ("%2.2d").
std::u32string DEditDigits(long value, int digits);
// `text` cut to the characters before `nextPrefix` (all without one), at most `limit`.
std::size_t DEditNameLength(std::u32string_view text, const std::u32string* nextPrefix, std::size_t limit);
