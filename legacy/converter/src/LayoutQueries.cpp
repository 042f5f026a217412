#include "LayoutQueries.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>

#include "LogbookCode.h"
#include "NumberHelpers.h"
#include "TextHelpers.h"
#include "platform/legacydb/EngineCodes.h"

namespace VelKjfConv {

using platform::legacydb::Answer;
using platform::legacydb::AsInteger;
using platform::legacydb::FieldValue;
using platform::legacydb::IsBlank;
using platform::legacydb::LegacyDatabase;
using platform::legacydb::Row;

const FieldValue& Field(const Row& row, std::size_t index) {
    static const FieldValue kBlank;
    return index < row.size() ? row[index] : kBlank;
}

SourceNumber NumberIn(const FieldValue& value) {
    if (IsBlank(value)) return {};
    if (const auto* whole = std::get_if<std::int64_t>(&value))
        return {SourceNumber::Number, static_cast<double>(*whole)};
    if (const auto* number = std::get_if<double>(&value)) {
        // NaN and the infinities are no numbers of the older program.
        if (!std::isfinite(*number)) return {SourceNumber::NoNumber, 0};
        return {SourceNumber::Number, *number};
    }
    return NumberInText(std::get<std::string>(value));
}

double NumberOf(const FieldValue& value) {
    SourceNumber number = NumberIn(value);
    return number.kind == SourceNumber::Number ? number.value : 0.0;
}

std::optional<std::int64_t> WholeNumberIn(const FieldValue& value) {
    // Whole numbers stay exact; they are not read through a double.
    if (const auto* whole = std::get_if<std::int64_t>(&value)) return *whole;
    SourceNumber number = NumberIn(value);
    if (number.kind != SourceNumber::Number || !(number.value > -9.0e18 && number.value < 9.0e18)) return std::nullopt;
    return static_cast<std::int64_t>(number.value);
}

std::int64_t WholeNumberOf(const FieldValue& value) { return WholeNumberIn(value).value_or(0); }

std::string ShownField(const FieldValue& value) { return IsBlank(value) ? "blank" : platform::legacydb::AsText(value); }

bool PatientIdOf(const Row& row, LayoutPatient& out) {
    const FieldValue& field = Field(row, 0);
    // A blank ID is patient 0, as the older program read it.
    const std::optional<std::int64_t> id = IsBlank(field) ? std::optional<std::int64_t>(0) : WholeNumberIn(field);
    if (!id || *id < INT32_MIN || *id > INT32_MAX) {
        out.refused = PassedOver{"PATIENT.DB patient " + ShownField(field),
                                 id ? "the patient ID does not fit the exchange file" : "the patient ID is no number"};
        return false;
    }
    out.patient.patient.data1.m_lID = static_cast<std::int32_t>(*id);
    return true;
}

float TargetOf(const FieldValue& value, const std::string& where, LayoutPatient& out) {
    std::string why;
    std::optional<float> target = StorableNumber(NumberIn(value), "target", ShownField(value), why);
    if (!why.empty()) out.passedOver.push_back({where, why + ", 0 written"});
    return target.value_or(0);
}

namespace {

// The engine's message about `table` followed by "[TABLE.DB]".
std::string TableFailure(LegacyDatabase& database, const std::string& table) {
    return TableMessage(database.LastMessage(), table + ".DB");
}

} // namespace

int QueryTable(LegacyDatabase& database, const std::string& sql, const std::string& table, const Row& parameters,
               std::unique_ptr<Answer>& answer, std::string& message) {
    int rc = database.Query(sql, {table}, parameters, answer);
    if (rc != platform::legacydb::kOk) message = TableFailure(database, table);
    return rc;
}

int FieldCount(LegacyDatabase& database, const std::string& table, int& fields, std::string& message) {
    std::unique_ptr<Answer> answer;
    int rc = QueryTable(database, "SELECT * FROM {0} LIMIT 0", table, {}, answer, message);
    if (rc == platform::legacydb::kOk) fields = static_cast<int>(answer->Columns().size());
    return rc;
}

std::optional<VelKjfFormat::tagLOGBOOKENTRYX> LogbookEntryOf(const Row& row, const std::string& date,
                                                             const std::string& time, bool wholeBloodGlucose,
                                                             std::size_t firstInsulin, std::size_t insulinCount,
                                                             const std::string& code, int gramsPerUnit,
                                                             std::string& why) {
    const FieldValue& glucose = Field(row, 3);
    const SourceNumber bg = NumberIn(glucose);
    // The value is checked as the table holds it: one below the float's
    // normal range would otherwise be cut to 0, "no reading", unseen.
    // A blank blood glucose is no reading.
    const std::optional<float> stored = StorableNumber(bg, "blood glucose", ShownField(glucose), why);
    if (!why.empty()) return std::nullopt;
    const float bgValue = !stored ? 0 : wholeBloodGlucose ? static_cast<float>(std::trunc(bg.value)) : *stored;
    VelKjfFormat::tagLOGBOOKENTRYX entry;
    entry.m_lID = static_cast<std::int32_t>(WholeNumberOf(Field(row, 0)));
    entry.m_szDate = date;
    entry.m_szTime = time;
    entry.m_fBG = bgValue;
    for (std::size_t i = 0; i < insulinCount; ++i) {
        // The older program read a dose it could not read as 0; one beyond
        // a float passes the row over.
        const FieldValue& field = Field(row, firstInsulin + i);
        SourceNumber dose = NumberIn(field);
        if (dose.kind == SourceNumber::NoNumber) continue;
        entry.m_fInsulin[i] = StorableNumber(dose, "dose " + std::to_string(i + 1), ShownField(field), why).value_or(0);
        if (!why.empty()) return std::nullopt;
    }
    entry.m_sRange = entry.m_fBG > 0 ? 1 : (entry.m_fBG == 0 ? 3 : 0);
    DecodeLogbookCode(code, gramsPerUnit, entry);
    return entry;
}

int ReadLogbook(LegacyDatabase& database, LayoutPatient& out, const LogbookRowReader& entryOf, std::string& message) {
    const std::int32_t id = out.patient.patient.data1.m_lID;
    const Row patient{FieldValue{std::int64_t{id}}};
    // A patient's logbook may be 100,000 rows: the entries get their room at
    // once (the rows counted first), and the rows come in blocks as they are
    // read, never held all together beside the entries made of them.
    std::unique_ptr<Answer> counted;
    int rc = QueryTable(database, "SELECT count(*) FROM {0} WHERE ID = ?", "LOGBOOK", patient, counted, message);
    if (rc != platform::legacydb::kOk) return rc;
    Row line;
    auto& entries = *out.patient.logbook;
    if (counted->NextRow(line) == platform::legacydb::kOk)
        entries.reserve(entries.size() + static_cast<std::size_t>(std::max<std::int64_t>(0, AsInteger(Field(line, 0)))));
    constexpr std::size_t kBlock = 256;
    rc = database.QueryBlocks(
        "SELECT * FROM {0} WHERE ID = ? ORDER BY \"DATE\", \"TIME\" ASC", {"LOGBOOK"}, patient, kBlock,
        [&](const std::vector<Row>& rows) {
            for (const Row& row : rows) {
                std::string why;
                if (std::optional<VelKjfFormat::tagLOGBOOKENTRYX> entry = entryOf(row, why)) {
                    entries.push_back(std::move(*entry));
                } else {
                    out.passedOver.push_back({"LOGBOOK.DB patient " + std::to_string(id) + " date " +
                                                  ShownField(Field(row, 1)) + " time " + ShownField(Field(row, 2)),
                                              why});
                }
            }
        });
    if (rc != platform::legacydb::kOk) message = TableFailure(database, "LOGBOOK");
    return rc;
}

bool HasTableFile(const std::string& folder, const std::string& name) {
    // An empty folder is no folder, never the current one.
    if (folder.empty()) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(folder) / name, ec);
}

} // namespace VelKjfConv
