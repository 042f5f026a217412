#pragma once
// The settings page of reports whose only setting is the date range
// (template 7004): the hypo-measurements report and the grid reports that
// name it. Apply writes the range to every object.
#include "reports/graph/src/pages/CReportSettingsPage.h"

class CReportTimeRangeOnlyPage : public CReportSettingsPage {
public:
    enum { IDD = 7004, IDC_GROUP_PLACE = 208 };

    CReportTimeRangeOnlyPage() : CReportSettingsPage(IDD, IDC_GROUP_PLACE, 0) {}

protected:
    void ApplyChanges() override
    {
        if (!Group()) return;
        ForEachObject([this](VELGRIDREPORTSLib::IOrvReportSettings& settings) { ApplyRange(settings); });
    }
};
