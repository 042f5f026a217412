#include "LogbookRecords.h"

#include <algorithm>
#include <numeric>

#include "platform/legacydb/EngineCodes.h"

namespace JXComObj {

using namespace platform::legacydb;

namespace {

bool IntegerField(ParadoxType type)
{
    return type == ParadoxType::Short || type == ParadoxType::Long || type == ParadoxType::AutoIncrement;
}

// Whether a row's date lies within the window's bounds (a blank date never
// does when bounds are given, as a comparison with a blank is never true).
bool InWindow(const FieldValue& date, const LogbookWindow& window)
{
    if (!window.bounded) return true;
    const auto* text = std::get_if<std::string>(&date);
    if (!text) return false;
    const auto* from = std::get_if<std::string>(&window.from);
    const auto* to = std::get_if<std::string>(&window.to);
    return (!from || *text >= *from) && (!to || *text <= *to);
}

} // namespace

int ReadLogbookRecords(LegacyDatabase& database, const std::string& table, const std::vector<std::string>& columns,
                       const LogbookWindow& window, std::size_t block, const std::function<void(std::size_t)>& reserve,
                       const std::function<void(const std::vector<Row>&)>& take)
{
    // Bounds the query compares as texts, or none.
    for (const FieldValue* bound : {&window.from, &window.to})
        if (!IsBlank(*bound) && !std::holds_alternative<std::string>(*bound)) return kErrNotSupported;
    return database.ReadRows(table, [&](TableRows& rows) {
        const int id = rows.FieldIndex("ID"), date = rows.FieldIndex("Dat"), time = rows.FieldIndex("Tim");
        // The query compares whole numbers with the patient and texts with
        // the bounds: read here only from fields whose values are those.
        if (id < 0 || date < 0 || time < 0 || !IntegerField(rows.Fields()[static_cast<std::size_t>(id)].type) ||
            rows.Fields()[static_cast<std::size_t>(date)].type != ParadoxType::Date ||
            rows.Fields()[static_cast<std::size_t>(time)].type != ParadoxType::Time)
            return kErrNotSupported;
        std::vector<std::size_t> fieldOf;
        for (const std::string& column : columns) {
            const int field = rows.FieldIndex(column);
            if (field < 0) return kErrNotSupported;
            fieldOf.push_back(static_cast<std::size_t>(field));
        }
        // The patient's rows in the window, in the table's order; a keyed
        // file holds them ordered by date and time already. Dates and times
        // are ordered by their stored bytes, which order them as their texts.
        const auto byDate = static_cast<std::size_t>(date), byTime = static_cast<std::size_t>(time);
        auto before = [&](std::uint32_t a, std::uint32_t b) {
            const int order = rows.CompareStored(a, b, byDate);
            return order != 0 ? order < 0 : rows.CompareStored(a, b, byTime) < 0;
        };
        std::vector<std::uint32_t> chosen;
        FieldValue patient, day;
        bool ordered = true;
        for (std::size_t r = 0; r < rows.Count(); ++r) {
            rows.Field(r, static_cast<std::size_t>(id), patient);
            if (!std::holds_alternative<std::int64_t>(patient) || std::get<std::int64_t>(patient) != window.patient)
                continue;
            if (window.bounded) {
                rows.Field(r, byDate, day);
                if (!InWindow(day, window)) continue;
            }
            const auto row = static_cast<std::uint32_t>(r);
            ordered = ordered && (chosen.empty() || !before(row, chosen.back()));
            chosen.push_back(row);
        }
        // Rows of the same date and time keep the table's order, as the
        // key's index gives them.
        if (!ordered) std::stable_sort(chosen.begin(), chosen.end(), before);
        reserve(chosen.size());
        std::vector<Row> blockRows(std::max<std::size_t>(block, 1), Row(columns.size()));
        std::size_t filled = 0;
        for (std::uint32_t r : chosen) {
            Row& row = blockRows[filled];
            for (std::size_t c = 0; c < fieldOf.size(); ++c) rows.Field(r, fieldOf[c], row[c]);
            if (++filled == blockRows.size()) {
                take(blockRows);
                filled = 0;
            }
        }
        if (filled > 0) {
            blockRows.resize(filled);
            take(blockRows);
        }
        return kOk;
    });
}

} // namespace JXComObj
