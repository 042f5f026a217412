#pragma once
// The patient's blood-glucose targets (high, low, hypo) in the display unit.
#include "reports/screens/src/blocks/CBlockProfile.h"

class CBlockBgTargets : public CBlockProfile {
public:
    using CBlockProfile::CBlockProfile;
    int Draw(platform::gdi::CDC* dc, platform::print::CPrintInfo* info, const platform::gdi::CRect& rect) override;
    int Height(platform::gdi::CDC* dc) override;
};
