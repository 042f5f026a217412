#pragma once
// The regimen defaults of one time block (1 to 8): doses, exercise, carbohydrates, events.
#include "reports/screens/src/blocks/CBlockProfile.h"

class CBlockRegimen : public CBlockProfile {
public:
    CBlockRegimen(CReportPrinted* report, std::int16_t timeBlock) : CBlockProfile(report), index_(timeBlock) {}
    int Draw(platform::gdi::CDC* dc, platform::print::CPrintInfo* info, const platform::gdi::CRect& rect) override;
    int Height(platform::gdi::CDC* dc) override;

private:
    int index_;
};
