#include "controls/dedit/CPelDEditDateFields.h"

#include "controls/elements/Utf8Chars.h"
#include "platform/sys/Clock.h"

#include <algorithm>

using platform::locale::LocaleItem;

std::u32string CPelDEditDayField::ValueMask() const
{
    const int l = EffectiveLength();
    return l >= 1 && l <= 4 ? U"##" : U"";
}

std::u32string CPelDEditDayField::ValueText() const
{
    const int l = EffectiveLength();
    if (l < 1 || l > 4) return {};
    return DEditDigits(Owner().GetMember(DEditMember::Day), kNumberWidth);
}

std::size_t CPelDEditDayField::ValueLength(std::u32string_view rest, const std::u32string*) const
{
    return ReadDEditNumber(rest, 2).used;
}

void CPelDEditDayField::ReadValue(std::u32string_view value)
{
    Owner().StoreMember(DEditMember::Day, short(ReadDEditNumber(value, 2).value));
}

const std::array<std::u32string, CPelDEditMonthField::kMonthCount>& CPelDEditMonthField::Names(bool abbreviated) const
{
    auto& names = abbreviated ? abbreviated_ : full_;
    bool& have = abbreviated ? haveAbbreviated_ : haveFull_;
    if (!have) {
        for (int m = 1; m <= kMonthCount; ++m)
            names[std::size_t(m - 1)] = pel::DecodeUtf8(DEditLocaleString(
                abbreviated ? platform::locale::AbbrevMonthNameItem(m) : platform::locale::MonthNameItem(m), Owner()));
        have = true;
    }
    return names;
}

std::size_t CPelDEditMonthField::LongestFullName() const
{
    std::size_t longest = 0;
    for (const auto& name : Names(false)) longest = std::max(longest, name.size());
    return longest;
}

std::u32string CPelDEditMonthField::ValueMask() const
{
    switch (EffectiveLength()) {
    case 1:
    case 2: return U"##";
    case 3: return U"YYY";
    case 4: return std::u32string(LongestFullName(), U'Y');
    default: return {};
    }
}

std::u32string CPelDEditMonthField::ValueText() const
{
    const int month = Owner().GetMember(DEditMember::Month);
    const bool named = month >= 1 && month <= kMonthCount;
    switch (EffectiveLength()) {
    case 1:
    case 2: return DEditDigits(month, kNumberWidth);
    case 3: return named ? Names(true)[std::size_t(month - 1)] : U"000";
    case 4: return named ? Names(false)[std::size_t(month - 1)] : U"";
    default: return {};
    }
}

std::size_t CPelDEditMonthField::ValueLength(std::u32string_view rest, const std::u32string* nextPrefix) const
{
    switch (EffectiveLength()) {
    case 1:
    case 2: return ReadDEditNumber(rest, 2).used;
    case 3: return DEditNameLength(rest, nextPrefix, 3);
    case 4: return DEditNameLength(rest, nextPrefix, rest.size());
    default: return 0;
    }
}

void CPelDEditMonthField::ReadValue(std::u32string_view value)
{
    const int l = EffectiveLength();
    if (l == 1 || l == 2) {
        Owner().StoreMember(DEditMember::Month, short(ReadDEditNumber(value, 2).value));
        return;
    }
    if (l != 3 && l != 4) return;
    const std::string typed = pel::EncodeUtf8(value);
    const auto& names = Names(l == 3);
    for (int m = 1; m <= kMonthCount; ++m)
        if (platform::locale::EqualNoCase(typed, pel::EncodeUtf8(names[std::size_t(m - 1)]))) {
            Owner().StoreMember(DEditMember::Month, short(m));
            return;
        }
}

int CPelDEditYearField::EffectiveLength() const
{
    return Owner().GetForceFourDigitYears() ? 4 : int(GetSpecifier().size());
}

std::u32string CPelDEditYearField::ValueMask() const
{
    switch (EffectiveLength()) {
    case 1: return U"#";
    case 2: return U"##";
    case 4: return U"####";
    default: return {};
    }
}

std::u32string CPelDEditYearField::ValueText() const
{
    const int year = Owner().GetMember(DEditMember::Year);
    switch (EffectiveLength()) {
    case 1: return DEditDigits(year % 10, 1);
    case 2: return DEditDigits(year % 100, 2);
    case 4: return DEditDigits(year, 4);
    default: return {};
    }
}

std::size_t CPelDEditYearField::ValueLength(std::u32string_view rest, const std::u32string*) const
{
    const int l = EffectiveLength();
    return l == 1 || l == 2 || l == 4 ? ReadDEditNumber(rest, std::size_t(l)).used : 0;
}

void CPelDEditYearField::ReadValue(std::u32string_view value)
{
    const int l = EffectiveLength();
    const DEditNumber read = ReadDEditNumber(value, std::size_t(std::max(l, 0)));
    const long number = read.value;
    const int shown = Owner().GetMember(DEditMember::Year);
    long year = 0;
    switch (l) {
    case 1:
    case 2: {
        // No digits is no year, not the first year of a century.
        if (read.used == 0) break;
        // Digits the user left as they were keep the year's century (or decade).
        const int modulus = l == 1 ? 10 : 100;
        if (number == shown % modulus) return;
        if (l == 1) {
            const int current = platform::sys::GetLocalTime().wYear;
            year = number + (current - current % 10);
        } else {
            year = number < 70 ? 2000 + number : 1900 + number;
        }
        break;
    }
    case 4: year = number; break;
    default: year = 0; break;
    }
    Owner().StoreMember(DEditMember::Year, short(year));
}
