#pragma once
// The patient's address: the record given through IPatientOverride, else the stored one.
#include "reports/screens/src/blocks/CBlockProfile.h"

class CBlockAddress : public CBlockProfile {
public:
    using CBlockProfile::CBlockProfile;
    int Draw(platform::gdi::CDC* dc, platform::print::CPrintInfo* info, const platform::gdi::CRect& rect) override;
    int Height(platform::gdi::CDC* dc) override;
};
