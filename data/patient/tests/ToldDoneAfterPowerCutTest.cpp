// A step told done lasts through a power cut in the seconds after it: a
// meter download merged and saved, a new patient saved, a patient deleted,
// each told done, then the power cut at each file call of the next save,
// losing every write and every name change (the rollback journal's removal
// among them) that the file system had not made last. The next open finds
// what the program was told, and the next save lands.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PatientServerFixture.h"
#include "platform/sys/Files.h"
#include "testing/DatabaseFileFaults.h"
#include "testing/FileCallFaults.h"
#include "testing/OtherDatabaseProgram.h"
#include "testing/PatientInstallation.h"
#include "testing/TempDir.h"

using namespace VELMETAPATIENTLib;
using beacon::testing::CallFault;
using platform::com::ComPtr;

namespace told_done {

enum class Step { DownloadMerged, NewPatientSaved, PatientDeleted };

struct Case {
    const char* name;
    Step step;
    CallFault cut;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

constexpr int kDownloaded = 48;

class ToldDone : public MetaPatient::testing::PatientServerFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        beacon::testing::UseFaultableDatabaseFiles();
        PatientServerFixture::SetUp();
        if (HasFatalFailure()) return;
        StartSystemStore();
        if (HasFatalFailure()) return;
        list = Create<IAllPatients>(CLSID_CoAllPatients);
        ASSERT_TRUE(list);
    }

    // A query's first value as a fresh open of the file by another program
    // reads it (that open puts back whatever a hot journal holds).
    std::string Found(const std::string& sql)
    {
        beacon::testing::OtherDatabaseProgram reader(installation.DatabasePath());
        return reader("value " + sql);
    }

    ComPtr<IAllPatients> list;
};

TEST_P(ToldDone, APowerCutAtTheNextSaveLeavesWhatWasToldDone)
{
    const Case& c = GetParam();
    const std::string folder = platform::sys::DirectoryOf(installation.DatabasePath());
    const beacon::testing::TempDir outside; // where the step's process leaves word that it was told done
    const std::string toldMark = outside.File("told");
    // The first readings of a meter download, none stored yet; the next
    // save is the next download's first reading, into another patient.
    std::vector<_S_DIARY_DATA> download = patient_bench::Download(true);
    const std::vector<_S_DIARY_DATA> next(download.begin() + kDownloaded, download.begin() + kDownloaded + 1);
    const std::vector<_S_DIARY_DATA> afterStart(download.begin() + kDownloaded + 1, download.begin() + kDownloaded + 2);
    download.resize(kDownloaded);
    const std::uint32_t other = StoredPatientId("Other");
    ASSERT_NE(other, 0u);
    const auto nextSave = [&](const std::vector<_S_DIARY_DATA>& readings) {
        ComPtr<IMetaPatient> patient = NewPatient<IMetaPatient>();
        return patient->Open(other) == S_OK && patient_bench::MergeAndSave(patient.Get(), readings);
    };
    for (int nth = 1;; ++nth) {
        ASSERT_LT(nth, 100) << "the next save never ended";
        SCOPED_TRACE("cut at call " + std::to_string(nth) + " of the next save");
        const std::string name = "P" + std::to_string(nth);
        std::uint32_t id = 0;
        ComPtr<IMetaPatient> patient = NewPatient<IMetaPatient>();
        if (c.step == Step::NewPatientSaved) {
            ComPtr<IPatient> personal;
            ASSERT_EQ(patient->OpenNew(), S_OK);
            ASSERT_EQ(patient.As(personal), S_OK);
            platform::com::Bstr first("Ann"), last(name.c_str());
            _S_PATIENT_INFO info{};
            info.pszFirstName = first.Get();
            info.pszLastName = last.Get();
            ASSERT_EQ(personal->PutPatientInfo(&info), S_OK);
        } else {
            ASSERT_NE(id = StoredPatientId(name.c_str()), 0u);
            ASSERT_EQ(patient->Open(id), S_OK);
        }
        const auto toldStep = [&] {
            switch (c.step) {
            case Step::DownloadMerged: return patient_bench::MergeAndSave(patient.Get(), download);
            case Step::NewPatientSaved: return patient->Save() == S_OK;
            case Step::PatientDeleted: return list->DeletePatient(id) == S_OK;
            }
            return false;
        };
        const bool cut = beacon::testing::RunWithCallFault(
            folder, nth, c.cut, [&] { std::ofstream(toldMark) << (toldStep() ? "done" : "failed"); },
            [&] { nextSave(next); });
        ASSERT_EQ(beacon::testing::ReadFile(toldMark), "done");
        std::filesystem::remove(toldMark);

        // A fresh open, as the next start makes it.
        const std::string ofHer = std::to_string(id);
        switch (c.step) {
        case Step::DownloadMerged:
            EXPECT_EQ(Found("SELECT count(*) FROM DIARY_DATA WHERE InternalPatientID = " + ofHer),
                      "value " + std::to_string(kDownloaded));
            break;
        case Step::NewPatientSaved:
            EXPECT_EQ(Found("SELECT count(*) FROM PATIENT WHERE LastName = '" + name + "'"), "value 1");
            break;
        case Step::PatientDeleted:
            EXPECT_EQ(Found("SELECT count(*) FROM PATIENT WHERE InternalPatientID = " + ofHer), "value 0");
            break;
        }
        EXPECT_EQ(Scalar("PRAGMA integrity_check"), "ok");
        if (!cut) break;
    }
    // The next start's save lands beside them.
    const std::string before =
        Found("SELECT count(*) FROM DIARY_DATA WHERE InternalPatientID = " + std::to_string(other));
    EXPECT_TRUE(nextSave(afterStart));
    EXPECT_NE(Found("SELECT count(*) FROM DIARY_DATA WHERE InternalPatientID = " + std::to_string(other)), before);
}

// Both models of a cut's names, each over every call of the next save;
// the steps share them out to keep the sweep's time small.
const Case cases[] = {
    {"DownloadMergedThenCutPerFolder", Step::DownloadMerged, CallFault::PowerCut},
    {"DownloadMergedThenCutJournaled", Step::DownloadMerged, CallFault::PowerCutJournaled},
    {"NewPatientSavedThenCutJournaled", Step::NewPatientSaved, CallFault::PowerCutJournaled},
    {"PatientDeletedThenCutPerFolder", Step::PatientDeleted, CallFault::PowerCut},
};

INSTANTIATE_TEST_SUITE_P(PowerCuts, ToldDone, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace told_done
