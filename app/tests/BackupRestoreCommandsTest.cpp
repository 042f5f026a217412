// Backup and restore from the menu of the running program: the application
// object with its frame and navigation on an installation of the test's own,
// the file dialogs, questions and patient list answered through the modal
// seam, failures of the file system brought about through platform/sys.
#include "AppFixture.h"

#include "app/patient/CImport.h"
#include "app/shell/grids/CListBoxGrid.h"
#include "app/shell/navigation/CNavigation.h"
#include "app/shell/views/CDocPatient.h"
#include "app/shell/views/CViewOnScreen.h"
#include "platform/com/ComError.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/tests/GridClicks.h"
#include "platform/sys/Clock.h"
#include "platform/sys/FileFaults.h"
#include "platform/ui/ControlSite.h"
#include "testing/DatabaseSnapshot.h"
#include "testing/FileDialogAnswers.h"
#include "testing/TempDir.h"
#include "VelUtilities/CDlgOrvMessage.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

using app_testing::AppFixture;
using app_testing::MSG_CONFIRM_RESTORE;
using platform::sys::FileOperation;
using Part = platform::ui::CFileDialog::Part;
using platform::ui::ModalAnswers;

namespace {

constexpr std::uint32_t MSG_FILE_ERROR = 0x4F2F0036;
constexpr std::uint32_t MSG_BACKUP_FAILED = 0x4F2F0039;
constexpr std::uint32_t MSG_RESTORE_FAILED = 0x4F2F003A;
constexpr std::uint32_t MSG_WRITE_FAILED = 0x4F2F003B;
constexpr std::uint32_t MSG_RESTART_FAILED = 0x4F2F003C;
constexpr std::uint32_t MSG_RESTORE_NOT_REVERTED = 0x4F2F00A0;
constexpr std::uint32_t MSG_BACKUP_WRITE_PROTECTED = 0x4F2F00A1;
constexpr std::uint32_t MSG_BACKUP_DATABASE_HELD = 0x4F2F00E0;
constexpr std::uint32_t MSG_RESTORE_DISK_FULL = 0x4F2F00E3;
constexpr std::uint32_t MSG_RESTORE_DATABASE_HELD = 0x4F2F00E4;
// The patient list's template, grid and Open button.
constexpr std::uint32_t kPatientList = 1022;
constexpr int kPatientGrid = 1433;
constexpr int kOpenButton = 1448;

// Catches the quit request a command posts, so that the test sees it and no
// later test inherits it.
class QuitWatch : public QObject {
public:
    QuitWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~QuitWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool Posted()
    {
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::Quit);
        return posted_;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != QCoreApplication::instance() || event->type() != QEvent::Quit) return false;
        posted_ = true;
        return true;
    }

private:
    bool posted_ = false;
};

// Whether some pixel of the widget's painting has exactly `colour` (the
// cores of a text's strokes do).
bool Paints(QWidget* widget, const QColor& colour)
{
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour.rgb() & 0xFFFFFF)) return true;
    return false;
}

// What a file dialog showed when it was answered.
struct Shown {
    QString name, folderLabel, okText;
    bool nameGreyed = false, nameInEnabledColour = true, folderLabelPainted = false;
};

// Records what the file dialog shows, then chooses `folder`.
ModalAnswers::Answer ShowThenChoose(const QString& folder, Shown& shown)
{
    return [folder, &shown](QDialog& dialog) {
        auto& files = dynamic_cast<platform::ui::CFileDialog&>(dialog);
        auto* name = qobject_cast<QLineEdit*>(files.PartWidget(Part::NameField));
        auto* label = qobject_cast<QLabel*>(files.PartWidget(Part::FolderLabel));
        auto* ok = qobject_cast<QAbstractButton*>(files.PartWidget(Part::OkButton));
        if (!name || !label || !ok) return;
        shown.name = name->text();
        shown.nameGreyed = Paints(name, name->palette().color(QPalette::Disabled, QPalette::Text));
        shown.nameInEnabledColour = Paints(name, name->palette().color(QPalette::Active, QPalette::Text));
        shown.folderLabel = label->text();
        shown.folderLabelPainted = Paints(label, label->palette().color(QPalette::Active, QPalette::WindowText));
        shown.okText = ok->text();
        beacon_testing::ChooseFile({}, folder)(dialog);
    };
}

class BackupRestoreCommands : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        if (HasFatalFailure()) return;
        folder = backups.File("backups");
        ASSERT_EQ(platform::sys::CreateDirectories(folder), ERROR_SUCCESS);
    }

    std::string BackupFile() const { return folder + "/Beacon.bak"; }
    QString Folder() const { return QString::fromStdString(folder); }

    // The patient list answered by clicking row `row` (1 the first) and
    // Open; the last names it listed go to `listed`.
    static ModalAnswers::Answer OpenRow(int row, std::vector<std::string>* listed = nullptr)
    {
        return [row, listed](QDialog& dialog) {
            auto* grid = dialog.findChild<CListBoxGrid*>(QString::number(kPatientGrid));
            ASSERT_NE(grid, nullptr);
            if (listed)
                for (std::size_t i = 0; i < grid->Store().size(); ++i) listed->push_back(grid->Store().Cell(i, 0));
            platform::grid::grid_testing::ClickCell(*grid, row, 1);
            auto* open = dialog.findChild<platform::ui::ControlSite*>(QString::number(kOpenButton));
            ASSERT_NE(open, nullptr);
            ASSERT_NE(open->ControlWidget(), nullptr);
            QTest::mouseClick(open->ControlWidget(), Qt::LeftButton, {}, QPoint(5, 5));
        };
    }

    // Starts the program on the only stored patient, Ann Able.
    void StartOnAnn()
    {
        ASSERT_NE(StorePatient("Ann", "Able"), 0u);
        ASSERT_TRUE(Start()) << Log();
        ASSERT_EQ(OpenPatient(), "Ann Able");
    }

    // Backs the database up into the folder through the menu command.
    void BackUp()
    {
        answers->Push(beacon_testing::ChooseFile({}, Folder()));
        ASSERT_TRUE(app->RunCommand(ID_BACKUP_DATABASE));
        ASSERT_TRUE(platform::sys::FileExists(BackupFile())) << Log();
    }

    // Restores the folder's backup through the menu command, confirmed.
    void Restore()
    {
        answers->Push(beacon_testing::ChooseFile({}, Folder()));
        answers->On(MSG_CONFIRM_RESTORE, ModalAnswers::EndWith(CDlgOrvMessage::kYes));
        ASSERT_TRUE(app->RunCommand(ID_RESTORE_DATABASE));
    }

    // The screen the frame shows for the open patient, if any.
    CViewOnScreen* ActiveScreen() const { return dynamic_cast<CViewOnScreen*>(app->GetFrame()->GetActiveView()); }

    // The message and dialog runs after the first `from`.
    std::vector<std::uint32_t> RunsFrom(std::size_t from) const
    {
        const std::vector<std::uint32_t> all = answers->RunIds();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
    }

    beacon::testing::TempDir backups;
    std::string folder;
};

// A backup holds every row of the database; restoring it later brings back
// exactly those rows (a patient added since is gone), and navigation starts
// again without a patient given: the patient list of the start-up runs and
// the patient chosen there is the one the frame shows.
TEST_F(BackupRestoreCommands, ARestoreBringsBackTheBackupsRowsAndStartsAgain)
{
    ASSERT_NE(StorePatient("Ann", "Able"), 0u);
    ASSERT_NE(StorePatient("Bob", "Baker"), 0u);
    answers->Push(OpenRow(1));
    ASSERT_TRUE(Start()) << Log();
    ASSERT_EQ(OpenPatient(), "Ann Able");

    Shown backupDialog;
    answers->Push(ShowThenChoose(Folder(), backupDialog));
    ASSERT_TRUE(app->RunCommand(ID_BACKUP_DATABASE));
    // The fixed name is painted greyed.
    EXPECT_EQ(backupDialog.name, "Beacon.bak");
    EXPECT_TRUE(backupDialog.nameGreyed);
    EXPECT_FALSE(backupDialog.nameInEnabledColour);
    const std::string backedUp = Rows(DatabasePath());
    EXPECT_TRUE(Rows(BackupFile()) == backedUp);

    ASSERT_NE(SavePatient("Cal", "Cole"), 0u);
    ASSERT_NE(Rows(DatabasePath()), backedUp);
    std::vector<std::string> listed;
    answers->On(kPatientList, OpenRow(2, &listed));
    const std::size_t before = answers->Runs().size();
    Shown restoreDialog;
    answers->Push(ShowThenChoose(Folder(), restoreDialog));
    answers->On(MSG_CONFIRM_RESTORE, ModalAnswers::EndWith(CDlgOrvMessage::kYes));
    ASSERT_TRUE(app->RunCommand(ID_RESTORE_DATABASE));

    EXPECT_EQ(RunsFrom(before), (std::vector<std::uint32_t>{0, MSG_CONFIRM_RESTORE, kPatientList}));
    // The open dialog's own labels, from the program's satellite.
    EXPECT_EQ(restoreDialog.folderLabel, "Look &in:");
    EXPECT_TRUE(restoreDialog.folderLabelPainted);
    EXPECT_EQ(restoreDialog.okText, "&Open");
    EXPECT_EQ(listed, (std::vector<std::string>{"Able", "Baker"}));
    EXPECT_TRUE(Rows(DatabasePath()) == backedUp) << "the backup's rows are back";
    EXPECT_EQ(OpenPatient(), "Bob Baker");
    EXPECT_TRUE(app->GetFrame()->windowTitle().startsWith(QStringLiteral("Bob Baker - ")))
        << app->GetFrame()->windowTitle().toStdString();
    ASSERT_NE(ActiveScreen(), nullptr);
    EXPECT_EQ(ActiveScreen()->GetDocument(), app->GetNavigation()->GetDocument());
    EXPECT_TRUE(ActiveScreen()->isVisible());
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_EQ(Log().find("_com_error"), std::string::npos) << Log();
}

// The program's own backup, made before Ann's file came into the watched
// folder, is restored while her file is away (a stick not mounted): the
// starts then find nothing, and once her file is back the automatic import
// takes her data again, once, since the database holds no note of them.
TEST_F(BackupRestoreCommands, ARestoreWhileHerFileIsAwayOffersHerDataOnceItIsBack)
{
    beacon::testing::TempDir watched, aside;
    const std::string staged = aside.File("ann.kjf"), file = watched.File("ann.kjf");
    ASSERT_NE(StoreAnnAndBobAndExportAnn(staged), 0u);
    SetMachineString("AutoImport", "AutoImportDirectory", watched.Path());
    SetMachineString("AutoImport", "LastAutoImportDate", "");
    platform::sys::ScopedClock later(platform::sys::Now() + 1.0 / 1440);
    answers->Push(OpenRow(1));
    ASSERT_TRUE(Start()) << Log();
    BackUp();
    // A start's silent automatic import, run in the running program.
    const auto start = [this] {
        CImport import(&app->Context(), nullptr, nullptr);
        import.SetSilent(TRUE);
        EXPECT_NO_THROW(import.AutoImport());
    };
    const auto noted = [this] {
        auto connection = platform::db::Connection::create();
        connection->setMode(platform::db::ConnectMode::Read);
        connection->open(DatabasePath());
        auto rows = platform::db::Recordset::create();
        rows->open("SELECT COUNT(*) FROM IMPORTED_DATA", connection, platform::db::CursorType::Static,
                   platform::db::LockType::ReadOnly, platform::db::CommandType::Text);
        return rows->value(0).toText();
    };
    ASSERT_EQ(platform::sys::MoveFile(staged, file), ERROR_SUCCESS);
    start();
    ASSERT_EQ(noted(), "1") << Log();
    ASSERT_EQ(platform::sys::MoveFile(file, staged), ERROR_SUCCESS);
    answers->On(kPatientList, OpenRow(1));
    Restore();
    ASSERT_EQ(noted(), "0") << "the backup from before her import is back";
    start();
    start();
    EXPECT_EQ(noted(), "0");
    ASSERT_EQ(platform::sys::MoveFile(staged, file), ERROR_SUCCESS);
    start();
    EXPECT_EQ(noted(), "1") << Log();
    start();
    EXPECT_EQ(noted(), "1");
    EXPECT_EQ(answers->Unanswered(), 0u);
}

enum class Source { Text, Foreign, Damaged, Truncated };

struct UnusableCase {
    const char* name;
    Source source;
};

void PrintTo(const UnusableCase& c, std::ostream* os) { *os << c.name; }

class UnusableBackup : public BackupRestoreCommands, public ::testing::WithParamInterface<UnusableCase> {
protected:
    // A file named as a backup that this program cannot take as its database.
    void Write(Source source, const std::string& goodBackup)
    {
        switch (source) {
        case Source::Text: std::ofstream(BackupFile()) << "not a database"; break;
        case Source::Foreign: {
            platform::sys::DeleteFile(BackupFile());
            platform::db::createDatabase(BackupFile());
            auto connection = platform::db::Connection::create();
            connection->open(BackupFile());
            connection->execute("CREATE TABLE Songs (Title TEXT, Seconds INTEGER)");
            connection->execute("INSERT INTO Songs VALUES ('Blue', 200)");
            connection->close();
            break;
        }
        case Source::Damaged: {
            // Garbage over every page after the first: the header still reads right.
            std::string bytes = beacon::testing::ReadFile(goodBackup);
            ASSERT_GT(bytes.size(), 8192u);
            for (std::size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
            std::ofstream(BackupFile(), std::ios::binary | std::ios::trunc) << bytes;
            break;
        }
        case Source::Truncated: {
            const std::string bytes = beacon::testing::ReadFile(goodBackup);
            std::ofstream(BackupFile(), std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
            break;
        }
        }
    }
};

// A file that is no database of this program is refused before anything is
// touched: the restore message, the previous database with every row, and
// navigation running again on the patient that was open; no quit.
TEST_P(UnusableBackup, IsRefusedAndThePreviousDatabaseStays)
{
    StartOnAnn();
    BackUp();
    const std::string good = backups.File("good.bak");
    ASSERT_EQ(platform::sys::MoveFile(BackupFile(), good, false), ERROR_SUCCESS);
    Write(GetParam().source, good);
    const std::string rows = Rows(DatabasePath());
    QuitWatch quit;
    answers->On(MSG_RESTORE_FAILED, ModalAnswers::EndWith(CDlgOrvMessage::kContinue));
    const std::size_t before = answers->Runs().size();
    Restore();

    EXPECT_EQ(RunsFrom(before), (std::vector<std::uint32_t>{0, MSG_CONFIRM_RESTORE, MSG_RESTORE_FAILED}));
    EXPECT_TRUE(Rows(DatabasePath()) == rows) << "every row stays";
    EXPECT_EQ(OpenPatient(), "Ann Able");
    ASSERT_NE(ActiveScreen(), nullptr);
    EXPECT_TRUE(ActiveScreen()->isVisible());
    EXPECT_FALSE(quit.Posted());
    EXPECT_NE(Log().find("Error in checking the file to restore"), std::string::npos) << Log();
    EXPECT_EQ(answers->Unanswered(), 0u);
}

const UnusableCase kUnusable[] = {
    {"AText", Source::Text},
    {"AnotherProgramsDatabase", Source::Foreign},
    {"ADamagedBackup", Source::Damaged},
    {"ACutOffBackup", Source::Truncated},
};

INSTANTIATE_TEST_SUITE_P(Files, UnusableBackup, ::testing::ValuesIn(kUnusable),
                         [](const auto& info) { return std::string(info.param.name); });

struct FaultCase {
    const char* name;
    UINT command;
    FileOperation operation;
    DWORD error;
    std::uint32_t message;
    bool onlyInTheChosenFolder = false; // the fault is given to the calls on the chosen folder and its files only
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class FileFault : public BackupRestoreCommands, public ::testing::WithParamInterface<FaultCase> {};

// A copy the file system refuses is told by its own message; the database
// in use keeps every row, an earlier backup stays as it was, and the program
// goes on with the patient that was open.
TEST_P(FileFault, IsToldAndChangesNothing)
{
    const FaultCase& c = GetParam();
    StartOnAnn();
    BackUp();
    const std::string backup = beacon::testing::ReadFile(BackupFile());
    ASSERT_NE(SavePatient("Cal", "Cole"), 0u);
    const std::string rows = Rows(DatabasePath());
    QuitWatch quit;
    answers->Push(beacon_testing::ChooseFile({}, Folder()));
    if (c.command == ID_BACKUP_DATABASE)
        answers->Push(ModalAnswers::Click(QMessageBox::Yes)); // replace the earlier backup
    else
        answers->On(MSG_CONFIRM_RESTORE, ModalAnswers::EndWith(CDlgOrvMessage::kYes));
    answers->On(c.message, ModalAnswers::EndWith(CDlgOrvMessage::kContinue));
    // After a failed restore navigation starts again with the start-up
    // choice of patient: two patients now, so the patient list.
    answers->On(kPatientList, OpenRow(1));
    const std::size_t before = answers->Runs().size();
    {
        platform::sys::ScopedFileFault fault([&](FileOperation operation, const std::string& from, const std::string&) {
            if (c.onlyInTheChosenFolder && from != folder && from.rfind(folder + "/", 0) != 0) return ERROR_SUCCESS;
            return operation == c.operation ? c.error : ERROR_SUCCESS;
        });
        ASSERT_TRUE(app->RunCommand(c.command));
    }

    std::vector<std::uint32_t> expected{0};
    if (c.command == ID_BACKUP_DATABASE)
        expected.insert(expected.end(), {0, c.message}); // the question before replacing
    else
        expected.insert(expected.end(), {MSG_CONFIRM_RESTORE, c.message, kPatientList});
    EXPECT_EQ(RunsFrom(before), expected);
    EXPECT_TRUE(Rows(DatabasePath()) == rows) << "every row stays";
    EXPECT_EQ(beacon::testing::ReadFile(BackupFile()), backup);
    EXPECT_EQ(OpenPatient(), "Ann Able");
    EXPECT_NE(ActiveScreen(), nullptr);
    EXPECT_FALSE(quit.Posted());
    EXPECT_NE(Log().find("Error = " + std::to_string(c.error) + " - (Win32 error value returned from CopyFile()"),
              std::string::npos)
        << Log();
    EXPECT_EQ(answers->Unanswered(), 0u);
}

const FaultCase kFaults[] = {
    {"BackupToAFullDisk", ID_BACKUP_DATABASE, FileOperation::Copy, ERROR_DISK_FULL, MSG_FILE_ERROR},
    {"BackupDenied", ID_BACKUP_DATABASE, FileOperation::Copy, ERROR_ACCESS_DENIED, MSG_WRITE_FAILED},
    // The database's file in use by another program.
    {"BackupSharingViolation", ID_BACKUP_DATABASE, FileOperation::Copy, ERROR_SHARING_VIOLATION,
     MSG_BACKUP_DATABASE_HELD},
    // A stick with its lock on refuses every new file in it (EROFS).
    {"BackupToAWriteProtectedStick", ID_BACKUP_DATABASE, FileOperation::Write, ERROR_WRITE_PROTECT,
     MSG_BACKUP_WRITE_PROTECTED, true},
    // A restore has no location to choose: the data's disk is full.
    {"RestoreOntoAFullDisk", ID_RESTORE_DATABASE, FileOperation::Copy, ERROR_DISK_FULL, MSG_RESTORE_DISK_FULL},
    {"RestoreDenied", ID_RESTORE_DATABASE, FileOperation::Copy, ERROR_ACCESS_DENIED, MSG_WRITE_FAILED},
    {"RestoreSharingViolation", ID_RESTORE_DATABASE, FileOperation::Copy, ERROR_SHARING_VIOLATION,
     MSG_RESTORE_DATABASE_HELD},
};

INSTANTIATE_TEST_SUITE_P(Cases, FileFault, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// When neither the backup nor the previous database can be moved into place
// the program cannot go on: the failure, naming the file that keeps the
// previous database, then the restart message and the quit. The previous
// database is kept aside whole.
TEST_F(BackupRestoreCommands, AFailingRecoveryEndsTheProgram)
{
    StartOnAnn();
    BackUp();
    ASSERT_NE(SavePatient("Cal", "Cole"), 0u);
    const std::string rows = Rows(DatabasePath());
    QuitWatch quit;
    answers->On(MSG_RESTORE_NOT_REVERTED, ModalAnswers::EndWith(CDlgOrvMessage::kContinue));
    answers->On(MSG_RESTART_FAILED, ModalAnswers::EndWith(CDlgOrvMessage::kContinue));
    const std::size_t before = answers->Runs().size();
    {
        const std::string database = DatabasePath();
        platform::sys::ScopedFileFault fault([&](FileOperation operation, const std::string&, const std::string& to) {
            return operation == FileOperation::Move && to == database ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
        });
        Restore();
    }

    EXPECT_EQ(RunsFrom(before),
              (std::vector<std::uint32_t>{0, MSG_CONFIRM_RESTORE, MSG_RESTORE_NOT_REVERTED, MSG_RESTART_FAILED}));
    EXPECT_EQ(answers->Runs()[before + 2].inserts, std::vector<std::string>{machine.File("Data/tempdb.mdb")});
    EXPECT_TRUE(quit.Posted());
    EXPECT_NE(Log().find("_com_error in CNavigation::OnRestore"), std::string::npos) << Log();
    EXPECT_TRUE(Rows(machine.File("Data/tempdb.mdb")) == rows) << "the previous database is kept whole";
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// A restore that lands but whose data navigation cannot start on is
// reverted; when the revert is refused (another program holds the kept
// database), the database from before the restore stays kept, the message
// names its file, and it is still there, whole, once the restore has ended.
TEST_F(BackupRestoreCommands, ARefusedRevertKeepsTheDataBeforeAndNamesTheirFile)
{
    StartOnAnn();
    BackUp();
    ASSERT_NE(SavePatient("Cal", "Cole"), 0u);
    const std::string rows = Rows(DatabasePath()), kept = machine.File("Data/tempdb.mdb");
    QuitWatch quit;
    answers->On(MSG_RESTORE_NOT_REVERTED, ModalAnswers::EndWith(CDlgOrvMessage::kContinue));
    answers->On(MSG_RESTART_FAILED, ModalAnswers::EndWith(CDlgOrvMessage::kContinue));
    // Navigation cannot start again: its patient list is not registered.
    ASSERT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, "CLSID\\{0455DC40-8DAF-11D4-9EB6-00E029102EFB}"), ERROR_SUCCESS);
    const std::size_t before = answers->Runs().size();
    {
        platform::sys::ScopedFileFault fault([&](FileOperation operation, const std::string& from, const std::string&) {
            return operation == FileOperation::Move && from == kept ? ERROR_SHARING_VIOLATION : ERROR_SUCCESS;
        });
        Restore();
    }

    EXPECT_EQ(RunsFrom(before),
              (std::vector<std::uint32_t>{0, MSG_CONFIRM_RESTORE, MSG_RESTORE_NOT_REVERTED, MSG_RESTART_FAILED}));
    ASSERT_GT(answers->Runs().size(), before + 2);
    EXPECT_EQ(answers->Runs()[before + 2].inserts, std::vector<std::string>{kept});
    EXPECT_TRUE(quit.Posted());
    ASSERT_TRUE(platform::sys::FileExists(kept)) << "the data before the restore are kept";
    EXPECT_TRUE(Rows(kept) == rows) << "whole";
    EXPECT_EQ(answers->Unanswered(), 0u);
}

struct EarlyFailureCase {
    const char* name;
    UINT command;
    bool longFolder; // else the file dialog itself fails
    std::uint32_t message;
    const char* logLine;
};

void PrintTo(const EarlyFailureCase& c, std::ostream* os) { *os << c.name; }

class EarlyFailure : public BackupRestoreCommands, public ::testing::WithParamInterface<EarlyFailureCase> {};

// A failure before the copy starts (the folder cannot be remembered, the
// dialog fails) is logged and told; no file is written, nothing stored
// changes and the program goes on.
TEST_P(EarlyFailure, IsToldAndTouchesNothing)
{
    const EarlyFailureCase& c = GetParam();
    StartOnAnn();
    // A folder whose path is longer than a remembered folder may be.
    std::string deep = folder;
    while (deep.size() <= 300) deep += "/" + std::string(60, 'd');
    ASSERT_EQ(platform::sys::CreateDirectories(deep), ERROR_SUCCESS);
    const std::string rows = Rows(DatabasePath());
    QuitWatch quit;
    if (c.longFolder)
        answers->Push(beacon_testing::ChooseFile({}, QString::fromStdString(deep)));
    else
        answers->Push([](QDialog&) { platform::com::ThrowComError(E_FAIL, "the dialog failed"); });
    answers->On(MSG_CONFIRM_RESTORE, ModalAnswers::EndWith(CDlgOrvMessage::kYes));
    answers->On(c.message, ModalAnswers::EndWith(CDlgOrvMessage::kContinue));
    const std::size_t before = answers->Runs().size();
    ASSERT_TRUE(app->RunCommand(c.command));

    const std::vector<std::uint32_t> runs = RunsFrom(before);
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.back(), c.message);
    EXPECT_NE(Log().find(c.logLine), std::string::npos) << Log();
    EXPECT_TRUE(Rows(DatabasePath()) == rows) << "every row stays";
    EXPECT_FALSE(platform::sys::FileExists(deep + "/Beacon.bak"));
    EXPECT_EQ(OpenPatient(), "Ann Able");
    EXPECT_NE(ActiveScreen(), nullptr);
    EXPECT_FALSE(quit.Posted());
    EXPECT_EQ(answers->Unanswered(), 0u);
}

const EarlyFailureCase kEarly[] = {
    {"BackupFolderTooLongToRemember", ID_BACKUP_DATABASE, true, MSG_BACKUP_FAILED,
     "_com_error in CBackup::SelectBackupFile"},
    {"BackupDialogFails", ID_BACKUP_DATABASE, false, MSG_BACKUP_FAILED, "_com_error in CBackup::SelectBackupFile"},
    {"RestoreDialogFails", ID_RESTORE_DATABASE, false, MSG_RESTORE_FAILED, "_com_error in CRestore::SelectRestoreFile"},
};

INSTANTIATE_TEST_SUITE_P(Cases, EarlyFailure, ::testing::ValuesIn(kEarly),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
