/*
 * Reads patients whose data is spread over PATIENT, LOGBOOK and the two optional tables PAT_CA and
 * PAT_DC. The caller can take the field counts first and let IsSplitLayout decide whether the
 * folder has this layout. ReadSplitPatients then goes through PATIENT, looks up the patient's row
 * in each optional table that exists, adds the logbook and hands the finished patient to the sink.
 * Bad single values keep a default and are noted in `passedOver`; a failed query ends the pass
 * with the engine's code.
 */
#include "SplitLayout.h"

#include <climits>

#include "LayoutQueries.h"
#include "LogbookCode.h"
#include "PatientHeader.h"
#include "SourceDates.h"
#include "TextHelpers.h"
#include "platform/legacydb/EngineCodes.h"

namespace VelKjfConv {

namespace {

using platform::legacydb::Answer;
using platform::legacydb::AsText;
using platform::legacydb::FieldValue;
using platform::legacydb::IsBlank;
using platform::legacydb::LegacyDatabase;
using platform::legacydb::Row;

// Table names as the queries take them; the tests for the files use the same names with ".DB".
constexpr const char* kTargets = "PAT_CA";
constexpr const char* kDetails = "PAT_DC";

// A field the older program left empty: blank, or a text of blanks only.
bool IsEmpty(const FieldValue& value) {
    return IsBlank(value) || (std::holds_alternative<std::string>(value) && TrimBlanks(AsText(value)).empty());
}

// A code of the older program's list turned into this system's code; 0 for
// a blank field or a value the list does not hold. A value that is no
// number (a text, a number field holding none) is 0 too, never the list's
// first code, and is noted as passed over at `where`.
std::int32_t MapCode(const FieldValue& value, std::initializer_list<std::int32_t> codes, LayoutPatient& out,
                     const std::string& where) {
    if (IsEmpty(value)) return 0;
    const std::optional<std::int64_t> index = WholeNumberIn(value);
    if (!index) {
        out.passedOver.push_back({where, "the code " + ShownField(value) + " is no number, 0 written"});
        return 0;
    }
    // A whole number outside the list gives 0 without a note, unlike a value that is no number.
    if (*index < 0 || *index >= static_cast<std::int64_t>(codes.size())) return 0;
    // The value is a position counted from 0: in the list {210, 211, 212, 214, 213} the value 3
    // gives 214 and 4 gives 213. Reordering a list changes what is written.
    return *(codes.begin() + *index);
}

// The one row of `table` for the patient, or false when there is none.
int ReadOne(LegacyDatabase& database, const std::string& table, std::int32_t id, bool& found, Row& row,
            std::string& message) {
    std::unique_ptr<Answer> answer;
    int rc = QueryTable(database, "SELECT * FROM {0} WHERE ID = ?", table, {FieldValue{std::int64_t{id}}}, answer,
                        message);
    // `found` is false after a failed query too. When no row is found, `row` must not be used: the
    // caller passes the same Row for both tables and every patient, so it may hold earlier data.
    // If several rows match, the first one counts.
    found = rc == platform::legacydb::kOk && answer->NextRow(row) == platform::legacydb::kOk;
    return rc;
}

// The first meter's device number (PAT_CA.DB field 29). One that is no whole
// number or wider than the exchange file's 32 bits keeps the default and is
// logged, rather than read as 0 or wrapped to another meter's number.
void TakeDeviceNumber(const FieldValue& value, std::int32_t& number, LayoutPatient& out, const std::string& where) {
    if (IsEmpty(value)) return;
    const std::optional<std::int64_t> read = WholeNumberIn(value);
    // The range is tested on the 64-bit value before narrowing: 3000000000 is noted and `number`
    // stays as it was.
    if (read && *read >= INT32_MIN && *read <= INT32_MAX) {
        number = static_cast<std::int32_t>(*read);
        return;
    }
    out.passedOver.push_back({"PAT_CA.DB " + where + " field 29",
                              "the device number " + ShownField(value) +
                                  (read ? " does not fit the exchange file" : " is no number")});
}

// Fills the glucose targets, the first meter's number and up to four visits from the patient's
// PAT_CA row. It runs only when that row was found; otherwise the header's defaults remain.
void TakeTargets(const Row& row, LayoutPatient& out, const std::string& where) {
    auto& records = out.patient.patient;
    const std::string targetWhere = "PAT_CA.DB " + where + " field ";
    records.data1.m_fHypo = TargetOf(Field(row, 1), targetWhere + "1", out);
    records.data1.m_fLow = TargetOf(Field(row, 2), targetWhere + "2", out);
    records.data1.m_fHigh = TargetOf(Field(row, 3), targetWhere + "3", out);
    TakeDeviceNumber(Field(row, 29), records.data3.m_lDID1, out, where);
    for (std::size_t field = 25; field <= 28; ++field) {
        const FieldValue& value = Field(row, field);
        if (IsEmpty(value)) continue;
        std::string date = AsText(value);
        // Dates are kept here as "YYYYMMDD" text, so they are checked directly instead of going
        // through DateFromColumn as in the single-table layout.
        if (!IsDateText(date)) {
            out.passedOver.push_back({"PAT_CA.DB " + where + " visit field " + std::to_string(field), "no valid date"});
            continue;
        }
        // The second value is 0 here, while the single-table layout writes -1.
        out.patient.visits->push_back({date, 0});
    }
}

// A year of PAT_DC.DB; one that is no number or beyond the file's 16 bits
// stays unknown (-1).
void TakeYear(const Row& row, std::size_t field, std::int16_t& year, LayoutPatient& out, const std::string& where) {
    if (IsEmpty(Field(row, field))) return;
    const std::optional<std::int64_t> value = WholeNumberIn(Field(row, field));
    // 40000 is above the 16-bit limit of 32767 and is noted; casting it unchecked would store a
    // negative year. Numbers within the limit are taken as they are, with no test for a plausible
    // year.
    if (!value || *value < INT16_MIN || *value > INT16_MAX) {
        out.passedOver.push_back({"PAT_DC.DB " + where + " field " + std::to_string(field),
                                  "the year " + ShownField(Field(row, field)) +
                                      (value ? " does not fit the exchange file" : " is no number")});
        return;
    }
    year = static_cast<std::int16_t>(*value);
}

// Fills person and address data from the patient's PAT_DC row. Texts are copied unchanged, while
// codes and years go through MapCode and TakeYear, which note values they cannot read.
void TakeDetails(const Row& row, LayoutPatient& out, const std::string& where) {
    VelKjfFormat::PatientRecords& records = out.patient.patient;
    const std::string field = "PAT_DC.DB " + where + " field ";
    // The position in each list is the older program's code, so a gender field of 1 is written as
    // 249.
    records.data1.m_lGender = MapCode(Field(row, 1), {248, 249, 250}, out, field + "1");
    records.data1.m_lEthnic = MapCode(Field(row, 2), {210, 211, 212, 214, 213}, out, field + "2");
    records.data2.m_szStreet1 = AsText(Field(row, 3));
    records.data2.m_szStreet2 = AsText(Field(row, 4));
    records.data2.m_szCountry = AsText(Field(row, 5));
    records.data2.m_szPostal = AsText(Field(row, 6));
    records.data2.m_szCity = AsText(Field(row, 7));
    records.data2.m_szTelephone = AsText(Field(row, 8));
    records.data1.m_lDiabType = MapCode(Field(row, 9), {251, 252, 253, 254}, out, field + "9");
    TakeYear(row, 10, records.data1.m_sSinceYear, out, where);
    TakeYear(row, 11, records.data1.m_sFirstInsulin, out, where);
}

} // namespace

// The two required tables are counted first, and each step runs only while `rc` is kOk, so the
// first failure is the one returned. An optional table without a file leaves its count untouched;
// the caller must pass `counts` with -1 there for IsSplitLayout to see it as absent.
int ReadSplitFieldCounts(LegacyDatabase& database, const std::string& folder, SplitFieldCounts& counts,
                         std::string& message) {
    int rc = FieldCount(database, "PATIENT", counts.patient, message);
    if (rc == platform::legacydb::kOk) rc = FieldCount(database, "LOGBOOK", counts.logbook, message);
    if (rc == platform::legacydb::kOk && HasTableFile(folder, "PAT_CA.DB"))
        rc = FieldCount(database, kTargets, counts.targets, message);
    if (rc == platform::legacydb::kOk && HasTableFile(folder, "PAT_DC.DB"))
        rc = FieldCount(database, kDetails, counts.details, message);
    return rc;
}

// An absent optional table is accepted, but one that exists must have exactly its expected number
// of fields.
bool IsSplitLayout(const SplitFieldCounts& counts) {
    return counts.patient == 6 && counts.logbook == 8 && (counts.targets == -1 || counts.targets == 30) &&
           (counts.details == -1 || counts.details == 13);
}

std::optional<VelKjfFormat::tagLOGBOOKENTRYX> SplitLogbookEntry(const Row& row, int gramsPerUnit, std::string& why) {
    std::string date = AsText(Field(row, 1));
    std::string time = AsText(Field(row, 2));
    // Date and time are texts in this layout, already in the file's form, so they are checked but
    // not converted.
    if (!IsDateText(date) || !IsTimeText(time)) {
        why = !IsDateText(date) ? "no valid date" : "no valid time";
        return std::nullopt;
    }
    // The code is handed on as text, where the single-table layout first turns a number into one.
    return LogbookEntryOf(row, date, time, false, 4, 3, AsText(Field(row, 7)), gramsPerUnit, why);
}

int ReadSplitPatients(LegacyDatabase& database, const std::string& folder, int gramsPerUnit,
                      const std::function<bool(LayoutPatient&)>& sink, std::string& message) {
    // Tested once before the loop, so all patients of a run are treated alike even if a file
    // appears or goes meanwhile.
    const bool hasTargets = HasTableFile(folder, "PAT_CA.DB");
    const bool hasDetails = HasTableFile(folder, "PAT_DC.DB");
    std::unique_ptr<Answer> patients;
    int rc = QueryTable(database, "SELECT * FROM {0} ORDER BY rowid", "PATIENT", {}, patients, message);
    if (rc != platform::legacydb::kOk) return rc;
    Row row;
    while (patients->NextRow(row) == platform::legacydb::kOk) {
        LayoutPatient out{ConverterPatient(false), {}, {}};
        auto& records = out.patient.patient;
        // As in the single-table layout, a row without a usable id is still shown to the sink, and
        // the optional tables and logbook are not queried for it.
        if (!PatientIdOf(row, out)) {
            if (!sink(out)) break;
            continue;
        }
        records.data1.m_szPID = AsText(Field(row, 1));
        records.data1.m_szLastName = AsText(Field(row, 2));
        records.data1.m_szFirstName = AsText(Field(row, 3));
        records.data2.m_szTitle = AsText(Field(row, 4));
        const std::string where = "patient " + std::to_string(records.data1.m_lID);
        // An empty birth date keeps the default 19000101 silently; a text that is no real date
        // keeps it too, but is noted.
        if (!IsEmpty(Field(row, 5))) {
            std::string birth = AsText(Field(row, 5));
            if (IsDateText(birth)) records.data1.m_szDOB = birth;
            else out.passedOver.push_back({"PATIENT.DB " + where + " birth date", "no valid date, 19000101 written"});
        }

        Row extra;
        bool found = false;
        if (hasTargets) {
            // A failed lookup returns before the sink sees this patient; patients handed over
            // earlier are not taken back.
            if ((rc = ReadOne(database, kTargets, records.data1.m_lID, found, extra, message)) != platform::legacydb::kOk)
                return rc;
            if (found) TakeTargets(extra, out, where);
        }
        if (hasDetails) {
            if ((rc = ReadOne(database, kDetails, records.data1.m_lID, found, extra, message)) != platform::legacydb::kOk)
                return rc;
            if (found) TakeDetails(extra, out, where);
        }

        // Comes after the id is set, since `out` is all that tells ReadLogbook whose lines to
        // read.
        rc = ReadLogbook(
            database, out, [&](const Row& line, std::string& why) { return SplitLogbookEntry(line, gramsPerUnit, why); },
            message);
        if (rc != platform::legacydb::kOk) return rc;
        // False from the sink ends the pass with kOk, not with an error code.
        if (!sink(out)) break;
    }
    return platform::legacydb::kOk;
}

} // namespace VelKjfConv
