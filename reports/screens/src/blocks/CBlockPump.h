#pragma once
// The pump status (index 0) and basal profile `index` with its segments while the pump is on.
#include "reports/screens/src/blocks/CBlockProfile.h"

class CBlockPump : public CBlockProfile {
public:
    CBlockPump(CReportPrinted* report, int index) : CBlockProfile(report), index_(index) {}
    int Draw(platform::gdi::CDC* dc, platform::print::CPrintInfo* info, const platform::gdi::CRect& rect) override;
    int Height(platform::gdi::CDC* dc) override;

private:
    int index_;
};
