#pragma once
// A system-data object served from the test process in place of the store's
// server while a FakeSystemData lives: it records the locales it is given and
// computes the relative date ranges with the store's own rules from the
// platform clock, or fails with the code a test sets. It converts the first
// unknown insulin to Humalog, as an old insulin conversion would.
#include "VelOrviaData/VelOrviaData.h"

#include <vector>

class FakeSystemData {
public:
    FakeSystemData();
    ~FakeSystemData();
    FakeSystemData(const FakeSystemData&) = delete;
    FakeSystemData& operator=(const FakeSystemData&) = delete;

    // Locales passed to ILocale::SetLocale of every object made so far.
    const std::vector<std::uint32_t>& Locales() const;
    // What the objects' GetDateTimeForRange answers instead of computing (S_OK: compute).
    void FailRanges(HRESULT code);
    // Makes creation fail with `code` (S_OK: succeed).
    void FailCreation(HRESULT code);
    // How many GetDateTimeForRange calls the objects answered.
    int RangeCalls() const;
};
