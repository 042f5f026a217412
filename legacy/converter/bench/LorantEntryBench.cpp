// The entry points on one patient with a long logbook, in a temporary
// installation of the legacy object model. Logbook entries per second are
// reported (the export reads them from the database, the import hands them
// to new patient objects). BM_LorantExport_FirstRun times the export as the
// first work of a new process, the conversion of one patient a user waits for.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "CallerDatabase.h"
#include "legacy/testing/RegisteredLegacyServer.h"
#include "testing/TempDir.h"
#include "testing/bench/ProgramProcessMemory.h"
#include "testing/bench/FirstRun.h"

namespace {

using platform::com::ComPtr;
using VelKjfConv::testing::CallerDatabase;

// An installed database of one patient together with the caller state that the entry points take.
// Check `ready` before exporting: after a failed install patientId is still 0.
struct Installation {
    explicit Installation(int rows)
    {
        legacy::testing::FixtureDescription description;
        description.patients = 1;
        description.logbookRowsPerPatient = rows;
        // The gateway passed here is the one that ListThePatient later hands to SetID, so the
        // install has to come before an export.
        const auto patients = legacy.Install(description, caller.gateway);
        ready = patients.size() == 1;
        if (ready) patientId = patients[0].id;
    }

    std::int32_t Export(const std::string& file) { return ExportOne(caller, patientId, file); }

    // A fresh patient object each time, so that its logbook is read again.
    static void ListThePatient(CallerDatabase& caller, long patientId)
    {
        ComPtr<JXCOMOBJLib::IPatient> patient;
        patient.CreateInstance("LorantPro.Patient");
        patient->SetID(patientId, caller.gateway.Get());
        // Without the clear, each export would add one more patient to the list, and later
        // iterations would do more work than the first.
        caller.patients.clear();
        caller.patients.emplace_back(patient, 0);
    }

    // Static, because the first-run process has no Installation of its own, just a caller with an
    // open gateway and a patient ID.
    static std::int32_t ExportOne(CallerDatabase& caller, long patientId, const std::string& file)
    {
        ListThePatient(caller, patientId);
        return LorantExport(nullptr, nullptr, file.c_str(), &caller, "19000101", "20991231", 4);
    }

    // Declared before `caller` so that it is destroyed after it: the patients and the gateway held
    // there go before the installation does.
    legacy::testing::RegisteredLegacyServer legacy;
    CallerDatabase caller;
    long patientId = 0;
    bool ready = false;
};

void Rate(benchmark::State& state, int rows)
{
    // kIsRate divides the total by the elapsed time: 1,000 rows over 50 iterations count as 50,000
    // entries, and in 2 seconds that gives 25,000 per second.
    state.counters["entries/s"] = benchmark::Counter(
        static_cast<double>(rows) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_LorantExport(benchmark::State& state)
{
    const auto rows = static_cast<int>(state.range(0));
    Installation installation(rows);
    if (!installation.ready) {
        state.SkipWithError("installation failed");
        return;
    }
    // Every iteration writes to this same path. The timed part also includes creating the patient
    // object, since Export lists the patient anew.
    const std::string file = installation.legacy.dir.File("out.kjf");
    for (auto _ : state)
        if (installation.Export(file) != 0) state.SkipWithError("export failed");
    Rate(state, rows);
}
BENCHMARK(BM_LorantExport)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Arguments: the patient's ID and the file.
const bool kExportFirstRun =
    beacon::bench::RegisterFirstRun("LorantExport", [](const std::vector<std::string>& arguments, std::string& error) {
        CallerDatabase caller;
        // The size is tested first, so the database is not opened without both arguments, and the
        // indexing below stays in range. The default databaseId matches the installed one because
        // Installation leaves that field unchanged.
        if (arguments.size() != 2 ||
            !legacy::testing::RegisteredLegacyServer::OpenInstalled(legacy::testing::FixtureDescription{}.databaseId,
                                                                   caller.gateway)) {
            error = "the database does not open";
            return beacon::bench::FirstRunCost{};
        }
        // The database is already open at this point, so opening it is not part of the work handed
        // to TimeWork.
        return beacon::bench::TimeWork(
            [&] { return Installation::ExportOne(caller, std::stol(arguments[0]), arguments[1]) == 0; });
    });

void BM_LorantExport_FirstRun(benchmark::State& state)
{
    const auto rows = static_cast<int>(state.range(0));
    Installation installation(rows);
    if (!installation.ready) {
        state.SkipWithError("installation failed");
        return;
    }
    // The name must equal the one given to RegisterFirstRun, and the arguments must keep its
    // order, ID then file. `installation` has to live until this call returns, as the new process
    // opens the database it installed.
    beacon::bench::TimeFirstRun(state, "LorantExport",
                                {std::to_string(installation.patientId), installation.legacy.dir.File("out.kjf")});
    Rate(state, rows);
}
BENCHMARK(BM_LorantExport_FirstRun)->Arg(1000)->Arg(100000)->Apply(beacon::bench::FirstRuns);

void BM_LorantImport(benchmark::State& state)
{
    const auto rows = static_cast<int>(state.range(0));
    Installation installation(rows);
    const std::string file = installation.legacy.dir.File("in.kjf");
    // The export makes the file to be imported, once and before the timed loop. It is not tried
    // when the installation failed.
    if (!installation.ready || installation.Export(file) != 0) {
        state.SkipWithError("installation failed");
        return;
    }
    for (auto _ : state) {
        // Fresh zeros and nulls in each iteration keep the cleanup below from freeing a previous
        // iteration's pointers again.
        std::int32_t count = 0, codingCount = 0, unitCount = 0;
        JXCOMOBJLib::tagCODINGENTRY* coding = nullptr;
        JXCOMOBJLib::tagUNITRANGEENTRY* units = nullptr;
        JXCOMOBJLib::IPatient** patients = nullptr;
        if (LorantImport(nullptr, nullptr, file.c_str(), &count, &coding, &codingCount, &units, &unitCount,
                         &installation.caller, &patients) != 0 ||
            count != 1 || patients == nullptr || patients[0] == nullptr) {
            state.SkipWithError("import failed");
        }
        // SkipWithError does not leave the loop body, so this also runs after a failed import,
        // hence the null tests. The patients are released before the array that holds their
        // pointers is freed.
        for (int i = 0; patients != nullptr && i < count; ++i)
            if (patients[i] != nullptr) patients[i]->Release();
        // The three arrays belong to the caller after the import. CoTaskMemFree accepts null, so
        // arrays that were not filled need no test.
        CoTaskMemFree(patients);
        CoTaskMemFree(coding);
        CoTaskMemFree(units);
    }
    Rate(state, rows);
}
BENCHMARK(BM_LorantImport)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
