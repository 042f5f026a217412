/*
 * Declares a block on the shared profile base that supplies its own drawing and its own height
 * measurement.
 */
#pragma once
// The names of the patient's events.
#include "reports/screens/src/blocks/CBlockProfile.h"

class CBlockEvents : public CBlockProfile {
public:
    using CBlockProfile::CBlockProfile;
    int Draw(platform::gdi::CDC* dc, platform::print::CPrintInfo* info, const platform::gdi::CRect& rect) override;
    int Height(platform::gdi::CDC* dc) override;
};
