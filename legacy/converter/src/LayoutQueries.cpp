#include "LayoutQueries.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <filesystem>

#include "LogbookCode.h"
#include "TextHelpers.h"
#include "platform/legacydb/EngineCodes.h"

namespace VelKjfConv {

using platform::legacydb::Answer;
using platform::legacydb::FieldValue;
using platform::legacydb::LegacyDatabase;
using platform::legacydb::Row;

const FieldValue& Field(const Row& row, std::size_t index) {
    static const FieldValue kBlank;
    return index < row.size() ? row[index] : kBlank;
}

double NumberOf(const FieldValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        std::string_view trimmed = TrimBlanks(*text);
        double number = 0;
        auto [end, ec] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
        // "nan" and "inf" are no numbers of the older program.
        return ec == std::errc() && end == trimmed.data() + trimmed.size() && std::isfinite(number) ? number : 0.0;
    }
    return platform::legacydb::AsNumber(value);
}

std::int64_t WholeNumberOf(const FieldValue& value) {
    if (std::holds_alternative<std::string>(value)) {
        double number = NumberOf(value);
        // A text beyond the range of whole numbers counts as no number.
        return number > -9.0e18 && number < 9.0e18 ? static_cast<std::int64_t>(number) : 0;
    }
    return platform::legacydb::AsInteger(value);
}

bool PatientIdOf(const Row& row, std::size_t rowNumber, LayoutPatient& out) {
    const std::int64_t id = WholeNumberOf(Field(row, 0));
    if (id < INT32_MIN || id > INT32_MAX) {
        out.refused = PassedOver{"PATIENT.DB row " + std::to_string(rowNumber),
                                 "the patient ID " + std::to_string(id) + " does not fit the exchange file"};
        return false;
    }
    out.patient.patient.data1.m_lID = static_cast<std::int32_t>(id);
    return true;
}

int QueryTable(LegacyDatabase& database, const std::string& sql, const std::string& table, const Row& parameters,
               std::unique_ptr<Answer>& answer, std::string& message) {
    int rc = database.Query(sql, {table}, parameters, answer);
    if (rc != platform::legacydb::kOk) message = database.LastMessage() + " [" + table + ".DB]";
    return rc;
}

int FieldCount(LegacyDatabase& database, const std::string& table, int& fields, std::string& message) {
    std::unique_ptr<Answer> answer;
    int rc = QueryTable(database, "SELECT * FROM {0} LIMIT 0", table, {}, answer, message);
    if (rc == platform::legacydb::kOk) fields = static_cast<int>(answer->Columns().size());
    return rc;
}

VelKjfFormat::tagLOGBOOKENTRYX LogbookEntryOf(const Row& row, const std::string& date, const std::string& time,
                                              float bloodGlucose, std::size_t firstInsulin, std::size_t insulinCount,
                                              const std::string& code, int gramsPerUnit) {
    VelKjfFormat::tagLOGBOOKENTRYX entry;
    entry.m_lID = static_cast<std::int32_t>(WholeNumberOf(Field(row, 0)));
    entry.m_szDate = date;
    entry.m_szTime = time;
    entry.m_fBG = bloodGlucose;
    for (std::size_t i = 0; i < insulinCount; ++i)
        entry.m_fInsulin[i] = static_cast<float>(NumberOf(Field(row, firstInsulin + i)));
    entry.m_sRange = entry.m_fBG > 0 ? 1 : (entry.m_fBG == 0 ? 3 : 0);
    DecodeLogbookCode(code, gramsPerUnit, entry);
    return entry;
}

int ReadLogbook(LegacyDatabase& database, const std::string& where, LayoutPatient& out,
                const LogbookRowReader& entryOf, std::string& message) {
    std::unique_ptr<Answer> logbook;
    int rc = QueryTable(database, "SELECT * FROM {0} WHERE ID = ? ORDER BY \"DATE\", \"TIME\" ASC", "LOGBOOK",
                        {FieldValue{std::int64_t{out.patient.patient.data1.m_lID}}}, logbook, message);
    if (rc != platform::legacydb::kOk) return rc;
    Row line;
    for (std::size_t index = 1; logbook->NextRow(line) == platform::legacydb::kOk; ++index) {
        std::string why;
        if (std::optional<VelKjfFormat::tagLOGBOOKENTRYX> entry = entryOf(line, why)) {
            out.patient.logbook->push_back(std::move(*entry));
        } else {
            out.passedOver.push_back({"LOGBOOK.DB " + where + " row " + std::to_string(index), why});
        }
    }
    return platform::legacydb::kOk;
}

bool HasTableFile(const std::string& folder, const std::string& name) {
    // An empty folder is no folder, never the current one.
    if (folder.empty()) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(folder) / name, ec);
}

} // namespace VelKjfConv
