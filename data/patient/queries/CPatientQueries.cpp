#include "CPatientQueries.h"

#include "VelOrviaData/VelOrviaDataTypes.h"
#include "data/common/CCommonDatabase.h"
#include "data/common/MptErrors.h"
#include "platform/com/Bstr.h"
#include "platform/sys/Clock.h"

namespace MetaPatient {

using namespace VELORVIADATALib;
using Table = CCommonDatabase::TableIndex;

namespace {

constexpr double c_second = 1.0 / 86400.0;

// `format` with the table's name in place of "%s"; empty name for an unknown table.
Statement Build(int table, std::string_view format, std::vector<platform::db::Value> parameters = {})
{
    char name[82] = "";
    CCommonDatabase::GetTableName(table, name, sizeof name);
    std::string sql(format);
    sql.replace(sql.find("%s"), 2, name);
    return {std::move(sql), std::move(parameters)};
}

// Midnight of the day `date` falls on; false when it is no calendar date.
bool DayStart(DATE date, DATE& midnight)
{
    SYSTEMTIME t{};
    if (!platform::sys::DateToSystemTime(date, t)) return false;
    midnight = platform::sys::MakeDate(t.wYear, t.wMonth, t.wDay);
    return true;
}

// The last `hours` whole hours: up to the last second of the current hour
// once a minute of it has passed, else up to the last second of the hour before.
void PastHours(int hours, DATE& start, DATE& end)
{
    const SYSTEMTIME now = platform::sys::GetLocalTime();
    const DATE hourStart = platform::sys::MakeDate(now.wYear, now.wMonth, now.wDay, now.wHour);
    end = now.wMinute != 0 ? hourStart + 3599 * c_second : hourStart - c_second;
    start = end - (hours * 3600 - 1) * c_second;
}

// Today and the `days` - 1 days before it, whole days.
void PastDays(int days, DATE& start, DATE& end)
{
    const SYSTEMTIME now = platform::sys::GetLocalTime();
    const DATE today = platform::sys::MakeDate(now.wYear, now.wMonth, now.wDay);
    start = today - (days - 1);
    end = today + 86399 * c_second;
}

HRESULT Fail(Statement& statement, HRESULT hr)
{
    statement = {};
    return hr;
}

// " AND (" and the conditions of the days whose flag is `workday`, joined by "OR".
HRESULT AppendDays(Statement& statement, WorkdaysSource* workdays, bool workday)
{
    if (!workdays) return E_POINTER;
    WorkdayFlags flags{};
    const HRESULT hr = workdays->GetWorkdayFlags(flags);
    if (FAILED(hr)) return hr;
    std::string condition;
    for (int day = 0; day < 7; ++day) {
        if ((flags[day] != 0) != workday) continue;
        if (!condition.empty()) condition += "OR";
        condition += "(DayOfWeek=" + std::to_string(day + 1) + ")";
    }
    if (condition.empty()) condition = "(DayOfWeek=0)"; // no such day: nothing is selected
    statement.sql += " AND (" + condition + ")";
    return S_OK;
}

// Control results, others' results and invalid tests stay out of reports.
constexpr int c_excludedEvents[] = {33, 34, 41, 43, 42};
constexpr int c_noMeasurement = 3;

// One condition per event column: "(EventA=0 OR EventA NOT IN (33, ...))".
// It keeps exactly the rows that "EventA<>33 AND EventA<>34 ..." keeps (an
// unset event, NULL, is dropped by both), but most readings carry no event,
// and the "=0" test settles those without the list.
void AppendEventExclusions(Statement& statement)
{
    std::string list;
    for (int event : c_excludedEvents) list += (list.empty() ? "" : ", ") + std::to_string(event);
    for (const char* column : {"EventA", "EventB", "EventC", "EventD"})
        statement.sql += std::string(" AND (") + column + "=0 OR " + column + " NOT IN (" + list + "))";
}

} // namespace

Statement CPatientQueries::CountAll(int table) { return Build(table, "SELECT COUNT(*) FROM %s"); }

Statement CPatientQueries::AllPatients()
{
    return Build(Table::PATIENT, "SELECT * FROM %s ORDER BY InternalPatientID");
}

Statement CPatientQueries::SelectByPatient(int table, std::uint32_t patientId)
{
    return Build(table, "SELECT * FROM %s WHERE InternalPatientID=?", {patientId});
}

Statement CPatientQueries::DeleteByPatient(int table, std::uint32_t patientId)
{
    return Build(table, "DELETE FROM %s WHERE InternalPatientID=?", {patientId});
}

Statement CPatientQueries::SelectMeterLanguages(std::uint32_t patientId)
{
    return Build(Table::METER_LANGUAGE, "SELECT * FROM %s WHERE InternalPatientID=? ORDER BY LanguageID ASC",
                 {patientId});
}

Statement CPatientQueries::SelectPhysician(std::uint32_t physicianId)
{
    return Build(Table::PHYSICIAN, "SELECT * FROM %s WHERE InternalPhysicianID = ?", {physicianId});
}

Statement CPatientQueries::SelectProfileSegments(std::uint32_t patientId, std::int16_t profileNumber)
{
    return Build(Table::BASAL_PROFILE_SEGMENTS, "SELECT * FROM %s WHERE InternalPatientID=? AND ProfileNumber=?",
                 {patientId, profileNumber});
}

HRESULT CPatientQueries::SetTableName(std::string& name, int table)
{
    char buffer[82] = "";
    if (CCommonDatabase::GetTableName(table, buffer, sizeof buffer) == 0) return E_MPT_INVALID_ARG;
    name = buffer;
    return S_OK;
}

HRESULT CPatientQueries::BuildPatientMatchQuery(const VELMETAPATIENTLib::_S_PATIENT_IDENT& ident, Statement& statement)
{
    Statement built = Build(Table::PATIENT, "SELECT * FROM %s ");
    auto add = [&](const char* condition, platform::db::Value value) {
        built.sql += built.parameters.empty() ? "WHERE " : "AND ";
        built.sql += condition;
        built.parameters.push_back(std::move(value));
    };
    const struct {
        BSTR text;
        const char* condition;
    } texts[] = {{ident.pszFirstName, "FirstName=? "},
                 {ident.pszLastName, "LastName=? "},
                 {ident.pszMiddleInitial, "MiddleInitial=? "}};
    for (const auto& t : texts)
        if (SysStringLen(t.text) != 0) add(t.condition, platform::com::BstrToUtf8(t.text));
    if (ident.dtDateOfBirth != 0.0) add("DateOfBirth=? ", ident.dtDateOfBirth);
    statement = std::move(built);
    return S_OK;
}

void CPatientQueries::EscapeQuotes(std::string& text)
{
    for (std::size_t at = text.find('\''); at != std::string::npos; at = text.find('\'', at + 2))
        text.insert(at, 1, '\'');
}

HRESULT CPatientQueries::BuildMeasQuery(Statement& statement, std::uint32_t patientId, int table, std::int32_t range,
                                        DATE* start, DATE* end, WorkdaysSource* workdays)
{
    if (table != Table::DIARY_DATA && table != Table::PARAMETER_DATA && table != Table::PUMP_DATA)
        return E_MPT_INVALID_ARG;
    statement = SelectByPatient(table, patientId);

    const std::int32_t part = range & DATERANGE_RANGE_MASK;
    if (part != DATERANGE_ALL) {
        if (part < DATERANGE_PAST_24_HR || part > DATERANGE_EXACT) return Fail(statement, E_MPT_INVALID_ARG);
        if (!start || !end) return Fail(statement, E_POINTER);
        DATE from = *start, to = *end;
        switch (part) {
        case DATERANGE_PAST_24_HR: PastHours(24, from, to); break;
        case DATERANGE_PAST_48_HR: PastHours(48, from, to); break;
        case DATERANGE_PAST_7_DAYS: PastDays(7, from, to); break;
        case DATERANGE_PAST_14_DAYS: PastDays(14, from, to); break;
        case DATERANGE_PAST_30_DAYS: PastDays(30, from, to); break;
        case DATERANGE_RANGE: // whole days, the last one included to its last second
            if (!DayStart(*start, from) || !DayStart(*end, to)) return Fail(statement, E_MPT_INVALID_ARG);
            to += 86399 * c_second;
            break;
        default: break; // exact: as given
        }
        if (part <= DATERANGE_PAST_30_DAYS) *start = from, *end = to;
        statement.sql += " AND (DateTime BETWEEN ? AND ?)";
        statement.parameters.emplace_back(from - c_dateTolerance);
        statement.parameters.emplace_back(to + c_dateTolerance);
    }

    const bool dayBits = (range & DATERANGE_DAY_MASK) != 0;
    const std::int32_t workdayBits = range & DATERANGE_WORKDAY_MASK;
    if (dayBits && workdayBits) return Fail(statement, E_MPT_INVALID_ARG);
    if (dayBits) return AppendDayOfWeekFilter(statement, range);
    if (workdayBits == 0) return S_OK;
    if (workdayBits == DATERANGE_WORKDAY_MASK) return Fail(statement, E_MPT_INVALID_ARG);
    const HRESULT hr = workdayBits == DATERANGE_WORKDAYS ? AppendWorkdaysFilter(statement, workdays)
                                                         : AppendNonWorkdaysFilter(statement, workdays);
    // A workday filter that cannot be had must not leave a query of every day.
    return FAILED(hr) ? Fail(statement, hr) : hr;
}

HRESULT CPatientQueries::AppendDayOfWeekFilter(Statement& statement, std::int32_t range)
{
    const std::int32_t days = range & DATERANGE_DAY_MASK;
    for (int day = 0; day < 7; ++day)
        if (days == (DATERANGE_SUNDAY << day)) {
            statement.sql += " AND (DayOfWeek=" + std::to_string(day + 1) + ")";
            return S_OK;
        }
    return Fail(statement, E_MPT_INVALID_ARG);
}

HRESULT CPatientQueries::AppendWorkdaysFilter(Statement& statement, WorkdaysSource* workdays)
{
    return AppendDays(statement, workdays, true);
}

HRESULT CPatientQueries::AppendNonWorkdaysFilter(Statement& statement, WorkdaysSource* workdays)
{
    return AppendDays(statement, workdays, false);
}

HRESULT CPatientQueries::AppendValidBgFilter(Statement& statement)
{
    statement.sql += " AND (BgValue>0.0) AND (Control=0) AND (MeterRange<>" + std::to_string(c_noMeasurement) + ")";
    AppendEventExclusions(statement);
    return S_OK;
}

HRESULT CPatientQueries::AppendValidRecordFilter(Statement& statement)
{
    statement.sql += " AND (Control=0)";
    AppendEventExclusions(statement);
    return S_OK;
}

} // namespace MetaPatient
