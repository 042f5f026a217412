#pragma once
// The data side of every report: the base each report's model derives from.
// It holds the patient object the host hands over, creates its own
// system-data and measurement objects (speaking the library locale), and
// answers the report's questions with values in the user's display units:
// records of a date range, the blood-glucose target, time blocks, workdays,
// insulin abbreviations, days in a range, name and title, and the statistics
// tables' font. It draws nothing.
//
// Every failure of a store call throws ComError with the HRESULT it returned;
// a missing object, or one without the interface asked for, throws E_POINTER.
// The report decides what to show: a failure is never an empty report.
// User-interface thread only.
#include "VelMetaPatient/VelMetaPatient.h"
#include "VelOrviaData/VelOrviaData.h"
#include "platform/com/ComPtr.h"
#include "platform/oleobjects/OleFont.h"

#include <cstdint>
#include <optional>
#include <string>

class CReportCommon {
public:
    CReportCommon() = default;
    // Copies share the three objects and have their own copy of the name.
    CReportCommon(const CReportCommon&) = default;
    CReportCommon& operator=(const CReportCommon&) = default;
    virtual ~CReportCommon() = default;

    // Creates the system-data object, then the measurement object, each
    // replacing the one held; one that fails to be made leaves its member null.
    virtual void Initialize();

    // The stored name itself (not a copy); null while none is set.
    virtual const char* GetName() const;
    virtual void PutName(const char* name);
    virtual platform::com::ComPtr<IUnknown> GetMetaPatient() const;
    // Later questions go to this patient; nothing is read now.
    virtual void PutMetaPatient(platform::com::ComPtr<IUnknown> patient);
    // A copy of the name; none while no name is set.
    virtual std::optional<std::string> GetTitle() const;
    // Text shown beside the title; empty here, derived reports add theirs.
    virtual std::string GetTitleAdornments() const;
    virtual platform::com::ComPtr<IUnknown> GetOrvDataInterface() const;
    virtual platform::com::ComPtr<IUnknown> GetOrvMeasInterface() const;

    // The patient's abbreviation of `insulin` (the last entry with one),
    // else the system's, else empty.
    virtual std::string GetInsulinAbbrev(VELORVIADATALib::_E_INSULIN insulin);
    // The patient's time blocks as the store hands them out; the caller frees
    // the array with CoTaskMemFree.
    virtual void GetTimeBlockData(VELMETAPATIENTLib::_S_TIME_BLOCK** blocks, std::int16_t* count);
    // Every logbook record of the range (the arguments go to the store as
    // given), blood glucose in the display unit with exactly its display
    // precision. The caller frees the array with CoTaskMemFree. When anything
    // fails after the store delivered, the array is freed here, *records set
    // null and *count 0 before the error goes on.
    virtual void GetLogbookData(VELORVIADATALib::_E_DATE_RANGE range, DATE* start, DATE* end,
                                VELMETAPATIENTLib::_S_REPORT_DATA** records, std::int32_t* count);
    // The same for report records, carbohydrates also converted (unrounded).
    virtual void GetReportData(VELORVIADATALib::_E_DATE_RANGE range, DATE* start, DATE* end,
                               VELMETAPATIENTLib::_S_REPORT_DATA** records, std::int32_t* count);
    // The patient's blood-glucose target, levels in the display unit rounded
    // to its display precision (also when that is the standard unit).
    virtual void GetTarget(VELMETAPATIENTLib::_S_TARGET_INFO& target);
    virtual void GetWorkdays(VELMETAPATIENTLib::_S_WORKDAYS& workdays);
    // A new font object (the caller's reference) for the statistics tables:
    // the scheme's statistics font, normal weight.
    virtual platform::com::ComPtr<IFontDisp> GetStatsFont();

    // Days a range covers: 1 for the past 24 hours, 2 for the past 48 hours,
    // otherwise the calendar days from start to end, both counted.
    int GetDaysInRange(VELORVIADATALib::_E_DATE_RANGE range, DATE start, DATE end) const;
    // Days from start (stepping whole days while earlier than end) that match
    // the range's single weekday bit, else its workday or non-workday bit by
    // `workdays`, else all of them.
    int GetDaysInRangeEx(VELORVIADATALib::_E_DATE_RANGE range, DATE start, DATE end,
                         const VELMETAPATIENTLib::_S_WORKDAYS& workdays) const;

protected:
    // The day of `value` at 00:00:00.
    static DATE DiscardMinSec(DATE value);

private:
    using ReportRead = HRESULT (VELMETAPATIENTLib::IReportData::*)(VELORVIADATALib::_E_DATE_RANGE, DATE*, DATE*,
                                                                   VELMETAPATIENTLib::_S_REPORT_DATA**,
                                                                   std::int32_t*);
    void ReadInDisplayUnits(ReportRead read, bool carbohydrates, VELORVIADATALib::_E_DATE_RANGE range, DATE* start,
                            DATE* end, VELMETAPATIENTLib::_S_REPORT_DATA** records, std::int32_t* count);
    void ToDisplayUnits(VELMETAPATIENTLib::_S_REPORT_DATA* records, std::int32_t count, bool carbohydrates);

    platform::com::ComPtr<IUnknown> measurement_;
    platform::com::ComPtr<IUnknown> patient_;
    platform::com::ComPtr<IUnknown> systemData_;
    std::optional<std::string> name_;
};
