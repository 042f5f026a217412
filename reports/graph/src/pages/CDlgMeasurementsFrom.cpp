/*
 * Builds a combo box of day filters above a pair of level radios and passes the user's changes on
 * through NotifyUser. stored_ carries a filter set before the controls exist; BuildControls
 * selects it, and once the window is there GetDayFilter reads the combo box instead.
 */
#include "reports/graph/src/pages/CDlgMeasurementsFrom.h"

#include "VelUtilities/CStrDateRange.h"
#include "VelUtilities/PelControls.h"

using namespace VELGRIDREPORTSLib;

namespace {

constexpr _E_DATE_RANGE kAllDays = static_cast<_E_DATE_RANGE>(7);

// The filters offered, in order.
constexpr _E_DATE_RANGE kFilters[] = {
    kAllDays,           DATERANGE_MONDAY, DATERANGE_TUESDAY, DATERANGE_WEDNESDAY, DATERANGE_THURSDAY,
    DATERANGE_FRIDAY,   DATERANGE_SATURDAY, DATERANGE_SUNDAY, DATERANGE_WORKDAYS,  DATERANGE_NONWORKDAYS,
};

constexpr int kNameChars = 100;

} // namespace

CDlgMeasurementsFrom::CDlgMeasurementsFrom()
    : CDlgGraphContained(IDD), radios_(NOTIFY_INDIVIDUAL, NOTIFY_RANGES, [this](unsigned code) { NotifyUser(code); }),
      stored_(kAllDays)
{
}

bool CDlgMeasurementsFrom::BuildControls()
{
    auto place = [this](CWndWrapperBase& c, unsigned id, const platform::gdi::RECT& r) { return Place(c, id, r, true); };
    Label(IDC_FILTER_LABEL, {0, 0, 190, 10});
    if (!Place(filter_, IDC_DAY_FILTER, {0, 12, 120, 26}, false)) return false;
    std::vector<std::pair<std::string, long>> entries;
    for (_E_DATE_RANGE filter : kFilters) {
        char name[kNameChars] = {};
        CStrDateRange::GetDateRangeName(filter, name, kNameChars);
        entries.emplace_back(name, filter);
    }
    Fill(filter_, entries);
    SelectData(filter_, stored_);
    // Hooked up only after Fill and SelectData, so that selecting the stored filter while building
    // cannot send NOTIFY_FILTER.
    filter_.Events().On(PelControlsLib::PelComboDisp::SelChange, [this](LONG) { NotifyUser(NOTIFY_FILTER); });
    Label(IDC_LEVEL_LABEL, {0, 30, 190, 40});
    return radios_.Create(place, {8, 42, 190, 54}, {8, 56, 190, 68});
}

_E_DATE_RANGE CDlgMeasurementsFrom::GetDayFilter() const
{
    if (!IsCreated()) return stored_;
    // The user's pick lives in the combo box alone: stored_ changes only in SetDayFilter and is
    // merely the fallback here.
    return static_cast<_E_DATE_RANGE>(SelectedData(filter_, stored_));
}

void CDlgMeasurementsFrom::SetDayFilter(_E_DATE_RANGE filter)
{
    stored_ = filter;
    if (!filter_.Control()) return;
    // SelChange leads to NotifyUser, so the flag is up while code, not the user, moves the
    // selection.
    ScopedValue<bool> quiet(QuietFlag(), true);
    SelectData(filter_, filter);
}
