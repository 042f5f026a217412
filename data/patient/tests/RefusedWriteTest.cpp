// Patient saves and deletes that another program's lock, or a failing file,
// keeps from the database: each lands whole, or is refused, rolled back and
// told; the store works on afterwards, and the file as the next start opens
// it holds exactly what the program was told.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "PatientServerFixture.h"
#include "VelOrviaData/VelOrviaDataTypes.h"
#include "data/common/MptErrors.h"
#include "platform/sys/FileFaults.h"
#include "testing/DatabaseFileFaults.h"
#include "testing/OtherDatabaseProgram.h"

using namespace VELMETAPATIENTLib;
using beacon::testing::OtherDatabaseProgram;
using platform::com::Bstr;
using platform::com::ComPtr;
using platform::sys::FileOperation;

namespace refused_writes {

enum class Step { Save, Delete };

class RefusedWrites : public MetaPatient::testing::PatientServerFixture {
protected:
    void SetUp() override
    {
        beacon::testing::UseFaultableDatabaseFiles();
        PatientServerFixture::SetUp();
        list = Create<IAllPatients>(CLSID_CoAllPatients);
        ASSERT_TRUE(list);
    }

    // A new patient object holding a patient of that last name, not saved yet.
    ComPtr<IMetaPatient> Unsaved(const std::string& lastName)
    {
        auto patient = NewPatient<IMetaPatient>();
        ComPtr<IPatient> personal;
        EXPECT_EQ(patient->OpenNew(), S_OK);
        EXPECT_EQ(patient.As(personal), S_OK);
        Bstr first("Ann"), last(lastName.c_str());
        _S_PATIENT_INFO info{};
        info.pszFirstName = first.Get();
        info.pszLastName = last.Get();
        EXPECT_EQ(personal->PutPatientInfo(&info), S_OK);
        return patient;
    }

    // The stored last names, in the order they were stored, as a fresh open
    // of the file by another program reads them.
    std::string Found()
    {
        if (!reader) reader.emplace(installation.DatabasePath());
        return (*reader)("value SELECT group_concat(LastName, ',') FROM "
                         "(SELECT LastName FROM PATIENT ORDER BY InternalPatientID)");
    }

    ComPtr<IAllPatients> list;
    std::optional<OtherDatabaseProgram> reader;
};

std::string Hex(HRESULT hr)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

// The names as Found() gives them.
std::string Names(const std::vector<std::string>& names)
{
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : ",") + name;
    return "value " + joined;
}

// Another program reads the file while a delete commits: the delete waits
// for its lock, gives up, and is told as failed; the saves after it land.
TEST_F(RefusedWrites, ADeleteRefusedByAnotherProgramsReadLeavesNothingOpen)
{
    const std::uint32_t kept = StoredPatientId("Kept");
    ASSERT_NE(kept, 0u);
    {
        OtherDatabaseProgram other(installation.DatabasePath());
        ASSERT_EQ(other("sql BEGIN; SELECT count(*) FROM PATIENT"), "ok");
        EXPECT_EQ(Hex(list->DeletePatient(kept)), Hex(VELORVIADATALib::E_ODT_DATABASE_ERR));
        EXPECT_EQ(other("sql ROLLBACK"), "ok");
    }
    EXPECT_EQ(Found(), "value Kept");
    EXPECT_NE(StoredPatientId("Later"), 0u);
    EXPECT_EQ(Found(), "value Kept,Later");
    EXPECT_EQ(Scalar("SELECT group_concat(LastName) FROM PATIENT"), "Kept,Later");
}

// Another program holds the file in one of the ways it can: a save or a
// delete lands whole or is refused and told, what it was told is what the
// file holds even while the other program goes on, and once it has ended
// the same step, tried again, lands.
struct Holding {
    const char* name;
    Step step;
    std::vector<const char*> commands; // the other program's, each answered "ok"
    bool refused;
};

void PrintTo(const Holding& c, std::ostream* os) { *os << c.name; }

class HeldFile : public RefusedWrites, public ::testing::WithParamInterface<Holding> {};

TEST_P(HeldFile, AStepLandsWholeOrIsRefusedAndTold)
{
    const Holding& c = GetParam();
    const std::uint32_t kept = StoredPatientId("Kept");
    ASSERT_NE(kept, 0u);
    ComPtr<IMetaPatient> patient = Unsaved("New");
    auto step = [&] { return c.step == Step::Save ? patient->Save() : list->DeletePatient(kept); };
    const std::vector<std::string> before = {"Kept"};
    const std::vector<std::string> after = c.step == Step::Save ? std::vector<std::string>{"Kept", "New"}
                                                                 : std::vector<std::string>{};
    {
        OtherDatabaseProgram other(installation.DatabasePath());
        for (const char* command : c.commands) ASSERT_EQ(other(command), "ok") << command;
        const HRESULT hr = step();
        EXPECT_EQ(FAILED(hr), c.refused) << Hex(hr);
        EXPECT_EQ(Found(), Names(SUCCEEDED(hr) ? after : before)) << "while the other program holds the file";
        other("sql ROLLBACK");
        if (FAILED(hr)) {
            EXPECT_EQ(Hex(step()), Hex(S_OK)) << "tried again after the other program ended";
        }
    }
    EXPECT_NE(StoredPatientId("Later"), 0u);
    std::vector<std::string> expected = after;
    expected.push_back("Later");
    EXPECT_EQ(Found(), Names(expected));
}

constexpr const char* kRead = "sql BEGIN; SELECT count(*) FROM PATIENT";
constexpr const char* kWriteLock = "sql BEGIN IMMEDIATE";
constexpr const char* kWal = "sql PRAGMA journal_mode = WAL";
constexpr const char* kWalChange = "sql UPDATE PATIENT SET City = 'Elsewhere'";

const Holding holdings[] = {
    {"SaveUnderARead", Step::Save, {kRead}, true},
    {"DeleteUnderARead", Step::Delete, {kRead}, true},
    {"SaveUnderAWriteLock", Step::Save, {kWriteLock}, true},
    {"DeleteUnderAWriteLock", Step::Delete, {kWriteLock}, true},
    {"SaveBesideACommittedChangeInTheLog", Step::Save, {kWal, kWalChange}, false},
    {"DeleteBesideACommittedChangeInTheLog", Step::Delete, {kWal, kWalChange}, false},
    {"SaveUnderAWriteLockOnTheLog", Step::Save, {kWal, kWalChange, kWriteLock}, true},
    {"DeleteUnderAReadOfTheLog", Step::Delete, {kWal, kWalChange, kRead}, false},
};

INSTANTIATE_TEST_SUITE_P(Other, HeldFile, ::testing::ValuesIn(holdings),
                         [](const auto& info) { return std::string(info.param.name); });

// The file fails under a save or a delete, at its first write, then at its
// second, and so on to its end (the commit, the journal's removal): each
// time what the program was told is what a fresh open finds, and the step
// tried again lands.
struct FileFailure {
    const char* name;
    Step step;
    FileOperation operation;
    DWORD error;
    bool lasting; // every later call fails too, until the step has ended
    bool wal = false; // the file is in write-ahead-log mode
};

void PrintTo(const FileFailure& c, std::ostream* os) { *os << c.name; }

class FailingFile : public RefusedWrites, public ::testing::WithParamInterface<FileFailure> {};

TEST_P(FailingFile, AtEachWriteOfTheStepTheFileHoldsWhatWasTold)
{
    const FileFailure& c = GetParam();
    const std::string database = installation.DatabasePath();
    if (c.wal) Execute("PRAGMA journal_mode = WAL");
    std::vector<std::string> stored;
    int points = 0;
    for (int nth = 1; nth < 500; ++nth) {
        SCOPED_TRACE("failing call " + std::to_string(nth));
        const std::string name = "P" + std::to_string(nth);
        std::uint32_t id = 0;
        ComPtr<IMetaPatient> patient;
        if (c.step == Step::Delete) {
            ASSERT_NE(id = StoredPatientId(name.c_str()), 0u);
            stored.push_back(name);
        } else
            patient = Unsaved(name);
        auto step = [&] { return c.step == Step::Save ? patient->Save() : list->DeletePatient(id); };
        auto landed = [&] {
            if (c.step == Step::Save)
                stored.push_back(name);
            else
                std::erase(stored, name);
        };
        int calls = 0;
        bool struck = false;
        HRESULT hr = S_OK;
        {
            platform::sys::ScopedFileFault fault([&](FileOperation operation, const std::string& from,
                                                     const std::string&) {
                if (operation != c.operation || from.compare(0, database.size(), database) != 0) return ERROR_SUCCESS;
                if (++calls < nth || (struck && !c.lasting)) return ERROR_SUCCESS;
                struck = true;
                return c.error;
            });
            hr = step();
        }
        if (SUCCEEDED(hr)) landed();
        EXPECT_EQ(Found(), Names(stored)) << (SUCCEEDED(hr) ? "told as done" : "told as failed ") << Hex(hr);
        if (!struck) {
            EXPECT_EQ(Hex(hr), Hex(S_OK));
            break;
        }
        ++points;
        if (FAILED(hr)) {
            EXPECT_EQ(Hex(step()), Hex(S_OK)) << "tried again";
            landed();
            EXPECT_EQ(Found(), Names(stored));
        }
    }
    EXPECT_GT(points, 0);
}

const FileFailure fileFailures[] = {
    {"SaveWithAnIoError", Step::Save, FileOperation::Write, ERROR_WRITE_FAULT, false},
    {"SaveOnAFullDisk", Step::Save, FileOperation::Write, ERROR_DISK_FULL, true},
    {"SaveWithTheJournalKept", Step::Save, FileOperation::Delete, ERROR_ACCESS_DENIED, true},
    {"DeleteWithAnIoError", Step::Delete, FileOperation::Write, ERROR_WRITE_FAULT, false},
    {"DeleteOnAFullDisk", Step::Delete, FileOperation::Write, ERROR_DISK_FULL, true},
    {"DeleteWithTheJournalKept", Step::Delete, FileOperation::Delete, ERROR_ACCESS_DENIED, true},
    {"SaveWithAnIoErrorInTheLog", Step::Save, FileOperation::Write, ERROR_WRITE_FAULT, false, true},
    {"DeleteOnAFullDiskInTheLog", Step::Delete, FileOperation::Write, ERROR_DISK_FULL, true, true},
};

INSTANTIATE_TEST_SUITE_P(Faults, FailingFile, ::testing::ValuesIn(fileFailures),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace refused_writes
