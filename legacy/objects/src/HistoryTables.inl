// Template part of HistoryTables.h.
#include "platform/legacydb/Answer.h"
#include "platform/legacydb/EngineCodes.h"

namespace JXComObj {

template <class Record>
HRESULT ReadHistoryRows(CComLorantDB& db, const std::string& sql, const std::string& table,
                        const platform::legacydb::Row& values, const std::vector<FieldMap>& map, std::size_t block,
                        const Record& blank, const std::function<void(Record*, INT)>& add)
{
    std::unique_ptr<platform::legacydb::Answer> answer;
    if (!db.ExecuteQuery(sql, {table}, values, answer)) return S_FALSE;
    const std::size_t total = answer->RecordCount();
    if (total == 0) return S_OK;
    const std::size_t wanted = block ? block : total;
    std::vector<platform::legacydb::Row> rows;
    std::vector<Record> records;
    for (int rc = platform::legacydb::kOk; rc == platform::legacydb::kOk;) {
        rc = answer->ReadBlock(wanted, rows);
        if (rows.empty()) break;
        records.assign(rows.size(), blank);
        for (std::size_t i = 0; i < rows.size(); ++i) ReadRecord(rows[i], map, &records[i]);
        add(records.data(), static_cast<INT>(records.size()));
    }
    return S_OK;
}

} // namespace JXComObj
