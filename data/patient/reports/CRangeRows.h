#pragma once
// Reads the rows of one patient's measurement table over a date range, oldest
// first, into one block from the COM task allocator that the caller owns.
// The report, logbook and export arrays are all read this way.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

#include "AreaWork.h"
#include "CCommonMeas.h"
#include "CRangeParts.h"
#include "CPatientQueries.h"
#include "data/common/MptErrors.h"
#include "platform/com/Activation.h"

namespace MetaPatient {

// The most records the interfaces' 32-bit count can tell.
inline constexpr std::size_t c_maxRangeRecords = std::numeric_limits<std::int32_t>::max();

// A range holding more records than the count can tell is refused rather
// than cut short: E_MPT_INVALID_ARG for a count past `c_maxRangeRecords`.
inline HRESULT CheckRangeCount(std::size_t count) { return count > c_maxRangeRecords ? E_MPT_INVALID_ARG : S_OK; }

// Records gathered straight into a block from the COM task allocator, grown
// in place where the allocator can: the block is handed out as it stands,
// with no copy. A failed growth raises std::bad_alloc.
template <class Record>
class TaskMemRecords {
    static_assert(std::is_trivially_copyable_v<Record>);

public:
    TaskMemRecords() = default;
    TaskMemRecords(const TaskMemRecords&) = delete;
    TaskMemRecords& operator=(const TaskMemRecords&) = delete;
    ~TaskMemRecords() { CoTaskMemFree(block_); }

    void push_back(const Record& record)
    {
        if (size_ == capacity_) reserve(std::max<std::size_t>(capacity_ * 2, 1024));
        block_[size_++] = record;
    }
    // Room for `capacity` records in all: a count known ahead takes one
    // block, never copied as it grows.
    void reserve(std::size_t capacity)
    {
        if (capacity <= capacity_) return;
        void* grown = CoTaskMemRealloc(block_, capacity * sizeof(Record));
        if (!grown) throw std::bad_alloc();
        block_ = static_cast<Record*>(grown);
        capacity_ = capacity;
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const Record& front() const { return block_[0]; }
    const Record& back() const { return block_[size_ - 1]; }
    // Hands the block over to the caller, cut to its records (null when empty).
    Record* Release()
    {
        Record* block = nullptr;
        if (size_) {
            void* fitted = CoTaskMemRealloc(block_, size_ * sizeof(Record));
            block = fitted ? static_cast<Record*>(fitted) : block_;
        } else {
            CoTaskMemFree(block_);
        }
        block_ = nullptr;
        size_ = capacity_ = 0;
        return block;
    }

private:
    Record* block_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// `Row` is a table's row buffer (Binding()); `fill` copies a row into a record.
// A `Row` with `c_columns` reads only those columns, bound by their place in
// that list; any other reads every column.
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
    // A row that names its columns is read with those alone, in its order;
    // the engine then extracts no column the reader leaves unused.
    constexpr std::string_view all = "SELECT *";
    constexpr bool named = requires { Row::c_columns; };
    if (named && statement.sql.compare(0, all.size(), all) != 0) return E_MPT_INVALID_ARG;
    statement.sql += " ORDER BY DateTime ASC";

    TaskMemRecords<Record> read;
    hr = AreaWork(context, [&]() -> HRESULT {
        // The range's ends, its parts and the read it may fall back to wait
        // for other programs' locks as one read.
        const platform::db::ActionScope oneRead(CCommonDatabase::Connection(CCommonDatabase::kServerSide));
        if constexpr (named) {
            const std::size_t ordered = statement.sql.size() - std::string_view(" ORDER BY DateTime ASC").size();
            if (ReadRangeInParts<Row, Record>(std::string_view(statement.sql).substr(all.size() + 1, ordered - all.size() - 1),
                                              statement.parameters,
                                              (range & VELORVIADATALib::DATERANGE_RANGE_MASK) ==
                                                  VELORVIADATALib::DATERANGE_ALL,
                                              fill, c_maxRangeRecords, read))
                return S_OK;
        }
        Row row;
        const platform::db::RecordBinding binding = row.Binding();
        // Read once, front to back: no record set holds all the rows meanwhile.
        // One row past what the count can tell is enough to refuse the range.
        const auto each = [&] {
            read.push_back(fill(row));
            return SUCCEEDED(CheckRangeCount(read.size()));
        };
        if constexpr (named)
            CCommonDatabase::ReadForwardColumns(Row::c_columns, std::string_view(statement.sql).substr(all.size() + 1),
                                                statement.parameters, binding, each);
        else
            CCommonDatabase::ReadForward(statement.sql, statement.parameters, binding, each);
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
    *count = static_cast<std::int32_t>(read.size());
    *records = read.Release();
    return S_OK;
}

} // namespace MetaPatient
