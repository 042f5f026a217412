#pragma once
// A long range's rows read in parts at once: the range cut by date into a
// few parts, each read on a thread and a handle of its own, the parts' rows
// put together oldest first. A part takes every row of its dates, so the
// whole is the same rows in the same order as one read of the range.
#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/common/CCommonDatabase.h"
#include "CPatientQueries.h"

namespace MetaPatient {

// Ranges shorter than this are read whole: a few weeks' rows take less
// time than setting the parts up.
inline constexpr double c_shortestRangeInParts = 120.0; // days
inline constexpr std::size_t c_rangeParts = 4;

// The first or last date of the rows `from` selects (ascending or not), or
// nothing: no row, or no date a number.
inline bool RangeEnd(std::string_view from, const std::vector<platform::db::Value>& parameters, bool first,
                     double& date)
{
    struct DateRow {
        double dateTime = 0;
    } row;
    platform::db::RecordBinding binding;
    binding.bind(1, row.dateTime);
    bool found = false;
    CCommonDatabase::ReadForwardColumns(
        "DateTime",
        std::string(from) + " AND (typeof(DateTime) IN ('integer', 'real')) ORDER BY DateTime " +
            (first ? "ASC" : "DESC") + " LIMIT 1",
        parameters, binding, [&] { return !(found = true); });
    date = row.dateTime;
    return found;
}

// The parts' records, kept from one read to the next of their kind: a long
// range's parts hold megabytes, which taken afresh at every read would come
// as that many fresh pages, and grown record by record be copied again and
// again. A read while another holds them takes buffers of its own.
template <class Record>
struct KeptPartRecords {
    std::mutex busy;
    std::array<std::vector<Record>, c_rangeParts> parts;

    // Never destroyed: a read may end during static destruction.
    static KeptPartRecords& Instance()
    {
        static KeptPartRecords* kept = new KeptPartRecords;
        return *kept;
    }
};

// Reads the rows of "SELECT <Row::c_columns> <from> ORDER BY DateTime" in
// parts into `out` (each record `fill(row)`), at most `most` of them; false,
// with nothing read, when the range is short or cannot be read so (it is
// then to be read whole). `from` is "FROM ... WHERE ..." as a measurement
// query built it: with a date range, its first two parameters after the
// patient are that range.
template <class Row, class Record, class Fill, class Out>
bool ReadRangeInParts(std::string_view from, const std::vector<platform::db::Value>& parameters, bool wholeHistory,
                      Fill fill, std::size_t most, Out& out)
{
    double low = 0, high = 0;
    if (wholeHistory) {
        if (!RangeEnd(from, parameters, true, low) || !RangeEnd(from, parameters, false, high)) return false;
    } else {
        if (parameters.size() < 3 || parameters[1].kind() != platform::db::ValueKind::Real ||
            parameters[2].kind() != platform::db::ValueKind::Real)
            return false;
        low = parameters[1].toDouble();
        high = parameters[2].toDouble();
    }
    if (!(high - low >= c_shortestRangeInParts)) return false;

    // Part 0 takes the dates before the first cut (and rows of no date),
    // each next part from its cut on, the last to the end.
    std::array<std::vector<platform::db::Value>, c_rangeParts> partParameters;
    const auto cut = [&](std::size_t k) { return low + (high - low) * static_cast<double>(k) / c_rangeParts; };
    for (std::size_t i = 0; i < c_rangeParts; ++i) {
        partParameters[i] = parameters;
        if (i > 0) partParameters[i].emplace_back(cut(i));
        if (i + 1 < c_rangeParts) partParameters[i].emplace_back(cut(i + 1));
        // A range's own limits narrowed to the part's dates, so that the
        // engine walks the part's dates alone; the part's condition still
        // decides the rows on a cut.
        if (!wholeHistory) {
            if (i > 0) partParameters[i][1] = platform::db::Value(cut(i));
            if (i + 1 < c_rangeParts) partParameters[i][2] = platform::db::Value(cut(i + 1));
        }
    }
    const std::string order = " ORDER BY DateTime ASC";
    std::array<Row, c_rangeParts> rows;
    KeptPartRecords<Record>& kept = KeptPartRecords<Record>::Instance();
    const std::unique_lock keptHeld(kept.busy, std::try_to_lock);
    std::array<std::vector<Record>, c_rangeParts> own;
    std::array<std::vector<Record>, c_rangeParts>& read = keptHeld.owns_lock() ? kept.parts : own;
    for (std::vector<Record>& part : read) part.clear();
    std::vector<platform::db::RecordBinding> bindings;
    std::vector<std::function<bool()>> each;
    for (std::size_t i = 0; i < c_rangeParts; ++i) {
        bindings.push_back(rows[i].Binding());
        each.push_back([&, i] {
            read[i].push_back(fill(rows[i]));
            return read[i].size() <= most;
        });
    }
    // The parts' statements differ in their date condition alone.
    std::array<std::string, c_rangeParts> froms;
    for (std::size_t i = 0; i < c_rangeParts; ++i)
        froms[i] = std::string(from) +
                   (i == 0                     ? " AND (DateTime < ? OR DateTime IS NULL)"
                    : i + 1 < c_rangeParts     ? " AND (DateTime >= ? AND DateTime < ?)"
                                               : " AND (DateTime >= ?)") +
                   order;
    if (!CCommonDatabase::ReadForwardColumnsAtOnce(Row::c_columns, froms, partParameters, bindings, each)) return false;
    // Past `most` a range is refused: one record more than that tells it.
    std::size_t total = 0;
    for (const std::vector<Record>& part : read) total += part.size();
    out.reserve(out.size() + std::min(total, most + 1));
    for (std::vector<Record>& part : read) {
        for (const Record& record : part) {
            if (out.size() > most) break;
            out.push_back(record);
        }
        part.clear();
    }
    return true;
}

} // namespace MetaPatient
