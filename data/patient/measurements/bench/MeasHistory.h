#pragma once
// What the measurement store benchmarks share: a database holding one patient
// with a long stored history, the rows a round added dropped before the next,
// a stop naming the step that failed, and the save made the way the patient
// object saves a store. A program including this defines BEACON_BUILD_BIN_DIR.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "data/common/CCommonDatabase.h"
#include "testing/TempBeaconDatabase.h"

namespace MetaPatient::bench {

inline constexpr std::uint32_t c_patient = 1;

// Stops the benchmark with the step that failed.
inline void Require(bool ok, const char* step)
{
    if (ok) return;
    std::fprintf(stderr, "failed: %s\n", step);
    std::abort();
}

// The patient's stored rows of `table` are put there by `fill`; rows whose
// `key` is past `storedRows` are the ones a round added.
class MeasHistory {
public:
    MeasHistory(const std::string& fill, std::string table, std::string key, int storedRows)
        : table_(std::move(table)), key_(std::move(key)), storedRows_(storedRows)
    {
        CCommonDatabase::SetAccessKey(install_.OpenBroker());
        CCommonDatabase::CreateConnection(CCommonDatabase::kServerSide);
        CCommonDatabase::CreateConnection(CCommonDatabase::kClientSide);
        auto db = CCommonDatabase::Connection(CCommonDatabase::kServerSide);
        db->execute("INSERT INTO PATIENT (FirstName, LastName) VALUES ('Ann', 'History')");
        db->execute(fill);
    }
    ~MeasHistory() { CCommonDatabase::ReleaseConnections(); }
    void DropAdded()
    {
        CCommonDatabase::Connection(CCommonDatabase::kServerSide)
            ->execute("DELETE FROM " + table_ + " WHERE " + key_ + " > " + std::to_string(storedRows_));
    }

private:
    beacon::testing::TempBeaconDatabase install_;
    std::string table_, key_;
    int storedRows_;
};

// The program's one history, made on first use.
inline MeasHistory& TheHistory(const std::string& fill, const std::string& table, const std::string& key,
                               int storedRows)
{
    if (!std::getenv("BEACON_BIN_DIR")) setenv("BEACON_BIN_DIR", BEACON_BUILD_BIN_DIR, 0);
    static MeasHistory history(fill, table, key, storedRows);
    return history;
}

// The store saved inside a transaction as the patient object saves it.
template <class Store>
bool SaveInTransaction(Store& store, std::uint32_t patient)
{
    long level = 0;
    if (CCommonDatabase::BeginTran(CCommonDatabase::kServerSide, &level) != S_OK ||
        store.Save(patient, false) != S_OK || CCommonDatabase::CommitTran(CCommonDatabase::kServerSide) != S_OK)
        return false;
    store.Saved(patient);
    return true;
}

} // namespace MetaPatient::bench
