#pragma once
// The shown-level dialog of the trend and average-week settings (template
// 7003): individual values or ranges. Sends 10 when the user checks
// individual values, 11 when ranges. Given a date range, it keeps ranges
// from a range too short to group: the past 24 or 48 hours, or a chosen
// range of less than two days, checks individual values (sending 10 when it
// was not checked, as a click would) and disables ranges; a longer range
// enables ranges again without changing the check.
#include "reports/graph/src/pages/CDlgGraphContained.h"
#include "reports/graph/src/pages/CShownLevelRadios.h"

#include "VelGridReports/VelGridReports.h"

class CDlgSettingsShow : public CDlgGraphContained {
public:
    enum { IDD = 7003, IDC_LABEL = 1435 };
    enum { NOTIFY_INDIVIDUAL = 10, NOTIFY_RANGES = 11 };

    CDlgSettingsShow();

    VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE GetShownLevel() const { return radios_.GetLevel(); }
    void SetShownLevel(VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE level) { radios_.SetLevel(level); }

    // Applies the short-range rule; true when it had to check individual values.
    bool PutDates(VELGRIDREPORTSLib::_E_DATE_RANGE range, DATE start, DATE end);
    // Whether a range counts as too short for ranges.
    static bool IsShortRange(VELGRIDREPORTSLib::_E_DATE_RANGE range, DATE start, DATE end);

protected:
    bool BuildControls() override;

private:
    CShownLevelRadios radios_;
};
