#pragma once
// The meter's language and its options as set up for the patient.
#include "reports/screens/src/blocks/CBlockProfile.h"

class CBlockMeterSettings : public CBlockProfile {
public:
    using CBlockProfile::CBlockProfile;
    int Draw(platform::gdi::CDC* dc, platform::print::CPrintInfo* info, const platform::gdi::CRect& rect) override;
    int Height(platform::gdi::CDC* dc) override;
};
