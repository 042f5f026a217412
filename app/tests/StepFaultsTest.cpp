// The steps that copy the data to a file or back, taken from the menu of the
// running program on a full data disk, with the database held by another
// program, with the step's own file failing, and after the share's client
// reconnected by itself. A step that only reads the
// data (a backup, by the menu or at Exit; an export, to an exchange file or a
// comma-separated one) is done: the folder it cannot store as the one offered
// next does not stop it. A step that fails says why (an import by hand, a
// restore, a step whose file cannot be written), its summary too. Nothing
// stored changes. Its own process: the database files go through the
// faultable layer from the start.
#include "AppFixture.h"

#include "VelImportExport/VelImportExport.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "VelOrviaData/VelOrviaData.h"
#include "PelControls/PelControlsIds.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/NotStored.h"
#include "app/patient/CDlgImportSummary.h"
#include "app/patient/CDlgPatientMismatch.h"
#include "app/patient/CDlgSelectPatient.h"
#include "app/shell/navigation/CNavigation.h"
#include "app/shell/views/CDocPatient.h"
#include "platform/com/Bstr.h"
#include "platform/sys/FileFaults.h"
#include "platform/sys/OleDate.h"
#include "platform/ui/ControlSite.h"
#include "testing/DatabaseFileFaults.h"
#include "testing/FileDialogAnswers.h"
#include "testing/OtherDatabaseProgram.h"
#include "testing/TempDir.h"

#include <QTest>

#include <filesystem>
#include <optional>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

using app_testing::AppFixture;
using app_testing::MSG_CONFIRM_RESTORE;
using platform::com::ComPtr;
using platform::sys::FileOperation;
using platform::ui::ModalAnswers;

namespace {

using namespace not_stored;

enum class Step { BackupByMenu, BackupAtExit, ExchangeExport, CsvExport, ImportByHand, Restore };
// The step's own file failing: the backup's copy fails (an I/O error), the
// exchange file's folder is gone (a stick pulled), the comma-separated file's
// disk is full, the import's writes of the database fail, the restore's copy
// fails.
// A database held exclusively by another program cannot be read either.
// The share's client reconnected by itself while the program idled: every
// database file it opened before answers with an I/O error from then on.
enum class Cause { DataDiskFull, DatabaseHeld, OwnFileFails, HeldExclusively, ShareReconnected };

struct Case {
    Step step;
    Cause cause;
    std::uint32_t told; // 0: the step is done, and nothing is told
    DWORD words;        // the error whose words the message names (0: none)
};

const char* StepName(Step step)
{
    switch (step) {
    case Step::BackupByMenu: return "BackupByMenu";
    case Step::BackupAtExit: return "BackupAtExit";
    case Step::ExchangeExport: return "ExchangeExport";
    case Step::CsvExport: return "CsvExport";
    case Step::ImportByHand: return "ImportByHand";
    case Step::Restore: return "Restore";
    }
    return "";
}
const char* CauseName(Cause cause)
{
    switch (cause) {
    case Cause::DataDiskFull: return "DataDiskFull";
    case Cause::DatabaseHeld: return "DatabaseHeld";
    case Cause::OwnFileFails: return "OwnFileFails";
    case Cause::HeldExclusively: return "HeldExclusively";
    case Cause::ShareReconnected: return "ShareReconnected";
    }
    return "";
}
std::string CaseName(const Case& c) { return std::string(StepName(c.step)) + "_" + CauseName(c.cause); }
void PrintTo(const Case& c, std::ostream* os) { *os << CaseName(c); }

const Case kCases[] = {
    {Step::BackupByMenu, Cause::DataDiskFull, 0, 0},
    {Step::BackupByMenu, Cause::DatabaseHeld, 0, 0},
    {Step::BackupByMenu, Cause::OwnFileFails, MSG_BACKUP_NOT_WRITTEN, ERROR_GEN_FAILURE},
    {Step::BackupByMenu, Cause::HeldExclusively, MSG_BACKUP_DATABASE_HELD, 0},
    {Step::BackupByMenu, Cause::ShareReconnected, 0, 0},
    {Step::BackupAtExit, Cause::DataDiskFull, 0, 0},
    {Step::BackupAtExit, Cause::DatabaseHeld, 0, 0},
    {Step::BackupAtExit, Cause::OwnFileFails, MSG_BACKUP_NOT_WRITTEN, ERROR_GEN_FAILURE},
    {Step::ExchangeExport, Cause::DataDiskFull, 0, 0},
    {Step::ExchangeExport, Cause::DatabaseHeld, 0, 0},
    {Step::ExchangeExport, Cause::OwnFileFails, MSG_EXPORT_PLACE_GONE, 0},
    {Step::ExchangeExport, Cause::ShareReconnected, 0, 0},
    {Step::CsvExport, Cause::DataDiskFull, 0, 0},
    {Step::CsvExport, Cause::DatabaseHeld, 0, 0},
    {Step::CsvExport, Cause::OwnFileFails, MSG_EXPORT_DISK_FULL, 0},
    {Step::CsvExport, Cause::ShareReconnected, 0, 0},
    {Step::ImportByHand, Cause::DataDiskFull, MSG_IMPORT_DISK_FULL, 0},
    {Step::ImportByHand, Cause::DatabaseHeld, MSG_IMPORT_DATABASE_HELD, 0},
    {Step::ImportByHand, Cause::OwnFileFails, MSG_IMPORT_NOT_WRITTEN, ERROR_GEN_FAILURE},
    {Step::Restore, Cause::DataDiskFull, MSG_RESTORE_DISK_FULL, 0},
    {Step::Restore, Cause::DatabaseHeld, MSG_RESTORE_DATABASE_HELD, 0},
    {Step::Restore, Cause::OwnFileFails, MSG_RESTORE_NOT_WRITTEN, ERROR_GEN_FAILURE},
};

// The cause of a failed patient the import's summary names, by the fault.
DWORD SummaryCause(Cause cause)
{
    switch (cause) {
    case Cause::DataDiskFull: return ERROR_DISK_FULL;
    case Cause::DatabaseHeld: return ERROR_SHARING_VIOLATION;
    case Cause::OwnFileFails: return ERROR_GEN_FAILURE;
    case Cause::HeldExclusively:
    case Cause::ShareReconnected: break;
    }
    return 0;
}

bool Under(const std::string& path, const std::string& folder) { return path.rfind(folder + "/", 0) == 0; }

class StepFaults : public AppFixture, public ::testing::WithParamInterface<Case> {
public:
    // Before the installation opens its database, so that its file writes can fail.
    static void SetUpTestSuite() { beacon::testing::UseFaultableDatabaseFiles(); }

protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        if (HasFatalFailure()) return;
        folder = files.File("stick");
        ASSERT_EQ(platform::sys::CreateDirectories(folder), ERROR_SUCCESS);
        ASSERT_NO_FATAL_FAILURE(StorePatients());
        ASSERT_TRUE(Start()) << Log();
        ASSERT_EQ(OpenPatient(), "Ann Able");
        // The display units a fresh database takes at their first use, as
        // the first start's System Options store them.
        ComPtr<VELORVIADATALib::IUnits> units;
        ASSERT_EQ(units.CreateInstance(VELORVIADATALib::CLSID_CoMeasurement), S_OK);
        ComPtr<VELORVIADATALib::ILocale> locale;
        ASSERT_EQ(units.As(locale), S_OK);
        ASSERT_EQ(locale->SetLocale(1033), S_OK);
        VELORVIADATALib::_E_UNIT_OF_MEAS unit{};
        ASSERT_EQ(units->GetDisplayUnit(VELORVIADATALib::PARAM_BG, &unit), S_OK);
    }

    std::string DataFolder() const { return machine.File("Data"); }
    QString Folder() const { return QString::fromStdString(folder); }

    // Ann with readings to export; an exchange file of Cal, whom the
    // database does not hold, to import.
    void StorePatients()
    {
        bool stored = false;
        WithStores([&] {
            ASSERT_NE(StoreWithReadings("Ann", "Able"), 0u);
            const std::uint32_t cal = StoreWithReadings("Cal", "Cole");
            ASSERT_NE(cal, 0u);
            ComPtr<VELIMPORTEXPORTLib::IOrvSnapExport> exporter;
            ASSERT_EQ(exporter.CreateInstance(VELIMPORTEXPORTLib::CLSID_CoKJFFile), S_OK);
            ComPtr<VELIMPORTEXPORTLib::ILocale> locale;
            ASSERT_EQ(exporter.As(locale), S_OK);
            ASSERT_EQ(locale->SetLocale(1033), S_OK);
            ComPtr<VELMETAPATIENTLib::IMetaPatient> patient;
            ASSERT_EQ(patient.CreateInstance(VELMETAPATIENTLib::CLSID_CoMetaPatient), S_OK);
            ASSERT_EQ(patient->Open(cal), S_OK);
            platform::com::Bstr file(CalFile());
            ASSERT_EQ(exporter->Export(file.Get(), VELORVIADATALib::DATERANGE_ALL, 0, 0, patient.Get()), S_OK);
            ComPtr<VELMETAPATIENTLib::IAllPatients> all;
            ASSERT_EQ(all.CreateInstance(VELMETAPATIENTLib::CLSID_CoAllPatients), S_OK);
            ASSERT_EQ(all->DeletePatient(cal), S_OK);
            stored = true;
        });
        ASSERT_TRUE(stored);
    }

    std::uint32_t StoreWithReadings(const char* first, const char* last)
    {
        const std::uint32_t id = SavePatient(first, last, platform::sys::MakeDate(1970, 5, 17));
        ComPtr<VELMETAPATIENTLib::IMetaPatient> patient;
        ComPtr<VELMETAPATIENTLib::IDiaryData> diary;
        if (id == 0 || patient.CreateInstance(VELMETAPATIENTLib::CLSID_CoMetaPatient) != S_OK ||
            patient->Open(id) != S_OK || patient.As(diary) != S_OK)
            return 0;
        for (int day = 1; day <= 3; ++day) {
            VELMETAPATIENTLib::_S_DIARY_DATA reading{};
            reading.dtDateTime = platform::sys::MakeDate(2026, 1, day, 8, 0, 0);
            reading.bGValue = 100.0 + day;
            std::int32_t index = 0, full = 0;
            if (diary->AddNewMeas(&reading, &index, VELMETAPATIENTLib::MERGE_UNKNOWN, &full) != S_OK) return 0;
        }
        return patient->Save() == S_OK ? id : 0;
    }

    std::string CalFile() const { return files.File("cal.kjf"); }
    std::string BackupFile() const { return folder + "/Beacon.bak"; }

    // The rows of a snapshot but the folder a step stores as the one offered next.
    static std::string Data(const std::string& snapshot)
    {
        std::istringstream rows(snapshot);
        std::string data;
        for (std::string row; std::getline(rows, row);)
            if (row.find("SYS_CONFIG") == std::string::npos) data += row + "\n";
        return data;
    }

    void RunDocumentCommand(UINT command)
    {
        CDocPatient* document = app->GetNavigation() ? app->GetNavigation()->GetDocument() : nullptr;
        ASSERT_NE(document, nullptr);
        ASSERT_TRUE(document->RunCommand(command));
    }

    // The file the step writes, "" for none.
    std::string Written(Step step) const
    {
        switch (step) {
        case Step::BackupByMenu:
        case Step::BackupAtExit: return BackupFile();
        case Step::ExchangeExport: return folder + "/Ann.kjf";
        case Step::CsvExport: return folder + "/Ann.csv";
        default: return {};
        }
    }

    // Takes the step as the clinic does, its dialogs answered; what the
    // import's summary names as failed goes to `failures`.
    void Take(Step step, Cause cause, std::vector<std::string>& failures)
    {
        switch (step) {
        case Step::BackupByMenu:
            answers->Push(beacon_testing::ChooseFile({}, Folder()));
            ASSERT_TRUE(app->RunCommand(ID_BACKUP_DATABASE));
            break;
        case Step::BackupAtExit:
            answers->On(MSG_BACKUP_BEFORE_EXIT, ModalAnswers::EndWith(CDlgOrvMessage::kYes));
            answers->Push(beacon_testing::ChooseFile({}, Folder()));
            app->GetNavigation()->AskBackupOnExit();
            break;
        case Step::ExchangeExport:
        case Step::CsvExport: {
            const bool pulled = step == Step::ExchangeExport && cause == Cause::OwnFileFails;
            const std::string stick = folder;
            answers->Push([=, this](QDialog& dialog) {
                beacon_testing::ChooseFile(step == Step::CsvExport ? "Ann.csv" : "Ann.kjf", Folder(),
                                           step == Step::CsvExport ? 1 : 2)(dialog);
                // The stick pulled once the file is chosen.
                if (pulled) std::filesystem::remove_all(stick);
            });
            RunDocumentCommand(ID_EXPORT_PATIENT_DATA);
            break;
        }
        case Step::ImportByHand:
            answers->Push(beacon_testing::ChooseFile("cal.kjf", QString::fromStdString(files.Path())));
            answers->Push([](QDialog& dialog) {
                // Cal as a new patient, whichever dialog asks.
                for (int id : {int(CDlgPatientMismatch::IDC_NEW), int(CDlgSelectPatient::IDC_NEW)})
                    if (auto* site = dialog.findChild<platform::ui::ControlSite*>(QString::number(id))) {
                        QTest::mouseClick(site->ControlWidget(), Qt::LeftButton, {}, QPoint(5, 5));
                        return;
                    }
            });
            answers->On(CDlgImportSummary::IDD, [&failures](QDialog& dialog) {
                for (int id = CDlgImportSummary::IDC_FIRST_FAILURE;; ++id) {
                    auto* site = dialog.findChild<platform::ui::ControlSite*>(QString::number(id));
                    if (!site) break;
                    const platform::com::Variant caption = site->Driver().Get(PelControlsLib::PelStockDisp::Caption);
                    failures.push_back(caption.vt == VT_BSTR ? platform::com::BstrToUtf8(caption.bstrVal) : "");
                }
                ModalAnswers::EndWith(1)(dialog);
            });
            RunDocumentCommand(ID_IMPORT_PATIENT_DATA);
            break;
        case Step::Restore:
            answers->Push(beacon_testing::ChooseFile({}, Folder()));
            answers->On(MSG_CONFIRM_RESTORE, ModalAnswers::EndWith(CDlgOrvMessage::kYes));
            ASSERT_TRUE(app->RunCommand(ID_RESTORE_DATABASE));
            break;
        }
    }

    beacon::testing::TempDir files;
    std::string folder; // the stick the steps write to
};

// The fault in place for a scope.
class FaultInPlace {
public:
    FaultInPlace(Cause cause, Step step, const std::string& database, const std::string& data,
                 const std::string& stick)
    {
        if (cause == Cause::DatabaseHeld || cause == Cause::HeldExclusively) {
            other_.emplace(database);
            EXPECT_EQ((*other_)(cause == Cause::DatabaseHeld ? "sql BEGIN IMMEDIATE" : "sql BEGIN EXCLUSIVE"), "ok");
            return;
        }
        if (cause == Cause::ShareReconnected) {
            // The handles stay dropped: the program opens anew what it reads after.
            beacon::testing::ReconnectShare(EIO);
            return;
        }
        if (cause == Cause::DataDiskFull) {
            files_.emplace([data](FileOperation operation, const std::string& from, const std::string& to) -> DWORD {
                const bool grows = (operation == FileOperation::Write && Under(from, data)) ||
                                   (operation == FileOperation::Copy && Under(to, data));
                return grows ? ERROR_DISK_FULL : ERROR_SUCCESS;
            });
            return;
        }
        switch (step) {
        case Step::BackupByMenu:
        case Step::BackupAtExit:
        case Step::Restore:
            files_.emplace([](FileOperation operation, const std::string&, const std::string&) -> DWORD {
                return operation == FileOperation::Copy ? ERROR_GEN_FAILURE : ERROR_SUCCESS;
            });
            break;
        case Step::CsvExport:
            files_.emplace([stick](FileOperation operation, const std::string& from, const std::string&) -> DWORD {
                return operation == FileOperation::Write && Under(from, stick) ? ERROR_DISK_FULL : ERROR_SUCCESS;
            });
            break;
        case Step::ImportByHand:
            files_.emplace([data](FileOperation operation, const std::string& from, const std::string&) -> DWORD {
                return operation == FileOperation::Write && Under(from, data) ? ERROR_GEN_FAILURE : ERROR_SUCCESS;
            });
            break;
        case Step::ExchangeExport: break; // the stick is pulled in the step
        }
    }
    ~FaultInPlace()
    {
        if (other_) {
            EXPECT_EQ((*other_)("sql ROLLBACK"), "ok");
        }
    }

private:
    std::optional<platform::sys::ScopedFileFault> files_;
    std::optional<beacon::testing::OtherDatabaseProgram> other_;
};

TEST_P(StepFaults, AStepThatReadsIsDoneAndAFailedOneSaysWhy)
{
    const Case& c = GetParam();
    if (c.step == Step::Restore) {
        // The backup restored, made before the fault.
        answers->Push(beacon_testing::ChooseFile({}, Folder()));
        ASSERT_TRUE(app->RunCommand(ID_BACKUP_DATABASE));
        ASSERT_TRUE(platform::sys::FileExists(BackupFile())) << Log();
    }
    const std::string rows = Rows(DatabasePath());
    if (c.told) answers->On(c.told, ModalAnswers::EndWith(CDlgOrvMessage::kContinue));
    const std::size_t before = answers->Runs().size();
    std::vector<std::string> failures;
    {
        FaultInPlace fault(c.cause, c.step, DatabasePath(), DataFolder(), folder);
        ASSERT_NO_FATAL_FAILURE(Take(c.step, c.cause, failures));
    }

    std::vector<std::uint32_t> messages;
    std::vector<std::string> words;
    for (std::size_t i = before; i < answers->Runs().size(); ++i) {
        const auto& run = answers->Runs()[i];
        if ((run.id & 0xFFFF0000u) == 0x4F2F0000u && run.id != MSG_BACKUP_BEFORE_EXIT && run.id != MSG_CONFIRM_RESTORE) {
            messages.push_back(run.id);
            words = run.inserts;
        }
    }
    if (c.told == 0) {
        EXPECT_EQ(messages, std::vector<std::uint32_t>{}) << "the step that only reads was stopped";
        EXPECT_TRUE(platform::sys::FileExists(Written(c.step))) << "nothing was written\n" << Log();
        if (c.step == Step::BackupByMenu || c.step == Step::BackupAtExit) {
            EXPECT_TRUE(Data(Rows(BackupFile())) == Data(rows)) << "the backup does not hold every row";
        }
    } else {
        EXPECT_EQ(messages, std::vector<std::uint32_t>{c.told}) << Log();
        EXPECT_EQ(words, c.words ? std::vector<std::string>{not_stored::Words(c.words)} : std::vector<std::string>{});
    }
    if (c.step == Step::ImportByHand) {
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_NE(failures[0].find(not_stored::Words(SummaryCause(c.cause))), std::string::npos) << failures[0];
        EXPECT_EQ(failures[0].find("0xCFCF0007"), std::string::npos) << failures[0];
    }
    // Refused, the folder chosen is not stored either.
    // A step done stores the folder chosen as the one offered next.
    if (c.cause == Cause::OwnFileFails || c.cause == Cause::ShareReconnected)
        EXPECT_TRUE(Data(Rows(DatabasePath())) == Data(rows)) << "what is stored changed";
    else
        EXPECT_TRUE(Rows(DatabasePath()) == rows) << "what is stored changed";
    EXPECT_EQ(OpenPatient(), "Ann Able");
    EXPECT_EQ(answers->Unanswered(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Steps, StepFaults, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return CaseName(info.param); });

} // namespace
