// A change made through the screens whose save the database refuses: on a
// full disk, with a failed write, or with the database held by another
// program (for its writes; in the record dialog, for its reads too). Each
// step is taken by the route the program takes (a report's change notice
// after a typed, edited or deleted reading, the patient information,
// new-patient, download and meter set-up commands) with the diary and the
// logbook open on the patient document of the fixture installation. The
// clinic is told why, by a message naming the cause; the database is as it
// was; every open view shows what is stored (what a view opened afterwards
// shows); and a later save, once the fault is gone, stores nothing of the
// failed change, while the step taken again stores it once. A reading typed
// into the diary's record dialog is stored at its OK: refused, the dialog
// stays open with what was typed.
#include "DocumentViewsFixture.h"

#include "app/patient/tests/PageControls.h"

#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/NotStored.h"
#include "platform/db/Connection.h"
#include "platform/db/DbInterfaces.h"
#include "platform/db/Recordset.h"
#include "platform/sys/FileFaults.h"
#include "platform/ui/ModalAnswers.h"
#include "testing/DatabaseFileFaults.h"
#include "testing/DatabaseSnapshot.h"
#include "testing/OtherDatabaseProgram.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

using namespace graph_testing;
using namespace VELGRIDREPORTSLib;
using namespace VELMETAPATIENTLib;
using doc_testing::Operations;
using platform::sys::FileOperation;
using platform::ui::ModalAnswers;

namespace {

enum class Step { Typed, Edited, Deleted, PatientTargets, NewPatient, Download, MeterSetUp };
// Held: another program holds the database's write lock; held exclusively:
// reads wait on it too.
enum class Fault { DiskFull, WriteFailed, HeldByAnotherProgram, HeldExclusively };

struct Case {
    Step step;
    Fault fault;
};

const char* StepName(Step step)
{
    switch (step) {
    case Step::Typed: return "TypedReading";
    case Step::Edited: return "EditedReading";
    case Step::Deleted: return "DeletedReading";
    case Step::PatientTargets: return "PatientTargets";
    case Step::NewPatient: return "NewPatient";
    case Step::Download: return "StoredDownload";
    case Step::MeterSetUp: return "MeterSetUp";
    }
    return "";
}
const char* FaultName(Fault fault)
{
    switch (fault) {
    case Fault::DiskFull: return "DiskFull";
    case Fault::WriteFailed: return "WriteFailed";
    case Fault::HeldByAnotherProgram: return "HeldByAnotherProgram";
    case Fault::HeldExclusively: return "HeldExclusively";
    }
    return "";
}
std::string CaseName(const Case& c) { return std::string(StepName(c.step)) + "_" + FaultName(c.fault); }
void PrintTo(const Case& c, std::ostream* os) { *os << CaseName(c); }

// The message naming the fault's cause, for a change or a download.
std::uint32_t Told(const Case& c)
{
    const bool download = c.step == Step::Download;
    switch (c.fault) {
    case Fault::DiskFull: return download ? not_stored::MSG_DOWNLOAD_DISK_FULL : not_stored::MSG_CHANGE_DISK_FULL;
    case Fault::WriteFailed:
        return download ? not_stored::MSG_DOWNLOAD_NOT_WRITTEN : not_stored::MSG_CHANGE_NOT_WRITTEN;
    case Fault::HeldByAnotherProgram:
    case Fault::HeldExclusively:
        return download ? not_stored::MSG_DOWNLOAD_DATABASE_HELD : not_stored::MSG_CHANGE_DATABASE_HELD;
    }
    return 0;
}

// The fault in place for a scope: every write of a database file fails as
// a full disk or a failing medium fails it, or another program holds the
// database's write lock.
class FaultInPlace {
public:
    FaultInPlace(Fault fault, const std::string& database)
    {
        if (fault == Fault::HeldByAnotherProgram || fault == Fault::HeldExclusively) {
            other_.emplace(database);
            EXPECT_EQ((*other_)(fault == Fault::HeldExclusively ? "sql BEGIN EXCLUSIVE" : "sql BEGIN IMMEDIATE"), "ok");
            return;
        }
        const DWORD error = fault == Fault::DiskFull ? ERROR_DISK_FULL : ERROR_GEN_FAILURE;
        files_.emplace([error](FileOperation operation, const std::string&, const std::string&) -> DWORD {
            return operation == FileOperation::Write ? error : ERROR_SUCCESS;
        });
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

// The document with the diary and the logbook and the database to compare.
class StoreFaults : public DocumentViews {
public:
    // Before the installation opens its database, so that its file writes can fail.
    static void SetUpTestSuite() { beacon::testing::UseFaultableDatabaseFiles(); }

protected:
    void SetUp() override
    {
        DocumentViews::SetUp();
        if (HasFatalFailure()) return;
        diary = MakeScreen({"Diary", CLSID_DiaryData}, diaryInfo);
        logbook = MakeScreen({"Logbook", CLSID_CoReportLogbook}, logbookInfo);
        database = platform::db::Connection::create();
        database->open(Installation().Installation().DatabasePath());
    }

    // What the database holds, its rows in order and without their own
    // keys: the patient object reopened as stored keeps its change words, so
    // the next save writes its profile areas again, as they are stored,
    // under new keys and in the area's order.
    std::vector<std::string> Stored()
    {
        std::istringstream rows(beacon_testing::DatabaseSnapshot(database));
        std::vector<std::string> held;
        for (std::string row; std::getline(rows, row);) {
            const std::size_t table = row.find('|');
            if (row.compare(0, table, "sqlite_sequence") == 0) continue;
            const std::size_t key = row.find('|', table + 1);
            held.push_back(row.substr(0, table) + (key == std::string::npos ? "" : row.substr(key)));
        }
        std::sort(held.begin(), held.end());
        return held;
    }
    std::string Patients()
    {
        auto set = platform::db::Recordset::create();
        set->open("SELECT count(*) FROM PATIENT", database, platform::db::CursorType::Static,
                  platform::db::LockType::ReadOnly, platform::db::CommandType::Text);
        return set->value(0).toText();
    }

    // Takes the step as the program routes it the `run`th time (each run
    // changes the installation anew), `changed` the view whose report tells
    // of a reading it changed.
    void Take(Step step, int run, CViewOnScreen& changed)
    {
        switch (step) {
        case Step::Typed: TypeReading(changed, Reading(421 + 3 * run, 222)); break;
        case Step::Edited: ChangeReading(changed, 0, 300 + run); break;
        case Step::Deleted: ChangeReading(changed, 0, std::nullopt); break;
        case Step::PatientTargets:
            Operations().Push("EditExisting", [run](IMetaPatient* p) { return PutTargets(p, 150.0 + run, 60, 40); });
            ASSERT_TRUE(document->RunCommand(ID_PATIENT_INFORMATION));
            break;
        case Step::NewPatient: {
            Operations().Push("Edit", [run](IMetaPatient* p) -> BOOL {
                const std::string name = "Newcomer" + std::to_string(run);
                Installation().PutProfile(p, ("NP-" + std::to_string(run)).c_str(), name.c_str());
                return TRUE;
            });
            CDocPatient other(&context);
            other.SetAutoDelete(false);
            newPatientAccepted = other.NewDocument() == TRUE;
            break;
        }
        case Step::Download:
            Operations().Push("Download",
                              [run](IMetaPatient* p) { return DownloadReading(p, Reading(301 + 3 * run, 321)); });
            ASSERT_TRUE(document->RunCommand(ID_DOWNLOAD_METER));
            break;
        case Step::MeterSetUp:
            Operations().Push("SetUp", [run](IMetaPatient* p) { return PutTargets(p, 200.0 + run, 75, 45); });
            ASSERT_TRUE(document->RunCommand(ID_SET_UP_METER));
            break;
        }
    }

    S_SCREEN_INF diaryInfo{}, logbookInfo{};
    std::unique_ptr<CScreen> diary, logbook;
    std::shared_ptr<platform::db::Connection> database;
    platform::ui::ScopedModalAnswers answers;
    bool newPatientAccepted = false;
};

class ChangesNotStored : public StoreFaults, public ::testing::WithParamInterface<Case> {};

// Each step's runs so far, over all cases: every run changes the installation anew.
int NextRun()
{
    static int runs = 0;
    return runs++;
}

TEST_P(ChangesNotStored, TheClinicIsToldWhyAndEveryViewShowsWhatIsStored)
{
    const Case& c = GetParam();
    CViewOnScreen* diaryView = OpenView(diary.get());
    CViewOnScreen* logbookView = OpenView(logbook.get());
    const std::vector<std::string> before = Stored();
    const std::string patientsBefore = Patients();

    // What the diary shows behind the message, while the message runs its own
    // event loop: already what is stored, never the refused change.
    QImage behindTheMessage;
    answers->Push([&](QDialog& message) {
        behindTheMessage = Shown(*diaryView);
        ModalAnswers::EndWith(CDlgOrvMessage::kContinue)(message);
    });
    {
        FaultInPlace fault(c.fault, Installation().Installation().DatabasePath());
        Take(c.step, NextRun(), *diaryView);
    }
    EXPECT_EQ(answers->RunIds(), std::vector<std::uint32_t>{Told(c)});
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_TRUE(Stored() == before) << "the refused change is in the database";
    if (c.step == Step::NewPatient) {
        EXPECT_FALSE(newPatientAccepted);
    }

    // Every open view shows what a view opened now shows: what is stored.
    EXPECT_EQ(behindTheMessage, Shown(*OpenView(diary.get()))) << "the diary showed the refused change behind the message";
    for (auto [open, screen] : {std::pair{diaryView, diary.get()}, std::pair{logbookView, logbook.get()}}) {
        const QImage shown = Shown(*open);
        EXPECT_EQ(shown, Shown(*OpenView(screen))) << screen->GetName() << " shows what is not stored";
    }

    // A later save, with the fault gone, stores nothing of the failed change.
    document->UpdateAllViews(nullptr, FALSE);
    EXPECT_TRUE(Stored() == before) << "a later save stored the failed change";

    // The step taken again stores it, once.
    Take(c.step, NextRun(), *diaryView);
    EXPECT_FALSE(Stored() == before) << "the step taken again stored nothing";
    EXPECT_EQ(answers->RunIds(), std::vector<std::uint32_t>{Told(c)}) << "the step taken again was refused";
    if (c.step == Step::NewPatient) {
        EXPECT_TRUE(newPatientAccepted);
        EXPECT_EQ(std::stoi(Patients()), std::stoi(patientsBefore) + 1);
    }
}

// A reading typed or edited in the diary's record dialog, its store
// refused: the cause is told over the dialog, which stays open with what was
// typed while the database and every view are as stored. Tried again once
// the fault is gone, the reading is stored once; cancelled, nothing of it is
// stored and every view shows what is.
struct DialogCase {
    Step step; // Typed or Edited
    Fault fault;
    bool tryAgain;
};
std::string DialogCaseName(const DialogCase& c)
{
    return std::string(StepName(c.step)) + "_" + FaultName(c.fault) + (c.tryAgain ? "_TriedAgain" : "_Cancelled");
}
void PrintTo(const DialogCase& c, std::ostream* os) { *os << DialogCaseName(c); }

class ReadingInTheDialogNotStored : public StoreFaults, public ::testing::WithParamInterface<DialogCase> {
protected:
    // The record dialog's reading, carbohydrates and OK; the diary's grid.
    static constexpr int kBg = 1057, kCarbs = 1078, kStore = 1007, kGrid = 105;
};

TEST_P(ReadingInTheDialogNotStored, TheRecordDialogStaysOpenWithWhatWasTyped)
{
    const DialogCase& c = GetParam();
    CViewOnScreen* diaryView = OpenView(diary.get());
    CViewOnScreen* logbookView = OpenView(logbook.get());
    const std::vector<std::string> before = Stored();
    const bool edit = c.step == Step::Edited;
    // A reading typed anew, or the carbohydrates of the first one edited.
    const int field = edit ? kCarbs : kBg;
    const std::string typed = std::to_string(edit ? 20 + NextRun() : 111 + NextRun());

    bool keptOpen = false, storedNothing = false;
    std::string typedAfter;
    std::vector<std::string> notAsStored;
    // Every open view shows what a view opened now shows: what is stored.
    // The diary keeps the row edited selected, which a new view does not:
    // there the logbook shows what the diary holds.
    const auto viewsAsStored = [&] {
        std::vector<std::string> differing;
        for (auto [open, screen] : {std::pair{diaryView, diary.get()}, std::pair{logbookView, logbook.get()}})
            if ((!edit || open == logbookView) && Shown(*open) != Shown(*OpenView(screen)))
                differing.push_back(screen->GetName());
        return differing;
    };
    answers->Push([&](QDialog& record) {
        patient_testing::SetEditText(record, field, typed);
        {
            FaultInPlace fault(c.fault, Installation().Installation().DatabasePath());
            patient_testing::Click(record, kStore);
        }
        keptOpen = record.isVisible() && record.result() == 0;
        typedAfter = patient_testing::EditText(record, field);
        storedNothing = Stored() == before;
        notAsStored = viewsAsStored();
        if (c.tryAgain)
            patient_testing::Click(record, kStore);
        else
            record.reject();
    });
    answers->Push(ModalAnswers::EndWith(CDlgOrvMessage::kContinue));
    if (edit) {
        auto* grid = diaryView->findChild<QWidget*>(QString::number(kGrid));
        ASSERT_NE(grid, nullptr);
        QTest::keyClick(grid, Qt::Key_Home);
    }
    ASSERT_TRUE(diaryView->OnCmdMsg(edit ? ID_EDIT_RECORD : ID_ADD_RECORD, platform::ui::CN_COMMAND, nullptr, nullptr));

    EXPECT_TRUE(keptOpen) << "the dialog closed on a refused store";
    EXPECT_EQ(typedAfter, typed) << "what was typed is gone";
    EXPECT_TRUE(storedNothing) << "the refused reading is in the database";
    EXPECT_TRUE(notAsStored.empty()) << notAsStored.front() << " shows what is not stored";
    ASSERT_GE(answers->RunIds().size(), 2u);
    EXPECT_EQ(answers->RunIds()[1], Told({c.step, c.fault}));
    EXPECT_EQ(answers->Unanswered(), 0u);
    if (c.tryAgain) {
        const std::vector<std::string> after = Stored();
        EXPECT_FALSE(after == before) << "the reading tried again is not stored";
        EXPECT_EQ(after.size(), before.size() + (edit ? 0 : 1)) << "the reading tried again is not stored once";
    } else {
        EXPECT_TRUE(Stored() == before) << "the cancelled reading is in the database";
        EXPECT_EQ(viewsAsStored(), std::vector<std::string>{}) << "a view shows the cancelled reading";
    }
    // A later save stores nothing more.
    const std::vector<std::string> settled = Stored();
    document->UpdateAllViews(nullptr, FALSE);
    EXPECT_TRUE(Stored() == settled) << "a later save stored the refused reading";
}

std::vector<DialogCase> DialogCases()
{
    std::vector<DialogCase> cases;
    for (Step step : {Step::Typed, Step::Edited})
        for (Fault fault : {Fault::DiskFull, Fault::WriteFailed, Fault::HeldByAnotherProgram, Fault::HeldExclusively})
            for (bool tryAgain : {true, false}) cases.push_back({step, fault, tryAgain});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryFault, ReadingInTheDialogNotStored, ::testing::ValuesIn(DialogCases()),
                         [](const auto& info) { return DialogCaseName(info.param); });

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    for (Step step : {Step::Typed, Step::Edited, Step::Deleted, Step::PatientTargets, Step::NewPatient,
                      Step::Download, Step::MeterSetUp})
        for (Fault fault : {Fault::DiskFull, Fault::WriteFailed, Fault::HeldByAnotherProgram})
            cases.push_back({step, fault});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryStep, ChangesNotStored, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return CaseName(info.param); });

} // namespace
