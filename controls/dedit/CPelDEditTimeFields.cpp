#include "controls/dedit/CPelDEditTimeFields.h"

#include "controls/elements/Utf8Chars.h"

#include <algorithm>

using platform::locale::LocaleItem;

std::u32string CPelDEditHourField::ValueMask() const
{
    const int l = EffectiveLength();
    return l == 1 || l == 2 ? U"##" : U"";
}

std::u32string CPelDEditHourField::ValueText() const
{
    const int l = EffectiveLength();
    if (l != 1 && l != 2) return {};
    int hour = Owner().GetMember(DEditMember::Hour);
    if (TwelveHour()) {
        hour %= 12;
        if (hour == 0) hour = 12;
    }
    return DEditDigits(hour, kNumberWidth);
}

std::size_t CPelDEditHourField::ValueLength(std::u32string_view rest, const std::u32string*) const
{
    return ReadDEditNumber(rest, 2).used;
}

void CPelDEditHourField::ReadValue(std::u32string_view value)
{
    const long number = ReadDEditNumber(value, 2).value;
    if (!TwelveHour()) {
        Owner().StoreMember(DEditMember::Hour, short(number));
        return;
    }
    // The 12-hour clock keeps the half of the day; the tag field switches it.
    const int old = Owner().GetMember(DEditMember::Hour);
    Owner().StoreMember(DEditMember::Hour, short(number % 12 + 12 * (old / 12)));
}

std::u32string CPelDEditMinuteField::ValueMask() const
{
    const int l = EffectiveLength();
    return l == 1 || l == 2 ? U"##" : U"";
}

std::u32string CPelDEditMinuteField::ValueText() const
{
    const int l = EffectiveLength();
    return l == 1 || l == 2 ? DEditDigits(Owner().GetMember(DEditMember::Minute), kNumberWidth) : U"";
}

std::size_t CPelDEditMinuteField::ValueLength(std::u32string_view rest, const std::u32string*) const
{
    const int l = EffectiveLength();
    return l == 1 || l == 2 ? ReadDEditNumber(rest, 2).used : 0;
}

void CPelDEditMinuteField::ReadValue(std::u32string_view value)
{
    const int l = EffectiveLength();
    if (l == 1 || l == 2) Owner().StoreMember(DEditMember::Minute, short(ReadDEditNumber(value, 2).value));
}

void CPelDEditTagField::Init(std::u32string& format, CPelDEditFieldOwner* owner)
{
    am_ = pel::DecodeUtf8(DEditLocaleString(LocaleItem::AMDesignator, *owner));
    pm_ = pel::DecodeUtf8(DEditLocaleString(LocaleItem::PMDesignator, *owner));
    longer_ = std::max(am_.size(), pm_.size());
    CPelDEditField::Init(format, owner);
}

std::u32string CPelDEditTagField::ValueMask() const
{
    switch (EffectiveLength()) {
    case 1: return U"Y";
    case 2: return std::u32string(longer_, U'Y');
    default: return {};
    }
}

std::u32string CPelDEditTagField::ValueText() const
{
    const std::u32string& designator = Afternoon() ? pm_ : am_;
    switch (EffectiveLength()) {
    case 1: return designator.substr(0, 1);
    case 2: return designator;
    default: return {};
    }
}

std::size_t CPelDEditTagField::ValueLength(std::u32string_view rest, const std::u32string* nextPrefix) const
{
    switch (EffectiveLength()) {
    case 1: return DEditNameLength(rest, nextPrefix, 1);
    case 2: return DEditNameLength(rest, nextPrefix, longer_);
    default: return 0;
    }
}

void CPelDEditTagField::ReadValue(std::u32string_view value)
{
    const int l = EffectiveLength();
    if (l != 1 && l != 2) return;
    // The one-letter tag shows the designators' first letters, so it reads them.
    auto matches = [&](const std::u32string& designator) {
        const std::u32string shown = l == 1 ? designator.substr(0, 1) : designator;
        return !value.empty() && platform::locale::EqualNoCase(pel::EncodeUtf8(value), pel::EncodeUtf8(shown));
    };
    // Reading writes the member directly, like every field's parse.
    if ((matches(am_) && Afternoon()) || (!matches(am_) && matches(pm_) && !Afternoon()))
        Owner().StoreMember(DEditMember::Hour, Toggled());
}

bool CPelDEditTagField::TakeLetter(char32_t typed)
{
    if (EffectiveLength() != 1 && EffectiveLength() != 2) return false;
    const std::string letter = pel::EncodeUtf8(std::u32string(1, typed));
    auto startsWith = [&](const std::u32string& designator) {
        return !designator.empty() &&
               platform::locale::EqualNoCase(letter, pel::EncodeUtf8(designator.substr(0, 1)));
    };
    const bool am = startsWith(am_), pm = startsWith(pm_);
    if (am == pm) return false;
    const int hour = Owner().GetMember(DEditMember::Hour);
    if (hour < 0 || hour >= 24)
        Owner().ChangeMember(DEditMember::Hour, short(pm ? 12 : 0)); // no hour yet: the half's first
    else if (Afternoon() != pm)
        Owner().ChangeMember(DEditMember::Hour, Toggled());
    return true;
}

short CPelDEditTagField::Toggled() const
{
    const int hour = Owner().GetMember(DEditMember::Hour);
    if (hour < 0) return 12;
    if (hour >= 24) return 11;
    return short(hour < 12 ? hour + 12 : hour - 12);
}
