#pragma once
// One assigned physician (the heading above the first only).
#include "reports/screens/src/blocks/CBlockProfile.h"

class CBlockPhysician : public CBlockProfile {
public:
    CBlockPhysician(CReportPrinted* report, int index) : CBlockProfile(report), index_(index) {}
    int Draw(platform::gdi::CDC* dc, platform::print::CPrintInfo* info, const platform::gdi::CRect& rect) override;
    int Height(platform::gdi::CDC* dc) override;

private:
    // The physician's lines in print order (empty ones print nothing); none
    // when the patient has no physician at this index.
    std::vector<std::string> Lines() const;

    int index_;
};
