/*
 * Draws a heading and one line per tip, so its height changes with the patient's tip count.
 */
#pragma once
// The tip messages the meter shows.
#include "reports/screens/src/blocks/CBlockProfile.h"

class CBlockTips : public CBlockProfile {
public:
    using CBlockProfile::CBlockProfile;
    int Draw(platform::gdi::CDC* dc, platform::print::CPrintInfo* info, const platform::gdi::CRect& rect) override;
    int Height(platform::gdi::CDC* dc) override;
};
