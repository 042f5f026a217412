// The silent automatic import that runs at every start, as the main program
// runs it: over a watched tree of 2,000 exchange files of which none is
// newer than the file imported last, and over the same tree with one new
// file of a year of readings (eight a day) of a stored patient. The status
// window's one-second pauses are left out (the sleep seam takes them).
#include <benchmark/benchmark.h>

#include "app/patient/CImport.h"
#include "app/shell/frame/AppContext.h"
#include "VelImportExport/VelImportExport.h"
#include "VelUtilities/Locale.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/locale/SatelliteBundle.h"
#include "platform/registry/RegKey.h"
#include "platform/sys/Library.h"
#include "platform/sys/Threads.h"
#include "testing/FixturePatient.h"
#include "testing/TempDir.h"
#include "testing/WidgetApplication.h"

#include "platform/db/Connection.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

const std::string kAutoImportKey = "Software\\Corvane\\Beacon\\CurrentVersion\\AutoImport";
// Between the tree's files (2020) and the new file (now).
const char* const kBeforeTheNewFile = "2021-01-01 00:00:00.000";

void SetFileTime(const std::string& path, std::time_t when)
{
    const timespec times[2] = {{when, 0}, {when, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

void SetLastTime(const std::string& text)
{
    platform::registry::RegPutString(HKEY_LOCAL_MACHINE, kAutoImportKey, "LastAutoImportDate", text);
}

// One installation for both benchmarks: the fixture patient with a year of
// readings (its middle initial cleared, as the exchange file holds none, so
// its identity is a checked match), the filters, the watched tree.
class Setup {
public:
    Setup() : fixture_(beacon::testing::FixturePatient::Diary::Year)
    {
        beacon_testing::EnsureWidgetApplication();
        const std::string bin = std::getenv("BEACON_BIN_DIR");
        if (filters_.Load(bin + "/VelImportExport.so") != ERROR_SUCCESS) Fail("the filters did not load");
        auto registerFilters = filters_.Function<DllRegisterServerFn>("DllRegisterServer");
        if (!registerFilters || registerFilters() != S_OK) Fail("the filters did not register");
        VelUtilities::SetLocale(1033);
        context.lcid = 1033;
        context.hErrorModule = VelUtilities::GetErrorModule();
        bundle_ = platform::locale::SatelliteBundle::Load(bin + "/VelBeaconENU.rcc");
        if (!bundle_) Fail("the program's satellite did not load");
        context.hResources = bundle_.get();

        tree = dir_.File("watched");
        for (int folder = 0; folder < 20; ++folder) {
            const std::string sub = tree + "/folder" + std::to_string(folder);
            std::filesystem::create_directories(sub);
            for (int file = 0; file < 100; ++file) {
                const std::string path = sub + "/file" + std::to_string(file) + ".kjf";
                std::ofstream(path) << "an old file";
                SetFileTime(path, 1580000000); // January 2020
            }
        }
        newFile = dir_.File("year.kjf");
        auto exporter = Create<VELIMPORTEXPORTLib::IOrvSnapExport>(VELIMPORTEXPORTLib::CLSID_CoKJFFile);
        platform::com::ComPtr<VELIMPORTEXPORTLib::ILocale> locale;
        if (!exporter || exporter.As(locale) != S_OK || locale->SetLocale(1033) != S_OK) Fail("no export filter");
        platform::com::ComPtr<IUnknown> patient;
        fixture_.Patient()->QueryInterface(IUnknown::Iid, reinterpret_cast<void**>(patient.ReleaseAndGetAddressOf()));
        platform::com::Bstr file(newFile);
        if (exporter->Export(file.Get(), VELORVIADATALib::DATERANGE_ALL, 0.0, 0.0, patient.Get()) != S_OK)
            Fail("the year was not exported");
        database_ = platform::db::Connection::create();
        database_->open(fixture_.Installation().DatabasePath());
        database_->execute("UPDATE PATIENT SET MiddleInitial = '' WHERE InternalPatientID = " +
                           std::to_string(fixture_.PatientId()));
        DropReadings();

        platform::registry::RegPutString(HKEY_LOCAL_MACHINE, kAutoImportKey, "AutoImportDirectory", tree);
        SetLastTime(kBeforeTheNewFile);
        context.registry.Initialize();
    }

    template <class I>
    static platform::com::ComPtr<I> Create(REFCLSID clsid)
    {
        platform::com::ComPtr<I> object;
        object.CreateInstance(clsid);
        return object;
    }
    [[noreturn]] static void Fail(const char* why)
    {
        std::fprintf(stderr, "%s\n", why);
        std::abort();
    }

    // The patient's readings go, so that each run imports the whole year
    // (a year already stored would ask about overlapping readings).
    void DropReadings()
    {
        database_->execute("DELETE FROM DIARY_DATA WHERE InternalPatientID = " + std::to_string(fixture_.PatientId()));
    }

    S_APP_CONTEXT context;
    std::string tree, newFile;

private:
    std::shared_ptr<platform::db::Connection> database_;
    beacon::testing::FixturePatient fixture_;
    beacon::testing::TempDir dir_;
    platform::sys::Library filters_;
    std::unique_ptr<platform::locale::SatelliteBundle> bundle_;
};

// Made once and kept to the end of the process: its stores and widgets must
// not go after the libraries they live in.
Setup& Installation()
{
    static Setup* setup = new Setup;
    return *setup;
}

void RunStartupImport(benchmark::State& state)
{
    CImport import(&Installation().context, nullptr, nullptr);
    import.SetSilent(TRUE);
    try {
        import.AutoImport();
    } catch (...) {
        state.SkipWithError("the automatic import failed");
    }
}

void BM_StartupNothingNew(benchmark::State& state)
{
    Setup& setup = Installation();
    platform::sys::ScopedSleeper noPauses([](DWORD) {});
    std::filesystem::remove(setup.tree + "/year.kjf");
    SetLastTime(kBeforeTheNewFile);
    for (auto _ : state) RunStartupImport(state);
}
BENCHMARK(BM_StartupNothingNew)->Unit(benchmark::kMillisecond);

void BM_StartupOneNewYearFile(benchmark::State& state)
{
    Setup& setup = Installation();
    platform::sys::ScopedSleeper noPauses([](DWORD) {});
    std::filesystem::copy_file(setup.newFile, setup.tree + "/year.kjf",
                               std::filesystem::copy_options::overwrite_existing);
    for (auto _ : state) {
        state.PauseTiming();
        SetLastTime(kBeforeTheNewFile);
        setup.DropReadings();
        state.ResumeTiming();
        RunStartupImport(state);
    }
    std::filesystem::remove(setup.tree + "/year.kjf");
}
BENCHMARK(BM_StartupOneNewYearFile)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
