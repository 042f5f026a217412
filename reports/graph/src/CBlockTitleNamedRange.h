#pragma once
// The title band of a printed graph report whose setting narrows or splits
// its readings (a day filter, a comparison): the title's two lines and,
// under them in the range font, the range's first and last date with the
// setting's name.
#include "VelReport/CBlockTitleWithRange.h"

#include <string>

class CBlockTitleNamedRange : public CBlockTitleWithRange {
public:
    CBlockTitleNamedRange(CReportPrinted* report, std::string settingName);

protected:
    std::string RangeLine() const override;

private:
    std::string m_settingName;
};
