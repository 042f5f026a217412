#pragma once
// The time list's fields: hour ("h" on the 12-hour clock, "H" on the
// 24-hour clock), minute ("m") and the AM/PM designator, the tag ("t").
#include "controls/dedit/CPelDEditField.h"

class CPelDEditHourField : public CPelDEditField {
public:
    std::size_t FindStart(const std::u32string& format) const override { return format.find_first_of(U"hH"); }
    void Increment() override { Step(DEditMember::Hour, 1, 0, 23); }
    void Decrement() override { Step(DEditMember::Hour, -1, 0, 23); }

protected:
    std::u32string ValueMask() const override;
    std::u32string ValueText() const override;
    std::size_t ValueLength(std::u32string_view rest, const std::u32string* nextPrefix) const override;
    void ReadValue(std::u32string_view value) override;

private:
    bool TwelveHour() const { return !GetSpecifier().empty() && GetSpecifier()[0] == U'h'; }
};

class CPelDEditMinuteField : public CPelDEditField {
public:
    std::size_t FindStart(const std::u32string& format) const override { return format.find(U'm'); }
    void Increment() override { Step(DEditMember::Minute, 1, 0, 59); }
    void Decrement() override { Step(DEditMember::Minute, -1, 0, 59); }

protected:
    std::u32string ValueMask() const override;
    std::u32string ValueText() const override;
    std::size_t ValueLength(std::u32string_view rest, const std::u32string* nextPrefix) const override;
    void ReadValue(std::u32string_view value) override;
};

class CPelDEditTagField : public CPelDEditField {
public:
    // Reads the designators before cutting the field from the format.
    void Init(std::u32string& format, CPelDEditFieldOwner* owner) override;
    std::size_t FindStart(const std::u32string& format) const override { return format.find(U't'); }
    // Both directions switch the half of the day.
    void Increment() override { Owner().ChangeMember(DEditMember::Hour, Toggled()); }
    void Decrement() override { Owner().ChangeMember(DEditMember::Hour, Toggled()); }
    // The first letter of a designator ("a", "p" in English, either case)
    // puts the time in that half of the day; a letter both designators start
    // with says nothing.
    bool TakeLetter(char32_t typed) override;

protected:
    std::u32string ValueMask() const override;
    std::u32string ValueText() const override;
    std::size_t ValueLength(std::u32string_view rest, const std::u32string* nextPrefix) const override;
    void ReadValue(std::u32string_view value) override;

private:
    // The hour in the other half of the day.
    short Toggled() const;
    bool Afternoon() const { return Owner().GetMember(DEditMember::Hour) >= 12; }

    std::u32string am_, pm_;
    std::size_t longer_ = 0;
};
