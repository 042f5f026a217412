// The silent automatic import that runs at every start, as the main program
// runs it: over a watched tree of 2,000 exchange files taken before, over
// the same tree with one new file of a year of readings (eight a day) of a
// stored patient, and over a folder of 200 such year files of which 199 were
// imported before (they must not be read again). Each run finds the new file
// new: it is copied in afresh. The status window's one-second pauses are
// left out (the sleep seam takes them).
//
// And one file alone in a watched folder, new to each run, opened and
// settled: 15 TiB of holes, 2 GiB of random bytes (neither an exchange
// file: goals 0.1 s each and at most 64 MiB above the process's memory
// before the run), and a practice's file of 4,000 patients all taken before
// from another file (goal 2 s, also among 200,000 notes of merged data in
// the database). A start with nothing new, that file taken before, among
// 4,000 to 200,000 such notes: goal within 1.2 times a start that asks the
// database nothing, memory flat. A start with nothing new after an import
// (the notes' version changed), whose record took 40,000 or 200,000 data:
// goal within 10 times a start whose record was checked under the notes'
// version, memory flat. Two more claim 15 TiB and list a table of
// about a million sectors, every one listed as free, through 4 MiB of
// sectors appended: one a header with no sound directory (4 KiB sectors),
// one a sound exchange file of one patient taken before (the system's
// 512-byte sectors); each checked and settled within 0.1 s and 64 MiB.
// The counter "peak_MiB" is the most the process's resident memory rose
// above what it held before a run.
#include <benchmark/benchmark.h>

#include "app/patient/AutoImportLedger.h"
#include "app/patient/CDlgImportSummary.h"
#include "app/patient/CDlgPatientMismatch.h"
#include "app/patient/CImport.h"
#include "app/patient/FileDigest.h"
#include "app/patient/PatientDigest.h"
#include "app/shell/frame/AppContext.h"
#include "VelImportExport/VelImportExport.h"
#include "VelKjfFile/KjfFileWriter.h"
#include "VelUtilities/Locale.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/locale/SatelliteBundle.h"
#include "platform/registry/RegKey.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Files.h"
#include "platform/sys/Library.h"
#include "platform/sys/Threads.h"
#include "platform/ui/ModalAnswers.h"
#include "platform/ui/ModalRunner.h"
#include "testing/FixturePatient.h"
#include "testing/FreeTableLists.h"
#include "testing/OtherPatients.h"
#include "testing/FileDialogAnswers.h"
#include "testing/TempDir.h"
#include "testing/bench/PeakMemory.h"
#include "testing/WidgetApplication.h"

#include "platform/db/Connection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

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

// The digest of the `n`th data merged in years of imports, other than a practice file's.
std::string OtherData(std::size_t n) { return file_digest::OfBytes("other data " + std::to_string(n)); }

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

        // 199 year files imported before, and the tree's files: recorded as
        // taken, as the runs that imported them left them.
        folder = dir_.File("folder200");
        std::filesystem::create_directories(folder);
        AutoImportLedger taken;
        const auto take = [&taken](const std::string& path) {
            struct stat info {};
            ::lstat(path.c_str(), &info);
            taken.Take(path, {static_cast<std::uint64_t>(info.st_size), info.st_mtim, info.st_ctim}, false,
                       file_digest::OfFile(path));
        };
        for (int file = 0; file < 199; ++file) {
            const std::string path = folder + "/year" + std::to_string(file) + ".kjf";
            // Each of other bytes than the new file's: bytes once taken are known wherever they lie.
            std::filesystem::copy_file(newFile, path);
            std::ofstream(path, std::ios::app) << "taken before " << file;
            take(path);
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tree))
            if (entry.is_regular_file()) take(entry.path());
        if (taken.Save() != 0) Fail("the files taken before were not recorded");
        if (platform::sys::ReadWholeFile(AutoImportLedger::JournalPath(), takenBefore) != ERROR_SUCCESS)
            Fail("the record of the files taken before was not read");

        Watch(tree);
        SetLastTime(kBeforeTheNewFile);
        context.registry.Initialize();
    }

    static void Watch(const std::string& folder)
    {
        platform::registry::RegPutString(HKEY_LOCAL_MACHINE, kAutoImportKey, "AutoImportDirectory", folder);
    }
    // The year file put into `folder` as a new file, its copy ended a minute
    // before the run: the records of taken files and patients forget the
    // run before, which took its bytes.
    void PutNewFile(const std::string& folder)
    {
        std::filesystem::copy_file(newFile, folder + "/year.kjf", std::filesystem::copy_options::overwrite_existing);
        SetFileTime(folder + "/year.kjf", std::time(nullptr) - 60);
        if (platform::sys::WriteFileAtomically(AutoImportLedger::JournalPath(), takenBefore) != ERROR_SUCCESS)
            Fail("the record of the files taken before was not put back");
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
    // The database holds the fixture patient and `others` other patients
    // with a profile like hers and 20 readings each, no one else.
    void HoldOthers(int others) { beacon::testing::HoldOtherPatients(*database_, fixture_.PatientId(), others, 20); }
    // The database notes the data as merged, as the import that took them left it.
    void NoteImported(const std::vector<std::string>& data)
    {
        for (const std::string& digest : data)
            database_->execute("INSERT OR IGNORE INTO IMPORTED_DATA (DataDigest) VALUES ('" + digest + "')");
    }
    // The database holds `count` notes of merged data: `data`'s, and other
    // data's up to the count (years of imports).
    void HoldNotes(const std::vector<std::string>& data, std::size_t count)
    {
        database_->beginTrans();
        database_->execute("DELETE FROM IMPORTED_DATA");
        const std::string insert = "INSERT OR IGNORE INTO IMPORTED_DATA (DataDigest) VALUES (?)";
        for (const std::string& digest : data) database_->execute(insert, {platform::db::Value(digest)});
        for (std::size_t other = data.size(); other < count; ++other)
            database_->execute(insert, {platform::db::Value(OtherData(other))});
        database_->commitTrans();
    }

    // The notes get a new version, as an import's commit gives them
    // (another installation's, between two starts of this one).
    void NewNotesVersion()
    {
        database_->execute("UPDATE DATABASE_INFO SET ImportedDataVersion = lower(hex(randomblob(16)))");
    }

    S_APP_CONTEXT context;
    std::string tree, folder, newFile;
    std::string takenBefore; // the record as the setup left it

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
    Setup::Watch(setup.tree);
    std::filesystem::remove(setup.tree + "/year.kjf");
    SetLastTime(kBeforeTheNewFile);
    for (auto _ : state) RunStartupImport(state);
}
BENCHMARK(BM_StartupNothingNew)->Unit(benchmark::kMillisecond);

// The same file of new patients imported by hand (File > Import), each
// made a new patient, into a database of the fixture patient alone, with
// no patient's data recorded by an import before: what the clinic's import
// of a practice's file costs ("s_per_patient").
class ByHandAnswers : public platform::ui::ModalRunner {
public:
    explicit ByHandAnswers(const std::string& path)
    {
        const std::filesystem::path file(path);
        files_.Push(beacon_testing::ChooseFile(QString::fromStdString(file.filename().string()),
                                               QString::fromStdString(file.parent_path().string())));
    }
    int Run(QDialog& dialog) override
    {
        if (dynamic_cast<platform::ui::CFileDialog*>(&dialog)) return files_.Run(dialog);
        if (dynamic_cast<CDlgPatientMismatch*>(&dialog)) return CImport::kIntoNew;
        if (dynamic_cast<CDlgImportSummary*>(&dialog)) return 1; // OK
        ++others;
        return 2; // cancelled
    }
    int others = 0;

private:
    platform::ui::ModalAnswers files_;
};

// The system's clock a minute ahead: each run starts a minute after its
// new file was copied in, so that the file is not left as still being copied.
class MinuteAhead : public platform::sys::Clock {
public:
    SYSTEMTIME LocalTime() const override
    {
        const std::time_t later = std::time(nullptr) + 60;
        std::tm local{};
        localtime_r(&later, &local);
        SYSTEMTIME time{};
        time.wYear = static_cast<WORD>(local.tm_year + 1900);
        time.wMonth = static_cast<WORD>(local.tm_mon + 1);
        time.wDay = static_cast<WORD>(local.tm_mday);
        time.wHour = static_cast<WORD>(local.tm_hour);
        time.wMinute = static_cast<WORD>(local.tm_min);
        time.wSecond = static_cast<WORD>(local.tm_sec);
        return time;
    }
};

// One new year file in `folder`, imported by each run.
void RunWithOneNewFile(benchmark::State& state, const std::string& folder)
{
    Setup& setup = Installation();
    platform::sys::ScopedSleeper noPauses([](DWORD) {});
    platform::sys::SetClock(std::make_shared<MinuteAhead>());
    Setup::Watch(folder);
    for (auto _ : state) {
        state.PauseTiming();
        setup.PutNewFile(folder);
        SetLastTime(kBeforeTheNewFile);
        setup.DropReadings();
        state.ResumeTiming();
        RunStartupImport(state);
    }
    platform::sys::SetClock(nullptr);
    std::filesystem::remove(folder + "/year.kjf");
}

void BM_StartupOneNewYearFile(benchmark::State& state) { RunWithOneNewFile(state, Installation().tree); }
BENCHMARK(BM_StartupOneNewYearFile)->Unit(benchmark::kMillisecond);

void BM_Startup200Files199ImportedBefore(benchmark::State& state) { RunWithOneNewFile(state, Installation().folder); }
BENCHMARK(BM_Startup200Files199ImportedBefore)->Unit(benchmark::kMillisecond);

// Each run finds `path`, alone in its folder, new: no file recorded, the
// patients' data `settled` recorded as taken before (and noted so in the
// database); `prepare`, when given, readies the database for each run, untimed.
void RunOverOneFile(benchmark::State& state, const std::string& path, const std::vector<std::string>& settled,
                    const std::function<void()>& prepare = {})
{
    Installation().NoteImported(settled);
    platform::sys::ScopedSleeper noPauses([](DWORD) {});
    platform::sys::SetClock(std::make_shared<MinuteAhead>());
    SetFileTime(path, std::time(nullptr) - 60);
    Setup::Watch(std::filesystem::path(path).parent_path());
    std::string record = std::string(AutoImportLedger::kJournalHead) + "\n";
    for (const std::string& digest : settled) record += "p t " + digest + "\n";
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (platform::sys::WriteFileAtomically(AutoImportLedger::JournalPath(), record) != ERROR_SUCCESS)
            state.SkipWithError("the records could not be emptied");
        SetLastTime(kBeforeTheNewFile);
        if (prepare) prepare();
        state.ResumeTiming();
        beacon::bench::TimedWithPeak(state, peak, [&state] { RunStartupImport(state); });
    }
    platform::sys::SetClock(nullptr);
    std::string recorded;
    if (platform::sys::ReadWholeFile(AutoImportLedger::JournalPath(), recorded) != ERROR_SUCCESS ||
        recorded.find(path) == std::string::npos)
        state.SkipWithError("the file was not settled");
    state.counters["peak_MiB"] = peak / (1 << 20);
}

// Files of their own, each in a folder of its own.
beacon::testing::TempDir& OneFileFolders()
{
    static auto* dir = new beacon::testing::TempDir;
    return *dir;
}

std::string FolderFor(const std::string& name)
{
    const std::string folder = OneFileFolders().File(name);
    std::filesystem::create_directories(folder);
    return folder + "/" + name + ".kjf";
}

void BM_OneFileOfFifteenTebibytesOfHoles(benchmark::State& state)
{
    Installation();
    const std::string path = FolderFor("holes");
    std::ofstream(path).close();
    if (::truncate(path.c_str(), off_t{15} << 40) != 0) state.SkipWithError("no sparse file");
    RunOverOneFile(state, path, {});
    std::filesystem::remove(path);
}
BENCHMARK(BM_OneFileOfFifteenTebibytesOfHoles)->Unit(benchmark::kMillisecond);

void BM_OneFileOfTwoGibibytesOfRandomBytes(benchmark::State& state)
{
    Installation();
    const std::string path = FolderFor("random");
    {
        std::ofstream file(path, std::ios::binary);
        std::vector<std::uint64_t> piece(std::size_t{1} << 17); // 1 MiB
        std::uint64_t x = 88172645463325252ULL;
        for (int mebibyte = 0; mebibyte < 2048; ++mebibyte) {
            for (std::uint64_t& word : piece) {
                x ^= x << 13;
                x ^= x >> 7;
                x ^= x << 17;
                word = x;
            }
            file.write(reinterpret_cast<const char*>(piece.data()), static_cast<std::streamsize>(piece.size() * 8));
        }
        if (!file) state.SkipWithError("the random file could not be written");
    }
    RunOverOneFile(state, path, {});
    std::filesystem::remove(path);
}
BENCHMARK(BM_OneFileOfTwoGibibytesOfRandomBytes)->Unit(benchmark::kMillisecond);

// An exchange file of `patients` patients of 20 readings each.
void WritePatients(const std::string& path, int patients)
{
    VelKjfFile::KjfFile file;
    for (int n = 1; n <= patients; ++n) {
        VelKjfFile::KjfPatient& patient = file.patients.emplace_back();
        patient.patient.data1.m_szPID = "P" + std::to_string(n);
        patient.patient.data1.m_szLastName = "Patient " + std::to_string(n);
        patient.patient.data1.m_szFirstName = "Bench";
        VelKjfFormat::tagLOGBOOKENTRYX reading;
        reading.m_szDate = "20261214";
        reading.m_szTime = "081500";
        reading.m_fBG = 100.0F + static_cast<float>(n % 200);
        patient.logbook->assign(20, reading);
    }
    VelKjfFile::WriteKjfFile(path, file);
}

// The practice's file of 4,000 patients, in a folder of its own, written once.
const std::string& NotedPractice()
{
    static const std::string path = [] {
        const std::string practice = FolderFor("noted");
        WritePatients(practice, 4000);
        SetFileTime(practice, std::time(nullptr) - 3600);
        return practice;
    }();
    return path;
}

// The record holds the file at `path` taken whole, and its patients' `data`
// and other data up to `count` (OtherData, as the notes hold them) taken, no
// more; false when it could not be written.
bool RecordTaken(const std::string& path, const std::vector<std::string>& data, std::size_t count)
{
    AutoImportLedger taken;
    struct stat info {};
    ::lstat(path.c_str(), &info);
    taken.Take(path, {static_cast<std::uint64_t>(info.st_size), info.st_mtim, info.st_ctim}, false,
               file_digest::OfFile(path));
    for (const std::string& digest : data) taken.SettlePatient(digest, AutoImportLedger::kTaken);
    for (std::size_t other = data.size(); other < count; ++other)
        taken.SettlePatient(OtherData(other), AutoImportLedger::kTaken);
    return taken.Save() == 0;
}

// A start with nothing new in its folder, which holds the practice's file of
// 4,000 patients imported before (its bytes and each patient's data recorded
// as taken), over a database of as many notes of merged data as the
// argument, the practice's among them. The start asks the database about no
// more than the data its record took: goal within 1.2 times the start that
// asked it nothing, the process's memory flat ("peak_MiB", as above). The
// notes stay for the benchmarks after this one: the practice's file that
// follows is taken among them.
void BM_StartupNothingNewAmongNotes(benchmark::State& state)
{
    Setup& setup = Installation();
    platform::sys::ScopedSleeper noPauses([](DWORD) {});
    const std::string& path = NotedPractice();
    const std::vector<std::string> data = patient_digest::OfFile(path);
    setup.HoldNotes(data, static_cast<std::size_t>(state.range(0)));
    if (!RecordTaken(path, data, data.size())) state.SkipWithError("the practice's file was not recorded");
    // The first start after the record took data checks them against the
    // notes, once; the starts timed are those after it.
    RunStartupImport(state);
    std::string record;
    if (platform::sys::ReadWholeFile(AutoImportLedger::JournalPath(), record) != ERROR_SUCCESS)
        state.SkipWithError("the record was not read");
    Setup::Watch(std::filesystem::path(path).parent_path());
    SetLastTime(kBeforeTheNewFile);
    double peak = 0;
    for (auto _ : state) beacon::bench::TimedWithPeak(state, peak, [&state] { RunStartupImport(state); });
    std::string after;
    if (platform::sys::ReadWholeFile(AutoImportLedger::JournalPath(), after) != ERROR_SUCCESS || after != record)
        state.SkipWithError("a start with nothing new changed the record");
    state.counters["peak_MiB"] = peak / (1 << 20);
}
// The first, the practice's notes alone, is the one the test suite's single run takes.
BENCHMARK(BM_StartupNothingNewAmongNotes)->Arg(4000)->Arg(40000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_OneFileOf4000PatientsTakenBefore(benchmark::State& state)
{
    Installation();
    const std::string path = FolderFor("practice");
    WritePatients(path, 4000);
    RunOverOneFile(state, path, patient_digest::OfFile(path));
    std::filesystem::remove(path);
}
BENCHMARK(BM_OneFileOf4000PatientsTakenBefore)->Unit(benchmark::kMillisecond);

// A start with nothing new in the practice's folder, whose record took as
// many data as the first argument (the practice's 4,000 among them), all
// noted in the database; the second argument 1: an import (another
// installation's) committed since the start before, so the notes hold
// another version and the record's data are all asked about; 0: the start
// before checked them under the version the notes hold, and nothing is
// asked. Goal: the first within 10 times the second, memory flat
// ("peak_MiB", as above).
void BM_StartupNothingNewAfterAnImport(benchmark::State& state)
{
    Setup& setup = Installation();
    platform::sys::ScopedSleeper noPauses([](DWORD) {});
    const std::string& path = NotedPractice();
    const std::vector<std::string> data = patient_digest::OfFile(path);
    const auto count = static_cast<std::size_t>(state.range(0));
    setup.HoldNotes(data, count);
    if (!RecordTaken(path, data, count)) state.SkipWithError("the data taken were not recorded");
    Setup::Watch(std::filesystem::path(path).parent_path());
    SetLastTime(kBeforeTheNewFile);
    // The first start checks the record's data, once.
    RunStartupImport(state);
    const bool afterAnImport = state.range(1) != 0;
    double peak = 0;
    for (auto _ : state) {
        if (afterAnImport) {
            state.PauseTiming();
            setup.NewNotesVersion();
            state.ResumeTiming();
        }
        beacon::bench::TimedWithPeak(state, peak, [&state] { RunStartupImport(state); });
    }
    std::string record;
    if (platform::sys::ReadWholeFile(AutoImportLedger::JournalPath(), record) != ERROR_SUCCESS ||
        record.find("\np t ") == std::string::npos || record.find(path) == std::string::npos)
        state.SkipWithError("the record lost what it took");
    state.counters["peak_MiB"] = peak / (1 << 20);
}
// The first, after an import, is the one the test suite's single run takes.
BENCHMARK(BM_StartupNothingNewAfterAnImport)
    ->Args({40000, 1})
    ->Args({40000, 0})
    ->Args({200000, 0})
    ->Args({200000, 1})
    ->Unit(benchmark::kMillisecond);

// Answers each question for a new patient's target as its New Patient
// button does when no listed patient has her identity (the dialog has read
// and listed the stored patients by then); any other dialog is counted.
class NewPatientAnswers : public platform::ui::ModalRunner {
public:
    int Run(QDialog& dialog) override
    {
        if (dynamic_cast<CDlgPatientMismatch*>(&dialog)) return CImport::kIntoNew;
        ++others;
        return 2; // cancelled
    }
    int others = 0;
};

// A practice's exchange file of new patients (20 readings each) imported
// into a database of the fixture patient and `others` other patients, each
// file patient made a new patient: the time per patient ("s_per_patient")
// should not grow with the patients stored.
void BM_OneFileOfNewPatients(benchmark::State& state)
{
    Setup& setup = Installation();
    const int patients = static_cast<int>(state.range(0));
    const int others = static_cast<int>(state.range(1));
    const std::string path = FolderFor("new" + std::to_string(patients));
    WritePatients(path, patients);
    auto answers = std::make_shared<NewPatientAnswers>();
    const auto previous = platform::ui::GetModalRunner();
    platform::ui::SetModalRunner(answers);
    RunOverOneFile(state, path, {}, [&] { setup.HoldOthers(others); });
    platform::ui::SetModalRunner(previous);
    if (answers->others != 0) state.SkipWithError("a dialog other than the target's was shown");
    state.counters["s_per_patient"] =
        benchmark::Counter(static_cast<double>(patients) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    setup.HoldOthers(0);
    std::filesystem::remove(path);
}
// The first, small, is the one the test suite's single run of each benchmark takes.
BENCHMARK(BM_OneFileOfNewPatients)
    ->Args({20, 0})
    ->Args({1000, 0})
    ->Args({4000, 4000})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void BM_ImportByHandOfNewPatients(benchmark::State& state)
{
    Setup& setup = Installation();
    const int patients = static_cast<int>(state.range(0));
    const std::string path = FolderFor("byhand" + std::to_string(patients));
    WritePatients(path, patients);
    const auto previous = platform::ui::GetModalRunner();
    int others = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (platform::sys::WriteFileAtomically(AutoImportLedger::JournalPath(),
                                               std::string(AutoImportLedger::kJournalHead) + "\n") != ERROR_SUCCESS)
            state.SkipWithError("the record could not be emptied");
        setup.HoldOthers(0);
        auto answers = std::make_shared<ByHandAnswers>(path);
        platform::ui::SetModalRunner(answers);
        state.ResumeTiming();
        try {
            CImport(&setup.context, nullptr, nullptr).Import();
        } catch (...) {
            state.SkipWithError("the import by hand failed");
        }
        state.PauseTiming();
        others += answers->others;
        state.ResumeTiming();
    }
    platform::ui::SetModalRunner(previous);
    if (others != 0) state.SkipWithError("a dialog other than the file's, the target's or the summary was shown");
    state.counters["s_per_patient"] =
        benchmark::Counter(static_cast<double>(patients) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    setup.HoldOthers(0);
    std::filesystem::remove(path);
}
// The first, small, is the one the test suite's single run of each benchmark takes.
BENCHMARK(BM_ImportByHandOfNewPatients)->Arg(20)->Arg(200)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

constexpr off_t kFifteenTebibytes = off_t{15} << 40;

void BM_OneFileOfFreeTableSectorsWithoutADirectory(benchmark::State& state)
{
    Installation();
    const std::string path = FolderFor("freetable");
    // A header of 4 KiB sectors and nothing else: the listing sectors come
    // first, where its directory should start.
    std::string header(4096, '\0');
    const auto put = [&header](std::size_t at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) header[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    };
    header.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    for (const auto& [at, value, bytes] : {std::tuple{0x18, 0x3E, 2}, {0x1A, 4, 2}, {0x1C, 0xFFFE, 2}, {0x1E, 12, 2}, {0x20, 6, 2},
                                           {0x38, 4096, 4}, {0x3C, 0xFFFFFFFE, 4}, {0x44, 0xFFFFFFFE, 4}})
        put(static_cast<std::size_t>(at), static_cast<std::uint32_t>(value), bytes);
    for (std::size_t slot = 0; slot < 109; ++slot) put(0x4C + 4 * slot, 0xFFFFFFFF, 4);
    std::ofstream(path, std::ios::binary) << header;
    if (!beacon::testing::AppendFreeTableLists(path, 1024, kFifteenTebibytes)) state.SkipWithError("the file was not made");
    RunOverOneFile(state, path, {});
    std::filesystem::remove(path);
}
BENCHMARK(BM_OneFileOfFreeTableSectorsWithoutADirectory)->Unit(benchmark::kMillisecond);

void BM_OneExchangeFileWithFreeTableSectorsAppended(benchmark::State& state)
{
    Installation();
    const std::string path = FolderFor("appended");
    WritePatients(path, 1);
    const std::vector<std::string> settled = patient_digest::OfFile(path);
    // 8,192 listing sectors of 512 bytes: 4 MiB, as the other file's.
    if (!beacon::testing::AppendFreeTableLists(path, 8192, kFifteenTebibytes)) state.SkipWithError("the file was not made");
    if (patient_digest::OfFile(path) != settled) state.SkipWithError("the file does not read as before");
    RunOverOneFile(state, path, settled);
    std::filesystem::remove(path);
}
BENCHMARK(BM_OneExchangeFileWithFreeTableSectorsAppended)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
