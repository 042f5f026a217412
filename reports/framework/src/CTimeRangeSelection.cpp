/*
 * Keeps the date range chosen for a report and offers the list of ranges with their names.
 * Initialize has to run first, since it creates the system-data object that PutDateRange asks for
 * the dates of the preset ranges. Whatever the source of the dates, they are stored as whole days.
 * The list methods hand out task memory and strings that the caller must free.
 */
#include "VelReport/CTimeRangeSelection.h"

#include "DateRangeNames.h"
#include "VelOrviaData/VelOrviaData.h"
#include "VelReport/ExReport.h"
#include "VelReport/ReportObjects.h"
#include "VelReport/VelReport.h"
#include "platform/com/Activation.h"
#include "platform/sys/COleDateTime.h"
#include "platform/sys/Clock.h"

#include <array>
#include <memory>

using namespace VELORVIADATALib;
using platform::com::CheckHr;
using platform::com::ComPtr;
using platform::com::ThrowComError;

namespace {

// Both list methods walk this array, so entry i of the values belongs to entry i of the names.
constexpr std::array<_E_DATE_RANGE, 7> kOfferedRanges = {DATERANGE_PAST_24_HR,   DATERANGE_PAST_48_HR,
                                                         DATERANGE_PAST_7_DAYS,  DATERANGE_PAST_14_DAYS,
                                                         DATERANGE_PAST_30_DAYS, DATERANGE_RANGE,
                                                         DATERANGE_ALL};

// 00:00:00 of the day of `date`; nothing for a date outside the calendar.
std::optional<COleDateTime> DayOf(DATE date)
{
    COleDateTime t(date);
    if (!t.IsValid()) return std::nullopt;
    return COleDateTime(t.GetYear(), t.GetMonth(), t.GetDay(), 0, 0, 0);
}

struct TaskMemFree {
    void operator()(void* block) const { CoTaskMemFree(block); }
};

} // namespace

CTimeRangeSelection::~CTimeRangeSelection() = default;

void CTimeRangeSelection::Initialize()
{
    start_ = end_ = platform::sys::Now();
    systemData_.Reset();
    systemData_ = VelReport::CreateLocalisedObject(CLSID_CoOrviaData);
    // The two zeros are placeholders: being equal they pass the order check, and the preset range
    // then has its dates filled in by the system-data object.
    PutDateRange(DATERANGE_PAST_14_DAYS, 0, 0);
}

void CTimeRangeSelection::GetDateRange(_E_DATE_RANGE& range, DATE& start, DATE& end) const
{
    range = range_;
    start = start_;
    end = end_;
}

void CTimeRangeSelection::PutDateRange(_E_DATE_RANGE range, DATE start, DATE end)
{
    // Compared on the time line: before 1899-12-30 the raw values run backwards within a day.
    if (COleDateTime(start) > COleDateTime(end)) throw ExReport(ExReport::E_RPT_START_AFTER_END);
    // Relies on the presets being consecutive in the enum. DATERANGE_RANGE and DATERANGE_ALL, if
    // outside that span, keep the caller's dates.
    if (range >= DATERANGE_PAST_24_HR && range <= DATERANGE_PAST_30_DAYS) {
        if (!systemData_) ThrowComError(E_POINTER, "the selection has no system-data object");
        ComPtr<IDateTimeRange> clockRules;
        if (FAILED(systemData_.As(clockRules)) || !clockRules)
            ThrowComError(E_POINTER, "the system-data object has no date ranges");
        // start and end are the method's own copies, so overwriting them does not reach the
        // caller, who reads the result through GetDateRange.
        CheckHr(clockRules->GetDateTimeForRange(range, &start, &end));
    }
    std::optional<COleDateTime> firstDay = DayOf(start);
    std::optional<COleDateTime> lastDay = DayOf(end);
    if (!firstDay || !lastDay) ThrowComError(E_INVALIDARG, "a date range outside the calendar");
    // The members change only after each check has passed, so a call that throws leaves the former
    // selection in place.
    range_ = range;
    start_ = *firstDay;
    // One day less one second makes the last day count in full: an end of 14 March 15:20 becomes
    // 14 March 00:00:00 and then 14 March 23:59:59.
    end_ = *lastDay + COleDateTimeSpan(1, 0, 0, -1);
}

void CTimeRangeSelection::GetDateRangeList(_E_DATE_RANGE** ranges, short* count)
{
    if (!ranges || !count) ThrowComError(E_POINTER);
    // The caller owns this block and releases it with CoTaskMemFree; the outputs are written only
    // once it is filled.
    auto* list = static_cast<_E_DATE_RANGE*>(CoTaskMemAlloc(sizeof(_E_DATE_RANGE) * kOfferedRanges.size()));
    if (!list) ThrowComError(E_OUTOFMEMORY);
    std::copy(kOfferedRanges.begin(), kOfferedRanges.end(), list);
    *ranges = list;
    *count = static_cast<short>(kOfferedRanges.size());
}

void CTimeRangeSelection::GetDateRangeListString(_E_DATE_RANGE range, BSTR* name)
{
    if (!name) ThrowComError(E_POINTER);
    std::optional<std::string> text = VelReport::DateRangeName(range);
    // A range without a name is reported as not offered, and *name stays untouched.
    if (!text) throw ExReport(ExReport::E_RPT_VALUE_NOT_OFFERED);
    BSTR made = platform::com::AllocBstr(*text);
    if (!made) ThrowComError(E_OUTOFMEMORY);
    *name = made;
}

void CTimeRangeSelection::GetDateRangeListStrings(BSTR** names, short* count)
{
    if (!names || !count) ThrowComError(E_POINTER);
    constexpr std::size_t kCount = kOfferedRanges.size();
    // Holds the array until release(), so that it is freed if making a name throws.
    std::unique_ptr<BSTR, TaskMemFree> list(static_cast<BSTR*>(CoTaskMemAlloc(sizeof(BSTR) * kCount)));
    if (!list) ThrowComError(E_OUTOFMEMORY);
    // The names are collected here first because the raw array cannot free its strings. If the
    // third name fails, the first two are released with this array; the Detach loop then hands all
    // of them over together.
    std::array<platform::com::Bstr, kCount> made;
    for (std::size_t i = 0; i < kCount; ++i) GetDateRangeListString(kOfferedRanges[i], made[i].GetAddress());
    for (std::size_t i = 0; i < kCount; ++i) list.get()[i] = made[i].Detach();
    *names = list.release();
    *count = static_cast<short>(kCount);
}
