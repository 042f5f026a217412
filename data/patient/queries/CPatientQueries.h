#pragma once
// Every statement the patient data store sends to the database: the table's
// name from the common layer's table list and every value from outside as a
// bound parameter. Builders only build text; they open nothing (the workday
// filters alone ask the patient's workdays for their flags).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "VelMetaPatient/PatientInfo.h"
#include "platform/com/HResult.h"
#include "platform/db/Value.h"
#include "platform/sys/OleDate.h"

namespace MetaPatient {

struct Statement {
    std::string sql;
    std::vector<platform::db::Value> parameters;
};

// The seven workday flags, Sunday first; non-zero marks a workday.
using WorkdayFlags = std::array<std::int32_t, 7>;

// What the workday filters need of a patient's workdays.
class WorkdaysSource {
public:
    virtual ~WorkdaysSource() = default;
    virtual HRESULT GetWorkdayFlags(WorkdayFlags& flags) = 0;
};

class CPatientQueries {
public:
    // The number of rows of a table of the list (by its index), as one value.
    static Statement CountAll(int table);
    // Every patient in the order the database keeps them (the order of their keys).
    static Statement AllPatients();
    // The rows of one patient in a per-patient table.
    static Statement SelectByPatient(int table, std::uint32_t patientId);
    static Statement DeleteByPatient(int table, std::uint32_t patientId);
    // The patient's meter languages in ascending LanguageID.
    static Statement SelectMeterLanguages(std::uint32_t patientId);
    static Statement SelectPhysician(std::uint32_t physicianId);
    static Statement SelectProfileSegments(std::uint32_t patientId, std::int16_t profileNumber);

    // Replaces `name` with the table's name; E_MPT_INVALID_ARG (name
    // untouched) for an index without a name.
    static HRESULT SetTableName(std::string& name, int table);

    // The stored patients whose first name, last name and middle initial
    // (each when not empty) and date of birth (when not 0) equal the
    // identity's, compared as the database compares those columns. An empty
    // identity selects every patient.
    static HRESULT BuildPatientMatchQuery(const VELMETAPATIENTLib::_S_PATIENT_IDENT& ident, Statement& statement);

    // Doubles every single quote.
    static void EscapeQuotes(std::string& text);

    // The readings of one patient in DIARY_DATA, PARAMETER_DATA or PUMP_DATA
    // over `range` (an _E_DATE_RANGE value). The past-hours and past-days
    // ranges write the start and end they chose into `start` and `end`; a
    // range between two dates takes the whole days from `start`'s to `end`'s;
    // an exact range takes both as they are. An unsupported table leaves the
    // statement untouched; an unsupported range, a mix of day and workday
    // bits, or a workday filter that cannot be had (no workdays, or their
    // flags unreadable) empties it, so that nothing is selected by mistake.
    static HRESULT BuildMeasQuery(Statement& statement, std::uint32_t patientId, int table, std::int32_t range,
                                  DATE* start, DATE* end, WorkdaysSource* workdays);

    // Readings of the one day of the week that `range` names; several day
    // bits empty the statement and give E_MPT_INVALID_ARG.
    static HRESULT AppendDayOfWeekFilter(Statement& statement, std::int32_t range);
    // Readings on the patient's workdays (days off); E_POINTER for missing
    // workdays and the flags' own failure, both leaving the statement as it was.
    static HRESULT AppendWorkdaysFilter(Statement& statement, WorkdaysSource* workdays);
    static HRESULT AppendNonWorkdaysFilter(Statement& statement, WorkdaysSource* workdays);

    // The blood-glucose report's readings: a value, no control test, a
    // measurement, and none of the excluded events.
    static HRESULT AppendValidBgFilter(Statement& statement);
    // The logbook's readings: no control test and none of the excluded events.
    static HRESULT AppendValidRecordFilter(Statement& statement);

    // Half a second in days: the margin around a measurement range.
    static constexpr double c_dateTolerance = 0.5 / 86400.0;
};

} // namespace MetaPatient
