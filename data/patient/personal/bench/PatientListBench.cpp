// The patient list of a practice with 2,000 patients: counting them, handing
// out the whole list, and matching one imported identity against them.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "CPatients.h"
#include "PatientRecords.h"
#include "data/common/CCommonDatabase.h"
#include "testing/TempBeaconDatabase.h"

namespace {

// Has to stay within 32767, because the list hands its count out in 16 bits and
// BM_GetAllPatientsInfo compares that count with this number.
constexpr int c_patients = 2000;

// A database holding c_patients patients, opened through the common layer.
class Practice {
public:
    Practice()
    {
        CCommonDatabase::SetAccessKey(install_.OpenBroker());
        CCommonDatabase::CreateConnection(CCommonDatabase::kServerSide);
        // The recursive query counts i from 1 to c_patients. Last names repeat every 300 rows: i =
        // 1234 gives First1234 and Last34, as 1234 % 300 = 34.
        CCommonDatabase::Connection(CCommonDatabase::kServerSide)
            ->execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                      std::to_string(c_patients) +
                      ") INSERT INTO PATIENT (PatientID, FirstName, LastName, MiddleInitial, DateOfBirth, AddrLine1, "
                      "City, PostalCode, Country, Phone) SELECT 'P' || i, 'First' || i, 'Last' || (i % 300), '', "
                      "20000.0 + i, i || ' Main Street', 'Springfield', '12345', 'Country', '555-0100' FROM n");
    }
    // The destructor's body runs before install_ is destroyed, so the connections are closed while
    // the database still exists.
    ~Practice() { CCommonDatabase::ReleaseConnections(); }

private:
    beacon::testing::TempBeaconDatabase install_;
};

Practice& ThePractice()
{
    // Done before the static below is first built; the last argument 0 keeps a value already in
    // the environment.
    if (!std::getenv("BEACON_BIN_DIR")) setenv("BEACON_BIN_DIR", BEACON_BUILD_BIN_DIR, 0);
    static Practice practice;
    return practice;
}

void FreeList(VELMETAPATIENTLib::_S_PATIENT_INFO* items, std::int16_t count)
{
    for (std::int16_t i = 0; i < count; ++i) MetaPatient::FreeTexts(items[i]);
    CoTaskMemFree(items);
}

void BM_GetAllPatientsInfo(benchmark::State& state)
{
    // Building the database on first use happens before the loop, so its cost stays out of the
    // timing.
    ThePractice();
    MetaPatient::CPatients patients;
    for (auto _ : state) {
        VELMETAPATIENTLib::_S_PATIENT_INFO* items = nullptr;
        std::int16_t count = 0;
        if (patients.GetAllPatientsInfo(&items, &count) != S_OK || count != c_patients)
            state.SkipWithError("the list was not read");
        // The caller owns the list, so each pass frees it, and the time measured includes that.
        FreeList(items, count);
    }
    // Turns the rate reported into patients per second rather than lists per second.
    state.SetItemsProcessed(state.iterations() * c_patients);
}
BENCHMARK(BM_GetAllPatientsInfo)->Unit(benchmark::kMillisecond);

void BM_GetNumPatients(benchmark::State& state)
{
    ThePractice();
    MetaPatient::CPatients patients;
    for (auto _ : state) {
        std::int16_t count = 0;
        patients.GetNumPatients(&count);
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_GetNumPatients)->Unit(benchmark::kMillisecond);

void BM_FindPatientMatch(benchmark::State& state)
{
    ThePractice();
    MetaPatient::CPatients patients;
    // Seven patients are named Last34 (i = 34, 334 and so on up to 1834), but only i = 1234 has
    // this first name too, so one row matches.
    platform::com::Bstr first("First1234"), last("Last34");
    const VELMETAPATIENTLib::_S_PATIENT_IDENT ident{first.Get(), last.Get(), nullptr, 0.0};
    for (auto _ : state) {
        VELMETAPATIENTLib::_S_PATIENT_INFO* items = nullptr;
        std::int16_t count = 0;
        patients.FindPatientMatch(&ident, &items, &count);
        FreeList(items, count);
    }
}
BENCHMARK(BM_FindPatientMatch)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
