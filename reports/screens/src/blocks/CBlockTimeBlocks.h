#pragma once
// The patient's time blocks, night first, each with its range of times.
#include "reports/screens/src/blocks/CBlockProfile.h"

class CBlockTimeBlocks : public CBlockProfile {
public:
    using CBlockProfile::CBlockProfile;
    int Draw(platform::gdi::CDC* dc, platform::print::CPrintInfo* info, const platform::gdi::CRect& rect) override;
    int Height(platform::gdi::CDC* dc) override;
};
