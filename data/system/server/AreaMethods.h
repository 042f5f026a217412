#pragma once
// The shells of the areas' interface methods over their tables: nothing
// thrown leaves them, database failures are logged with the method's own
// text, and read-all methods hand every row of a statement to the caller
// as a task-allocated array of interface records.
#include <cstdint>
#include <vector>

#include "server/ComHelpers.h"
#include "server/OutArray.h"
#include "store/OpenSet.h"

namespace OrviaData {

// Runs `work` so that a database failure is logged with `context` and
// answered with E_ODT_DATABASE_ERR, and anything else thrown is kept inside
// as the module's method shell keeps it ("In <where>").
template <class Work>
HRESULT AreaWork(const char* where, const char* context, Work&& work)
{
    return MethodShell(where, [&] { return TableWork(context, work); });
}

// E_POINTER for a null output; otherwise the outputs are null and 0 until
// the array is handed out (never for no rows). Each record is made by
// `fill(row, record)`. Database failures, and more rows than the 16-bit
// count can carry, are logged with `context`; allocation failures
// "In <where>".
template <class Row, class T, class Fill>
HRESULT ReadAllOut(const Statement& statement, const char* where, const char* context, T** out, std::int16_t* count,
                   Fill fill)
{
    if (!out || !count) return E_POINTER;
    *out = nullptr;
    *count = 0;
    return MethodShell(where, [&] {
        std::vector<Row> rows;
        const HRESULT hr = TableWork(context, [&] {
            rows = ReadRows<Row>(statement);
            if (rows.size() > OutArray<T>::c_maxCount)
                throw platform::db::DbError(platform::db::kErrDataConversion, "More rows than a list can count",
                                            "ReadAllOut");
            return S_OK;
        });
        if (FAILED(hr) || rows.empty()) return hr;
        OutArray<T> array(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) fill(rows[i], array[i]);
        array.Release(out, count);
        return S_OK;
    });
}

} // namespace OrviaData
