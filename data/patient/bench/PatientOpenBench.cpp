// Opening a patient whose diary holds 30,000 readings, through the patient
// object as the main program does when the user picks a patient.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/Activation.h"
#include "platform/com/ComPtr.h"
#include "platform/db/Connection.h"
#include "platform/sys/Library.h"
#include "testing/TempBeaconDatabase.h"

namespace {

constexpr int c_diaryRows = 30000;

// An installation with the server registered, one patient and his diary.
class Installation {
public:
    Installation()
    {
        if (server_.Load(std::string(std::getenv("BEACON_BIN_DIR")) + "/VelMetaPatient.so") != ERROR_SUCCESS ||
            server_.Function<DllRegisterServerFn>("DllRegisterServer")() != S_OK)
            std::abort();
        startUp_.CreateInstance(VELMETAPATIENTLib::CLSID_CoMetaPatient);
        if (!startUp_ || startUp_->Initialize(install_.OpenBroker()) != S_OK) std::abort();
        auto database = platform::db::Connection::create();
        database->open(install_.DatabasePath());
        database->execute("INSERT INTO PATIENT (FirstName, LastName, DateOfBirth) VALUES ('Ann', 'Diary', 25000)");
        database->execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                          std::to_string(c_diaryRows) +
                          ") INSERT INTO DIARY_DATA (InternalPatientID, DateTime, DayOfWeek, BgValue, MealTag) "
                          "SELECT 1, 40000.0 + i / 8.0, i % 7, 80 + i % 150, i % 4 FROM n");
    }

private:
    beacon::testing::TempBeaconDatabase install_;
    platform::sys::Library server_;
    platform::com::ComPtr<VELMETAPATIENTLib::IMetaPatientInit> startUp_;
};

void BM_OpenPatientWithLargeDiary(benchmark::State& state)
{
    if (!std::getenv("BEACON_BIN_DIR")) setenv("BEACON_BIN_DIR", BEACON_BUILD_BIN_DIR, 0);
    static Installation installation;
    for (auto _ : state) {
        platform::com::ComPtr<VELMETAPATIENTLib::IMetaPatient> patient;
        patient.CreateInstance(VELMETAPATIENTLib::CLSID_CoMetaPatient);
        if (!patient || patient->Open(1) != S_OK) state.SkipWithError("the patient did not open");
    }
}
BENCHMARK(BM_OpenPatientWithLargeDiary)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
