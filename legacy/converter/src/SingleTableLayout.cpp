/*
 * Walks the PATIENT table row by row, builds one exchange-file patient from each row and hands it
 * to the sink before the next row is read. Each patient starts from the converter's default
 * header; name, targets, logbook and visits are then filled in. An unusable visit date is noted in
 * the patient's `passedOver` list and does not stop the pass, whereas a failed logbook query ends
 * it.
 */
#include "SingleTableLayout.h"

#include "LayoutQueries.h"
#include "LogbookCode.h"
#include "PatientHeader.h"
#include "PatientName.h"
#include "SourceDates.h"
#include "platform/legacydb/EngineCodes.h"

namespace VelKjfConv {

namespace {

using platform::legacydb::Answer;
using platform::legacydb::AsText;
using platform::legacydb::FieldValue;
using platform::legacydb::IsBlank;
using platform::legacydb::LegacyDatabase;
using platform::legacydb::Row;

} // namespace

// LOGBOOK is counted only after PATIENT succeeded; otherwise `logbookFields` keeps the value the
// caller gave it.
int SingleTableFieldCounts(LegacyDatabase& database, int& patientFields, int& logbookFields, std::string& message) {
    int rc = FieldCount(database, "PATIENT", patientFields, message);
    return rc == platform::legacydb::kOk ? FieldCount(database, "LOGBOOK", logbookFields, message) : rc;
}

std::optional<VelKjfFormat::tagLOGBOOKENTRYX> SingleTableLogbookEntry(const Row& row, int gramsPerUnit,
                                                                      std::string& why) {
    std::optional<std::string> date = DateFromColumn(AsText(Field(row, 1)));
    std::optional<std::int64_t> minutes = WholeNumberIn(Field(row, 2));
    // 605 minutes become "100500"; a blank or unreadable number gives no time.
    std::optional<std::string> time = minutes ? TimeFromMinutes(*minutes) : std::nullopt;
    // A blank code is the code 0; one that is no number is no code.
    std::optional<std::int64_t> code = IsBlank(Field(row, 7)) ? 0 : WholeNumberIn(Field(row, 7));
    // The code is limited to five digits. When several values are bad, the reason names the first
    // in the order date, time, code.
    if (!date || !time || !code || *code < 0 || *code > 99999) {
        why = !date ? "no valid date" : !time ? "no valid time" : "no valid code";
        return std::nullopt;
    }
    // The code is a number whose first digit marks "H".
    return LogbookEntryOf(row, *date, *time, true, 5, 2, CodeFromNumber(*code), gramsPerUnit, why);
}

int ReadSingleTablePatients(LegacyDatabase& database, int gramsPerUnit,
                            const std::function<bool(LayoutPatient&)>& sink, std::string& message) {
    std::unique_ptr<Answer> patients;
    int rc = QueryTable(database, "SELECT * FROM {0} ORDER BY rowid", "PATIENT", {}, patients, message);
    if (rc != platform::legacydb::kOk) return rc;
    Row row;
    while (patients->NextRow(row) == platform::legacydb::kOk) {
        LayoutPatient out{ConverterPatient(false), {}, {}};
        auto& records = out.patient.patient;
        // A row without a usable id still goes to the sink, without name, logbook or visits, so
        // the sink must be able to take such a patient.
        if (!PatientIdOf(row, out)) {
            if (!sink(out)) break;
            continue;
        }
        SplitName name = SplitPatientName(AsText(Field(row, 1)));
        records.data1.m_szLastName = name.lastName;
        records.data1.m_szFirstName = name.firstName;
        std::string patientWhere = "patient " + std::to_string(records.data1.m_lID);
        const std::string targetWhere = "PATIENT.DB " + patientWhere + " field ";
        records.data1.m_fHypo = TargetOf(Field(row, 2), targetWhere + "2", out);
        records.data1.m_fLow = TargetOf(Field(row, 3), targetWhere + "3", out);
        records.data1.m_fHigh = TargetOf(Field(row, 4), targetWhere + "4", out);
        VelKjfFile::KjfPatient& patient = out.patient;

        // ReadLogbook is given no id of its own, only `out`, so this call must stay after
        // PatientIdOf.
        rc = ReadLogbook(
            database, out,
            [&](const Row& line, std::string& why) { return SingleTableLogbookEntry(line, gramsPerUnit, why); },
            message);
        if (rc != platform::legacydb::kOk) return rc;
        // Up to four visits per patient. Blank fields are skipped silently; a bad date is noted
        // and the remaining fields are still read.
        for (std::size_t field = 26; field <= 29; ++field) {
            const FieldValue& value = Field(row, field);
            if (IsBlank(value)) continue;
            std::optional<std::string> date = DateFromColumn(AsText(value));
            if (!date) {
                out.passedOver.push_back(
                    {"PATIENT.DB " + patientWhere + " visit field " + std::to_string(field), "no valid date"});
                continue;
            }
            patient.visits->push_back({*date, -1});
        }
        // A stop by the sink also answers kOk, so a caller that must tell a cancel from a finished
        // pass has to remember it in the sink.
        if (!sink(out)) break;
    }
    return platform::legacydb::kOk;
}

} // namespace VelKjfConv
