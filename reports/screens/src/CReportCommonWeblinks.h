#pragma once
// The web-links screen's report model: the report library's model as it is
// (the screen shows no patient data; its name is the report's title).
#include "VelReport/CReportCommon.h"

class CReportCommonWeblinks : public CReportCommon {
public:
    ~CReportCommonWeblinks() override = default;
};
