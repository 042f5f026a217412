// Opening a patient whose diary holds 30,000 readings, through the patient
// object as the main program does when the user picks a patient.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "testing/PatientInstallation.h"

namespace {

void BM_OpenPatientWithLargeDiary(benchmark::State& state)
{
    if (!std::getenv("BEACON_BIN_DIR")) setenv("BEACON_BIN_DIR", BEACON_BUILD_BIN_DIR, 0);
    static patient_bench::Installation installation;
    const std::uint32_t id = installation.PatientId();
    for (auto _ : state) {
        platform::com::ComPtr<VELMETAPATIENTLib::IMetaPatient> patient;
        patient.CreateInstance(VELMETAPATIENTLib::CLSID_CoMetaPatient);
        if (!patient || patient->Open(id) != S_OK) state.SkipWithError("the patient did not open");
    }
}
BENCHMARK(BM_OpenPatientWithLargeDiary)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
