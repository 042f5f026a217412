// A patient with 30,000 stored parameter readings gets 1,680 more (ten weeks
// of hourly readings) through the parameter store, which the patient's save
// then writes inside its transaction.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "CParamData.h"
#include "data/common/CCommonDatabase.h"
#include "testing/TempBeaconDatabase.h"

namespace {

using namespace VELMETAPATIENTLib;

constexpr int c_storedRows = 30000;
constexpr int c_newRows = 1680;
constexpr std::uint32_t c_patient = 1;

// A database with one patient and his stored readings, every 8 hours from 2000 on.
class History {
public:
    History()
    {
        CCommonDatabase::SetAccessKey(install_.OpenBroker());
        CCommonDatabase::CreateConnection(CCommonDatabase::kServerSide);
        CCommonDatabase::CreateConnection(CCommonDatabase::kClientSide);
        auto db = CCommonDatabase::Connection(CCommonDatabase::kServerSide);
        db->execute("INSERT INTO PATIENT (FirstName, LastName) VALUES ('Ann', 'History')");
        db->execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                    std::to_string(c_storedRows) +
                    ") INSERT INTO PARAMETER_DATA (InternalPatientID, MeasCategory, DateTime, DayOfWeek, ParamValue, "
                    "MeterRange, MeterFlags) SELECT 1, 2 + i % 2, 36526.0 + i / 3.0, 1 + i % 7, i % 10, 1, 0 FROM n");
    }
    ~History() { CCommonDatabase::ReleaseConnections(); }
    void DropAdded()
    {
        CCommonDatabase::Connection(CCommonDatabase::kServerSide)
            ->execute("DELETE FROM PARAMETER_DATA WHERE ParamRecordID > " + std::to_string(c_storedRows));
    }

private:
    beacon::testing::TempBeaconDatabase install_;
};

History& TheHistory()
{
    if (!std::getenv("BEACON_BIN_DIR")) setenv("BEACON_BIN_DIR", BEACON_BUILD_BIN_DIR, 0);
    static History history;
    return history;
}

void BM_AddReadingsToALongHistoryAndSave(benchmark::State& state)
{
    History& history = TheHistory();
    for (auto _ : state) {
        MetaPatient::CParamData store{1, 2};
        if (store.Initialize(c_patient, nullptr, MetaPatient::CCommonMeas::kSortDescending) != S_OK) std::abort();
        for (int i = 0; i < c_newRows; ++i) {
            _S_PARAM_DATA r{};
            r.dtDateTime = 46000.0 + i / 24.0; // hourly, after the stored ones
            r.eMeasCategory = static_cast<_E_MEAS_PARAM>(2 + i % 2);
            r.dValue = 5.0 + (i % 30) / 10.0;
            r.eMeterRange = static_cast<_E_METER_RANGE>(1);
            std::int32_t index = 0, full = 0;
            if (store.AddNewMeas(&r, &index, MERGE_UNKNOWN, &full) != S_OK) std::abort();
        }
        long level = 0;
        if (CCommonDatabase::BeginTran(CCommonDatabase::kServerSide, &level) != S_OK ||
            store.Save(c_patient, false) != S_OK || CCommonDatabase::CommitTran(CCommonDatabase::kServerSide) != S_OK)
            std::abort();
        store.Saved(c_patient);
        state.PauseTiming();
        history.DropAdded();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * c_newRows);
}
BENCHMARK(BM_AddReadingsToALongHistoryAndSave)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
