#pragma once
// The patient's work days and days off.
#include "reports/screens/src/blocks/CBlockProfile.h"

class CBlockWorkdays : public CBlockProfile {
public:
    using CBlockProfile::CBlockProfile;
    int Draw(platform::gdi::CDC* dc, platform::print::CPrintInfo* info, const platform::gdi::CRect& rect) override;
    int Height(platform::gdi::CDC* dc) override;
};
