/*
 * Opens and closes record sets on the server-side connection, and works out new row ids from the
 * largest key given and the highest id stored.
 */
#include "store/OpenSet.h"

#include <algorithm>

#include "VelOrviaData/VelOrviaDataTypes.h"
#include "data/common/CCommonDatabase.h"

namespace OrviaData {

OpenSet::OpenSet(const Statement& statement, bool writable)
{
    CCommonDatabase::OpenRecordset(set_, statement.sql, true, writable, CCommonDatabase::kServerSide,
                                   statement.parameters);
}

OpenSet::~OpenSet() { CCommonDatabase::CloseRecordset(set_); }

void RunStatement(const Statement& statement) { OpenSet run(statement, true); }

HRESULT ReportDatabaseError(HRESULT code, const char* context)
{
    CCommonDatabase::ReportAdoError("E_ODT_DATABASE_ERR", code, context);
    return VELORVIADATALib::E_ODT_DATABASE_ERR;
}

HRESULT NextFreeId(int table, std::int64_t highestStored, std::int64_t first, std::int64_t last, std::int32_t& id)
{
    OpenSet sequence(CSystemQueries::LastKeyGiven(table), false);
    const std::int64_t keysGiven = sequence.Empty() ? 0 : sequence->value(0).toInt64();
    // With `first` 100, 5 keys given and 102 the highest stored, this is max(105, 103) = 105: the
    // ids 100 to 104 count as used.
    const std::int64_t next = std::max(first + keysGiven, highestStored + 1);
    if (next > last) return VELORVIADATALib::E_ODT_INVALID_ARG;
    id = static_cast<std::int32_t>(next);
    return S_OK;
}

} // namespace OrviaData
