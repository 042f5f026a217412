#pragma once
// The date list's fields: day ("d"), month ("M": digits, or the locale's
// abbreviated or full names) and year ("y": one, two or four digits).
#include "controls/dedit/CPelDEditField.h"

#include <array>

class CPelDEditDayField : public CPelDEditField {
public:
    std::size_t FindStart(const std::u32string& format) const override { return format.find(U'd'); }
    void Increment() override { Step(DEditMember::Day, 1, 1, 31); }
    void Decrement() override { Step(DEditMember::Day, -1, 1, 31); }

protected:
    std::u32string ValueMask() const override;
    std::u32string ValueText() const override;
    std::size_t ValueLength(std::u32string_view rest, const std::u32string* nextPrefix) const override;
    void ReadValue(std::u32string_view value) override;
};

class CPelDEditMonthField : public CPelDEditField {
public:
    // No locale of the table has a thirteenth month, so the count stays 12.
    static constexpr int kMonthCount = 12;

    std::size_t FindStart(const std::u32string& format) const override { return format.find(U'M'); }
    void Increment() override { Step(DEditMember::Month, 1, 1, kMonthCount); }
    void Decrement() override { Step(DEditMember::Month, -1, 1, kMonthCount); }

protected:
    std::u32string ValueMask() const override;
    std::u32string ValueText() const override;
    std::size_t ValueLength(std::u32string_view rest, const std::u32string* nextPrefix) const override;
    void ReadValue(std::u32string_view value) override;

private:
    // The ambient locale's names, read on first use.
    const std::array<std::u32string, kMonthCount>& Names(bool abbreviated) const;
    std::size_t LongestFullName() const;

    mutable std::array<std::u32string, kMonthCount> full_, abbreviated_;
    mutable bool haveFull_ = false, haveAbbreviated_ = false;
};

class CPelDEditYearField : public CPelDEditField {
public:
    std::size_t FindStart(const std::u32string& format) const override { return format.find(U'y'); }
    void Increment() override { Step(DEditMember::Year, 1, 1800, 9999); }
    void Decrement() override { Step(DEditMember::Year, -1, 1800, 9999); }

protected:
    // Four whenever the control forces four-digit years.
    int EffectiveLength() const override;
    std::u32string ValueMask() const override;
    std::u32string ValueText() const override;
    std::size_t ValueLength(std::u32string_view rest, const std::u32string* nextPrefix) const override;
    void ReadValue(std::u32string_view value) override;
};
