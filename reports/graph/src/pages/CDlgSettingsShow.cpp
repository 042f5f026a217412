/*
 * Puts two level radios under a label and, through PutDates, ties the ranges radio to the length
 * of the report's date range.
 */
#include "reports/graph/src/pages/CDlgSettingsShow.h"

using namespace VELGRIDREPORTSLib;

CDlgSettingsShow::CDlgSettingsShow()
    : CDlgGraphContained(IDD), radios_(NOTIFY_INDIVIDUAL, NOTIFY_RANGES, [this](unsigned code) { NotifyUser(code); })
{
}

bool CDlgSettingsShow::BuildControls()
{
    Label(IDC_LABEL, {0, 0, 190, 10});
    return radios_.Create([this](CWndWrapperBase& c, unsigned id, const platform::gdi::RECT& r) { return Place(c, id, r, true); },
                          {8, 12, 190, 24}, {8, 26, 190, 38});
}

bool CDlgSettingsShow::IsShortRange(_E_DATE_RANGE range, DATE start, DATE end)
{
    if (range == DATERANGE_PAST_24_HR || range == DATERANGE_PAST_48_HR) return true;
    // A DATE counts days: 45000.0 to 45001.5 is 1.5 and short, while 45000.0 to 45002.0 is exactly
    // 2 and is not.
    return range == DATERANGE_RANGE && end - start < 2.0;
}

bool CDlgSettingsShow::PutDates(_E_DATE_RANGE range, DATE start, DATE end)
{
    if (!IsCreated()) return false;
    if (!IsShortRange(range, start, end)) {
        radios_.EnableRanges(true);
        return false;
    }
    const bool forced = radios_.GetLevel() != SDT_INDIVIDUAL;
    // A second call with the same short range finds individual values already checked, sends
    // nothing and returns false.
    if (forced) {
        radios_.SetLevel(SDT_INDIVIDUAL);
        NotifyUser(NOTIFY_INDIVIDUAL);
    }
    radios_.EnableRanges(false);
    return forced;
}
