// Exporting a patient with 30,000 readings into an exchange file through the
// real stores, and importing that file's patient into a recording patient
// object (the staging's own speed is the patient store's to measure).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "VelImportExport/VelImportExport.h"
#include "importexport/server/tests/FakePatient.h"
#include "platform/db/Connection.h"
#include "platform/sys/Library.h"
#include "testing/TempBeaconDatabase.h"
#include "testing/TempDir.h"

namespace {

constexpr int c_diaryRows = 30000;

// An installation with the stores and the filter registered and one patient
// with his diary.
class Installation {
public:
    // Builds what both benchmarks share, and the order counts: the servers are registered, the
    // stores are initialized, and only then is a patient made and his diary filled. A failed check
    // aborts the process, because no timing would mean anything on a half-made installation.
    Installation()
    {
        servers_.reserve(3); // loaded libraries stay where they are
        for (const char* file : {"VelMetaPatient.so", "VelOrviaData.so", "VelImportExport.so"}) {
            auto& library = servers_.emplace_back();
            // Load is tested first, so the entry point is looked up only in a library that did
            // load.
            if (library.Load(std::string(std::getenv("BEACON_BIN_DIR")) + "/" + file) != ERROR_SUCCESS ||
                library.Function<DllRegisterServerFn>("DllRegisterServer")() != S_OK)
                std::abort();
        }
        // Both stores are initialized with this one key.
        const DWORD key = install_.OpenBroker();
        patientStore_.CreateInstance(VELMETAPATIENTLib::CLSID_CoMetaPatient);
        systemStore_.CreateInstance(VELORVIADATALib::CLSID_CoOrviaData);
        if (!patientStore_ || patientStore_->Initialize(key) != S_OK || !systemStore_ ||
            systemStore_->Initialize(key) != S_OK)
            std::abort();
        // The patient through the store, with its profile; the diary straight into the table.
        platform::com::ComPtr<VELMETAPATIENTLib::IMetaPatient> patient;
        platform::com::ComPtr<VELMETAPATIENTLib::IPatient> personal;
        patient.CreateInstance(VELMETAPATIENTLib::CLSID_CoMetaPatient);
        platform::com::Bstr first("Ann"), last("Diary");
        VELMETAPATIENTLib::_S_PATIENT_INFO info{};
        info.pszFirstName = first.Get();
        info.pszLastName = last.Get();
        // As an OLE date this is 11 June 1968.
        info.dtDateOfBirth = 25000;
        // The name and birth date are put in between OpenNew and Save, so that the saved record
        // has them.
        if (patient->OpenNew() != S_OK || patient.As(personal) != S_OK || personal->PutPatientInfo(&info) != S_OK ||
            patient->Save() != S_OK)
            std::abort();
        auto database = platform::db::Connection::create();
        database->open(install_.DatabasePath());
        // The query counts i from 1 to 30000 and makes one row of each: times three hours apart,
        // from 40000.125 to 43750, and glucose values cycling through 80 to 229. The rows belong
        // to patient 1, the one just saved.
        database->execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                          std::to_string(c_diaryRows) +
                          ") INSERT INTO DIARY_DATA (InternalPatientID, DateTime, DayOfWeek, BgValue, MealTag) "
                          "SELECT 1, 40000.0 + i / 8.0, i % 7, 80 + i % 150, i % 4 FROM n");
    }
    std::string File(const char* name) const { return dir_.File(name); }

private:
    beacon::testing::TempBeaconDatabase install_;
    beacon::testing::TempDir dir_;
    // Declared before the store pointers: members are destroyed in reverse, so the objects would
    // be released before their libraries.
    std::vector<platform::sys::Library> servers_;
    platform::com::ComPtr<VELMETAPATIENTLib::IMetaPatientInit> patientStore_;
    platform::com::ComPtr<VELORVIADATALib::IOrvDataInit> systemStore_;
};

// Built on the first call and shared afterwards, so the servers and the diary are set up once per
// process.
Installation& TheInstallation()
{
    // Must come before the constructor runs, which reads the variable without a null check. A
    // value set from outside is kept.
    if (!std::getenv("BEACON_BIN_DIR")) setenv("BEACON_BIN_DIR", BEACON_BUILD_BIN_DIR, 0);
    // Kept until the process ends: unloading the servers while their own
    // statics still go away after main would tear them down twice.
    static Installation& installation = *std::make_unique<Installation>().release();
    return installation;
}

// Makes a new filter on each call and sets its locale before handing it out. Both benchmarks call
// this inside their timed loops, so creating the filter is part of the measured time.
template <class I>
platform::com::ComPtr<I> Filter()
{
    platform::com::ComPtr<I> filter;
    filter.CreateInstance(VELIMPORTEXPORTLib::CLSID_CoKJFFile);
    platform::com::ComPtr<VELIMPORTEXPORTLib::ILocale> locale;
    if (!filter || filter.As(locale) != S_OK || locale->SetLocale(1033) != S_OK) std::abort();
    return filter;
}

// Opens the patient anew for each export, so reading him from the store is timed as well. Gives
// E_FAIL when he cannot be opened, else the export's own result.
HRESULT ExportThePatient(const std::string& path)
{
    platform::com::ComPtr<VELMETAPATIENTLib::IMetaPatient> patient;
    patient.CreateInstance(VELMETAPATIENTLib::CLSID_CoMetaPatient);
    if (!patient || patient->Open(1) != S_OK) return E_FAIL; // the only patient
    platform::com::Bstr file(path);
    return Filter<VELIMPORTEXPORTLib::IOrvSnapExport>()->Export(file.Get(), VELORVIADATALib::DATERANGE_ALL, 0, 0,
                                                                patient.Get());
}

void BM_ExportPatientWith30000Readings(benchmark::State& state)
{
    // Fetched ahead of the loop to keep the setup out of the timing.
    auto& installation = TheInstallation();
    // Each pass writes to the same path, so from the second one on the export replaces an existing
    // file.
    for (auto _ : state)
        if (HRESULT hr = ExportThePatient(installation.File("bench.kjf")); hr != S_OK)
            state.SkipWithError(("the export failed: " + std::to_string(hr)).c_str());
}
BENCHMARK(BM_ExportPatientWith30000Readings)->Unit(benchmark::kMillisecond);

void BM_ImportPatientWith30000Readings(benchmark::State& state)
{
    auto& installation = TheInstallation();
    const std::string path = installation.File("import.kjf");
    // Made once, outside the timing. After SkipWithError the loop below runs no pass, so no return
    // is needed.
    if (ExportThePatient(path) != S_OK) state.SkipWithError("the file could not be made");
    for (auto _ : state) {
        auto importer = Filter<VELIMPORTEXPORTLib::IOrvSnapImport>();
        // A new fake for each pass, since the check below expects exactly 30000 readings and a
        // reused one could still hold those of the pass before.
        auto fake = ImportExport::testing::NewFakePatient();
        platform::com::Bstr file(path);
        if (importer->Open(file.Get()) != S_OK ||
            importer->Import(1, static_cast<VELMETAPATIENTLib::IPatient*>(fake.Get())) != S_OK ||
            fake->readings.size() != c_diaryRows)
            state.SkipWithError("the import failed");
    }
}
BENCHMARK(BM_ImportPatientWith30000Readings)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
