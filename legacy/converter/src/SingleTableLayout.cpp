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

int SingleTableFieldCounts(LegacyDatabase& database, int& patientFields, int& logbookFields, std::string& message) {
    int rc = FieldCount(database, "PATIENT", patientFields, message);
    return rc == platform::legacydb::kOk ? FieldCount(database, "LOGBOOK", logbookFields, message) : rc;
}

int ReadSingleTablePatients(LegacyDatabase& database, int gramsPerUnit,
                            const std::function<bool(LayoutPatient&)>& sink, std::string& message) {
    std::unique_ptr<Answer> patients;
    int rc = QueryTable(database, "SELECT * FROM {0} ORDER BY rowid", "PATIENT", {}, patients, message);
    if (rc != platform::legacydb::kOk) return rc;
    Row row;
    for (std::size_t rowNumber = 1; patients->NextRow(row) == platform::legacydb::kOk; ++rowNumber) {
        LayoutPatient out{ConverterPatient(false), {}, {}};
        auto& records = out.patient.patient;
        if (!PatientIdOf(row, rowNumber, out)) {
            if (!sink(out)) break;
            continue;
        }
        SplitName name = SplitPatientName(AsText(Field(row, 1)));
        records.data1.m_szLastName = name.lastName;
        records.data1.m_szFirstName = name.firstName;
        records.data1.m_fHypo = static_cast<float>(NumberOf(Field(row, 2)));
        records.data1.m_fLow = static_cast<float>(NumberOf(Field(row, 3)));
        records.data1.m_fHigh = static_cast<float>(NumberOf(Field(row, 4)));
        std::string patientWhere = "patient " + std::to_string(records.data1.m_lID);
        VelKjfFile::KjfPatient& patient = out.patient;

        rc = ReadLogbook(
            database, patientWhere, out,
            [&](const Row& line, std::string& why) -> std::optional<VelKjfFormat::tagLOGBOOKENTRYX> {
                std::optional<std::string> date = DateFromColumn(AsText(Field(line, 1)));
                std::optional<std::string> time =
                    IsBlank(Field(line, 2)) ? std::nullopt : TimeFromMinutes(WholeNumberOf(Field(line, 2)));
                const std::int64_t code = WholeNumberOf(Field(line, 7));
                if (!date || !time || code < 0 || code > 99999) {
                    why = !date ? "no valid date" : !time ? "no valid time" : "no valid code";
                    return std::nullopt;
                }
                // BG is a whole number here; the code a number whose first digit marks "H".
                return LogbookEntryOf(line, *date, *time, static_cast<float>(WholeNumberOf(Field(line, 3))), 5, 2,
                                      CodeFromNumber(code), gramsPerUnit);
            },
            message);
        if (rc != platform::legacydb::kOk) return rc;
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
        if (!sink(out)) break;
    }
    return platform::legacydb::kOk;
}

} // namespace VelKjfConv
