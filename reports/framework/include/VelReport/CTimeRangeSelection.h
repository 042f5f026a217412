#pragma once
// The date range one report shows: the selected range kind with its first and
// last moment, and the list of ranges the report offers. The relative ranges
// (past 24 hours .. past 30 days) take their dates from the system-data
// store's clock rules; every selection is stored as whole days, from 00:00:00
// of the first to 23:59:59 of the last. Report models derive from it and may
// offer another list. User-interface thread only.
#include "VelOrviaData/VelOrviaDataTypes.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/sys/OleDate.h"

class CTimeRangeSelection {
public:
    CTimeRangeSelection() = default;
    // Copies take the range and the dates and share the system-data object.
    CTimeRangeSelection(const CTimeRangeSelection&) = default;
    CTimeRangeSelection& operator=(const CTimeRangeSelection&) = default;
    virtual ~CTimeRangeSelection();

    // Sets both dates to now (the platform clock), creates the system-data
    // object speaking the library locale (replacing any held one) and selects
    // the past 14 days. Run it after the library locale is set and before a
    // relative range is put. COM failures throw ComError.
    virtual void Initialize();

    virtual void GetDateRange(VELORVIADATALib::_E_DATE_RANGE& range, DATE& start, DATE& end) const;
    // Selects `range`. A start later than the end throws ExReport
    // E_RPT_START_AFTER_END; a date outside the calendar throws ComError
    // E_INVALIDARG; both change nothing. Ranges 1..5 ignore the dates given
    // and ask the system-data object (none: ComError E_POINTER; a failing
    // call: its HRESULT, the selection kept). Then the start moves to 00:00:00
    // of its day and the end to 23:59:59 of its day.
    virtual void PutDateRange(VELORVIADATALib::_E_DATE_RANGE range, DATE start, DATE end);
    // The offered ranges, 1 .. 7 in order, in a task-allocator array the
    // caller frees with CoTaskMemFree.
    virtual void GetDateRangeList(VELORVIADATALib::_E_DATE_RANGE** ranges, short* count);
    // The display name of an offered range 1 .. 7 (at most 99 characters) as
    // a new BSTR; any other value throws ExReport E_RPT_VALUE_NOT_OFFERED.
    virtual void GetDateRangeListString(VELORVIADATALib::_E_DATE_RANGE range, BSTR* name);
    // The seven names of ranges 1 .. 7 (each through GetDateRangeListString)
    // in a task-allocator array of BSTRs; on a failure nothing is handed out.
    virtual void GetDateRangeListStrings(BSTR** names, short* count);

protected:
    // The system-data object made by Initialize; null before.
    const platform::com::ComPtr<IUnknown>& GetSystemData() const { return systemData_; }

private:
    VELORVIADATALib::_E_DATE_RANGE range_ = VELORVIADATALib::DATERANGE_NONE;
    DATE start_ = 0.0;
    DATE end_ = 0.0;
    platform::com::ComPtr<IUnknown> systemData_;
};
