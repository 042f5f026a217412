#pragma once
// Reads the rows of one patient's measurement table over a date range, oldest
// first, into one block from the COM task allocator that the caller owns.
// The report, logbook and export arrays are all read this way.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "AreaWork.h"
#include "CCommonMeas.h"
#include "CPatientQueries.h"
#include "data/common/MptErrors.h"
#include "platform/com/Activation.h"

namespace MetaPatient {

// The most records the interfaces' 32-bit count can tell.
inline constexpr std::size_t c_maxRangeRecords = std::numeric_limits<std::int32_t>::max();

// A range holding more records than the count can tell is refused rather
// than cut short: E_MPT_INVALID_ARG for a count past `c_maxRangeRecords`.
inline HRESULT CheckRangeCount(std::size_t count) { return count > c_maxRangeRecords ? E_MPT_INVALID_ARG : S_OK; }

// `Row` is a table's row buffer (Binding()); `fill` copies a row into a record.
// `filter` narrows the statement (may be null). For DATERANGE_ALL the start
// and end become the first minute's second 0 and the last minute's second 59
// of the rows read (both 0.0 without rows).
template <class Row, class Record, class Fill>
HRESULT ReadRangeRows(const char* context, int table, std::uint32_t patientId, WorkdaysSource* workdays,
                      std::int32_t range, DATE* start, DATE* end, HRESULT (*filter)(Statement&), Record** records,
                      std::int32_t* count, Fill fill)
{
    if (!start || !end || !records || !count) return E_POINTER;
    *records = nullptr;
    *count = 0;
    Statement statement;
    HRESULT hr = CPatientQueries::BuildMeasQuery(statement, patientId, table, range, start, end, workdays);
    if (SUCCEEDED(hr) && statement.sql.empty()) hr = E_MPT_INVALID_ARG;
    if (SUCCEEDED(hr) && filter) hr = filter(statement);
    if (FAILED(hr)) return hr;
    statement.sql += " ORDER BY DateTime ASC";

    std::vector<Record> read;
    hr = AreaWork(context, [&]() -> HRESULT {
        Row row;
        platform::db::RecordBinding binding = row.Binding();
        std::shared_ptr<platform::db::Recordset> set;
        CCommonDatabase::OpenRecordset(set, statement.sql, true, false, CCommonDatabase::kServerSide,
                                       statement.parameters);
        set->bind(binding);
        // One row past what the count can tell is enough to refuse the range.
        for (; !set->eof() && SUCCEEDED(CheckRangeCount(read.size())); set->moveNext())
            read.push_back(fill(row));
        set->unbind();
        CCommonDatabase::CloseRecordset(set);
        return S_OK;
    });
    if (FAILED(hr)) return hr;
    // Checked before anything is handed out: a count that cannot be told is
    // an error, never a shortened array.
    if (FAILED(hr = CheckRangeCount(read.size()))) return hr;

    if ((range & VELORVIADATALib::DATERANGE_RANGE_MASK) == VELORVIADATALib::DATERANGE_ALL) {
        *start = *end = 0.0;
        if (!read.empty()) {
            CCommonMeas::GetMinuteRange(read.front().dtDateTime, start, nullptr);
            CCommonMeas::GetMinuteRange(read.back().dtDateTime, nullptr, end);
        }
    }
    if (read.empty()) return S_OK;
    auto* block = static_cast<Record*>(CoTaskMemAlloc(read.size() * sizeof(Record)));
    if (!block) return E_OUTOFMEMORY;
    std::copy(read.begin(), read.end(), block);
    *records = block;
    *count = static_cast<std::int32_t>(read.size());
    return S_OK;
}

} // namespace MetaPatient
