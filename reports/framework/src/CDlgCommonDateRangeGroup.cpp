/*
 * Specialises the date range group so that preset ranges such as the past 30 days get their dates
 * from the system-data object. OnInitDialog fetches that object, and UpdateDateRangeText asks it
 * for fresh dates before the base class formats them.
 */
#include "VelReport/CDlgCommonDateRangeGroup.h"

#include "DateRangeNames.h"
#include "VelOrviaData/VelOrviaData.h"
#include "VelReport/ReportObjects.h"
#include "VelReport/VelReport.h"
#include "platform/com/Activation.h"
#include "platform/com/ComError.h"
#include "platform/gdi/SystemMetrics.h"

using namespace VELORVIADATALib;
using platform::com::CheckHr;

CDlgCommonDateRangeGroup::CDlgCommonDateRangeGroup() = default;

CDlgCommonDateRangeGroup::~CDlgCommonDateRangeGroup() = default;

bool CDlgCommonDateRangeGroup::Create(QWidget* parent, unsigned id) { return CreateGroup(parent, IDD, id); }

bool CDlgCommonDateRangeGroup::OnInitDialog()
{
    if (!CDlgDateRangeGroup::OnInitDialog()) return false;
    SetBackColor(platform::gdi::GetSysColor(platform::gdi::COLOR_BTNFACE));
    try {
        // Emptied first and set only after the object was obtained, so after a failure it is empty
        // and GetDates leaves the dates alone.
        clockRules_.Reset();
        platform::com::ComPtr<IDateTimeRange> clockRules;
        CheckHr(VelReport::CreateLocalisedObject(CLSID_CoOrviaData).As(clockRules), "the system-data object has no date ranges");
        clockRules_ = clockRules;
    } catch (const platform::com::ComError&) {
        return false;
    }
    return true;
}

void CDlgCommonDateRangeGroup::UpdateDateRangeText()
{
    // This range is shown by its name instead of dates, and the stored dates stay as they are.
    if (GetDateRange() == DATERANGE_ALL) {
        ShowText(VelReport::DateRangeName(DATERANGE_ALL).value_or(""));
        return;
    }
    // Starts from the current dates, so when GetDates changes nothing the same dates are stored
    // again.
    DATE start = GetStartDate(), end = GetEndDate();
    GetDates(GetDateRange(), start, end);
    SetDates(start, end);
    CDlgDateRangeGroup::UpdateDateRangeText();
}

void CDlgCommonDateRangeGroup::GetDates(_E_DATE_RANGE range, DATE& start, DATE& end)
{
    // Only ranges between these two are computed, which relies on their order in the enumeration.
    // Any other range keeps the dates passed in.
    if (range < DATERANGE_PAST_24_HR || range > DATERANGE_PAST_30_DAYS || !clockRules_) return;
    // Received in locals, so a failing call cannot leave the caller with one new and one old date.
    DATE computedStart = 0, computedEnd = 0;
    // The text keeps the dates it has when the store cannot say.
    if (FAILED(clockRules_->GetDateTimeForRange(range, &computedStart, &computedEnd))) return;
    start = computedStart;
    end = computedEnd;
}
