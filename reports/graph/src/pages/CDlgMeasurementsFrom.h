#pragma once
// The day-filter dialog of the average-day settings (template 7005): which
// days the readings come from (all days, one weekday, workdays or non-
// workdays) and the shown level. Sends 20 when the user picks a filter, 21
// and 22 when individual values or ranges.
#include "reports/graph/src/pages/CDlgGraphContained.h"
#include "reports/graph/src/pages/CShownLevelRadios.h"

#include "VelGridReports/VelGridReports.h"
#include "VelUtilities/CPelCombo.h"

class CDlgMeasurementsFrom : public CDlgGraphContained {
public:
    enum { IDD = 7005, IDC_FILTER_LABEL = 1113, IDC_DAY_FILTER = 1114, IDC_LEVEL_LABEL = 1435 };
    enum { NOTIFY_FILTER = 20, NOTIFY_INDIVIDUAL = 21, NOTIFY_RANGES = 22 };

    CDlgMeasurementsFrom();

    // The chosen filter; 7 (all days) until set and without a window.
    VELGRIDREPORTSLib::_E_DATE_RANGE GetDayFilter() const;
    void SetDayFilter(VELGRIDREPORTSLib::_E_DATE_RANGE filter);
    VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE GetShownLevel() const { return radios_.GetLevel(); }
    void SetShownLevel(VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE level) { radios_.SetLevel(level); }

protected:
    bool BuildControls() override;

private:
    CPelCombo filter_;
    CShownLevelRadios radios_;
    VELGRIDREPORTSLib::_E_DATE_RANGE stored_;
};
