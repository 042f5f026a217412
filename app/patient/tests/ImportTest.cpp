// The import command on the real stores and the exchange-file filter: files
// written by the export filter from patients then removed again, stored
// patients set up per case, the file dialog, the choice of patient, the
// confirmation and the summary answered through the modal seam.
#include "ExportFixture.h"
#include "FailingMergeRules.h"
#include "FormerLedgerReader.h"

#include "app/patient/AutoImportLedger.h"
#include "app/patient/AutoImportTime.h"
#include "app/patient/ClaimOwner.h"
#include "app/patient/FileDigest.h"
#include "app/patient/PatientDigest.h"
#include "platform/sys/FileLock.h"
#include "app/patient/CDlgAutoImportStatus.h"
#include "app/meter/DialogControls.h"
#include "app/patient/CDlgImportSummary.h"
#include "app/patient/CDlgPatientMismatch.h"
#include "app/patient/CDlgSelectPatient.h"
#include "app/patient/CImport.h"
#include "app/patient/ExImport.h"
#include "app/shell/grids/CListBoxGrid.h"
#include "PelControls/PelControlsIds.h"
#include "platform/com/Variant.h"
#include "platform/grid/tests/GridClicks.h"
#include "platform/registry/Hive.h"
#include "platform/registry/RegKey.h"
#include "platform/storage/CompoundFileWriter.h"
#include "platform/storage/StorageWriter.h"
#include "platform/sys/Threads.h"
#include "platform/sys/Windows1252.h"
#include "platform/ui/ControlSite.h"
#include "testing/DatabaseFileFaults.h"
#include "testing/PausedProcess.h"
#include "testing/PermissionsBind.h"
#include "testing/ScopedEnv.h"
#include "app/patient/AutoImportListing.h"
#include "platform/sys/Clock.h"
#include "platform/sys/FileFaults.h"
#include "platform/sys/Files.h"
#include "VelKjfFile/KjfFileReader.h"
#include "VelKjfFile/KjfFileWriter.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <fstream>
#include <random>
#include <map>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <fcntl.h>
#include <unistd.h>
#include <string>
#include <vector>

using namespace export_testing;
using namespace VELMETAPATIENTLib;
using platform::com::Bstr;
using platform::com::ComPtr;
using platform::sys::MakeDate;
using platform::ui::ControlSite;
using platform::ui::ModalAnswers;

namespace {

constexpr std::uint32_t MSG_CONFIRM_IMPORT = 0x4F2F0001;
constexpr std::uint32_t MSG_DATA_OVERLAP = 0x4F2F0002;
constexpr std::uint32_t MSG_IMPORT_FORMAT_ERROR = 0x4F2F0012;
constexpr std::uint32_t MSG_PATIENT_EXISTS = 0x4F2F002B;
constexpr std::uint32_t MSG_IMPORT_FAILED = 0x4F2F0038;
constexpr std::uint32_t MSG_IMPORT_RECORDS_NOT_STORED = 0x4F2F0065;
constexpr int kYes = 4, kNo = 5, kContinue = 3;

// A patient's identity: first name, last name, middle initial, birth date.
struct Ident {
    const char* first;
    const char* last;
    const char* middle;
    DATE born;
};

const DATE k1970 = MakeDate(1970, 5, 17);
const DATE k1980 = MakeDate(1980, 2, 3);

ControlSite* Site(const QWidget& dialog, int id) { return dialog.findChild<ControlSite*>(QString::number(id)); }

void Click(const QWidget& dialog, int id)
{
    ControlSite* site = Site(dialog, id);
    ASSERT_NE(site, nullptr) << id;
    QTest::mouseClick(site->ControlWidget(), Qt::LeftButton, {}, QPoint(5, 5));
}

std::string Caption(const QWidget& dialog, int id)
{
    ControlSite* site = Site(dialog, id);
    if (!site) return "(none)";
    const platform::com::Variant caption = site->Driver().Get(PelControlsLib::PelStockDisp::Caption);
    return caption.vt == VT_BSTR ? platform::com::BstrToUtf8(caption.bstrVal) : std::string();
}

// Whether the control painted something other than its background colour.
bool PaintsInk(QWidget* widget)
{
    if (!widget) return false;
    const QImage image = widget->grab().toImage();
    if (image.isNull()) return false;
    const QRgb back = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != back) return true;
    return false;
}

// What a target dialog showed and what the user did in it.
enum class Act {
    ImportFirst,
    ImportSecond,
    ImportNoThenSkip,
    ImportByEnter,
    EnterTwiceThenSkip,
    New,
    NewRefusedThenSkip,
    Skip,
    Cancel
};

struct Seen {
    std::uint32_t dialog = 0;
    std::vector<std::string> rows; // "last first middle" per row, as shown
    std::map<int, std::string> texts;
    bool textsPainted = false;
};

// What the summary showed.
struct Summary {
    bool shown = false;
    std::string status, file, inFile, imported, notImported, skipped, failed;
    std::vector<std::string> failures; // the lines naming the failed patients
    std::vector<std::string> passedOver; // the lines naming settings a patient was imported without
    bool painted = false;
    std::vector<std::string> cut; // texts, and the title, wider than the room they have
    int width = 0;                // of the dialog as shown
};

const std::string kAutoImportKey = "Software\\Corvane\\Beacon\\CurrentVersion\\AutoImport";

class ImportCommand : public ExportFixture {
protected:
    // The machine's AutoImport key, which the automatic import keeps its
    // time in, with the program's registry opened on it.
    void MakeAutoImportKey()
    {
        ASSERT_EQ(platform::registry::RegPutString(HKEY_LOCAL_MACHINE, kAutoImportKey, "LastAutoImportDate", ""),
                  ERROR_SUCCESS);
        context.registry.Initialize();
    }

    std::string FilePath() const { return OutFile("import.kjf"); }

    std::uint32_t StorePatient(const Ident& who)
    {
        auto patient = NewPatient<IMetaPatient>();
        ComPtr<IPatient> personal;
        if (patient->OpenNew() != S_OK || patient.As(personal) != S_OK) return 0;
        Bstr first(who.first), last(who.last), middle(who.middle);
        _S_PATIENT_INFO info{};
        info.pszFirstName = first.Get();
        info.pszLastName = last.Get();
        info.pszMiddleInitial = middle.Get();
        info.dtDateOfBirth = who.born;
        if (personal->PutPatientInfo(&info) != S_OK || patient->Save() != S_OK) return 0;
        return Info(personal.Get()).orvyPatientID;
    }

    // `count` readings a day apart from `firstDay` of January 2024, at 08:00.
    static std::vector<_S_DIARY_DATA> Readings(int firstDay, int count)
    {
        std::vector<_S_DIARY_DATA> readings;
        for (int i = 0; i < count; ++i)
            readings.push_back(Reading(MakeDate(2024, 1, firstDay + i) + 8.0 / 24.0, 100.0 + i));
        return readings;
    }

    // Writes a file with one patient of that identity and its readings
    // through the export filter; the patient is removed again.
    // The store keeps no patient without first or last name: such a name is
    // emptied in the database before the export.
    void WriteFile(const Ident& who, const std::vector<_S_DIARY_DATA>& readings,
                   const std::vector<_S_PARAM_DATA>& params = {})
    {
        const std::string first = who.first, last = who.last;
        const std::uint32_t id = StorePatient({first.empty() ? "x" : who.first, last.empty() ? "x" : who.last,
                                               who.middle, who.born});
        ASSERT_NE(id, 0u) << who.first << " " << who.last;
        AddReadings(id, readings, params);
        for (const auto& [column, empty] : {std::pair{"FirstName", first.empty()}, std::pair{"LastName", last.empty()}})
            if (empty)
                Execute(std::string("UPDATE PATIENT SET ") + column +
                        " = '' WHERE InternalPatientID = " + std::to_string(id));
        ASSERT_EQ(ExportKjf(id, FilePath()), S_OK);
        auto all = Create<IAllPatients>(CLSID_CoAllPatients);
        ASSERT_EQ(all->DeletePatient(id), S_OK);
    }

    std::string Readings(std::uint32_t id)
    {
        return Scalar("SELECT group_concat(DateTime || '=' || BGValue, ',') FROM (SELECT * FROM DIARY_DATA WHERE "
                      "InternalPatientID = " +
                      std::to_string(id) + " ORDER BY DateTime)");
    }
    std::string PatientRow(std::uint32_t id)
    {
        return Scalar("SELECT FirstName || '|' || LastName || '|' || ifnull(MiddleInitial, '') || '|' || "
                      "DateOfBirth FROM PATIENT WHERE InternalPatientID = " +
                      std::to_string(id));
    }
    std::vector<std::uint32_t> PatientIds()
    {
        std::vector<std::uint32_t> ids;
        const std::string all = Scalar("SELECT group_concat(InternalPatientID) FROM PATIENT");
        for (std::size_t at = 0; at < all.size();) {
            const std::size_t comma = all.find(',', at);
            ids.push_back(static_cast<std::uint32_t>(std::stoul(all.substr(at, comma - at))));
            at = comma == std::string::npos ? all.size() : comma + 1;
        }
        return ids;
    }

    // Answers a question as Enter does: the button that has its focus.
    static void PressEnter(QDialog& question)
    {
        QWidget* focused = question.focusWidget();
        if (!focused) return question.reject();
        QTest::mouseClick(focused, Qt::LeftButton, {}, QPoint(5, 5));
    }

    // The answer for a target dialog: records what it shows, then acts.
    ModalAnswers::Answer Target(Act act, Seen& seen)
    {
        return [this, act, &seen](QDialog& dialog) {
            seen.dialog = dialog.property("templateId").isValid() ? dialog.property("templateId").toUInt() : 0;
            if (dynamic_cast<CDlgPatientMismatch*>(&dialog)) seen.dialog = CDlgPatientMismatch::IDD;
            if (dynamic_cast<CDlgSelectPatient*>(&dialog)) seen.dialog = CDlgSelectPatient::IDD;
            const bool mismatch = seen.dialog == CDlgPatientMismatch::IDD;
            const int gridId = mismatch ? int(CDlgPatientMismatch::IDC_GRID) : int(CDlgSelectPatient::IDC_GRID);
            auto* grid = dialog.findChild<CListBoxGrid*>(QString::number(gridId));
            ASSERT_NE(grid, nullptr);
            for (std::size_t i = 0; i < grid->Store().size(); ++i)
                seen.rows.push_back(grid->Store().Cell(i, 0) + " " + grid->Store().Cell(i, 1) + " " +
                                    grid->Store().Cell(i, 2));
            const std::vector<int> textIds =
                mismatch ? std::vector<int>{CDlgPatientMismatch::IDC_NAME, CDlgPatientMismatch::IDC_BIRTH_DATE}
                         : std::vector<int>{CDlgSelectPatient::IDC_FIRST_NAME, CDlgSelectPatient::IDC_LAST_NAME,
                                            CDlgSelectPatient::IDC_FOLDER};
            seen.textsPainted = true;
            for (int id : textIds) {
                seen.texts[id] = Caption(dialog, id);
                if (!seen.texts[id].empty()) seen.textsPainted = seen.textsPainted && PaintsInk(Site(dialog, id));
            }
            const int importInto =
                mismatch ? int(CDlgPatientMismatch::IDC_IMPORT_INTO) : int(CDlgSelectPatient::IDC_IMPORT_INTO);
            const int newPatient = mismatch ? int(CDlgPatientMismatch::IDC_NEW) : int(CDlgSelectPatient::IDC_NEW);
            switch (act) {
            case Act::ImportFirst:
                answers->On(MSG_CONFIRM_IMPORT, ModalAnswers::EndWith(kYes));
                Click(dialog, importInto);
                break;
            case Act::ImportSecond:
                platform::grid::grid_testing::ClickCell(*grid, 2, 1);
                answers->On(MSG_CONFIRM_IMPORT, ModalAnswers::EndWith(kYes));
                Click(dialog, importInto);
                break;
            case Act::ImportNoThenSkip:
                answers->On(MSG_CONFIRM_IMPORT, ModalAnswers::EndWith(kNo));
                Click(dialog, importInto);
                if (dialog.isVisible()) Click(dialog, CDlgPatientMismatch::IDC_SKIP);
                break;
            case Act::ImportByEnter:
            case Act::EnterTwiceThenSkip:
                // The keyboard alone: Enter on the list, where the dialog opens with the focus.
                answers->On(MSG_CONFIRM_IMPORT,
                            act == Act::ImportByEnter ? ModalAnswers::EndWith(kYes) : ModalAnswers::Answer(PressEnter));
                dialog.activateWindow();
                if (QTest::qWaitForWindowActive(&dialog)) {
                    grid->View().setFocus();
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                }
                if (dialog.isVisible()) Click(dialog, CDlgPatientMismatch::IDC_SKIP);
                break;
            case Act::New: Click(dialog, newPatient); break;
            case Act::NewRefusedThenSkip:
                answers->On(MSG_PATIENT_EXISTS, ModalAnswers::EndWith(kContinue));
                Click(dialog, newPatient);
                if (dialog.isVisible()) Click(dialog, CDlgPatientMismatch::IDC_SKIP);
                break;
            case Act::Skip: Click(dialog, CDlgPatientMismatch::IDC_SKIP); break;
            case Act::Cancel:
                if (mismatch)
                    Click(dialog, CDlgPatientMismatch::IDC_CANCEL);
                else
                    dialog.reject();
                break;
            }
        };
    }

    static ModalAnswers::Answer ReadSummary(Summary& summary)
    {
        return [&summary](QDialog& dialog) {
            summary.shown = true;
            summary.width = dialog.width();
            summary.status = Caption(dialog, CDlgImportSummary::IDC_STATUS);
            summary.file = Caption(dialog, CDlgImportSummary::IDC_FILE_NAME);
            summary.inFile = Caption(dialog, CDlgImportSummary::IDC_IN_FILE);
            summary.imported = Caption(dialog, CDlgImportSummary::IDC_IMPORTED);
            summary.notImported = Caption(dialog, CDlgImportSummary::IDC_NOT_IMPORTED);
            summary.skipped = Caption(dialog, CDlgImportSummary::IDC_SKIPPED);
            summary.failed = Caption(dialog, CDlgImportSummary::IDC_FAILED);
            for (int id = CDlgImportSummary::IDC_FIRST_FAILURE; Site(dialog, id); ++id)
                summary.failures.push_back(Caption(dialog, id));
            for (int id = CDlgImportSummary::IDC_FIRST_PASSED_OVER; Site(dialog, id); ++id)
                summary.passedOver.push_back(Caption(dialog, id));
            summary.painted = PaintsInk(Site(dialog, CDlgImportSummary::IDC_STATUS)) &&
                              PaintsInk(Site(dialog, CDlgImportSummary::IDC_IMPORTED));
            // The four labels (file, in the file, imported, not imported) and the status line.
            for (int id : {1352, 1353, 1354, 1358, int(CDlgImportSummary::IDC_STATUS)}) {
                const std::string text = Caption(dialog, id);
                if (Site(dialog, id)->width() < meter_dialogs::CaptionWidth(Site(dialog, id), text))
                    summary.cut.push_back(text);
            }
            // The title bar keeps room for the window's icon and buttons beside the title.
            if (dialog.width() < dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) + 120)
                summary.cut.push_back(dialog.windowTitle().toStdString());
            Click(dialog, CDlgImportSummary::IDC_OK);
        };
    }

    // Imports the file's patient by hand into a new patient while the
    // database refuses every reading: nothing of her may be stored.
    void ImportNewWhileReadingsAreRefused(Summary& summary)
    {
        const std::string rows = TableRows("DIARY_DATA") + TableRows("PATIENT");
        RefuseInsertsInto("DIARY_DATA");
        answers->On(MSG_IMPORT_FAILED, ModalAnswers::EndWith(kContinue));
        Seen seen;
        RunImport({Target(Act::New, seen)}, summary);
        AllowInserts();
        EXPECT_EQ(TableRows("DIARY_DATA") + TableRows("PATIENT"), rows);
    }

    // Runs the import of the file by hand; `shown` is the name as the dialog shows it.
    void RunImport(const std::vector<ModalAnswers::Answer>& targets, Summary& summary,
                   const QString& shown = QStringLiteral("import.kjf"))
    {
        answers->Push(beacon_testing::ChooseFile(shown, QOut()));
        for (const auto& target : targets) answers->Push(target);
        answers->On(CDlgImportSummary::IDD, ReadSummary(summary));
        try {
            CImport(&context, document.get(), nullptr).Import();
        } catch (const ExImport&) {
            // Told and logged; the tests check what was shown.
        }
    }
};

struct ManualCase {
    const char* name;
    Ident file;
    std::vector<Ident> stored;
    Act act;
    std::uint32_t dialog;
    std::vector<std::string> listed;
    int into;        // index of the stored patient that gains the readings; -1 none
    bool newPatient; // a patient equal to the file's is made
    bool complete;
    int imported;
    std::vector<std::uint32_t> messages; // shown besides the dialogs
};

void PrintTo(const ManualCase& c, std::ostream* os) { *os << c.name; }

const Ident kAnn{"Ann", "Able", "B", k1970};

const ManualCase kManual[] = {
    {"OneMatchIsConfirmedFirst", kAnn, {kAnn, {"Bob", "Baker", "", 0}}, Act::ImportFirst, CDlgPatientMismatch::IDD,
     {"Able Ann B"}, 0, false, true, 1, {MSG_CONFIRM_IMPORT}},
    {"NoToTheConfirmationKeepsTheDialog", kAnn, {kAnn}, Act::ImportNoThenSkip, CDlgPatientMismatch::IDD,
     {"Able Ann B"}, -1, false, true, 0, {MSG_CONFIRM_IMPORT}},
    {"EnterTwiceImportsNothing", kAnn, {kAnn}, Act::EnterTwiceThenSkip, CDlgPatientMismatch::IDD, {"Able Ann B"}, -1,
     false, true, 0, {MSG_CONFIRM_IMPORT}},
    {"OneMatchOfAnIncompleteIdentity", {"", "Able", "", 0}, {kAnn, {"Bob", "Baker", "", 0}}, Act::ImportFirst,
     CDlgPatientMismatch::IDD, {"Able Ann B"}, 0, false, true, 1, {MSG_CONFIRM_IMPORT}},
    {"TwoMatchesListJustThose", {"Ann", "Able", "", 0}, {kAnn, {"Ann", "Able", "C", k1980}, {"Bob", "Baker", "", 0}},
     Act::ImportSecond, CDlgPatientMismatch::IDD, {"Able Ann B", "Able Ann C"}, 1, false, true, 1,
     {MSG_CONFIRM_IMPORT}},
    {"TwoMatchesSkipped", {"Ann", "Able", "", 0}, {kAnn, {"Ann", "Able", "C", k1980}}, Act::Skip,
     CDlgPatientMismatch::IDD, {"Able Ann B", "Able Ann C"}, -1, false, true, 0, {}},
    {"NoMatchListsEveryPatientAndMakesANewOne", {"Cal", "Cole", "D", k1980}, {kAnn, {"Bob", "Baker", "", 0}},
     Act::New, CDlgPatientMismatch::IDD, {"Able Ann B", "Baker Bob "}, -1, true, true, 1, {}},
    {"NoMatchWithoutFirstNameMakesNoPatient", {"", "Cole", "", 0}, {kAnn}, Act::New, CDlgSelectPatient::IDD,
     {"Able Ann B"}, -1, false, true, 0, {}},
    {"NoMatchWithoutFirstNameIntoTheChosen", {"", "Cole", "", 0}, {kAnn}, Act::ImportFirst, CDlgSelectPatient::IDD,
     {"Able Ann B"}, 0, false, true, 1, {MSG_CONFIRM_IMPORT}},
    {"CancelStopsTheFile", kAnn, {kAnn}, Act::Cancel, CDlgPatientMismatch::IDD, {"Able Ann B"}, -1, false, false, 0,
     {}},
    {"CancelInTheSelectDialog", {"", "Cole", "", 0}, {kAnn}, Act::Cancel, CDlgSelectPatient::IDD, {"Able Ann B"}, -1,
     false, false, 0, {}},
    {"ANewDuplicateOfAListedPatientIsRefused", kAnn, {kAnn}, Act::NewRefusedThenSkip, CDlgPatientMismatch::IDD,
     {"Able Ann B"}, -1, false, true, 0, {MSG_PATIENT_EXISTS}},
    {"APercentSignMatchesOnlyItself", {"Ann", "Sm%", "", 0}, {{"Ann", "Smith", "", 0}, {"Bob", "Baker", "", 0}},
     Act::Skip, CDlgPatientMismatch::IDD, {"Baker Bob ", "Smith Ann "}, -1, false, true, 0, {}},
    {"AQuoteInTheName", {"Se\u00e1n", "O'Brien", "", 0}, {{"Se\u00e1n", "O'Brien", "", 0}, {"Bob", "Baker", "", 0}},
     Act::ImportFirst, CDlgPatientMismatch::IDD, {"O'Brien Se\u00e1n "}, 0, false, true, 1, {MSG_CONFIRM_IMPORT}},
};

class ManualImport : public ImportCommand, public ::testing::WithParamInterface<ManualCase> {};

// Which dialog asks, which patients it lists, and what each answer leaves
// in the database: readings only where the user confirmed, a new patient
// equal to the file's, nothing for skip and cancel; the summary's counts.
TEST_P(ManualImport, ChoosesTheTargetWithTheUser)
{
    const ManualCase& c = GetParam();
    const auto readings = Readings(3, 5);
    WriteFile(c.file, readings);
    if (HasFatalFailure()) return;
    std::vector<std::uint32_t> ids;
    std::vector<std::string> before;
    for (const Ident& who : c.stored) {
        ids.push_back(StorePatient(who));
        ASSERT_NE(ids.back(), 0u);
        before.push_back(PatientRow(ids.back()));
    }
    const std::vector<std::uint32_t> idsBefore = PatientIds();

    Seen seen;
    Summary summary;
    RunImport({Target(c.act, seen)}, summary);

    EXPECT_EQ(seen.dialog, c.dialog);
    EXPECT_EQ(seen.rows, c.listed);
    std::vector<std::uint32_t> messages;
    for (std::uint32_t id : answers->RunIds())
        if (id >= 0x4F2F0000u) messages.push_back(id);
    EXPECT_EQ(messages, c.messages);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(PatientRow(ids[i]), before[i]) << "demographics stay, patient " << i;
        EXPECT_EQ(Readings(ids[i]).empty(), static_cast<int>(i) != c.into) << "readings of patient " << i;
    }
    std::vector<std::uint32_t> idsAfter = PatientIds();
    if (c.newPatient) {
        ASSERT_EQ(idsAfter.size(), idsBefore.size() + 1);
        const std::uint32_t made = idsAfter.back();
        // The file holds no middle initial.
        EXPECT_EQ(PatientRow(made), std::string(c.file.first) + "|" + c.file.last + "||" +
                                        Scalar("SELECT " + std::to_string(c.file.born)));
        EXPECT_FALSE(Readings(made).empty());
    } else {
        EXPECT_EQ(idsAfter, idsBefore);
    }
    ASSERT_TRUE(summary.shown);
    EXPECT_EQ(summary.status, c.complete ? "The import is complete." : "The import was not completed.");
    EXPECT_EQ(summary.file, "import.kjf");
    EXPECT_EQ(summary.inFile, "1");
    EXPECT_EQ(summary.imported, std::to_string(c.imported));
    EXPECT_EQ(summary.notImported, std::to_string(1 - c.imported));
    EXPECT_TRUE(summary.painted);
    EXPECT_EQ(summary.cut, std::vector<std::string>{});
    EXPECT_TRUE(seen.textsPainted);
    EXPECT_EQ(answers->Unanswered(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Identities, ManualImport, ::testing::ValuesIn(kManual),
                         [](const auto& info) { return std::string(info.param.name); });

// The mismatch dialog shows the file patient's name and birth date; the
// select dialog its first and last name and the file's folder.
TEST_F(ImportCommand, TheDialogsShowTheFilePatient)
{
    WriteFile(kAnn, Readings(3, 2));
    ASSERT_NE(StorePatient({"Bob", "Baker", "", 0}), 0u);
    Seen mismatch;
    Summary summary;
    RunImport({Target(Act::Skip, mismatch)}, summary);
    EXPECT_EQ(mismatch.texts[CDlgPatientMismatch::IDC_NAME], "Ann Able");
    EXPECT_FALSE(mismatch.texts[CDlgPatientMismatch::IDC_BIRTH_DATE].empty());
    EXPECT_NE(mismatch.texts[CDlgPatientMismatch::IDC_BIRTH_DATE].find("1970"), std::string::npos);

    WriteFile({"", "Cole", "", 0}, Readings(3, 2));
    Seen select;
    Summary again;
    RunImport({Target(Act::New, select)}, again);
    EXPECT_EQ(select.texts[CDlgSelectPatient::IDC_FIRST_NAME], "");
    EXPECT_EQ(select.texts[CDlgSelectPatient::IDC_LAST_NAME], "Cole");
    EXPECT_EQ(select.texts[CDlgSelectPatient::IDC_FOLDER], Out());
}

// A stored patient keeps every demographic and gains only the readings it
// lacks; the same file a second time adds nothing.
TEST_F(ImportCommand, AStoredPatientGainsOnlyNewReadings)
{
    WriteFile(kAnn, Readings(3, 5));
    const std::uint32_t ann = StorePatient(kAnn);
    ASSERT_NE(ann, 0u);
    AddReadings(ann, Readings(20, 2));
    const std::string demographics = PatientRow(ann);
    Seen first, second;
    Summary once, twice;
    RunImport({Target(Act::ImportFirst, first)}, once);
    const std::string afterOnce = Readings(ann);
    answers->On(MSG_DATA_OVERLAP, ModalAnswers::EndWith(kNo));
    RunImport({Target(Act::ImportFirst, second)}, twice);

    EXPECT_EQ(PatientRow(ann), demographics);
    // Its own two and the file's five.
    EXPECT_EQ(std::count(afterOnce.begin(), afterOnce.end(), '='), 7);
    EXPECT_EQ(Readings(ann), afterOnce);
    EXPECT_EQ(once.imported, "1");
    EXPECT_EQ(twice.imported, "1");
}

// Enter on the list's selected row imports into that patient, as Import into
// Selected does, after the same question.
TEST_F(ImportCommand, EnterOnTheListImportsIntoTheSelectedPatient)
{
    WriteFile(kAnn, Readings(3, 5));
    const std::uint32_t ann = StorePatient(kAnn);
    ASSERT_NE(ann, 0u);
    Seen seen;
    Summary summary;
    RunImport({Target(Act::ImportByEnter, seen)}, summary);
    EXPECT_EQ(summary.imported, "1");
    const std::string readings = Readings(ann);
    EXPECT_EQ(std::count(readings.begin(), readings.end(), '='), 5);
}

// A test's view of the import's per-file steps, as the automatic import
// runs them.
class AutomaticImport : public CImport {
public:
    using CImport::CImport;
    using CImport::ImportPatients;
    using CImport::SetAutomatic;
};

struct SilentCase {
    const char* name;
    Ident file;
    Ident stored;
    bool asks; // the mismatch dialog is shown (answered Skip)
};

void PrintTo(const SilentCase& c, std::ostream* os) { *os << c.name; }

const SilentCase kSilent[] = {
    {"ACheckedMatchIsMergedUnasked", {"Ann", "Able", "", k1970}, {"Ann", "Able", "", k1970}, false},
    {"NoBirthDateAsks", {"Ann", "Able", "", 0}, {"Ann", "Able", "", k1970}, true},
    // The file holds no middle initial: a stored one makes the match unsure.
    {"AStoredMiddleInitialAsks", {"Ann", "Able", "", k1970}, kAnn, true},
    {"NamesInOtherCaseAreChecked", {"ANN", "able", "", k1970}, {"Ann", "Able", "", k1970}, false},
    // The converter writes 1900-01-01 where the older program's data knew no birth date.
    {"TheBirthDateThatStandsForUnknownAsks", {"Ann", "Able", "", MakeDate(1900, 1, 1)},
     {"Ann", "Able", "", MakeDate(1900, 1, 1)}, true},
};

class SilentImport : public ImportCommand, public ::testing::WithParamInterface<SilentCase> {};

// A silent automatic import merges into a single match only when first and
// last name, birth date and middle initial all agree; else it asks.
TEST_P(SilentImport, MergesOnlyACheckedMatch)
{
    const SilentCase& c = GetParam();
    WriteFile(c.file, Readings(3, 3));
    const std::uint32_t id = StorePatient(c.stored);
    ASSERT_NE(id, 0u);
    Seen seen;
    if (c.asks) answers->Push(Target(Act::Skip, seen));
    MakeAutoImportKey();
    AutomaticImport import(&context, document.get(), nullptr);
    import.SetAutomatic(true);
    import.SetSilent(TRUE);
    auto filter = Filter<VELIMPORTEXPORTLib::IOrvSnapImport>(VELIMPORTEXPORTLib::CLSID_CoKJFFile);
    EXPECT_TRUE(import.ImportPatients(filter.Get(), FilePath()));
    filter->Close();

    EXPECT_EQ(seen.dialog, c.asks ? static_cast<std::uint32_t>(CDlgPatientMismatch::IDD) : 0u);
    EXPECT_EQ(Readings(id).empty(), c.asks);
    EXPECT_EQ(import.GetLastImportedPatient(), c.asks ? 0u : id);
    EXPECT_EQ(answers->Unanswered(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Identities, SilentImport, ::testing::ValuesIn(kSilent),
                         [](const auto& info) { return std::string(info.param.name); });

// A new patient made by a silent automatic import is the one reported,
// even when another stored patient has the same name.
TEST_F(ImportCommand, ANewPatientIsReportedByItsOwnId)
{
    WriteFile({"Cal", "Cole", "", k1980}, Readings(3, 2));
    const std::uint32_t other = StorePatient({"Cal", "Cole", "", k1970});
    ASSERT_NE(other, 0u);
    Seen seen;
    answers->Push(Target(Act::New, seen));
    MakeAutoImportKey();
    AutomaticImport import(&context, document.get(), nullptr);
    import.SetAutomatic(true);
    auto filter = Filter<VELIMPORTEXPORTLib::IOrvSnapImport>(VELIMPORTEXPORTLib::CLSID_CoKJFFile);
    EXPECT_TRUE(import.ImportPatients(filter.Get(), FilePath()));
    filter->Close();
    const std::vector<std::uint32_t> ids = PatientIds();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(import.GetLastImportedPatient(), ids.back());
    EXPECT_NE(import.GetLastImportedPatient(), other);
}

// A damaged file is told, then the summary marks the import incomplete; a
// merge the database refuses is told and leaves the patient as it was.
TEST_F(ImportCommand, ADamagedFileIsToldThenSummarised)
{
    WriteFile(kAnn, Readings(3, 2));
    std::string bytes = ImportExport::testing::FileBytes(FilePath());
    ASSERT_GT(bytes.size(), 1024u);
    for (std::size_t i = 512; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5 ^ i);
    std::ofstream(FilePath(), std::ios::binary | std::ios::trunc) << bytes;
    answers->On(MSG_IMPORT_FORMAT_ERROR, ModalAnswers::EndWith(kContinue));
    answers->On(MSG_IMPORT_FAILED, ModalAnswers::EndWith(kContinue));
    Summary summary;
    RunImport({}, summary);
    const std::vector<std::uint32_t> runs = answers->RunIds();
    EXPECT_NE(std::find(runs.begin(), runs.end(), MSG_IMPORT_FORMAT_ERROR), runs.end());
    ASSERT_TRUE(summary.shown);
    EXPECT_EQ(summary.status, "The import was not completed.");
    EXPECT_NE(ErrorLog().find("_com_error in CImport::Import"), std::string::npos) << ErrorLog();
}

TEST_F(ImportCommand, ARefusedMergeLeavesThePatientAsItWas)
{
    WriteFile(kAnn, Readings(3, 4));
    const std::uint32_t ann = StorePatient(kAnn);
    ASSERT_NE(ann, 0u);
    const std::string rows = TableRows("DIARY_DATA") + TableRows("PATIENT");
    RefuseInsertsInto("DIARY_DATA");
    answers->On(MSG_IMPORT_FAILED, ModalAnswers::EndWith(kContinue));
    Seen seen;
    Summary summary;
    RunImport({Target(Act::ImportFirst, seen)}, summary);
    AllowInserts();
    const std::vector<std::uint32_t> runs = answers->RunIds();
    EXPECT_NE(std::find(runs.begin(), runs.end(), MSG_IMPORT_FAILED), runs.end());
    EXPECT_EQ(TableRows("DIARY_DATA") + TableRows("PATIENT"), rows);
    ASSERT_TRUE(summary.shown);
    EXPECT_EQ(summary.status, "The import was not completed.");
    EXPECT_EQ(summary.imported, "0");
    EXPECT_EQ(summary.skipped + summary.failed, "01");
    ASSERT_EQ(summary.failures.size(), 1u);
    EXPECT_EQ(summary.failures[0].rfind("patient 1 of the file (Ann Able) could not be imported: ", 0), 0u)
        << summary.failures[0];
    EXPECT_NE(ErrorLog().find("ExImport in CImport::ImportPatient"), std::string::npos) << ErrorLog();
}

// An import into a new patient whose data the store refuses stores nothing
// of her: the patient and her data go in together or not at all, so a later
// import offers no empty patient and makes no second one.
TEST_F(ImportCommand, ANewPatientWhoseDataCannotBeStoredIsNotStored)
{
    WriteFile(kAnn, Readings(3, 4));
    Summary summary;
    ImportNewWhileReadingsAreRefused(summary);
    ASSERT_TRUE(summary.shown);
    EXPECT_EQ(summary.imported, "0");
    // Imported again, she is made once, with her readings.
    Seen seen;
    Summary again;
    RunImport({Target(Act::New, seen)}, again);
    const std::vector<std::uint32_t> ids = PatientIds();
    ASSERT_EQ(ids.size(), 1u);
    const std::string stored = Readings(ids[0]);
    EXPECT_EQ(std::count(stored.begin(), stored.end(), '='), 4) << stored;
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// A merge into the open patient that fails after its first pass placed rows
// among the patient's unsaved ones: no later save of the document may store them.
TEST_F(ImportCommand, AMergeThatFailsPartWayLeavesNothingForALaterSave)
{
    WriteFile(kAnn, Readings(3, 5), {Parameter(MakeDate(2024, 1, 4, 9, 0, 0), VELORVIADATALib::PARAM_KETONES, 2)});
    const std::uint32_t ann = StorePatient(kAnn);
    ASSERT_NE(ann, 0u);
    AddReadings(ann, Readings(20, 2));
    const std::string before = Readings(ann);
    Open(ann); // the open document imports
    MetaPatient::testing::FailingMergeRules rules;
    rules.Fail(2); // the parameter merge, after the diary merge placed its rows
    answers->On(MSG_IMPORT_FAILED, ModalAnswers::EndWith(kContinue));
    Seen seen;
    Summary summary;
    RunImport({Target(Act::ImportFirst, seen)}, summary);
    EXPECT_EQ(Readings(ann), before);
    document->UpdateAllViews(nullptr, FALSE); // the save a later command makes
    EXPECT_EQ(Readings(ann), before);
    EXPECT_EQ(TableRows("PARAMETER_DATA"), "");
    EXPECT_EQ(summary.imported, "0");
}

// The file as the reader sees it.
VelKjfFile::KjfFile ReadKjf(const std::string& path)
{
    VelKjfFile::KjfFileReader reader;
    reader.Open(path);
    VelKjfFile::KjfFile file;
    file.coding = reader.ReadCoding();
    file.units = reader.ReadUnits();
    for (int n = 1; n <= reader.PatientCount(); ++n) file.patients.push_back(reader.ReadPatient(n));
    reader.Close();
    return file;
}

// A file of two patients: Cancel at the first stops the file, so the second
// is not imported and the summary counts both as not imported.
TEST_F(ImportCommand, CancelLeavesTheRestOfTheFile)
{
    WriteFile({"Cal", "Cole", "", k1980}, Readings(3, 2));
    VelKjfFile::KjfFile both = ReadKjf(FilePath());
    WriteFile({"Dan", "Dunn", "", k1970}, Readings(5, 2));
    both.patients.push_back(ReadKjf(FilePath()).patients.at(0));
    VelKjfFile::WriteKjfFile(FilePath(), both);
    ASSERT_NE(StorePatient(kAnn), 0u);
    const std::string rows = TableRows("PATIENT") + TableRows("DIARY_DATA");
    Seen seen;
    Summary summary;
    RunImport({Target(Act::Cancel, seen)}, summary);
    EXPECT_EQ(TableRows("PATIENT") + TableRows("DIARY_DATA"), rows);
    EXPECT_EQ(summary.status, "The import was not completed.");
    EXPECT_EQ(summary.inFile, "2");
    EXPECT_EQ(summary.imported, "0");
    EXPECT_EQ(summary.notImported, "2");
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// One run over a file of four new patients: each target dialog lists the
// patients stored as it opens, though the run reads the whole list once:
// the patients the run made, one another program stored meanwhile, and not
// one another program removed.
TEST_F(ImportCommand, EachTargetDialogListsThePatientsStoredAsItOpens)
{
    WriteFile({"Cal", "Cole", "", k1980}, Readings(3, 2));
    VelKjfFile::KjfFile four = ReadKjf(FilePath());
    for (const Ident& who : {Ident{"Dan", "Dunn", "", k1970}, Ident{"Eve", "Ember", "", k1970},
                             Ident{"Gus", "Gray", "", k1980}}) {
        WriteFile(who, Readings(5, 2));
        four.patients.push_back(ReadKjf(FilePath()).patients.at(0));
    }
    VelKjfFile::WriteKjfFile(FilePath(), four);
    ASSERT_NE(StorePatient(kAnn), 0u);
    const std::uint32_t bob = StorePatient({"Bob", "Baker", "", 0});
    ASSERT_NE(bob, 0u);
    // What another program does while a dialog is open, then the answer.
    const auto meanwhile = [](std::function<void()> change, ModalAnswers::Answer answer) {
        return [change, answer](QDialog& dialog) {
            change();
            answer(dialog);
        };
    };
    Seen seen[4];
    Summary summary;
    RunImport({Target(Act::New, seen[0]), meanwhile([&] {
                   Execute("INSERT INTO PATIENT (FirstName, LastName, MiddleInitial) VALUES ('Fay', 'Fox', '')");
               }, Target(Act::New, seen[1])),
               meanwhile([&] { Execute("DELETE FROM PATIENT WHERE InternalPatientID = " + std::to_string(bob)); },
                         Target(Act::New, seen[2])),
               Target(Act::Skip, seen[3])},
              summary);

    using Rows = std::vector<std::string>;
    EXPECT_EQ(seen[0].rows, (Rows{"Able Ann B", "Baker Bob "}));
    EXPECT_EQ(seen[1].rows, (Rows{"Able Ann B", "Baker Bob ", "Cole Cal "}));
    EXPECT_EQ(seen[2].rows, (Rows{"Able Ann B", "Baker Bob ", "Cole Cal ", "Dunn Dan ", "Fox Fay "}));
    EXPECT_EQ(seen[3].rows, (Rows{"Able Ann B", "Cole Cal ", "Dunn Dan ", "Ember Eve ", "Fox Fay "}));
    EXPECT_EQ(summary.imported, "3");
    EXPECT_EQ(answers->Unanswered(), 0u);
}

const char kNoNewPatient[] = "could not be imported: it has no first or last name, so no new patient can be made for it";

struct NotImportedCase {
    const char* name;
    Ident first, second; // the file's two patients
    Act firstAct, secondAct;
    const char* skipped;
    std::vector<std::string> failures;
};

void PrintTo(const NotImportedCase& c, std::ostream* os) { *os << c.name; }

const NotImportedCase kNotImported[] = {
    {"ASkippedOneAndOneWithoutFirstName", kAnn, {"", "Zed", "", 0}, Act::Skip, Act::New, "1",
     {std::string("patient 2 of the file (Zed) ") + kNoNewPatient}},
    {"BothWithoutAFullName", {"Cal", "", "", 0}, {"", "Zed", "", 0}, Act::New, Act::New, "0",
     {std::string("patient 1 of the file (Cal) ") + kNoNewPatient,
      std::string("patient 2 of the file (Zed) ") + kNoNewPatient}},
    {"BothSkipped", kAnn, {"Bob", "Baker", "", 0}, Act::Skip, Act::Skip, "2", {}},
};

class NotImported : public ImportCommand, public ::testing::WithParamInterface<NotImportedCase> {};

// The summary tells the patients the user skipped apart from those that
// failed, and names each failed one with its reason, which the error log
// also holds; nothing is stored for either.
TEST_P(NotImported, IsToldAsSkippedOrFailed)
{
    const NotImportedCase& c = GetParam();
    WriteFile(c.first, Readings(3, 2));
    VelKjfFile::KjfFile both = ReadKjf(FilePath());
    WriteFile(c.second, Readings(5, 2));
    both.patients.push_back(ReadKjf(FilePath()).patients.at(0));
    VelKjfFile::WriteKjfFile(FilePath(), both);
    ASSERT_NE(StorePatient(kAnn), 0u);
    ASSERT_NE(StorePatient({"Bob", "Baker", "", 0}), 0u);
    const std::string rows = TableRows("PATIENT") + TableRows("DIARY_DATA");
    Seen first, second;
    Summary summary;
    RunImport({Target(c.firstAct, first), Target(c.secondAct, second)}, summary);

    EXPECT_EQ(TableRows("PATIENT") + TableRows("DIARY_DATA"), rows);
    EXPECT_EQ(summary.status, "The import is complete.");
    EXPECT_EQ(summary.inFile + summary.imported + summary.notImported, "202");
    EXPECT_EQ(summary.skipped, c.skipped);
    EXPECT_EQ(summary.failed, std::to_string(c.failures.size()));
    EXPECT_EQ(summary.failures, c.failures);
    for (const std::string& line : c.failures) EXPECT_NE(ErrorLog().find(line), std::string::npos) << ErrorLog();
    EXPECT_EQ(summary.cut, std::vector<std::string>{});
    EXPECT_EQ(answers->Unanswered(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, NotImported, ::testing::ValuesIn(kNotImported),
                         [](const auto& info) { return std::string(info.param.name); });

// A file of many patients that fail: the summary names the first ten and
// counts the others, which the error log names.
TEST_F(ImportCommand, ManyFailedPatientsAreCountedPastTheFirstTen)
{
    WriteFile({"", "Zed", "", 0}, Readings(3, 1));
    VelKjfFile::KjfFile file = ReadKjf(FilePath());
    for (int i = 0; i < 11; ++i) file.patients.push_back(file.patients.at(0));
    VelKjfFile::WriteKjfFile(FilePath(), file);
    std::vector<Seen> seen(12);
    std::vector<ModalAnswers::Answer> news;
    for (Seen& one : seen) news.push_back(Target(Act::New, one));
    Summary summary;
    RunImport(news, summary);
    EXPECT_EQ(summary.inFile + "/" + summary.failed, "12/12");
    ASSERT_EQ(summary.failures.size(), 11u);
    EXPECT_EQ(summary.failures[9], std::string("patient 10 of the file (Zed) ") + kNoNewPatient);
    EXPECT_EQ(summary.failures[10], "2 more patients could not be imported; the error log names each.");
    EXPECT_NE(ErrorLog().find(std::string("patient 12 of the file (Zed) ") + kNoNewPatient), std::string::npos);
}

// A patient whose identity cannot be read (its storage holds no records)
// is logged and skipped, and counted as not imported.
TEST_F(ImportCommand, AnUnreadableIdentityIsSkippedAndCounted)
{
    platform::storage::CompoundFileWriter file;
    ASSERT_EQ(file.Create(FilePath()), S_OK);
    platform::storage::StorageWriter patient;
    ASSERT_EQ(file.Root().CreateStorage("1", patient), S_OK);
    ASSERT_EQ(patient.Close(), S_OK);
    ASSERT_EQ(file.Close(), S_OK);
    const std::string rows = TableRows("PATIENT");
    Summary summary;
    RunImport({}, summary);
    EXPECT_EQ(answers->RunIds(), (std::vector<std::uint32_t>{0, CDlgImportSummary::IDD}));
    EXPECT_EQ(summary.status, "The import is complete.");
    EXPECT_EQ(summary.inFile + summary.imported + summary.notImported, "101");
    // Not skipped by the user: failed, and named with the reason.
    EXPECT_EQ(summary.skipped + summary.failed, "01");
    ASSERT_EQ(summary.failures.size(), 1u);
    EXPECT_EQ(summary.failures[0].rfind("patient 1 of the file could not be imported: ", 0), 0u) << summary.failures[0];
    EXPECT_NE(summary.failures[0].find("(0xCFDA"), std::string::npos) << summary.failures[0];
    EXPECT_NE(ErrorLog().find(summary.failures[0]), std::string::npos) << ErrorLog();
    EXPECT_EQ(TableRows("PATIENT"), rows);
    EXPECT_NE(ErrorLog().find("_com_error in CImport::ImportPatient"), std::string::npos) << ErrorLog();
}

// A file with its root streams and no patient: no dialog but the summary,
// complete with nothing in it.
TEST_F(ImportCommand, AFileWithoutPatientsIsSummarisedEmpty)
{
    WriteFile(kAnn, Readings(3, 1));
    VelKjfFile::KjfFile empty = ReadKjf(FilePath());
    empty.patients.clear();
    VelKjfFile::WriteKjfFile(FilePath(), empty);
    Summary summary;
    RunImport({}, summary);
    EXPECT_EQ(answers->RunIds(), (std::vector<std::uint32_t>{0, CDlgImportSummary::IDD}));
    EXPECT_EQ(summary.status, "The import is complete.");
    EXPECT_EQ(summary.inFile + summary.imported + summary.notImported, "000");
    EXPECT_EQ(ErrorLog(), "");
}

// Without any import module the command only writes the error log.
TEST_F(ImportCommand, NoModuleLogsOnlyAndShowsNothing)
{
    auto unregisterFilters = filterServer.Function<DllUnregisterServerFn>("DllUnregisterServer");
    ASSERT_NE(unregisterFilters, nullptr);
    ASSERT_EQ(unregisterFilters(), S_OK);
    CImport(&context, document.get(), nullptr).Import();
    EXPECT_TRUE(answers->Titles().empty());
    EXPECT_NE(ErrorLog().find("\tImport Error\tNo import modules\n"), std::string::npos) << ErrorLog();
}

// 61 readings in one minute: the store keeps what it can, the patient is
// made and counted as imported, and the user is told.
TEST_F(ImportCommand, ReadingsTheStoreCannotKeepAreTold)
{
    WriteFile({"Cal", "Cole", "", k1980}, Readings(3, 1));
    VelKjfFile::KjfFile file = ReadKjf(FilePath());
    auto& logbook = *file.patients.at(0).logbook;
    ASSERT_EQ(logbook.size(), 1u);
    const VelKjfFormat::tagLOGBOOKENTRYX one = logbook.front();
    ASSERT_EQ(one.m_szTime.size(), 6u) << one.m_szTime; // HHMMSS
    logbook.clear();
    for (int i = 0; i < 61; ++i) {
        VelKjfFormat::tagLOGBOOKENTRYX entry = one;
        const int second = std::min(i, 59);
        entry.m_szTime = one.m_szTime.substr(0, 4) + (second < 10 ? "0" : "") + std::to_string(second);
        entry.m_fBG = 100.0F + static_cast<float>(i);
        entry.m_lID = i + 1;
        logbook.push_back(entry);
    }
    VelKjfFile::WriteKjfFile(FilePath(), file);
    answers->On(MSG_IMPORT_RECORDS_NOT_STORED, ModalAnswers::EndWith(kContinue));
    Seen seen;
    Summary summary;
    RunImport({Target(Act::New, seen)}, summary);
    const std::vector<std::uint32_t> runs = answers->RunIds();
    EXPECT_NE(std::find(runs.begin(), runs.end(), MSG_IMPORT_RECORDS_NOT_STORED), runs.end());
    ASSERT_EQ(PatientIds().size(), 1u);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DIARY_DATA WHERE InternalPatientID = " + std::to_string(PatientIds()[0])),
              "60");
    EXPECT_EQ(summary.status, "The import is complete.");
    EXPECT_EQ(summary.imported, "1");
}

// ---- the automatic import ---------------------------------------------------

constexpr std::uint32_t MSG_AUTO_IMPORT_DIR_MISSING = 0x4F2F0044;

// Today at `hour` o'clock, local time.
std::time_t Today(int hour)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_hour = hour;
    local.tm_min = local.tm_sec = 0;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

void SetFileTime(const std::string& path, std::time_t when)
{
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// The status window's text, "" when none is shown; "(blank)" when its text
// control paints nothing.
std::string StatusText()
{
    for (QWidget* top : QApplication::allWidgets())
        if (auto* status = dynamic_cast<CDlgAutoImportStatus*>(top))
            if (status->isVisible()) {
                const std::string text = Caption(*status, CDlgAutoImportStatus::IDC_STATUS);
                return PaintsInk(Site(*status, CDlgAutoImportStatus::IDC_STATUS)) ? text : "(blank)";
            }
    return {};
}

class AutoImportRun : public ImportCommand {
protected:
    void SetUp() override
    {
        ImportCommand::SetUp();
        if (HasFatalFailure()) return;
        watched = dir.File("watched");
        std::filesystem::create_directories(watched + "/sub");
        MakeAutoImportKey();
        SetFolder(watched);
        LetAMinutePass();
    }

    // The runs happen a minute after the files were placed, so that none is
    // still being copied in; Reset: right after, by the system's clock.
    void LetAMinutePass()
    {
        later.reset();
        later.emplace(platform::sys::Now() + 1.0 / 1440);
    }
    std::optional<platform::sys::ScopedClock> later;

    void SetFolder(const std::string& folder)
    {
        ASSERT_EQ(platform::registry::RegPutString(HKEY_LOCAL_MACHINE, kAutoImportKey, "AutoImportDirectory", folder),
                  ERROR_SUCCESS);
    }
    void SetLastTime(const std::string& text)
    {
        ASSERT_EQ(platform::registry::RegPutString(HKEY_LOCAL_MACHINE, kAutoImportKey, "LastAutoImportDate", text),
                  ERROR_SUCCESS);
    }
    std::string LastTime()
    {
        std::string text;
        platform::registry::RegGetString(HKEY_LOCAL_MACHINE, kAutoImportKey, "LastAutoImportDate", text);
        return text;
    }

    // A file of the patient at `path`, written at `when`.
    void Place(const Ident& who, const std::string& path, std::time_t when)
    {
        WriteFile(who, Readings(3, 2));
        std::filesystem::rename(FilePath(), path);
        SetFileTime(path, when);
    }

    // A file of the patient with `readings` readings, written aside under
    // `name` before the patients are stored (the store keeps no second
    // patient of one identity).
    std::string Stage(const Ident& who, int readings, const std::string& name)
    {
        WriteFile(who, Readings(3, readings));
        std::filesystem::rename(FilePath(), OutFile(name));
        return OutFile(name);
    }
    // Moves a staged file to `path`, written at `when`.
    static void MoveIn(const std::string& staged, const std::string& path, std::time_t when)
    {
        std::filesystem::rename(staged, path);
        SetFileTime(path, when);
    }

    // Runs the automatic import; the status texts seen at each pause go to
    // `pauses`. False when it ended with ExImport.
    bool Run(bool silent, std::vector<std::string>* pauses = nullptr)
    {
        platform::sys::ScopedSleeper sleeper([pauses](DWORD) {
            if (pauses) pauses->push_back(StatusText());
        });
        CImport import(&context, document.get(), nullptr);
        import.SetSilent(silent ? TRUE : FALSE);
        try {
            import.AutoImport();
        } catch (const ExImport&) {
            return false;
        }
        lastImported = import.GetLastImportedPatient();
        return true;
    }

    std::string watched;
    std::uint32_t lastImported = 0;
};

// Two files, the later in the folder, the earlier (in capitals) in a
// subfolder: the earlier first, each patient made new after the user's
// choice, and the time of the later kept in the one text form, also under a
// German user locale.
TEST_F(AutoImportRun, ImportsNewFilesOldestFirst)
{
    beacon::testing::ScopedEnv german("LC_ALL", "de_DE.UTF-8");
    Place({"Cal", "Cole", "", k1980}, watched + "/a.kjf", Today(10));
    Place({"Dan", "Dunn", "", k1970}, watched + "/sub/X.KJF", Today(9));
    std::vector<std::string> names, during;
    for (int i = 0; i < 2; ++i)
        answers->On(CDlgPatientMismatch::IDD, [&](QDialog& dialog) {
            during.push_back(StatusText());
            names.push_back(Caption(dialog, CDlgPatientMismatch::IDC_NAME));
            Click(dialog, CDlgPatientMismatch::IDC_NEW);
        });
    std::vector<std::string> pauses;
    ASSERT_TRUE(Run(false, &pauses));

    EXPECT_EQ(names, (std::vector<std::string>{"Dan Dunn", "Cal Cole"}));
    EXPECT_EQ(during, (std::vector<std::string>{"Importing patient data...", "Importing patient data..."}));
    EXPECT_EQ(pauses, (std::vector<std::string>{"Looking for files to import...", "The automatic import is done."}));
    EXPECT_EQ(PatientIds().size(), 2u);
    EXPECT_EQ(LastTime(), auto_import_time::Format(auto_import_time::FromFileTime({Today(10), 0})));
    EXPECT_EQ(LastTime().substr(10), " 10:00:00.000");

    // A second run finds nothing new and makes no module.
    pauses.clear();
    ASSERT_TRUE(Run(false, &pauses));
    EXPECT_EQ(pauses, (std::vector<std::string>{"Looking for files to import...", "The automatic import is done."}));
    pauses.clear();
    ASSERT_TRUE(Run(true, &pauses));
    EXPECT_TRUE(pauses.empty());
    EXPECT_EQ(PatientIds().size(), 2u);
    EXPECT_EQ(answers->Unanswered(), 0u);
}

struct ListCase {
    const char* name;
    std::vector<const char*> files; // below the watched folder
    const char* folderValue;        // "" the watched folder, "/" it with a trailing slash
    const char* lastTime;
    std::vector<const char*> listed;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

const ListCase kLists[] = {
    {"OnlyTheExtensionCounts", {"a.kjfx", "akjf", "b.KjF", "c.kjf"}, "", "", {"b.KjF", "c.kjf"}},
    {"ATrailingSlashIsDropped", {"a.kjf"}, "/", "", {"a.kjf"}},
    {"ADamagedTimeReadsAsTheEarliest", {"a.kjf"}, "", "yesterday", {"a.kjf"}},
    {"OlderFilesAreLeft", {"a.kjf"}, "", "2999-01-01 00:00:00.000", {}},
};

class FileList : public AutoImportRun, public ::testing::WithParamInterface<ListCase> {};

TEST_P(FileList, TakesTheNewFilesWithTheExtension)
{
    const ListCase& c = GetParam();
    for (const char* file : c.files) std::ofstream(watched + "/sub/" + file) << "x";
    SetFolder(watched + (std::string(c.folderValue) == "/" ? "/" : ""));
    SetLastTime(c.lastTime);
    CImport import(&context, document.get(), nullptr);
    int count = 0;
    import.CreateImportFileList(count);
    std::vector<std::string> listed;
    for (const auto& file : import.FileList()) listed.push_back(std::filesystem::path(file.path).filename());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, std::vector<std::string>(c.listed.begin(), c.listed.end()));
    EXPECT_EQ(count, static_cast<int>(c.listed.size()));
}

INSTANTIATE_TEST_SUITE_P(Cases, FileList, ::testing::ValuesIn(kLists),
                         [](const auto& info) { return std::string(info.param.name); });

// A link back up the tree is followed once: the listing ends.
TEST_F(AutoImportRun, ALinkLoopEnds)
{
    std::ofstream(watched + "/sub/a.kjf") << "x";
    std::filesystem::create_directory_symlink(watched, watched + "/sub/up");
    CImport import(&context, document.get(), nullptr);
    int count = 0;
    import.CreateImportFileList(count);
    EXPECT_EQ(count, 1);
}

struct FolderCase {
    const char* name;
    bool makeFolder; // else a file of that name
    bool silent;
    bool found;
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

const FolderCase kFolders[] = {
    {"AFolderNamedStarIsItself", true, false, true},
    {"AFileIsNoFolder", false, false, false},
    {"AFileIsNoFolderSilently", false, true, false},
};

class WatchedFolder : public AutoImportRun, public ::testing::WithParamInterface<FolderCase> {};

// The folder is tested as itself, never as a pattern; a missing one is told
// only when not silent.
TEST_P(WatchedFolder, IsCheckedAsItself)
{
    const FolderCase& c = GetParam();
    const std::string star = dir.File("*");
    if (c.makeFolder)
        std::filesystem::create_directory(star);
    else
        std::ofstream(star) << "x";
    SetFolder(star);
    answers->On(MSG_AUTO_IMPORT_DIR_MISSING, ModalAnswers::EndWith(kContinue));
    CImport import(&context, document.get(), nullptr);
    import.SetSilent(c.silent ? TRUE : FALSE);
    EXPECT_EQ(import.FindAutoImportDirectory(star), c.found);
    const bool told = !answers->RunIds().empty() && answers->RunIds().back() == MSG_AUTO_IMPORT_DIR_MISSING;
    EXPECT_EQ(told, !c.found && !c.silent);
}

INSTANTIATE_TEST_SUITE_P(Cases, WatchedFolder, ::testing::ValuesIn(kFolders),
                         [](const auto& info) { return std::string(info.param.name); });

// A cancelled patient skips the rest of its file; the next file comes in.
TEST_F(AutoImportRun, ACancelledPatientSkipsOnlyItsFile)
{
    WriteFile({"Cal", "Cole", "", k1980}, Readings(3, 2));
    VelKjfFile::KjfFile both = ReadKjf(FilePath());
    WriteFile({"Dan", "Dunn", "", k1970}, Readings(5, 2));
    both.patients.push_back(ReadKjf(FilePath()).patients.at(0));
    VelKjfFile::WriteKjfFile(watched + "/first.kjf", both);
    SetFileTime(watched + "/first.kjf", Today(8));
    Place({"Eve", "Earl", "", k1980}, watched + "/second.kjf", Today(9));
    std::vector<std::string> names;
    answers->On(CDlgPatientMismatch::IDD, [&](QDialog& dialog) {
        names.push_back(Caption(dialog, CDlgPatientMismatch::IDC_NAME));
        Click(dialog, CDlgPatientMismatch::IDC_CANCEL);
    });
    answers->On(CDlgPatientMismatch::IDD, [&](QDialog& dialog) {
        names.push_back(Caption(dialog, CDlgPatientMismatch::IDC_NAME));
        Click(dialog, CDlgPatientMismatch::IDC_NEW);
    });
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(names, (std::vector<std::string>{"Cal Cole", "Eve Earl"}));
    ASSERT_EQ(PatientIds().size(), 1u);
    EXPECT_EQ(PatientRow(PatientIds()[0]).substr(0, 8), "Eve|Earl");
    EXPECT_EQ(lastImported, PatientIds()[0]);
}

// A checked match is merged at start-up without a question and reported.
TEST_F(AutoImportRun, ASilentRunMergesACheckedMatch)
{
    Place({"Ann", "Able", "", k1970}, watched + "/a.kjf", Today(9));
    const std::uint32_t ann = StorePatient({"Ann", "Able", "", k1970});
    ASSERT_NE(StorePatient({"Bob", "Baker", "", 0}), 0u);
    ASSERT_TRUE(Run(true));
    EXPECT_TRUE(answers->RunIds().empty());
    EXPECT_FALSE(Readings(ann).empty());
    EXPECT_EQ(lastImported, ann);
}

constexpr std::uint32_t MSG_AUTO_IMPORT_PASSED_OVER = 0x4F2F0066;
constexpr std::uint32_t MSG_AUTO_IMPORT_PATIENTS_FAILED = 0x4F2F0068;

// What a run told at its end: the files it passed over and the patients
// that failed anew, as its closing message and question listed them; ""
// when neither was shown since run `from`.
std::string PassedOver(const ModalAnswers& answers, std::size_t from)
{
    std::string told;
    for (std::size_t i = from; i < answers.Runs().size(); ++i)
        if (answers.Runs()[i].id == MSG_AUTO_IMPORT_PASSED_OVER || answers.Runs()[i].id == MSG_AUTO_IMPORT_PATIENTS_FAILED)
            told += answers.Runs()[i].inserts.empty() ? "(no insert)" : answers.Runs()[i].inserts[0];
    return told;
}

// What is wrong with the first of two files of the folder.
enum class Fault {
    EmptyFile,
    NoExchangeFile,
    HugeSparseFile,
    RandomBytes,
    HugeFileWithItsDirectoryInAHole,
    PatientFails,
    UnreadablePatients,
    NewPatientWithoutFirstName
};

struct PassedOverCase {
    const char* name;
    Fault fault;
    const char* told;    // part of the message's line for the file
};

void PrintTo(const PassedOverCase& c, std::ostream* os) { *os << c.name; }

const PassedOverCase kPassedOver[] = {
    {"AnEmptyFile", Fault::EmptyFile, "a.kjf: the file is damaged"},
    {"AFileOfOtherBytes", Fault::NoExchangeFile, "a.kjf: the file is damaged"},
    // Settled at the cost of a few reads whatever size the file claims or holds.
    {"FifteenTebibytesOfHoles", Fault::HugeSparseFile, "a.kjf: the file is damaged"},
    {"MebibytesOfRandomBytes", Fault::RandomBytes, "a.kjf: the file is damaged"},
    {"AHeaderOnFifteenTebibytesWhoseDirectoryLiesInTheHole", Fault::HugeFileWithItsDirectoryInAHole,
     "a.kjf: the file is damaged"},
    {"APatientThatFails", Fault::PatientFails, "a.kjf: patient 1 of the file (Ann Able) could not be imported: "},
    // Two patient storages without records: neither identity can be read,
    // in these bytes never: each is passed over until a new copy comes.
    {"PatientsThatCannotBeRead", Fault::UnreadablePatients,
     "a.kjf: patient 1 of the file could not be imported: its data in the file cannot be read (0xCFDA0003). The "
     "patient is passed over until a new copy of the file is placed in the folder.\n"
     "a.kjf: patient 2 of the file could not be imported: "},
    {"ANewPatientWithoutFirstName", Fault::NewPatientWithoutFirstName,
     "a.kjf: patient 1 of the file (Zed) could not be imported: it has no first or last name"},
};

class PassedOverFile : public AutoImportRun, public ::testing::WithParamInterface<PassedOverCase> {};

// A file that cannot be imported is told by name and passed over; the file
// after it is imported in the same run. A damaged file is told once and
// passed over; a patient that failed (the question answered No) is tried
// and asked about again at the next run. Repaired, it is imported.
TEST_P(PassedOverFile, IsToldAndTheOthersAreImported)
{
    const PassedOverCase& c = GetParam();
    const std::string goodAnn = Stage({"Ann", "Able", "", k1970}, 2, "ann.kjf");
    const std::string repaired = Stage({"Ann", "Able", "", k1970}, 2, "repaired.kjf");
    const std::string goodCal = Stage({"Cal", "Cole", "", k1980}, 2, "cal.kjf");
    const std::string zed = Stage({"", "Zed", "", 0}, 2, "zed.kjf");
    const std::uint32_t ann = StorePatient({"Ann", "Able", "", k1970});
    const std::uint32_t cal = StorePatient({"Cal", "Cole", "", k1980});
    ASSERT_NE(ann * cal, 0u);
    const std::string bad = watched + "/a.kjf";
    switch (c.fault) {
    case Fault::EmptyFile: std::ofstream(bad).close(); break;
    case Fault::NoExchangeFile: std::ofstream(bad) << "these bytes are no exchange file"; break;
    case Fault::HugeSparseFile:
        std::ofstream(bad).close();
        ASSERT_EQ(::truncate(bad.c_str(), off_t{15} << 40), 0);
        break;
    case Fault::RandomBytes: {
        std::mt19937 random(5);
        std::string bytes(std::size_t{32} << 20, '\0');
        for (char& byte : bytes) byte = static_cast<char>(random());
        std::ofstream(bad, std::ios::binary) << bytes;
        break;
    }
    case Fault::HugeFileWithItsDirectoryInAHole: {
        MoveIn(goodAnn, bad, Today(8));
        std::fstream file(bad, std::ios::binary | std::ios::in | std::ios::out);
        const char sector[4] = {'\xF0', '\xFF', '\xFF', '\x7F'};
        file.seekp(0x30).write(sector, sizeof sector);
        file.close();
        ASSERT_EQ(::truncate(bad.c_str(), off_t{15} << 40), 0);
        break;
    }
    case Fault::PatientFails:
        MoveIn(goodAnn, bad, Today(8));
        Execute("CREATE TRIGGER refuse BEFORE INSERT ON DIARY_DATA WHEN NEW.InternalPatientID = " +
                std::to_string(ann) + " BEGIN SELECT RAISE(ABORT, 'refused'); END");
        break;
    case Fault::UnreadablePatients: {
        platform::storage::CompoundFileWriter file;
        ASSERT_EQ(file.Create(bad), S_OK);
        for (const char* number : {"1", "2"}) {
            platform::storage::StorageWriter patient;
            ASSERT_EQ(file.Root().CreateStorage(number, patient), S_OK);
            ASSERT_EQ(patient.Close(), S_OK);
        }
        ASSERT_EQ(file.Close(), S_OK);
        break;
    }
    case Fault::NewPatientWithoutFirstName:
        MoveIn(zed, bad, Today(8));
        for (int i = 0; i < 2; ++i)
            answers->On(CDlgSelectPatient::IDD,
                        [](QDialog& dialog) { Click(dialog, CDlgSelectPatient::IDC_NEW); });
        break;
    }
    SetFileTime(bad, Today(8));
    MoveIn(goodCal, watched + "/sub/b.kjf", Today(9));
    for (int i = 0; i < 3; ++i) answers->On(MSG_IMPORT_FAILED, ModalAnswers::EndWith(kContinue));
    for (int i = 0; i < 3; ++i) answers->On(MSG_AUTO_IMPORT_PASSED_OVER, ModalAnswers::EndWith(kContinue));
    for (int i = 0; i < 3; ++i) answers->On(MSG_AUTO_IMPORT_PATIENTS_FAILED, ModalAnswers::EndWith(kNo));

    const std::string patientsBefore = TableRows("PATIENT");
    ASSERT_TRUE(Run(true));
    EXPECT_NE(PassedOver(*answers, 0).find(c.told), std::string::npos) << PassedOver(*answers, 0);
    EXPECT_FALSE(Readings(cal).empty()); // the file after it came in
    EXPECT_TRUE(Readings(ann).empty());
    EXPECT_EQ(TableRows("PATIENT"), patientsBefore);
    // The log names what the message names, line by line.
    EXPECT_NE(ErrorLog().find(std::string(c.told).substr(0, std::string(c.told).find('\n'))), std::string::npos)
        << ErrorLog();

    std::size_t from = answers->Runs().size();
    ASSERT_TRUE(Run(true));
    if (c.fault == Fault::PatientFails || c.fault == Fault::NewPatientWithoutFirstName) {
        EXPECT_NE(PassedOver(*answers, from).find(c.told), std::string::npos) << PassedOver(*answers, from);
    } else {
        EXPECT_EQ(PassedOver(*answers, from), "");
    }
    EXPECT_TRUE(Readings(ann).empty());

    // Repaired: a new copy, or the store takes the patient again.
    if (c.fault == Fault::PatientFails)
        Execute("DROP TRIGGER refuse");
    else
        MoveIn(repaired, bad, Today(10));
    from = answers->Runs().size();
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(PassedOver(*answers, from), "");
    EXPECT_FALSE(Readings(ann).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, PassedOverFile, ::testing::ValuesIn(kPassedOver),
                         [](const auto& info) { return std::string(info.param.name); });

// What happens to a file after its import.
enum class Change {
    Chmod,
    AccessTime,
    HardLink,
    MoveIntoSubfolder,
    CopyKeepingTime,
    PlainCopy,
    CopiedBackAfterItWasGone,
    OtherBytesSameSizeAndTime
};

struct KeptCase {
    const char* name;
    Change change;
    bool olderRecord;   // the record was written in its form without digests
    bool importedAgain; // the change brings the file in again
};

void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

const KeptCase kKept[] = {
    {"Chmod", Change::Chmod, false, false},
    {"ItsAccessTimeSet", Change::AccessTime, false, false},
    {"ASecondHardLink", Change::HardLink, false, false},
    {"MovedIntoASubfolder", Change::MoveIntoSubfolder, false, false},
    {"CopiedKeepingItsTime", Change::CopyKeepingTime, false, false},
    {"APlainCopyIntoASubfolder", Change::PlainCopy, false, false},
    {"CopiedBackAfterItWasGoneForARun", Change::CopiedBackAfterItWasGone, false, false},
    {"OtherBytesOfTheSameSizeAndTime", Change::OtherBytesSameSizeAndTime, false, true},
    {"ChmodAfterARecordWithoutDigests", Change::Chmod, true, false},
    {"AMoveAfterARecordWithoutDigests", Change::MoveIntoSubfolder, true, false},
    {"OtherBytesAfterARecordWithoutDigests", Change::OtherBytesSameSizeAndTime, true, true},
};

class ImportedFile : public AutoImportRun, public ::testing::WithParamInterface<KeptCase> {};

// A file is known by what it holds: a change that leaves its bytes alone
// brings back none of the readings deleted since, also after a record
// written before digests were kept; other bytes are imported again.
TEST_P(ImportedFile, IsKnownByWhatItHolds)
{
    const KeptCase& c = GetParam();
    const std::string first = Stage({"Ann", "Able", "", k1970}, 2, "first.kjf");
    const std::string other = Stage({"Ann", "Able", "", k1970}, 2, "other.kjf");
    // The other file: the same readings on other days, so of the same size.
    {
        VelKjfFile::KjfFile file = ReadKjf(other);
        for (auto& entry : *file.patients.at(0).logbook) entry.m_szDate[entry.m_szDate.size() - 1] ^= 1;
        VelKjfFile::WriteKjfFile(other, file);
    }
    const std::uint32_t ann = StorePatient({"Ann", "Able", "", k1970});
    ASSERT_NE(ann, 0u);
    const std::string path = watched + "/a.kjf";
    MoveIn(first, path, Today(9));
    ASSERT_TRUE(Run(true));
    ASSERT_NE(Readings(ann), "");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    if (c.olderRecord) {
        // An installation whose record is still the older one in the hive.
        std::filesystem::remove(AutoImportLedger::JournalPath());
        platform::registry::RegKey key;
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kAutoImportKey), ERROR_SUCCESS);
        const auto time = [](const timespec& t) { return std::to_string(t.tv_sec) + "." + std::to_string(t.tv_nsec); };
        ASSERT_EQ(key.SetMultiString("ImportedFiles", {"I " + std::to_string(info.st_size) + " " + time(info.st_mtim) +
                                                       " " + time(info.st_ctim) + " " + path}),
                  ERROR_SUCCESS);
        // That record still knows the file.
        Execute("DELETE FROM DIARY_DATA");
        ASSERT_TRUE(Run(true));
        ASSERT_EQ(Readings(ann), "");
    }
    Execute("DELETE FROM DIARY_DATA");

    switch (c.change) {
    case Change::Chmod: ASSERT_EQ(::chmod(path.c_str(), 0600), 0); break;
    case Change::AccessTime: {
        const timespec times[2] = {{Today(7), 0}, {0, UTIME_OMIT}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        break;
    }
    case Change::HardLink: ASSERT_EQ(::link(path.c_str(), (watched + "/sub/again.kjf").c_str()), 0); break;
    case Change::MoveIntoSubfolder: std::filesystem::rename(path, watched + "/sub/a.kjf"); break;
    case Change::CopyKeepingTime:
        std::filesystem::copy_file(path, watched + "/sub/copy.kjf");
        SetFileTime(watched + "/sub/copy.kjf", Today(9));
        break;
    case Change::PlainCopy: std::filesystem::copy_file(path, watched + "/sub/copy.kjf"); break;
    case Change::CopiedBackAfterItWasGone:
        std::filesystem::rename(path, dir.File("archived.kjf"));
        ASSERT_TRUE(Run(true));
        std::filesystem::copy_file(dir.File("archived.kjf"), watched + "/back.kjf");
        break;
    case Change::OtherBytesSameSizeAndTime: {
        const std::string bytes = ImportExport::testing::FileBytes(other);
        ASSERT_EQ(bytes.size(), static_cast<std::size_t>(info.st_size));
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        SetFileTime(path, Today(9));
        break;
    }
    }
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(Readings(ann).empty(), !c.importedAgain) << Readings(ann);
    // Known at its new place too: a later run takes nothing in.
    Execute("DELETE FROM DIARY_DATA");
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(Readings(ann), "");
    EXPECT_EQ(answers->Unanswered(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImportedFile, ::testing::ValuesIn(kKept),
                         [](const auto& info) { return std::string(info.param.name); });

// File names are bytes: names that are not UTF-8.
struct NameCase {
    const char* name;
    const char* bytes;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

const NameCase kNames[] = {
    {"Latin1", "M\xFCller.kjf"},
    {"CutInsideACharacter", "Ann\xC3.kjf"},
    {"AnEncodedSurrogate", "\xED\xB2\x80.kjf"},
    {"AReplacementCharacterAndABadByte", "\xEF\xBF\xBD\xFF.kjf"},
};

class NameNotUtf8 : public AutoImportRun, public ::testing::WithParamInterface<NameCase> {};

// A good file under such a name is imported from the watched folder, once.
TEST_P(NameNotUtf8, IsImportedFromTheWatchedFolder)
{
    const std::string staged = Stage({"Ann", "Able", "", k1970}, 2, "ann.kjf");
    const std::uint32_t ann = StorePatient({"Ann", "Able", "", k1970});
    MoveIn(staged, watched + "/" + GetParam().bytes, Today(9));
    ASSERT_TRUE(Run(true));
    EXPECT_NE(Readings(ann), "");
    EXPECT_EQ(PassedOver(*answers, 0), "");
    Execute("DELETE FROM DIARY_DATA");
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(Readings(ann), "");
}

// And by hand, its name typed into the file dialog as Qt shows it (with
// replacement characters) or as it reads in code page 1252.
TEST_P(NameNotUtf8, IsImportedByHand)
{
    const QByteArray bytes(GetParam().bytes);
    QString codePage;
    for (const char byte : bytes)
        codePage += QChar(static_cast<char16_t>(platform::sys::Windows1252ToCodePoint(static_cast<std::uint8_t>(byte))));
    for (const QString& typed : {QFile::decodeName(bytes), codePage}) {
        WriteFile(kAnn, Readings(3, 2));
        std::filesystem::rename(FilePath(), OutFile(GetParam().bytes));
        const std::uint32_t ann = StorePatient(kAnn);
        Seen seen;
        Summary summary;
        RunImport({Target(Act::ImportFirst, seen)}, summary, typed);
        EXPECT_EQ(summary.imported, "1") << typed.toStdString();
        EXPECT_NE(Readings(ann), "") << typed.toStdString();
        auto all = Create<IAllPatients>(CLSID_CoAllPatients);
        ASSERT_EQ(all->DeletePatient(ann), S_OK);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NameNotUtf8, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.name); });

// Local time of a moment given in UTC, in the time zone of the process.
std::time_t Utc(int year, int month, int day, int hour, int minute)
{
    std::tm utc{};
    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_mday = day;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    return ::timegm(&utc);
}

// The process's time zone for one case.
class ScopedZone {
public:
    explicit ScopedZone(const char* zone) : env_("TZ", zone) { ::tzset(); }

private:
    // Declared before the variable, so it goes after it: the zone is read again once TZ is back.
    struct Reset {
        ~Reset() { ::tzset(); }
    } reset_;
    beacon::testing::ScopedEnv env_;
};

// A file and when it is put into the folder.
struct Arrival {
    const char* name;
    int readings;
    std::time_t written;
};

struct ArrivalCase {
    const char* name;
    const char* zone; // null: the machine's
    Arrival first;    // imported by the first run
    Arrival later;    // put in after it, Ann's
};

void PrintTo(const ArrivalCase& c, std::ostream* os) { *os << c.name; }

const std::time_t kNow = std::time(nullptr);
const ArrivalCase kArrivals[] = {
    {"AfterAFileStampedAYearAhead", nullptr, {"b.kjf", 2, kNow + 366 * 86400}, {"a.kjf", 2, kNow - 3600}},
    {"CopiedInWithAnOlderTime", nullptr, {"b.kjf", 2, kNow - 3600}, {"a.kjf", 2, kNow - 40 * 86400}},
    {"WrittenInTheSameSecond", nullptr, {"b.kjf", 2, kNow - 3600}, {"a.kjf", 2, kNow - 3600}},
    // 02:30 summer time, then 02:10 winter time of the hour that comes twice.
    {"InTheRepeatedHourOfSummerTime", "Europe/Berlin", {"b.kjf", 2, Utc(2026, 10, 25, 0, 30)},
     {"a.kjf", 2, Utc(2026, 10, 25, 1, 10)}},
    // The same file again with more readings, its time kept.
    {"AFileChangedAfterItsImport", nullptr, {"a.kjf", 2, kNow - 3600}, {"a.kjf", 4, kNow - 3600}},
};

class LateArrival : public AutoImportRun, public ::testing::WithParamInterface<ArrivalCase> {};

// Every file put into the folder is imported once, whatever its time stamp;
// a file changed after its import is imported again.
TEST_P(LateArrival, IsImportedOnce)
{
    const ArrivalCase& c = GetParam();
    std::optional<ScopedZone> zone;
    if (c.zone) zone.emplace(c.zone);
    const bool sameFile = std::string(c.first.name) == c.later.name;
    const std::string first = Stage(sameFile ? Ident{"Ann", "Able", "", k1970} : Ident{"Cal", "Cole", "", k1980},
                                    c.first.readings, "first.kjf");
    const std::string later = Stage({"Ann", "Able", "", k1970}, c.later.readings, "later.kjf");
    const std::uint32_t ann = StorePatient({"Ann", "Able", "", k1970});
    const std::uint32_t cal = StorePatient({"Cal", "Cole", "", k1980});
    ASSERT_NE(ann * cal, 0u);
    MoveIn(first, watched + "/" + c.first.name, c.first.written);
    ASSERT_TRUE(Run(true));
    const std::string before = Readings(ann);

    // Moved in as a finished file, with its time kept as a copy that keeps times would.
    MoveIn(later, sameFile ? watched + "/" + c.later.name : watched + "/sub/" + c.later.name, c.later.written);
    ASSERT_TRUE(Run(true));
    const std::string after = Readings(ann);
    EXPECT_NE(after, before);
    EXPECT_EQ(std::count(after.begin(), after.end(), '='), c.later.readings) << after;

    // Once only: a third run takes nothing back in.
    Execute("DELETE FROM DIARY_DATA");
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(Readings(ann), "");
    EXPECT_EQ(Readings(cal), "");
    EXPECT_EQ(answers->Unanswered(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, LateArrival, ::testing::ValuesIn(kArrivals),
                         [](const auto& info) { return std::string(info.param.name); });

class KeptTime : public AutoImportRun, public ::testing::WithParamInterface<bool> {};

// The kept time goes on being written as the file time of each imported
// patient, and a folder from before the files were recorded: what the kept
// time passed counts as imported, what is newer is imported. So too after
// an import by hand, which records the data it merged but no file.
TEST_P(KeptTime, StillTellsWhatCameBefore)
{
    const std::string old = Stage({"Ann", "Able", "", k1970}, 2, "old.kjf");
    const std::string young = Stage({"Cal", "Cole", "", k1980}, 2, "new.kjf");
    const std::uint32_t ann = StorePatient({"Ann", "Able", "", k1970});
    const std::uint32_t cal = StorePatient({"Cal", "Cole", "", k1980});
    if (GetParam()) {
        WriteFile({"Dan", "Dunn", "", k1970}, Readings(3, 2));
        Seen seen;
        Summary summary;
        RunImport({Target(Act::New, seen)}, summary);
        ASSERT_EQ(summary.imported, "1");
    }
    MoveIn(old, watched + "/old.kjf", Today(8));
    MoveIn(young, watched + "/new.kjf", Today(10));
    SetLastTime(auto_import_time::Format(auto_import_time::FromFileTime({Today(9), 0})));
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(Readings(ann), "");
    EXPECT_NE(Readings(cal), "");
    EXPECT_EQ(LastTime(), auto_import_time::Format(auto_import_time::FromFileTime({Today(10), 0})));
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptTime, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "AfterAnImportByHand" : "FirstOfAll"; });

// Another folder watched for a while forgets nothing of the first: watched
// again, its files (one with a name of blanks, digits and a line break, as
// the record of taken files holds names) are not taken anew.
TEST_F(AutoImportRun, AFolderWatchedAgainIsNotTakenAnew)
{
    const std::string odd = Stage({"Ann", "Able", "", k1970}, 2, "odd.kjf");
    const std::string other = Stage({"Cal", "Cole", "", k1980}, 2, "other.kjf");
    const std::uint32_t ann = StorePatient({"Ann", "Able", "", k1970});
    const std::uint32_t cal = StorePatient({"Cal", "Cole", "", k1980});
    ASSERT_NE(ann * cal, 0u);
    MoveIn(odd, watched + "/I 1 2.3 4.5 x\nline.kjf", Today(9));
    ASSERT_TRUE(Run(true));
    ASSERT_NE(Readings(ann), "");

    const std::string second = dir.File("second");
    std::filesystem::create_directories(second);
    MoveIn(other, second + "/b.kjf", Today(10));
    SetFolder(second);
    ASSERT_TRUE(Run(true));
    ASSERT_NE(Readings(cal), "");

    Execute("DELETE FROM DIARY_DATA");
    SetFolder(watched);
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(Readings(ann), "");
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// A record of imported files that cannot be read (another type of value)
// stops nothing: it is made anew from the kept time, and the new file comes in.
TEST_F(AutoImportRun, AnUnreadableRecordOfImportedFilesIsMadeAnew)
{
    const std::string young = Stage({"Cal", "Cole", "", k1980}, 2, "new.kjf");
    const std::uint32_t cal = StorePatient({"Cal", "Cole", "", k1980});
    MoveIn(young, watched + "/new.kjf", Today(10));
    ASSERT_EQ(platform::registry::RegPutDword(HKEY_LOCAL_MACHINE, kAutoImportKey, "ImportedFiles", 7), ERROR_SUCCESS);
    SetLastTime(auto_import_time::Format(auto_import_time::FromFileTime({Today(9), 0})));
    ASSERT_TRUE(Run(true));
    EXPECT_NE(Readings(cal), "");
    EXPECT_NE(ErrorLog().find("The record of imported files could not be read"), std::string::npos) << ErrorLog();
}

// The record of taken files cannot be written (the hive file is read as
// before, but its writers' lock cannot be taken): the run ends with the
// failure and claims no file; once the record can be written, the file is
// taken.
TEST_F(AutoImportRun, ARecordThatCannotBeWrittenClaimsNoFile)
{
    const std::string young = Stage({"Cal", "Cole", "", k1980}, 2, "new.kjf");
    const std::uint32_t cal = StorePatient({"Cal", "Cole", "", k1980});
    MoveIn(young, watched + "/new.kjf", Today(10));
    SetLastTime(auto_import_time::Format(auto_import_time::FromFileTime({Today(9), 0})));
    const std::string lock = platform::registry::HiveFilePath(platform::registry::Hive::Machine) + ".lock";
    std::filesystem::remove(lock);
    ASSERT_TRUE(std::filesystem::create_directory(lock));
    EXPECT_FALSE(Run(true));
    EXPECT_EQ(Readings(cal), "");
    std::filesystem::remove(lock);
    ASSERT_TRUE(Run(true));
    EXPECT_NE(Readings(cal), "");
}

struct LinkCase {
    const char* name;
    const char* link;   // below the watched folder
    const char* target; // "" the outside folder, "file" a file there, else a path
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

const LinkCase kLinks[] = {
    {"AFolderLink", "sub/elsewhere", ""},
    {"AFileLink", "sub/linked.kjf", "file"},
    {"ALinkToTheRoot", "root", "/"},
    {"ALinkToAFileOfTheFolder", "again.kjf", "real"},
};

class LinkInFolder : public AutoImportRun, public ::testing::WithParamInterface<LinkCase> {};

// Only the folder and its real subfolders are searched: a link is passed
// over and logged.
TEST_P(LinkInFolder, IsPassedOver)
{
    const LinkCase& c = GetParam();
    const std::string outside = dir.File("outside");
    std::filesystem::create_directories(outside);
    std::ofstream(outside + "/other.kjf") << "x";
    std::ofstream(watched + "/sub/real.kjf") << "x";
    const std::string target = std::string(c.target) == "" ? outside
                               : std::string(c.target) == "file" ? outside + "/other.kjf"
                               : std::string(c.target) == "real" ? watched + "/sub/real.kjf"
                                                                 : std::string(c.target);
    std::filesystem::create_symlink(target, watched + "/" + c.link);
    CImport import(&context, document.get(), nullptr);
    int count = 0;
    import.CreateImportFileList(count);
    std::vector<std::string> listed;
    for (const auto& file : import.FileList()) listed.push_back(file.path);
    EXPECT_EQ(listed, std::vector<std::string>{watched + "/sub/real.kjf"});
    EXPECT_NE(ErrorLog().find("passed over: " + watched + "/" + c.link), std::string::npos) << ErrorLog();
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkInFolder, ::testing::ValuesIn(kLinks),
                         [](const auto& info) { return std::string(info.param.name); });

const Ident kAnne{"Ann", "Able", "", k1970}, kCal{"Cal", "Cole", "", k1980};
const Ident kDan{"Dan", "Dunn", "", k1970}, kEve{"Eve", "Earl", "", k1980};
// Two names of one length, so that their files are of one size.
const Ident kAnnAble{"Ann", "Able", "", k1970}, kBobBole{"Bob", "Bole", "", k1980};

// Files of several patients in the watched folder.
class PatientsOfAFile : public AutoImportRun {
protected:
    // A file of these patients, two readings each, at `path` written at
    // `when`; none of them is stored.
    void PlaceAll(const std::vector<Ident>& who, const std::string& path, std::time_t when)
    {
        VelKjfFile::KjfFile all;
        for (std::size_t i = 0; i < who.size(); ++i) {
            WriteFile(who[i], Readings(3 + 2 * static_cast<int>(i), 2));
            VelKjfFile::KjfFile one = ReadKjf(FilePath());
            if (i == 0)
                all = std::move(one);
            else
                all.patients.push_back(std::move(one.patients.at(0)));
        }
        VelKjfFile::WriteKjfFile(path, all);
        SetFileTime(path, when);
    }
    // Answers the next target dialog with `act` (New, Skip or Cancel), noting the name it shows.
    void Answer(Act act, std::vector<std::string>& names)
    {
        answers->On(CDlgPatientMismatch::IDD, [act, &names](QDialog& dialog) {
            names.push_back(Caption(dialog, CDlgPatientMismatch::IDC_NAME));
            Click(dialog, act == Act::New    ? CDlgPatientMismatch::IDC_NEW
                          : act == Act::Skip ? CDlgPatientMismatch::IDC_SKIP
                                             : CDlgPatientMismatch::IDC_CANCEL);
        });
    }
    std::string Told(std::size_t from) const { return PassedOver(*answers, from); }
    // A second import of the installation while this one waits: silent, as a start would run it.
    void Second()
    {
        CImport second(&context, document.get(), nullptr);
        second.SetSilent(TRUE);
        try {
            second.AutoImport();
        } catch (const ExImport&) {
            ADD_FAILURE() << "the second import failed";
        }
    }
    // a.kjf of Ann and Cal, both stored; the store refuses Ann's readings.
    void PlaceAnnAndCal()
    {
        PlaceAll({kAnne, kCal}, watched + "/a.kjf", Today(8));
        ann = StorePatient(kAnne);
        cal = StorePatient(kCal);
        ASSERT_NE(ann * cal, 0u);
        Execute("CREATE TRIGGER refuse BEFORE INSERT ON DIARY_DATA WHEN NEW.InternalPatientID = " +
                std::to_string(ann) + " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    std::uint32_t ann = 0, cal = 0;
    // Ann and Cal stored, as the files name them.
    void StoreAnnAndCal()
    {
        ann = StorePatient(kAnne);
        cal = StorePatient(kCal);
        ASSERT_NE(ann * cal, 0u);
    }
    // How many readings the patient has.
    std::size_t Count(std::uint32_t id)
    {
        const std::string stored = Readings(id);
        return static_cast<std::size_t>(std::count(stored.begin(), stored.end(), '='));
    }
    // Ann's file (four readings from January 3) at `annPath`, and her same
    // data beside Cal's (two readings from January 12) at `bothPath`, Cal's
    // first when `calFirst`; neither patient is stored.
    void PlaceAnnTwice(const std::string& annPath, const std::string& bothPath, bool calFirst = false)
    {
        WriteFile(kAnne, Readings(3, 4));
        const VelKjfFile::KjfFile annFile = ReadKjf(FilePath());
        VelKjfFile::KjfFile both = ReadKjf(FilePath());
        WriteFile(kCal, Readings(12, 2));
        both.patients.insert(calFirst ? both.patients.begin() : both.patients.end(),
                             std::move(ReadKjf(FilePath()).patients.at(0)));
        VelKjfFile::WriteKjfFile(annPath, annFile);
        VelKjfFile::WriteKjfFile(bothPath, both);
    }
    // The installation's record of imported files and its kept time are
    // gone, as after a reinstall.
    void ForgetRecord()
    {
        std::filesystem::remove(AutoImportLedger::JournalPath());
        platform::registry::RegKey key;
        ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kAutoImportKey, KEY_ALL_ACCESS), ERROR_SUCCESS);
        key.DeleteValue("ImportedFiles");
        key.DeleteValue("ImportedPatients");
        key.Close();
        SetLastTime("");
    }
    // A silent run is killed at Ann's question about her overlapping
    // reading (her data claimed, her merge not committed), or, when
    // `afterTheCommit`, once her merge is committed, before its next record step.
    void KillRunInHerMerge(bool afterTheCommit)
    {
        beacon::testing::PausedProcess first([this](const std::function<void()>& pause) {
            answers->On(MSG_DATA_OVERLAP, [&pause](QDialog& dialog) {
                pause();
                ModalAnswers::EndWith(kNo)(dialog);
            });
            return Run(true) ? 0 : 1;
        });
        ASSERT_TRUE(first.Paused());
        if (!afterTheCommit) {
            first.Kill();
            EXPECT_EQ(Count(ann), 1u);
            return;
        }
        // The record's next step waits for this lock; the kill comes once her merge is committed.
        platform::sys::ExclusiveFileLock held(AutoImportLedger::LockPath());
        ASSERT_EQ(held.Error(), 0u);
        first.Continue();
        for (int i = 0; i < 2000 && Count(ann) < 4; ++i) ::usleep(5000);
        ASSERT_EQ(Count(ann), 4u);
        first.Kill();
    }
};


struct CancelCase {
    const char* name;
    std::vector<Act> first; // the answers of the first run, the last Cancel
    std::vector<std::string> offeredNext;
};

void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

const CancelCase kCancels[] = {
    {"AtTheFirstPatient", {Act::Cancel}, {"Cal Cole", "Dan Dunn", "Eve Earl"}},
    {"AtTheSecondPatient", {Act::New, Act::Cancel}, {"Dan Dunn", "Eve Earl"}},
    {"AtTheThirdAfterASkip", {Act::Skip, Act::New, Act::Cancel}, {"Eve Earl"}},
};

class CancelPartWay : public PatientsOfAFile, public ::testing::WithParamInterface<CancelCase> {};

// Cancel leaves the cancelled patient and those after it to the next run,
// which offers them and no other; a third run offers nothing.
TEST_P(CancelPartWay, OffersTheRestNextRun)
{
    const CancelCase& c = GetParam();
    PlaceAll({kCal, kDan, kEve}, watched + "/three.kjf", Today(8));
    std::vector<std::string> first, next;
    for (Act act : c.first) Answer(act, first);
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(first.size(), c.first.size());

    for (std::size_t i = 0; i < c.offeredNext.size(); ++i) Answer(Act::New, next);
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(next, c.offeredNext);
    const std::size_t skipped = static_cast<std::size_t>(std::count(c.first.begin(), c.first.end(), Act::Skip));
    EXPECT_EQ(PatientIds().size(), 3u - skipped);

    ASSERT_TRUE(Run(true));
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_EQ(PatientIds().size(), 3u - skipped);
}

INSTANTIATE_TEST_SUITE_P(Cases, CancelPartWay, ::testing::ValuesIn(kCancels),
                         [](const auto& info) { return std::string(info.param.name); });

struct FailingCase {
    const char* name;
    int answer; // to the question about the patient that failed
};

void PrintTo(const FailingCase& c, std::ostream* os) { *os << c.name; }

const FailingCase kFailing[] = {{"PassedOverForGood", kYes}, {"TriedAgain", kNo}};

class PatientThatFails : public PatientsOfAFile, public ::testing::WithParamInterface<FailingCase> {};

// A file of two stored patients, the first of which the store refuses: the
// other is imported once, and readings deleted since never return. The
// failure is asked about at each run until the clinic passes the patient
// over: No means "try again and ask again", never "ask never". Passed over
// for good, the patient is never tried again; else it comes in once the
// store takes it.
TEST_P(PatientThatFails, IsAskedAboutUntilPassedOverAndTheOthersAreNotTakenAgain)
{
    const FailingCase& c = GetParam();
    PlaceAnnAndCal();
    answers->On(MSG_AUTO_IMPORT_PATIENTS_FAILED, ModalAnswers::EndWith(c.answer));
    ASSERT_TRUE(Run(true));
    EXPECT_NE(Told(0).find("a.kjf: patient 1 of the file (Ann Able) could not be imported: "), std::string::npos)
        << Told(0);
    EXPECT_EQ(Told(0).find("patient 2"), std::string::npos) << Told(0);
    ASSERT_NE(Readings(cal), "");

    Execute("DELETE FROM DIARY_DATA");
    std::size_t from = answers->Runs().size();
    if (c.answer == kNo) answers->On(MSG_AUTO_IMPORT_PATIENTS_FAILED, ModalAnswers::EndWith(kNo));
    ASSERT_TRUE(Run(true));
    if (c.answer == kNo) {
        EXPECT_NE(Told(from).find("a.kjf: patient 1 of the file (Ann Able) could not be imported: "), std::string::npos)
            << Told(from);
    } else {
        EXPECT_EQ(Told(from), "");
    }
    EXPECT_EQ(Told(from).find("patient 2"), std::string::npos) << Told(from);
    EXPECT_EQ(Readings(cal), "");

    Execute("DROP TRIGGER refuse");
    from = answers->Runs().size();
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(Told(from), "");
    EXPECT_EQ(Readings(ann).empty(), c.answer == kYes);
    EXPECT_EQ(Readings(cal), "");
    EXPECT_EQ(answers->Unanswered(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PatientThatFails, ::testing::ValuesIn(kFailing),
                         [](const auto& info) { return std::string(info.param.name); });

// A patient whose data in the file are damaged is told once and never
// tried again: it is passed over as a damaged file is, the others come in.
TEST_F(PatientsOfAFile, APatientOfDamagedDataIsToldOnce)
{
    PlaceAll({kAnne, kCal}, dir.File("both.kjf"), Today(8));
    VelKjfFile::KjfFile both = ReadKjf(dir.File("both.kjf"));
    for (auto& entry : *both.patients.at(1).logbook) entry.m_szDate = "not a date";
    VelKjfFile::WriteKjfFile(watched + "/a.kjf", both);
    SetFileTime(watched + "/a.kjf", Today(8));
    const std::uint32_t ann = StorePatient(kAnne);
    const std::uint32_t cal = StorePatient(kCal);
    ASSERT_NE(ann * cal, 0u);
    answers->On(MSG_AUTO_IMPORT_PASSED_OVER, ModalAnswers::EndWith(kContinue));
    ASSERT_TRUE(Run(true));
    EXPECT_NE(Told(0).find("a.kjf: patient 2 of the file"), std::string::npos)
        << Told(0);
    EXPECT_NE(Told(0).find("passed over until a new copy"), std::string::npos) << Told(0);
    ASSERT_NE(Readings(ann), "");
    Execute("DELETE FROM DIARY_DATA");
    const std::size_t from = answers->Runs().size();
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(Told(from), "");
    EXPECT_EQ(Readings(ann), "");
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// Binds an empty folder over a subfolder while it lives, as a share that is
// not mounted for a run.
class EmptyMount {
public:
    EmptyMount(const std::string& empty, const std::string& over) : over_(over)
    {
        std::filesystem::create_directories(empty);
        mounted_ = ::mount(empty.c_str(), over.c_str(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~EmptyMount()
    {
        if (mounted_) ::umount2(over_.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }

private:
    std::string over_;
    bool mounted_ = false;
};

// A subfolder away for a run (an empty folder mounted over it) makes none
// of its files new: readings deleted since do not return once it is back.
TEST_F(PatientsOfAFile, ASubfolderAwayForARunIsNotForgotten)
{
    const std::string inSub = Stage(kAnne, 2, "ann.kjf");
    const std::string inTop = Stage(kCal, 2, "cal.kjf");
    const std::uint32_t ann = StorePatient(kAnne);
    const std::uint32_t cal = StorePatient(kCal);
    MoveIn(inSub, watched + "/sub/a.kjf", Today(8));
    MoveIn(inTop, watched + "/b.kjf", Today(9));
    ASSERT_TRUE(Run(true));
    ASSERT_NE(Readings(ann), "");
    ASSERT_NE(Readings(cal), "");
    Execute("DELETE FROM DIARY_DATA");
    {
        EmptyMount away(dir.File("empty"), watched + "/sub");
        if (!away.Mounted()) GTEST_SKIP() << "no bind mount here";
        ASSERT_TRUE(Run(true));
    }
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(Readings(ann), "");
    EXPECT_EQ(Readings(cal), "");
}

// A listing that fails part way (an I/O error of a share, thrown by the
// folder iterator's step) is told naming the folder; the program goes on,
// the files listed whole come in, and none of the failing folder's is
// claimed: the next run that lists it takes them.
TEST_F(PatientsOfAFile, AListingThatFailsPartWayIsTold)
{
    const std::string inSub = Stage(kAnne, 2, "ann.kjf");
    const std::string inTop = Stage(kCal, 2, "cal.kjf");
    const std::uint32_t ann = StorePatient(kAnne);
    const std::uint32_t cal = StorePatient(kCal);
    MoveIn(inSub, watched + "/sub/a.kjf", Today(8));
    std::ofstream(watched + "/sub/z.kjf") << "x";
    MoveIn(inTop, watched + "/b.kjf", Today(9));
    answers->On(MSG_AUTO_IMPORT_PASSED_OVER, ModalAnswers::EndWith(kContinue));
    {
        const std::string failing = watched + "/sub";
        auto_import_listing::ScopedLister faulty([failing](const std::string& folder, std::vector<std::string>& names) {
            std::error_code error;
            for (std::filesystem::directory_iterator at(folder, error), end; !error && at != end; at.increment(error)) {
                names.push_back(at->path().filename());
                if (folder == failing)
                    throw std::filesystem::filesystem_error("directory iterator cannot advance", folder,
                                                            std::make_error_code(std::errc::io_error));
            }
            return error;
        });
        ASSERT_TRUE(Run(true));
    }
    EXPECT_NE(Told(0).find(watched + "/sub: the folder could not be read (Input/output error)"), std::string::npos)
        << Told(0);
    EXPECT_EQ(Readings(ann), "");
    EXPECT_NE(Readings(cal), "");
    ASSERT_TRUE(Run(true));
    EXPECT_NE(Readings(ann), "");
}

struct UnreadableCase {
    const char* name;
    const char* folder; // below the watched folder; "" the folder itself
    bool silent;
};

void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

const UnreadableCase kUnreadable[] = {
    {"TheWatchedFolder", "", false},
    {"TheWatchedFolderAtTheStart", "", true},
    {"ASubfolder", "/sub", false},
};

class UnreadableFolder : public PatientsOfAFile, public ::testing::WithParamInterface<UnreadableCase> {};

// A folder the program may not read is told by its path, never taken for
// an empty one; once readable, its files come in.
TEST_P(UnreadableFolder, IsToldByItsPath)
{
    const UnreadableCase& c = GetParam();
    const std::string inSub = Stage(kAnne, 2, "ann.kjf");
    const std::uint32_t ann = StorePatient(kAnne);
    MoveIn(inSub, watched + "/sub/a.kjf", Today(8));
    const std::string folder = watched + c.folder;
    answers->On(MSG_AUTO_IMPORT_PASSED_OVER, ModalAnswers::EndWith(kContinue));
    ASSERT_EQ(::chmod(folder.c_str(), 0), 0);
    {
        beacon::testing::PermissionsBindThisThread bound;
        if (!bound.Ok()) GTEST_SKIP() << "permissions cannot bind this thread";
        ASSERT_TRUE(Run(c.silent));
    }
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    EXPECT_NE(Told(0).find(folder + ": the folder could not be read (Permission denied)"), std::string::npos)
        << Told(0);
    EXPECT_EQ(Readings(ann), "");
    ASSERT_TRUE(Run(true));
    EXPECT_NE(Readings(ann), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreadableFolder, ::testing::ValuesIn(kUnreadable),
                         [](const auto& info) { return std::string(info.param.name); });

// A clock that, asked the time for the first time, finishes the copy of a
// file into the watched folder: the automatic import first asks it when it
// logs what went wrong with its read of the unfinished file.
class CopyFinishingClock : public platform::sys::Clock {
public:
    CopyFinishingClock(std::string whole, std::string path) : whole_(std::move(whole)), path_(std::move(path)) {}
    SYSTEMTIME LocalTime() const override
    {
        if (!*finished_) {
            *finished_ = true;
            std::filesystem::rename(whole_, path_);
        }
        SYSTEMTIME time{};
        time.wYear = 2026;
        time.wMonth = 1;
        time.wDay = 1;
        return time;
    }
    bool Finished() const { return *finished_; }

private:
    std::string whole_, path_;
    std::shared_ptr<bool> finished_ = std::make_shared<bool>(false);
};

// A file still being copied in when it is read is not called damaged: the
// next run imports it whole.
TEST_F(PatientsOfAFile, AFileChangedWhileReadIsTakenUpLater)
{
    const std::string whole = Stage(kAnne, 2, "ann.kjf");
    SetFileTime(whole, Today(8)); // as a copy that keeps the time ends
    const std::uint32_t ann = StorePatient(kAnne);
    const std::string path = watched + "/a.kjf";
    std::ofstream(path).close(); // the copy has just begun
    SetFileTime(path, Today(8));
    answers->On(MSG_AUTO_IMPORT_PASSED_OVER, ModalAnswers::EndWith(kContinue));
    auto clock = std::make_shared<CopyFinishingClock>(whole, path);
    platform::sys::SetClock(clock);
    const bool ran = Run(true);
    LetAMinutePass();
    ASSERT_TRUE(ran);
    ASSERT_TRUE(clock->Finished());
    EXPECT_EQ(Told(0), "");
    ASSERT_TRUE(Run(true));
    EXPECT_NE(Readings(ann), "");
    EXPECT_EQ(Told(0), "");
}

// ---- one reading of a file's bytes -----------------------------------------

// What another process does to the file while the clinic chooses its patient.
enum class Meanwhile { OverwrittenInPlaceByCp, ReplacedByRename, Removed };

struct SnapshotCase {
    const char* name;
    bool automatic;
    Meanwhile meanwhile;
};

void PrintTo(const SnapshotCase& c, std::ostream* os) { *os << c.name; }

const SnapshotCase kSnapshots[] = {
    {"ByHandOverwrittenInPlace", false, Meanwhile::OverwrittenInPlaceByCp},
    {"ByHandReplaced", false, Meanwhile::ReplacedByRename},
    {"ByHandRemoved", false, Meanwhile::Removed},
    {"WatchedOverwrittenInPlace", true, Meanwhile::OverwrittenInPlaceByCp},
    {"WatchedReplaced", true, Meanwhile::ReplacedByRename},
    {"WatchedRemoved", true, Meanwhile::Removed},
};

class FileChangedWhileChoosing : public AutoImportRun, public ::testing::WithParamInterface<SnapshotCase> {};

// a.kjf holds Ann (Jan 3-5); while the clinic chooses her patient, another
// process puts Bob (Jan 20-22, a file of the same size) at a.kjf. What goes
// into Ann are the readings of the file that was identified, never Bob's;
// the watched folder offers Bob's file in the next run as the new file it is.
TEST_P(FileChangedWhileChoosing, MergesTheBytesThatWereIdentified)
{
    const SnapshotCase& c = GetParam();
    WriteFile(kAnnAble, Readings(3, 3));
    const std::string annFile = OutFile("ann.kjf");
    std::filesystem::rename(FilePath(), annFile);
    WriteFile(kBobBole, Readings(20, 3));
    const std::string bobFile = OutFile("bob.kjf");
    std::filesystem::rename(FilePath(), bobFile);
    ASSERT_EQ(std::filesystem::file_size(annFile), std::filesystem::file_size(bobFile));
    const std::uint32_t ann = StorePatient(kAnnAble);
    ASSERT_NE(ann, 0u);
    const std::string path = c.automatic ? watched + "/a.kjf" : FilePath();
    std::filesystem::copy_file(annFile, path);
    SetFileTime(path, Today(8));

    answers->On(CDlgPatientMismatch::IDD, [&](QDialog& dialog) {
        switch (c.meanwhile) {
        case Meanwhile::OverwrittenInPlaceByCp:
            ASSERT_EQ(std::system(("cp '" + bobFile + "' '" + path + "'").c_str()), 0);
            break;
        case Meanwhile::ReplacedByRename: std::filesystem::rename(bobFile, path); break;
        case Meanwhile::Removed: std::filesystem::remove(path); break;
        }
        answers->On(MSG_CONFIRM_IMPORT, ModalAnswers::EndWith(kYes));
        Click(dialog, CDlgPatientMismatch::IDC_IMPORT_INTO);
    });
    Summary summary;
    if (c.automatic) {
        ASSERT_TRUE(Run(false));
    } else {
        answers->Push(beacon_testing::ChooseFile(QStringLiteral("import.kjf"), QOut()));
        answers->On(CDlgImportSummary::IDD, ReadSummary(summary));
        CImport(&context, document.get(), nullptr).Import();
        EXPECT_EQ(summary.imported, "1");
    }
    const std::string annReadings = Readings(ann);
    EXPECT_EQ(std::count(annReadings.begin(), annReadings.end(), '='), 3) << annReadings;
    // Ann's days, 2024-01-03 to 05; none of Bob's, from 2024-01-20 (OLE day 45311).
    EXPECT_EQ(annReadings.rfind("45294.", 0), 0u) << annReadings;
    EXPECT_EQ(annReadings.find("4531"), std::string::npos) << annReadings;
    EXPECT_EQ(PatientIds().size(), 1u);
    EXPECT_EQ(answers->Unanswered(), 0u);
    if (!c.automatic) return;

    // The bytes now at a.kjf are a new file: offered once, as themselves.
    if (c.meanwhile != Meanwhile::Removed) SetFileTime(path, Today(9));
    std::vector<std::string> offered;
    if (c.meanwhile != Meanwhile::Removed)
        answers->On(CDlgPatientMismatch::IDD, [&offered](QDialog& dialog) {
            offered.push_back(Caption(dialog, CDlgPatientMismatch::IDC_NAME));
            Click(dialog, CDlgPatientMismatch::IDC_SKIP);
        });
    ASSERT_TRUE(Run(false));
    EXPECT_EQ(offered, c.meanwhile == Meanwhile::Removed ? std::vector<std::string>{}
                                                         : std::vector<std::string>{"Bob Bole"});
    EXPECT_EQ(Readings(ann), annReadings);
    EXPECT_EQ(answers->Unanswered(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileChangedWhileChoosing, ::testing::ValuesIn(kSnapshots),
                         [](const auto& info) { return std::string(info.param.name); });

// A file still being copied into the folder when a run starts is left for a
// later run without a word, and imported whole by the run after the copy.
TEST_F(PatientsOfAFile, AFileStillBeingCopiedInIsLeftUnsaid)
{
    const std::string whole = Stage(kAnne, 2, "ann.kjf");
    const std::uint32_t ann = StorePatient(kAnne);
    const std::string bytes = ImportExport::testing::FileBytes(whole);
    const std::string path = watched + "/a.kjf";
    later.reset(); // the run starts while the copy goes on
    std::ofstream(path, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    answers->On(MSG_AUTO_IMPORT_PASSED_OVER, ModalAnswers::EndWith(kContinue));
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(Told(0), "");
    EXPECT_EQ(Readings(ann), "");

    std::ofstream(path, std::ios::binary | std::ios::app) << bytes.substr(bytes.size() / 2);
    LetAMinutePass(); // the copy ended a while before the next run
    ASSERT_TRUE(Run(true));
    EXPECT_NE(Readings(ann), "");
    EXPECT_EQ(Told(0), "");
}

// One file under two names whose patient fails: the question lists that
// patient once, naming the file by both names; the answer holds for both.
TEST_F(PatientsOfAFile, AFailingPatientOfOneFileUnderTwoNamesIsAskedAboutOnce)
{
    PlaceAnnAndCal();
    ASSERT_EQ(::link((watched + "/a.kjf").c_str(), (watched + "/sub/b.kjf").c_str()), 0);
    answers->On(MSG_AUTO_IMPORT_PATIENTS_FAILED, ModalAnswers::EndWith(kYes));
    ASSERT_TRUE(Run(true));
    const std::string told = Told(0);
    const std::string line = "patient 1 of the file (Ann Able) could not be imported";
    ASSERT_NE(told.find(line), std::string::npos) << told;
    EXPECT_EQ(told.find(line), told.rfind(line)) << told;
    EXPECT_TRUE(told.rfind("a.kjf, b.kjf: ", 0) == 0 || told.rfind("b.kjf, a.kjf: ", 0) == 0) << told;
    EXPECT_NE(Readings(cal), "");

    // Passed over for good under both names.
    Execute("DROP TRIGGER refuse");
    const std::size_t from = answers->Runs().size();
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(Told(from), "");
    EXPECT_EQ(Readings(ann), "");
}

// Another process rewrites a.kjf all the while, Ann's file and Bob's by
// turns (of one size, each copy keeping its file's time, as "cp -p" does),
// and the runs forget what they took: whatever each run takes in, every
// patient gains only readings of its own file, and nothing is told.
TEST_F(PatientsOfAFile, AFileRewrittenAllTheWhileNeverMixesTwoPatients)
{
    WriteFile(kAnnAble, Readings(3, 3));
    const std::string annFile = OutFile("ann.kjf"), bobFile = OutFile("bob.kjf");
    std::filesystem::rename(FilePath(), annFile);
    WriteFile(kBobBole, Readings(20, 3));
    std::filesystem::rename(FilePath(), bobFile);
    ASSERT_EQ(std::filesystem::file_size(annFile), std::filesystem::file_size(bobFile));
    SetFileTime(annFile, Today(8));
    SetFileTime(bobFile, Today(8));
    const std::uint32_t ann = StorePatient(kAnnAble), bob = StorePatient(kBobBole);
    ASSERT_NE(ann * bob, 0u);
    const std::string path = watched + "/a.kjf";
    std::filesystem::copy_file(annFile, path);
    SetFileTime(path, Today(8));
    later.reset(); // the runs start while the other process writes
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        ::execl("/bin/sh", "sh", "-c", "while :; do cp -p \"$1\" \"$3\"; cp -p \"$2\" \"$3\"; done", "sh",
                bobFile.c_str(), annFile.c_str(), path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    for (int run = 0; run < 20; ++run) {
        Execute("DELETE FROM DIARY_DATA");
        platform::registry::RegKey key;
        ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kAutoImportKey, KEY_ALL_ACCESS), ERROR_SUCCESS);
        key.DeleteValue("ImportedFiles");
        key.DeleteValue("ImportedPatients");
        key.Close();
        std::filesystem::remove(AutoImportLedger::JournalPath());
        const std::size_t from = answers->Runs().size();
        ASSERT_TRUE(Run(true));
        EXPECT_EQ(Told(from), "");
        // Ann's days are 2024-01-03 to 05 (OLE days 45294 to 45296), Bob's from 45311.
        const std::string annReadings = Readings(ann), bobReadings = Readings(bob);
        EXPECT_EQ(annReadings.find("4531"), std::string::npos) << annReadings;
        EXPECT_EQ(bobReadings.find("4529"), std::string::npos) << bobReadings;
    }
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    EXPECT_EQ(answers->Unanswered(), 0u);
}

struct CorrectedCase {
    const char* name;
    int answer; // to the question about the failing patient
};

void PrintTo(const CorrectedCase& c, std::ostream* os) { *os << c.name; }

const CorrectedCase kCorrected[] = {{"AfterThePatientWasPassedOver", kYes}, {"AfterThePatientIsTriedAgain", kNo}};

class CorrectedCopy : public PatientsOfAFile, public ::testing::WithParamInterface<CorrectedCase> {};

// Ann's data fail, Cal comes in; the clinic deletes Cal's readings and
// places a corrected copy of the file (Ann mended, Cal as he was): Ann comes
// in from it, Cal's data, taken already, do not, so what the clinic deleted
// stays deleted.
TEST_P(CorrectedCopy, BringsBackNoDeletedReadingsOfTheOtherPatients)
{
    PlaceAnnAndCal();
    answers->On(MSG_AUTO_IMPORT_PATIENTS_FAILED, ModalAnswers::EndWith(GetParam().answer));
    ASSERT_TRUE(Run(true));
    ASSERT_NE(Readings(cal), "");
    ASSERT_EQ(Readings(ann), "");
    Execute("DROP TRIGGER refuse");
    Execute("DELETE FROM DIARY_DATA");

    VelKjfFile::KjfFile corrected = ReadKjf(watched + "/a.kjf");
    for (auto& entry : *corrected.patients.at(0).logbook) entry.m_szDate[entry.m_szDate.size() - 1] ^= 1;
    VelKjfFile::WriteKjfFile(watched + "/corrected.kjf", corrected);
    SetFileTime(watched + "/corrected.kjf", Today(9));
    const std::size_t from = answers->Runs().size();
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(Told(from), "");
    EXPECT_NE(Readings(ann), "");
    EXPECT_EQ(Readings(cal), "");
    EXPECT_EQ(answers->Unanswered(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, CorrectedCopy, ::testing::ValuesIn(kCorrected),
                         [](const auto& info) { return std::string(info.param.name); });

constexpr std::uint32_t MSG_AUTO_IMPORT_RECORD_UNWRITABLE = 0x4F2F006C;

// A stored reading the first reading of a file of Readings(3, n) overlaps:
// the same time and value with another event, which the merge asks about.
_S_DIARY_DATA OverlapOfFirstReading()
{
    _S_DIARY_DATA reading{};
    reading.dtDateTime = MakeDate(2024, 1, 3) + 8.0 / 24.0;
    reading.bGValue = 100.0;
    reading.eMealTag = VELORVIADATALib::TMBLK_BEFORE_BFAST;
    reading.eEvents[0] = static_cast<VELORVIADATALib::_E_EVENT>(1);
    return reading;
}
constexpr std::uint32_t MSG_AUTO_IMPORT_RECORD_UNREADABLE = 0x4F2F006D;

// The inserts of the runs of message `id` since run `from`, one text a run.
std::vector<std::string> InsertsOf(const ModalAnswers& answers, std::uint32_t id, std::size_t from = 0)
{
    std::vector<std::string> texts;
    for (std::size_t i = from; i < answers.Runs().size(); ++i)
        if (answers.Runs()[i].id == id) {
            std::string text;
            for (const std::string& insert : answers.Runs()[i].inserts) text += insert + "|";
            texts.push_back(text);
        }
    return texts;
}

// The record of taken files cannot be written after the file's readings
// went in (the patient was marked as being taken before they did): the
// clinic is told where the record is kept; the next run does not take the
// file again and tells once that the patient may not be whole; the stored
// readings are neither lost nor doubled.
TEST_F(PatientsOfAFile, ARecordThatCannotBeWrittenAfterTheReadingsWentIn)
{
    WriteFile(kAnne, Readings(3, 4));
    std::filesystem::rename(FilePath(), watched + "/a.kjf");
    SetFileTime(watched + "/a.kjf", Today(8));
    const std::uint32_t ann = StorePatient(kAnne);
    ASSERT_NE(ann, 0u);
    AddReadings(ann, {OverlapOfFirstReading()});
    const std::string journal = AutoImportLedger::JournalPath(), aside = journal + ".aside";
    answers->On(CDlgPatientMismatch::IDD, [](QDialog& dialog) { Click(dialog, CDlgPatientMismatch::IDC_IMPORT_INTO); });
    answers->On(MSG_CONFIRM_IMPORT, ModalAnswers::EndWith(kYes));
    // The record is a folder while the readings go in.
    answers->On(MSG_DATA_OVERLAP, [&journal, &aside](QDialog& dialog) {
        std::filesystem::rename(journal, aside);
        std::filesystem::create_directory(journal);
        ModalAnswers::EndWith(kNo)(dialog);
    });
    answers->On(MSG_AUTO_IMPORT_RECORD_UNWRITABLE, ModalAnswers::EndWith(kContinue));
    EXPECT_FALSE(Run(false));
    std::filesystem::remove(journal);
    std::filesystem::rename(aside, journal);
    const std::string stored = Readings(ann);
    EXPECT_EQ(std::count(stored.begin(), stored.end(), '='), 4) << stored;
    const std::vector<std::string> told = InsertsOf(*answers, MSG_AUTO_IMPORT_RECORD_UNWRITABLE);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(journal), std::string::npos) << told[0];

    std::size_t from = answers->Runs().size();
    answers->On(MSG_AUTO_IMPORT_PASSED_OVER, ModalAnswers::EndWith(kContinue));
    ASSERT_TRUE(Run(false));
    EXPECT_NE(Told(from).find("a.kjf: patient 1 of the file was imported by an automatic import that ended"),
              std::string::npos)
        << Told(from);
    EXPECT_EQ(Readings(ann), stored);
    from = answers->Runs().size();
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(Told(from), "");
    EXPECT_EQ(Readings(ann), stored);
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// The hive's folder cannot be written once the record is there: each run
// stops before any reading goes in and says the record cannot be written,
// naming its file; once it can, the file comes in once.
TEST_F(PatientsOfAFile, AnUnwritableRecordStopsTheImportBeforeTheMerge)
{
    ASSERT_TRUE(Run(true)); // the record is made
    PlaceAll({kCal}, watched + "/a.kjf", Today(8));
    const std::uint32_t cal = StorePatient(kCal);
    ASSERT_NE(cal, 0u);
    const std::string hive = platform::registry::HiveFilePath(platform::registry::Hive::Machine);
    const std::string folder = hive.substr(0, hive.rfind('/'));
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    for (bool silent : {true, false}) {
        beacon::testing::PermissionsBindThisThread bound;
        const std::size_t from = answers->Runs().size();
        answers->On(MSG_AUTO_IMPORT_RECORD_UNWRITABLE, ModalAnswers::EndWith(kContinue));
        EXPECT_FALSE(Run(silent));
        EXPECT_EQ(Readings(cal), "");
        const std::vector<std::string> told = InsertsOf(*answers, MSG_AUTO_IMPORT_RECORD_UNWRITABLE, from);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find(hive), std::string::npos) << told[0];
        EXPECT_EQ(InsertsOf(*answers, MSG_IMPORT_FAILED, from).size(), 0u);
    }
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    ASSERT_TRUE(Run(true));
    EXPECT_NE(Readings(cal), "");
    Execute("DELETE FROM DIARY_DATA");
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(Readings(cal), "");
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// A text of the record with a digit of its digest made a letter no digest holds.
std::string BreakADigestDigit(const std::string& text)
{
    for (std::size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 1)) {
        const std::string word = text.substr(at + 1, 64);
        if (word.size() == 64 && word.find_first_not_of("0123456789abcdef") == std::string::npos) {
            std::string edited = text;
            edited[at + 10] = 'g';
            return edited;
        }
    }
    return text;
}

// How the record of taken files was changed by hand.
struct HandEditCase {
    const char* name;
    std::string (*edit)(const std::string& text);
    bool timeBack; // the kept time set before the file's, as a later copy with an older time leaves it
};

void PrintTo(const HandEditCase& c, std::ostream* os) { *os << c.name; }

const HandEditCase kHandEdits[] = {
    {"TheLetterOfEachEntry", [](const std::string& text) { return "q" + text.substr(1); }, false},
    {"ADigestDigitOfEachEntry", BreakADigestDigit, false},
    {"ASizeWithALetter", [](const std::string& text) { return text.substr(0, 2) + "x" + text.substr(2); }, false},
    {"TheLetterWithTheKeptTimeGoneBack", [](const std::string& text) { return "q" + text.substr(1); }, true},
};

class HandEditedRecord : public PatientsOfAFile, public ::testing::WithParamInterface<HandEditCase> {};

// Entries of the record changed by hand so that they cannot be read are
// told once, and the files up to the kept time are not taken again: the
// readings deleted since stay deleted. A later file still comes in.
TEST_P(HandEditedRecord, IsToldOnceAndBringsNothingBack)
{
    PlaceAll({kAnne}, watched + "/a.kjf", Today(8));
    const std::uint32_t ann = StorePatient(kAnne);
    ASSERT_NE(ann, 0u);
    ASSERT_TRUE(Run(true));
    ASSERT_NE(Readings(ann), "");
    Execute("DELETE FROM DIARY_DATA");
    // Every line of the record but its first, which names the journal.
    std::vector<std::string> texts;
    {
        std::ifstream in(AutoImportLedger::JournalPath());
        std::string head;
        ASSERT_TRUE(std::getline(in, head));
        for (std::string line; std::getline(in, line);) texts.push_back(GetParam().edit(line));
        ASSERT_FALSE(texts.empty());
        std::ofstream out(AutoImportLedger::JournalPath(), std::ios::trunc);
        out << head << '\n';
        for (const std::string& text : texts) out << text << '\n';
    }
    if (GetParam().timeBack) SetLastTime(auto_import_time::Format(auto_import_time::FromFileTime({Today(7), 0})));
    PlaceAll({kCal}, watched + "/b.kjf", Today(9));
    const std::uint32_t cal = StorePatient(kCal);
    answers->On(MSG_AUTO_IMPORT_RECORD_UNREADABLE, ModalAnswers::EndWith(kContinue));
    ASSERT_TRUE(Run(true));
    const std::vector<std::string> told = InsertsOf(*answers, MSG_AUTO_IMPORT_RECORD_UNREADABLE);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(std::to_string(texts.size()) + " of its entries"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find(platform::registry::HiveFilePath(platform::registry::Hive::Machine)), std::string::npos);
    EXPECT_EQ(Readings(ann), "");
    EXPECT_NE(Readings(cal), "");
    for (const std::string& text : texts) EXPECT_NE(ErrorLog().find(text), std::string::npos) << text;

    Execute("DELETE FROM DIARY_DATA");
    const std::size_t from = answers->Runs().size();
    ASSERT_TRUE(Run(true));
    EXPECT_TRUE(InsertsOf(*answers, MSG_AUTO_IMPORT_RECORD_UNREADABLE, from).empty());
    EXPECT_EQ(Readings(ann), "");
    EXPECT_EQ(Readings(cal), "");
    EXPECT_EQ(answers->Unanswered(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, HandEditedRecord, ::testing::ValuesIn(kHandEdits),
                         [](const auto& info) { return std::string(info.param.name); });

// Where a second automatic import of the installation runs while the first
// waits.
enum class OtherImportRuns { AtThePatientDialog, WhileTheReadingsGoIn, AtTheFailedPatientQuestion };

struct InterleaveCase {
    const char* name;
    OtherImportRuns when;
    // A copy of Ann's file lies in a subfolder too; then what one import
    // found the other did to Ann is told. The first works from its own copy
    // of the file's bytes, so the second reads the file itself, the copy
    // being the same bytes.
    const char* told;
};

void PrintTo(const InterleaveCase& c, std::ostream* os) { *os << c.name; }

const InterleaveCase kInterleaved[] = {
    {"AtThePatientDialog", OtherImportRuns::AtThePatientDialog, nullptr},
    {"AtThePatientDialogWithACopy", OtherImportRuns::AtThePatientDialog,
     "a.kjf: patient 1 of the file was imported or passed over by another automatic import meanwhile"},
    {"WhileTheReadingsGoIn", OtherImportRuns::WhileTheReadingsGoIn, nullptr},
    {"WhileTheReadingsGoInWithACopy", OtherImportRuns::WhileTheReadingsGoIn,
     "a.kjf: patient 1 of the file is being imported by another automatic import that is still running"},
    {"AtTheFailedPatientQuestion", OtherImportRuns::AtTheFailedPatientQuestion, nullptr},
};

class TwoImportsAtOnce : public PatientsOfAFile, public ::testing::WithParamInterface<InterleaveCase> {};

// Two imports of one installation at once, the second running while the
// first waits: neither erases what the other recorded, no reading goes in
// twice, what the other took is told, and readings deleted afterwards never
// come back.
TEST_P(TwoImportsAtOnce, KeepEachOthersRecord)
{
    const OtherImportRuns when = GetParam().when;
    PlaceAll({kAnne}, watched + "/a.kjf", Today(8));
    if (GetParam().told) {
        std::filesystem::copy_file(watched + "/a.kjf", watched + "/sub/copy.kjf");
        SetFileTime(watched + "/sub/copy.kjf", Today(8) + 60);
    }
    PlaceAll({kCal}, watched + "/b.kjf", Today(9));
    const std::uint32_t ann = StorePatient(kAnne);
    const std::uint32_t cal = StorePatient(kCal);
    ASSERT_NE(ann * cal, 0u);
    answers->On(MSG_AUTO_IMPORT_PASSED_OVER, ModalAnswers::EndWith(kContinue));
    answers->On(MSG_AUTO_IMPORT_PASSED_OVER, ModalAnswers::EndWith(kContinue));
    switch (when) {
    case OtherImportRuns::AtThePatientDialog:
        answers->On(CDlgPatientMismatch::IDD, [this](QDialog& dialog) {
            Second();
            Click(dialog, CDlgPatientMismatch::IDC_IMPORT_INTO);
        });
        answers->On(MSG_CONFIRM_IMPORT, ModalAnswers::EndWith(kYes));
        break;
    case OtherImportRuns::WhileTheReadingsGoIn:
        AddReadings(ann, {OverlapOfFirstReading()});
        answers->On(CDlgPatientMismatch::IDD,
                    [](QDialog& dialog) { Click(dialog, CDlgPatientMismatch::IDC_IMPORT_INTO); });
        answers->On(MSG_CONFIRM_IMPORT, ModalAnswers::EndWith(kYes));
        answers->On(MSG_DATA_OVERLAP, [this](QDialog& dialog) {
            Second();
            ModalAnswers::EndWith(kNo)(dialog);
        });
        break;
    case OtherImportRuns::AtTheFailedPatientQuestion:
        // The store refuses Ann in the first import; it takes her again
        // while the clinic is asked, and the second import brings her in.
        Execute("CREATE TRIGGER refuse BEFORE INSERT ON DIARY_DATA WHEN NEW.InternalPatientID = " +
                std::to_string(ann) + " BEGIN SELECT RAISE(ABORT, 'refused'); END");
        answers->On(CDlgPatientMismatch::IDD,
                    [](QDialog& dialog) { Click(dialog, CDlgPatientMismatch::IDC_IMPORT_INTO); });
        answers->On(MSG_CONFIRM_IMPORT, ModalAnswers::EndWith(kYes));
        answers->On(CDlgPatientMismatch::IDD,
                    [](QDialog& dialog) { Click(dialog, CDlgPatientMismatch::IDC_IMPORT_INTO); });
        answers->On(MSG_CONFIRM_IMPORT, ModalAnswers::EndWith(kYes));
        answers->On(MSG_AUTO_IMPORT_PATIENTS_FAILED, [this](QDialog& dialog) {
            Execute("DROP TRIGGER refuse");
            Second();
            ModalAnswers::EndWith(kNo)(dialog);
        });
        break;
    }
    ASSERT_TRUE(Run(false));
    const std::string anns = Readings(ann), cals = Readings(cal);
    EXPECT_EQ(std::count(anns.begin(), anns.end(), '='), 2) << anns;
    EXPECT_EQ(std::count(cals.begin(), cals.end(), '='), 2) << cals;
    if (GetParam().told) {
        EXPECT_NE(Told(0).find(GetParam().told), std::string::npos) << Told(0);
    }

    // Deleted, nothing comes back, in either import's order.
    Execute("DELETE FROM DIARY_DATA");
    const std::size_t from = answers->Runs().size();
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(Readings(ann), "");
    EXPECT_EQ(Readings(cal), "");
    EXPECT_EQ(Told(from), "");
    EXPECT_EQ(answers->Unanswered(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoImportsAtOnce, ::testing::ValuesIn(kInterleaved),
                         [](const auto& info) { return std::string(info.param.name); });

struct SettledMeanwhileCase {
    const char* name;
    // The patient of y.kjf (Ann 1, Cal 2) at whose dialog the second import runs.
    int at;
    const char* told; // by the first import
};

void PrintTo(const SettledMeanwhileCase& c, std::ostream* os) { *os << c.name; }

const SettledMeanwhileCase kSettledMeanwhile[] = {
    {"BeforeItsTurn", 1, ""},
    {"WhileItsDialogIsOpen", 2,
     "y.kjf: patient 2 of the file was imported or passed over by another automatic import meanwhile"},
};

class PatientSettledMeanwhile : public PatientsOfAFile,
                                public ::testing::WithParamInterface<SettledMeanwhileCase> {};

// A second import of the installation (watching another folder) takes a
// file while the first waits at a patient dialog; the first's file holds a
// patient of the same data (Cal), which the first then does not merge
// again, told when it had offered him. Each import's patients stay in the
// record of taken patients: a later file of both patients' data brings back
// none of what was deleted.
TEST_P(PatientSettledMeanwhile, IsNotMergedAgainAndBothImportsKeepTheirPatients)
{
    const std::string other = dir.File("other");
    std::filesystem::create_directories(other);
    PlaceAll({kAnne, kCal}, other + "/x.kjf", Today(8));
    // Ann's readings a day moved, Cal's as they were: other bytes, one patient's data the same.
    VelKjfFile::KjfFile moved = ReadKjf(other + "/x.kjf");
    for (auto& entry : *moved.patients.at(0).logbook) entry.m_szDate[entry.m_szDate.size() - 1] ^= 1;
    VelKjfFile::WriteKjfFile(watched + "/y.kjf", moved);
    SetFileTime(watched + "/y.kjf", Today(8));
    const std::uint32_t ann = StorePatient(kAnne), cal = StorePatient(kCal);
    ASSERT_NE(ann * cal, 0u);
    for (int patient = 1; patient <= GetParam().at; ++patient) {
        answers->On(CDlgPatientMismatch::IDD, [this, &other, patient](QDialog& dialog) {
            if (patient == GetParam().at) {
                SetFolder(other);
                CImport second(&context, document.get(), nullptr);
                second.SetSilent(TRUE);
                EXPECT_NO_THROW(second.AutoImport());
                SetFolder(watched);
            }
            Click(dialog, CDlgPatientMismatch::IDC_IMPORT_INTO);
        });
        answers->On(MSG_CONFIRM_IMPORT, ModalAnswers::EndWith(kYes));
    }
    answers->On(MSG_AUTO_IMPORT_PASSED_OVER, ModalAnswers::EndWith(kContinue));
    ASSERT_TRUE(Run(false));
    EXPECT_EQ(answers->Unanswered(), 0u); // Cal of y.kjf was not offered after the second took him
    EXPECT_NE(Told(0).find(GetParam().told), std::string::npos) << Told(0);
    ASSERT_NE(Readings(ann), "");
    ASSERT_NE(Readings(cal), "");

    Execute("DELETE FROM DIARY_DATA");
    VelKjfFile::KjfFile both = ReadKjf(watched + "/y.kjf");
    std::swap(both.patients.at(0), both.patients.at(1));
    VelKjfFile::WriteKjfFile(watched + "/w.kjf", both);
    SetFileTime(watched + "/w.kjf", Today(9));
    const std::size_t from = answers->Runs().size();
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(Told(from), "");
    EXPECT_EQ(Readings(ann), "");
    EXPECT_EQ(Readings(cal), "");
    EXPECT_EQ(answers->Unanswered(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PatientSettledMeanwhile, ::testing::ValuesIn(kSettledMeanwhile),
                         [](const auto& info) { return std::string(info.param.name); });

// The first import marks Ann as being taken and waits at its question
// about overlapping readings; a second import meets the mark while the
// first still runs and leaves Ann to it, settling nothing. The first's
// merge then fails, and its No to the question about failed patients
// offers Ann again at the next start, where she comes in.
TEST_F(PatientsOfAFile, AMarkOfAnImportStillRunningIsLeftToIt)
{
    PlaceAll({kAnne}, watched + "/a.kjf", Today(8));
    const std::uint32_t ann = StorePatient(kAnne);
    ASSERT_NE(ann, 0u);
    AddReadings(ann, {OverlapOfFirstReading()});
    const std::string stored = Readings(ann);
    Execute("CREATE TRIGGER refuse BEFORE INSERT ON DIARY_DATA WHEN NEW.InternalPatientID = " + std::to_string(ann) +
            " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    answers->On(CDlgPatientMismatch::IDD, [](QDialog& dialog) { Click(dialog, CDlgPatientMismatch::IDC_IMPORT_INTO); });
    answers->On(MSG_CONFIRM_IMPORT, ModalAnswers::EndWith(kYes));
    answers->On(MSG_DATA_OVERLAP, [this](QDialog& dialog) {
        Second();
        ModalAnswers::EndWith(kNo)(dialog);
    });
    answers->On(MSG_AUTO_IMPORT_PASSED_OVER, ModalAnswers::EndWith(kContinue)); // the second's report
    answers->On(MSG_AUTO_IMPORT_PATIENTS_FAILED, ModalAnswers::EndWith(kNo));
    ASSERT_TRUE(Run(false));
    EXPECT_NE(Told(0).find("a.kjf: patient 1 of the file is being imported by another automatic import that is "
                           "still running"),
              std::string::npos)
        << Told(0);
    EXPECT_EQ(Readings(ann), stored);

    Execute("DROP TRIGGER refuse");
    answers->On(CDlgPatientMismatch::IDD, [](QDialog& dialog) { Click(dialog, CDlgPatientMismatch::IDC_IMPORT_INTO); });
    answers->On(MSG_CONFIRM_IMPORT, ModalAnswers::EndWith(kYes));
    answers->On(MSG_DATA_OVERLAP, ModalAnswers::EndWith(kNo));
    ASSERT_TRUE(Run(false));
    EXPECT_NE(Readings(ann), stored);
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// What is done to the file of an import that waits in another process.
enum class OwnerFile { Removed, ReplacedByACopy, Renamed };

struct OwnerFileCase {
    const char* name;
    OwnerFile what;
};

void PrintTo(const OwnerFileCase& c, std::ostream* os) { *os << c.name; }

const OwnerFileCase kOwnerFiles[] = {
    {"Removed", OwnerFile::Removed},
    {"ReplacedByACopy", OwnerFile::ReplacedByACopy},
    {"Renamed", OwnerFile::Renamed},
};

class OwnerFileOfAWaitingImport : public PatientsOfAFile, public ::testing::WithParamInterface<OwnerFileCase> {};

// An import in another process marks Ann as being taken and waits; its
// owner file is removed, replaced or renamed meanwhile. A run then leaves
// Ann to it as to any import that still runs, passing nothing over; the
// other's merge fails, it gives Ann back and ends, and the next run
// imports her.
TEST_P(OwnerFileOfAWaitingImport, IsNoProofThatItEnded)
{
    ASSERT_TRUE(Run(true)); // the record is made
    const std::string path = watched + "/a.kjf";
    PlaceAll({kAnne}, path, Today(8));
    const std::uint32_t ann = StorePatient(kAnne);
    ASSERT_NE(ann, 0u);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    const AutoImportLedger::Seen seen{static_cast<std::uint64_t>(info.st_size), info.st_mtim, info.st_ctim};
    const std::string digest = file_digest::OfCompoundFile(path);
    int said[2];
    ASSERT_EQ(::pipe(said), 0);
    beacon::testing::PausedProcess other([&](const std::function<void()>& pause) {
        ClaimOwner owner;
        DWORD error = 0;
        const std::string token = owner.Token(error) + "\n";
        AutoImportLedger ledger;
        bool claimed = false;
        if (error != 0 || ledger.Update([&](AutoImportLedger& l) {
                l.Record(path, seen, digest, {seen.size, false, {"o"}});
                std::string state;
                claimed = l.Claim(digest, seen.size, 1, 1, state, owner.Token(error));
            }) != 0 ||
            !claimed || ::write(said[1], token.data(), token.size()) != static_cast<ssize_t>(token.size()))
            return 1;
        pause();
        // Its merge failed: Ann is given back, as its No to the question does.
        if (ledger.Update([&](AutoImportLedger& l) { l.Release(digest, 1, "o", owner.Token(error)); }) != 0 ||
            error != 0)
            return 1;
        owner.NoMarkLeft();
        return 0;
    });
    ASSERT_TRUE(other.Paused());
    char token[17] = {};
    ASSERT_EQ(::read(said[0], token, 16), 16);
    ::close(said[0]);
    ::close(said[1]);
    const std::string file = ClaimOwner::Folder() + "/" + token;
    switch (GetParam().what) {
    case OwnerFile::Removed:
        std::filesystem::remove(file);
        break;
    case OwnerFile::ReplacedByACopy:
        std::filesystem::copy_file(file, file + ".copy");
        std::filesystem::rename(file + ".copy", file);
        break;
    case OwnerFile::Renamed:
        std::filesystem::rename(file, file + ".moved");
        break;
    }
    answers->On(MSG_AUTO_IMPORT_PASSED_OVER, ModalAnswers::EndWith(kContinue));
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(Told(0), "a.kjf: patient 1 of the file is being imported by another automatic import that is still "
                       "running, so it is left to that import.");
    EXPECT_EQ(Readings(ann), "");
    EXPECT_EQ(other.Resume(), 0);
    ASSERT_TRUE(Run(true));
    EXPECT_NE(Readings(ann), "");
    EXPECT_EQ(answers->Unanswered(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, OwnerFileOfAWaitingImport, ::testing::ValuesIn(kOwnerFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// The first import merges Ann of y.kjf and waits at Cal's dialog; the
// clinic deletes Ann's readings meanwhile, and a second import (watching
// another folder) meets Ann's same data in x.kjf: her data were settled as
// they went in, so the second does not bring them back.
TEST_F(PatientsOfAFile, APatientIsSettledAsSheIsMergedNotWhenHerFileIsDone)
{
    const std::string other = dir.File("other");
    std::filesystem::create_directories(other);
    PlaceAll({kAnne, kCal}, watched + "/y.kjf", Today(8));
    // Ann's data as in y.kjf, Cal's readings a day moved: other bytes.
    VelKjfFile::KjfFile moved = ReadKjf(watched + "/y.kjf");
    for (auto& entry : *moved.patients.at(1).logbook) entry.m_szDate[entry.m_szDate.size() - 1] ^= 1;
    VelKjfFile::WriteKjfFile(other + "/x.kjf", moved);
    SetFileTime(other + "/x.kjf", Today(8));
    const std::uint32_t ann = StorePatient(kAnne), cal = StorePatient(kCal);
    ASSERT_NE(ann * cal, 0u);
    answers->On(CDlgPatientMismatch::IDD, [](QDialog& dialog) { Click(dialog, CDlgPatientMismatch::IDC_IMPORT_INTO); });
    answers->On(MSG_CONFIRM_IMPORT, ModalAnswers::EndWith(kYes));
    answers->On(CDlgPatientMismatch::IDD, [this, &other, ann](QDialog& dialog) {
        EXPECT_NE(Readings(ann), "");
        Execute("DELETE FROM DIARY_DATA");
        SetFolder(other);
        Second();
        SetFolder(watched);
        Click(dialog, CDlgPatientMismatch::IDC_SKIP);
    });
    ASSERT_TRUE(Run(false));
    EXPECT_EQ(Readings(ann), "");
    EXPECT_NE(Readings(cal), ""); // the second's Cal, of other data
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// A text of the older record of settled patients changed by hand.
struct PatientsEditCase {
    const char* name;
    std::string (*edit)(const std::string& digest);
};

void PrintTo(const PatientsEditCase& c, std::ostream* os) { *os << c.name; }

const PatientsEditCase kPatientsEdits[] = {
    {"TheStateLetter", [](const std::string& digest) { return "x " + digest; }},
    {"TheDigestInCapitals",
     [](const std::string& digest) {
         std::string upper = digest;
         for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         return "t " + upper;
     }},
    {"ATrailingBlank", [](const std::string& digest) { return "t " + digest + " "; }},
};

class HandEditedPatientsRecord : public PatientsOfAFile, public ::testing::WithParamInterface<PatientsEditCase> {};

// An installation's record of settled patients names Cal's data (merged
// from a file since removed, his readings deleted since) in a text changed
// by hand: the text is told once, and a file of Ann's and Cal's data brings
// Ann in and not Cal.
TEST_P(HandEditedPatientsRecord, IsToldOnceAndItsPatientIsNotMergedAgain)
{
    PlaceAll({kAnne, kCal}, watched + "/a.kjf", Today(8));
    const std::uint32_t ann = StorePatient(kAnne), cal = StorePatient(kCal);
    ASSERT_NE(ann * cal, 0u);
    const std::vector<std::string> digests = patient_digest::OfFile(watched + "/a.kjf");
    ASSERT_EQ(digests.size(), 2u);
    const std::string edited = GetParam().edit(digests[1]);
    {
        platform::registry::RegKey key;
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kAutoImportKey), ERROR_SUCCESS);
        ASSERT_EQ(key.SetMultiString("ImportedFiles", {"b 1 " + std::string(64, '0') + " i"}), ERROR_SUCCESS);
        ASSERT_EQ(key.SetMultiString("ImportedPatients", {edited}), ERROR_SUCCESS);
        ASSERT_EQ(key.Close(), ERROR_SUCCESS);
    }
    answers->On(MSG_AUTO_IMPORT_RECORD_UNREADABLE, ModalAnswers::EndWith(kContinue));
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(InsertsOf(*answers, MSG_AUTO_IMPORT_RECORD_UNREADABLE).size(), 1u);
    EXPECT_NE(ErrorLog().find(edited), std::string::npos) << ErrorLog();
    EXPECT_NE(Readings(ann), "");
    EXPECT_EQ(Readings(cal), "");

    Execute("DELETE FROM DIARY_DATA");
    const std::size_t from = answers->Runs().size();
    ASSERT_TRUE(Run(true));
    EXPECT_TRUE(InsertsOf(*answers, MSG_AUTO_IMPORT_RECORD_UNREADABLE, from).empty());
    EXPECT_EQ(Readings(ann), "");
    EXPECT_EQ(Readings(cal), "");
    EXPECT_EQ(answers->Unanswered(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, HandEditedPatientsRecord, ::testing::ValuesIn(kPatientsEdits),
                         [](const auto& info) { return std::string(info.param.name); });

constexpr std::uint32_t MSG_AUTO_IMPORT_TIME_UNWRITTEN = 0x4F2F0069;

// Another program holds the hive's lock past the wait for a whole run (a
// start stopped in a write of its settings): the patients of both files
// are merged and none is asked about as failed; the time of the file
// imported last, which cannot be written, is told once and logged once, and
// only the first patient waits for the lock. The record keeps the files
// from coming back.
TEST_F(PatientsOfAFile, ATimeThatCannotBeWrittenIsToldOnceAndThePatientsStayMerged)
{
    ASSERT_TRUE(Run(true)); // the record is made
    PlaceAll({kAnne, kCal}, watched + "/a.kjf", Today(8));
    PlaceAll({kDan}, watched + "/b.kjf", Today(9));
    const std::uint32_t ann = StorePatient(kAnne), cal = StorePatient(kCal), dan = StorePatient(kDan);
    ASSERT_NE(ann * cal * dan, 0u);
    const std::string before = LastTime();
    const std::string lockPath = platform::registry::HiveFilePath(platform::registry::Hive::Machine) + ".lock";
    beacon::testing::PausedProcess holder([&lockPath](const std::function<void()>& pause) {
        const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return 1;
        pause();
        return 0;
    });
    ASSERT_TRUE(holder.Paused());
    {
        beacon::testing::ScopedEnv wait("BEACON_LOCK_WAIT_MS", "200");
        answers->On(MSG_AUTO_IMPORT_TIME_UNWRITTEN, ModalAnswers::EndWith(kContinue));
        ASSERT_TRUE(Run(true));
    }
    holder.Kill();
    EXPECT_NE(Readings(ann), "");
    EXPECT_NE(Readings(cal), "");
    EXPECT_NE(Readings(dan), "");
    EXPECT_EQ(PassedOver(*answers, 0), "");
    const std::vector<std::string> told = InsertsOf(*answers, MSG_AUTO_IMPORT_TIME_UNWRITTEN);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("0xCF1F0008"), std::string::npos) << told[0];
    EXPECT_EQ(LastTime(), before);
    const std::string log = ErrorLog(), line = "The time of the file imported last cannot be written";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << log;
    const std::string waited = "COrvRegistry::SetValue";
    EXPECT_EQ(log.find(waited), log.rfind(waited)) << log;
    EXPECT_EQ(answers->Unanswered(), 0u);

    Execute("DELETE FROM DIARY_DATA");
    const std::size_t from = answers->Runs().size();
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(Readings(ann) + Readings(cal) + Readings(dan), "");
    EXPECT_EQ(answers->Runs().size(), from);
}

// Another import holds the record's lock past the wait (a start stopped in
// a step): the run ends saying which lock is held, and merges nothing; once
// the lock is let go, the file comes in.
TEST_F(PatientsOfAFile, ARecordLockHeldPastTheWaitIsToldAndNothingIsMerged)
{
    PlaceAll({kCal}, watched + "/a.kjf", Today(8));
    const std::uint32_t cal = StorePatient(kCal);
    ASSERT_NE(cal, 0u);
    AutoImportLedger::SetLockWait(50);
    {
        platform::sys::ExclusiveFileLock held(AutoImportLedger::LockPath());
        ASSERT_EQ(held.Error(), 0u);
        answers->On(MSG_AUTO_IMPORT_RECORD_UNWRITABLE, ModalAnswers::EndWith(kContinue));
        EXPECT_FALSE(Run(true));
    }
    AutoImportLedger::SetLockWait(-1);
    const std::vector<std::string> told = InsertsOf(*answers, MSG_AUTO_IMPORT_RECORD_UNWRITABLE);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(AutoImportLedger::LockPath()), std::string::npos) << told[0];
    EXPECT_EQ(Readings(cal), "");
    ASSERT_TRUE(Run(true));
    EXPECT_NE(Readings(cal), "");
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// A file another program holds open for writing, chosen by hand, is told as
// in use; the automatic import passes it by without a word but says so in
// the error log, once a run. Closed, it comes in either way.
TEST_F(PatientsOfAFile, AFileHeldOpenForWritingIsToldAsInUse)
{
    PlaceAll({kAnne}, watched + "/a.kjf", Today(8));
    const std::uint32_t ann = StorePatient(kAnne);
    ASSERT_NE(ann, 0u);
    const std::string path = watched + "/a.kjf";
    const int writer = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(Told(0), "");
    EXPECT_EQ(Readings(ann), "");
    const std::string line = "A file in use by another program is left for the next start: " + path;
    const std::string log = ErrorLog();
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << log;

    std::filesystem::copy_file(path, FilePath(), std::filesystem::copy_options::overwrite_existing);
    const int byHand = ::open(FilePath().c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(byHand, 0);
    answers->On(static_cast<std::uint32_t>(VELIMPORTEXPORTLib::E_IMX_ACCESS_DENIED),
                ModalAnswers::EndWith(kContinue));
    Summary summary;
    RunImport({}, summary);
    EXPECT_EQ(Readings(ann), "");
    EXPECT_EQ(answers->Unanswered(), 0u);
    ::close(byHand);
    ::close(writer);
    ASSERT_TRUE(Run(true));
    EXPECT_NE(Readings(ann), "");
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// A copy of a file that cannot be made (a limit on file sizes stands in for
// a full disk) is told once; nothing of the file is imported or recorded
// without its digest, the record reads back whole at the next start, and the
// file comes in once the copy can be made.
TEST_F(PatientsOfAFile, AFileWhoseCopyCannotBeMadeIsToldAndTakenLater)
{
    ASSERT_TRUE(Run(true)); // the record is made
    PlaceAll({kAnne}, watched + "/a.kjf", Today(8));
    const std::uint32_t ann = StorePatient(kAnne);
    ASSERT_NE(ann, 0u);
    const auto size = std::filesystem::file_size(watched + "/a.kjf");
    answers->On(MSG_AUTO_IMPORT_PASSED_OVER, ModalAnswers::EndWith(kContinue));
    {
        struct sigaction ignore {}, before {};
        ignore.sa_handler = SIG_IGN;
        ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &before), 0);
        rlimit was{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
        rlimit small = was;
        small.rlim_cur = static_cast<rlim_t>(size - 512);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool ran = Run(true);
        ::setrlimit(RLIMIT_FSIZE, &was);
        ::sigaction(SIGXFSZ, &before, nullptr);
        ASSERT_TRUE(ran);
    }
    EXPECT_EQ(Told(0), "a.kjf: the file could not be read (File too large). It is taken again by the next automatic "
                       "import.");
    EXPECT_EQ(Readings(ann), "");
    AutoImportLedger ledger;
    long error = 0;
    ASSERT_TRUE(ledger.Load(error));
    EXPECT_TRUE(ledger.Unreadable().empty());
    const std::size_t from = answers->Runs().size();
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(Told(from), "");
    const std::string stored = Readings(ann);
    EXPECT_EQ(std::count(stored.begin(), stored.end(), '='), 2) << stored;
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// How the first import of Ann ended, at one write step of hers after another.
enum class Ending {
    RecordUnwritableAfterTheMerge, // no kill: the record step after the merge fails
    KilledAtTheClaim,              // a real kill after her claim, before the merge's commit
    KilledAfterTheCommit,          // a real kill after the merge's commit, before the next record step
    KilledAtARecordWrite,          // a real kill at the record's write (or flush) number `write` of the run
    RecordWriteFails,              // the record's write (or flush) number `write` fails with `error`
    PowerCutAtARecordWrite,        // a kill there, and what the record had not flushed is lost
};

struct EndedCase {
    const char* name;
    Ending ending;
    bool merged;   // her data went in
    int write = 0; // KilledAtARecordWrite: the record's write or flush, counted from 1, it ends at
    bool settled = false; // her data's settle reached the record: nothing is left to tell
    DWORD error = ERROR_SUCCESS; // RecordWriteFails: the error
    std::uint64_t cut = 0;       // RecordWriteFails at a flush: the last bytes written that did not reach the disk
    // The first run tells that the record could not be written.
    bool toldUnwritable = false;
    bool otherFileFirst = false; // b.kjf comes in older than a.kjf: the next run meets her there first
};

void PrintTo(const EndedCase& c, std::ostream* os) { *os << c.name; }

const EndedCase kEnded[] = {
    {"RecordUnwritableAfterTheMerge", Ending::RecordUnwritableAfterTheMerge, true},
    {"KilledAtTheClaim", Ending::KilledAtTheClaim, false},
    {"KilledAfterTheCommit", Ending::KilledAfterTheCommit, true},
    // The record's writes and flushes of the run, in order: its head made
    // anew (1); her claim written (2), flushed (3); after the merge's commit
    // her settle written (4, flushed with the next); the take of a.kjf
    // written (5), flushed (6).
    {"KilledBeforeTheRecordIsMade", Ending::KilledAtARecordWrite, false, 1},
    {"KilledAtTheClaimsWrite", Ending::KilledAtARecordWrite, false, 2},
    {"KilledAtTheClaimsFlush", Ending::KilledAtARecordWrite, false, 3},
    {"KilledAtTheSettlesWrite", Ending::KilledAtARecordWrite, true, 4},
    {"KilledAtTheSettlesWriteHerOtherFileFirst", Ending::KilledAtARecordWrite, true, 4, false, ERROR_SUCCESS, 0,
     false, true},
    {"KilledAtTheTakesWrite", Ending::KilledAtARecordWrite, true, 5, true},
    {"KilledAtTheTakesFlush", Ending::KilledAtARecordWrite, true, 6, true},
    {"TheRecordMadeAnewFails", Ending::RecordWriteFails, false, 1, false, ERROR_GEN_FAILURE, 0, true},
    {"TheClaimsWriteFails", Ending::RecordWriteFails, false, 2, false, ERROR_DISK_FULL, 0, true},
    {"TheClaimsFlushFails", Ending::RecordWriteFails, false, 3, false, ERROR_GEN_FAILURE, 0, true},
    {"TheClaimIsWrittenShort", Ending::RecordWriteFails, false, 3, false, ERROR_DISK_FULL, 9, true},
    {"TheSettlesWriteFails", Ending::RecordWriteFails, true, 4, false, ERROR_DISK_FULL, 0, true},
    {"TheTakesWriteFails", Ending::RecordWriteFails, true, 5, true, ERROR_GEN_FAILURE, 0, true},
    {"TheTakesFlushFails", Ending::RecordWriteFails, true, 6, true, ERROR_DISK_FULL, 0, true},
    {"TheTakeIsWrittenShort", Ending::RecordWriteFails, true, 6, true, ERROR_GEN_FAILURE, 9, true},
    // Flushed by then: the record made anew (seen at write 2) and the claim (seen at write 3).
    {"PowerCutAtTheClaimsFlush", Ending::PowerCutAtARecordWrite, false, 3},
    {"PowerCutAtTheTakesWrite", Ending::PowerCutAtARecordWrite, true, 5},
    {"PowerCutAtTheTakesFlush", Ending::PowerCutAtARecordWrite, true, 6},
};

class EndedImport : public PatientsOfAFile, public ::testing::WithParamInterface<EndedCase> {};

// The first import of a.kjf (Ann) ends at one of her write steps. The clinic
// then deletes her readings; her same data come again in b.kjf (beside Cal),
// in a byte copy of a.kjf, and in a.kjf itself. Merged before the end, they
// never come back and the clinic is told once why; not merged, she is
// offered again and comes in once; Cal comes in either way.
TEST_P(EndedImport, NeverBringsBackHerDeletedReadingsNorLosesHerInSilence)
{
    const EndedCase& c = GetParam();
    const std::string a = watched + "/a.kjf";
    PlaceAnnTwice(a, OutFile("b.kjf"));
    SetFileTime(a, Today(8));
    std::filesystem::copy_file(a, OutFile("c.kjf"));
    ann = StorePatient(kAnne);
    cal = StorePatient(kCal);
    ASSERT_NE(ann * cal, 0u);
    AddReadings(ann, {OverlapOfFirstReading()});
    const std::string journal = AutoImportLedger::JournalPath(), aside = journal + ".aside";
    switch (c.ending) {
    case Ending::RecordUnwritableAfterTheMerge:
        answers->On(MSG_DATA_OVERLAP, [&journal, &aside](QDialog& dialog) {
            std::filesystem::rename(journal, aside);
            std::filesystem::create_directory(journal);
            ModalAnswers::EndWith(kNo)(dialog);
        });
        answers->On(MSG_AUTO_IMPORT_RECORD_UNWRITABLE, ModalAnswers::EndWith(kContinue));
        EXPECT_FALSE(Run(true));
        std::filesystem::remove(journal);
        std::filesystem::rename(aside, journal);
        break;
    case Ending::KilledAtTheClaim:
    case Ending::KilledAfterTheCommit:
        KillRunInHerMerge(c.ending == Ending::KilledAfterTheCommit);
        break;
    case Ending::RecordWriteFails: {
        int writes = 0;
        platform::sys::ScopedFileFault fault(
            [&](platform::sys::FileOperation operation, const std::string& from, const std::string&) {
                if (operation != platform::sys::FileOperation::Write || from != journal || ++writes != c.write)
                    return static_cast<DWORD>(ERROR_SUCCESS);
                // A write that got only part way before the disk refused the rest.
                if (c.cut) std::filesystem::resize_file(journal, std::filesystem::file_size(journal) - c.cut);
                return c.error;
            });
        answers->On(MSG_DATA_OVERLAP, ModalAnswers::EndWith(kNo));
        answers->On(MSG_AUTO_IMPORT_RECORD_UNWRITABLE, ModalAnswers::EndWith(kContinue));
        const std::size_t runs = answers->Runs().size();
        Run(true);
        EXPECT_EQ(writes >= c.write, true);
        bool toldUnwritable = false;
        for (std::size_t i = runs; i < answers->Runs().size(); ++i)
            toldUnwritable = toldUnwritable || answers->Runs()[i].id == MSG_AUTO_IMPORT_RECORD_UNWRITABLE;
        EXPECT_EQ(toldUnwritable, c.toldUnwritable);
        break;
    }
    case Ending::KilledAtARecordWrite:
    case Ending::PowerCutAtARecordWrite: {
        // What the record holds at each of its writes, for the power cut to go back to.
        const std::string seen = dir.File("seen-");
        beacon::testing::PausedProcess first([this, &c, &journal, &seen](const std::function<void()>& pause) {
            int writes = 0;
            platform::sys::ScopedFileFault fault(
                [&](platform::sys::FileOperation operation, const std::string& from, const std::string&) {
                    if (operation == platform::sys::FileOperation::Write && from == journal) {
                        if (std::filesystem::exists(journal))
                            std::filesystem::copy_file(journal, seen + std::to_string(writes + 1));
                        if (++writes == c.write) pause();
                    }
                    return static_cast<DWORD>(ERROR_SUCCESS);
                });
            answers->On(MSG_DATA_OVERLAP, ModalAnswers::EndWith(kNo));
            return Run(true) ? 0 : 1;
        });
        ASSERT_TRUE(first.Paused());
        first.Kill();
        if (c.ending == Ending::PowerCutAtARecordWrite)
            std::filesystem::copy_file(seen + (c.write == 3 ? "2" : "3"), journal,
                                       std::filesystem::copy_options::overwrite_existing);
        std::ifstream in(journal);
        const std::string record{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(record.find("\np t ") != std::string::npos, c.settled) << record;
        break;
    }
    }
    EXPECT_EQ(Count(ann), c.merged ? 4u : 1u);
    Execute("DELETE FROM DIARY_DATA WHERE InternalPatientID = " + std::to_string(ann));
    MoveIn(OutFile("b.kjf"), watched + "/b.kjf", Today(c.otherFileFirst ? 7 : 9));
    MoveIn(OutFile("c.kjf"), watched + "/sub/c.kjf", Today(10));
    answers->On(MSG_AUTO_IMPORT_PASSED_OVER, ModalAnswers::EndWith(kContinue));
    std::size_t from = answers->Runs().size();
    ASSERT_TRUE(Run(true));
    const std::string told = Told(from);
    if (c.settled) {
        EXPECT_EQ(told, "");
        EXPECT_EQ(Count(ann), 0u);
    } else if (c.merged) {
        // Every file of the run that holds her data is named, once.
        EXPECT_EQ(told, std::string(c.otherFileFirst ? "b.kjf, a.kjf" : "a.kjf, b.kjf") +
                            ": patient 1 of the file was imported by an automatic import that ended "
                            "before it could record that. The patient's readings from it are in, so it is not "
                            "imported again.");
        EXPECT_EQ(Count(ann), 0u);
    } else {
        EXPECT_EQ(told, "");
        EXPECT_EQ(Count(ann), 4u); // offered again, merged once
        Execute("DELETE FROM DIARY_DATA WHERE InternalPatientID = " + std::to_string(ann));
    }
    EXPECT_EQ(Count(cal), 2u);
    from = answers->Runs().size();
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(Told(from), "");
    EXPECT_EQ(Count(ann), 0u);
    EXPECT_EQ(Count(cal), 2u);
    if (c.merged) {
        EXPECT_EQ(answers->Unanswered(), 0u);
    }
    // The record reads whole from a fresh start.
    AutoImportLedger fresh;
    long error = 0;
    EXPECT_TRUE(fresh.Load(error)) << error;
    EXPECT_EQ(fresh.Unreadable(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Cases, EndedImport, ::testing::ValuesIn(kEnded),
                         [](const auto& info) { return std::string(info.param.name); });

// While the first import is inside Ann's merge of y.kjf (at its overlap
// question), a second import watching another folder meets her same data in
// x.kjf beside Cal: it leaves her to the first, says so, and takes Cal. The
// clinic then deletes her readings: no later run brings them back.
TEST_F(PatientsOfAFile, HerDataClaimedInOneFileAreLeftInAnotherWhileTheClaimRuns)
{
    const std::string other = dir.File("other");
    std::filesystem::create_directories(other);
    PlaceAnnTwice(watched + "/y.kjf", other + "/x.kjf");
    SetFileTime(watched + "/y.kjf", Today(8));
    SetFileTime(other + "/x.kjf", Today(8));
    ann = StorePatient(kAnne);
    cal = StorePatient(kCal);
    ASSERT_NE(ann * cal, 0u);
    AddReadings(ann, {OverlapOfFirstReading()});
    std::string told;
    answers->On(MSG_DATA_OVERLAP, [&](QDialog& dialog) {
        const std::size_t from = answers->Runs().size();
        answers->On(MSG_AUTO_IMPORT_PASSED_OVER, ModalAnswers::EndWith(kContinue));
        SetFolder(other);
        Second();
        SetFolder(watched);
        told = Told(from);
        ModalAnswers::EndWith(kNo)(dialog);
    });
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(told, "x.kjf: patient 1 of the file is being imported by another automatic import that is still "
                    "running, so it is left to that import.");
    const std::string merged = Readings(ann);
    EXPECT_EQ(std::count(merged.begin(), merged.end(), '='), 4) << merged;
    EXPECT_NE(Readings(cal), "");
    Execute("DELETE FROM DIARY_DATA WHERE InternalPatientID = " + std::to_string(ann));
    for (const std::string& folder : {other, watched}) {
        SetFolder(folder);
        ASSERT_TRUE(Run(true));
        EXPECT_EQ(Readings(ann), "");
    }
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// What came before Ann's same data arrive in the watched folder beside Cal.
enum class Before {
    MergedByHand,          // a.kjf imported by hand into her
    ByHandWhileClaimed,    // b.kjf imported by hand while an automatic import claims her data
    EndedMarkWithoutClaim, // a record of an earlier version: her mark in a.kjf by an import that ended, no claim
    OlderMarkWithoutOwner, // the same with a mark of the older form, naming no import
};

struct SameDataCase {
    const char* name;
    Before before;
    const char* told; // the report of files passed over at the run after the clinic's delete
    const char* logged;
};

void PrintTo(const SameDataCase& c, std::ostream* os) { *os << c.name; }

const char kSettledBefore[] = "Patient 1 of the file holds data settled before and is not taken again [";
const char kCannotBeTold[] =
    "a.kjf: patient 1 of the file was being imported by an import that ended before it was done, "
    "and whether its readings went in cannot be told. It is not imported again. A patient made new for it is stored "
    "with all of its readings or not at all: look for the patient, and import the file by hand if the patient or "
    "some of its readings are missing.";

const SameDataCase kSameData[] = {
    {"MergedByHand", Before::MergedByHand, "", kSettledBefore},
    {"ByHandWhileClaimed", Before::ByHandWhileClaimed, "", kSettledBefore},
    {"EndedMarkWithoutClaim", Before::EndedMarkWithoutClaim, kCannotBeTold, kSettledBefore},
    {"OlderMarkWithoutOwner", Before::OlderMarkWithoutOwner, kCannotBeTold, kSettledBefore},
};

class SameDataAgain : public PatientsOfAFile, public ::testing::WithParamInterface<SameDataCase> {
protected:
    // A record as an earlier version left it: a.kjf's Ann marked as being
    // taken by `owner`, with no claim naming her data.
    void MarkWithoutClaim(const std::string& path, const std::string& owner)
    {
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        const AutoImportLedger::Seen seen{static_cast<std::uint64_t>(info.st_size), info.st_mtim, info.st_ctim};
        const std::string digest = file_digest::OfCompoundFile(path);
        AutoImportLedger ledger;
        bool claimed = false;
        ASSERT_EQ(ledger.Update([&](AutoImportLedger& l) {
            l.Record(path, seen, digest, {seen.size, false, {"o"}});
            std::string state;
            claimed = l.Claim(digest, seen.size, 1, 1, state, owner);
        }),
                  0);
        ASSERT_TRUE(claimed);
    }
};

// Ann's data came in by hand, or a mark of an earlier version names her;
// the clinic deletes her readings and her same data arrive beside Cal. No
// import brings the deleted readings back: the import by hand notes what
// it merged and leaves her to an automatic import that claims her data,
// telling why in its summary; a mark no claim named is told as one whose
// merge cannot be known. Cal comes in.
TEST_P(SameDataAgain, BringsBackNoReadingTheClinicDeleted)
{
    const SameDataCase& c = GetParam();
    PlaceAnnTwice(OutFile("a.kjf"), OutFile("b.kjf"));
    StoreAnnAndCal();
    switch (c.before) {
    case Before::MergedByHand: {
        Seen seen;
        Summary summary;
        RunImport({Target(Act::ImportFirst, seen)}, summary, QStringLiteral("a.kjf"));
        EXPECT_EQ(summary.imported, "1");
        EXPECT_EQ(Count(ann), 4u);
        break;
    }
    case Before::ByHandWhileClaimed: {
        // The automatic import asks about Ann's overlapping reading inside
        // her merge, her data claimed; the clinic imports b.kjf by hand meanwhile.
        MoveIn(OutFile("a.kjf"), watched + "/a.kjf", Today(8));
        AddReadings(ann, {OverlapOfFirstReading()});
        Seen annSeen, calSeen;
        Summary summary;
        bool byHand = false;
        answers->On(MSG_DATA_OVERLAP, [&](QDialog& dialog) {
            if (!byHand) {
                byHand = true;
                RunImport({Target(Act::ImportFirst, annSeen), Target(Act::ImportFirst, calSeen)}, summary,
                          QStringLiteral("b.kjf"));
                EXPECT_EQ(Count(ann), 1u);
            }
            ModalAnswers::EndWith(kNo)(dialog);
        });
        ASSERT_TRUE(Run(true));
        EXPECT_EQ(summary.imported, "1");
        EXPECT_EQ(summary.failures,
                  std::vector<std::string>{"patient 1 of the file (Ann Able) could not be imported: another import "
                                           "is importing its data now; import the file again later"});
        EXPECT_LE(summary.width, 1024) << "the summary fits the smallest screen";
        EXPECT_EQ(Count(ann), 4u);
        EXPECT_EQ(Count(cal), 2u);
        break;
    }
    case Before::EndedMarkWithoutClaim:
    case Before::OlderMarkWithoutOwner: {
        MoveIn(OutFile("a.kjf"), watched + "/a.kjf", Today(8));
        std::string owner;
        if (c.before == Before::EndedMarkWithoutClaim) {
            // Its file stays, unlocked, as the proof that it ended.
            ClaimOwner ended;
            DWORD error = 0;
            owner = ended.Token(error);
            ASSERT_EQ(error, 0u);
        }
        MarkWithoutClaim(watched + "/a.kjf", owner);
        break;
    }
    }
    Execute("DELETE FROM DIARY_DATA WHERE InternalPatientID = " + std::to_string(ann));
    MoveIn(OutFile("b.kjf"), watched + "/b.kjf", Today(9));
    answers->On(MSG_AUTO_IMPORT_PASSED_OVER, ModalAnswers::EndWith(kContinue));
    const std::size_t from = answers->Runs().size();
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(Told(from), c.told);
    EXPECT_EQ(Count(ann), 0u);
    EXPECT_EQ(Count(cal), 2u);
    const std::string log = ErrorLog();
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_EQ(log.find("ended before her data went in"), std::string::npos) << log;
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(Count(ann), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SameDataAgain, ::testing::ValuesIn(kSameData),
                         [](const auto& info) { return std::string(info.param.name); });

// By hand (--gtest_also_run_disabled_tests; BEACON_KILL_ROUNDS rounds, 40
// by default): the first import of a.kjf and b.kjf, both holding Ann's same
// data, is killed at a random moment of its run; the clinic deletes her
// readings; two more runs go through both files. Counts the rounds in which
// her merge went in before the kill, and those in which a deleted reading
// came back or she was lost (neither merged nor offered again).
TEST_F(PatientsOfAFile, DISABLED_KillStressAtRandomMoments)
{
    const char* rounds = std::getenv("BEACON_KILL_ROUNDS");
    const int count = rounds ? std::atoi(rounds) : 40;
    PlaceAnnTwice(OutFile("a.kjf"), OutFile("b.kjf"), true);
    ann = StorePatient(kAnne);
    cal = StorePatient(kCal);
    ASSERT_NE(ann * cal, 0u);
    std::mt19937 random(static_cast<unsigned>(std::time(nullptr)));
    int mergedBeforeKill = 0, cameBack = 0, lost = 0;
    answers->On(MSG_AUTO_IMPORT_PASSED_OVER, [](QDialog& dialog) { ModalAnswers::EndWith(kContinue)(dialog); });
    for (int round = 0; round < count; ++round) {
        LetAMinutePass(); // the files of each round are a minute old for its runs
        Execute("DELETE FROM DIARY_DATA");
        Execute("DELETE FROM IMPORTED_DATA");
        ForgetRecord();
        std::filesystem::remove_all(watched);
        std::filesystem::create_directories(watched);
        std::filesystem::copy_file(OutFile("a.kjf"), watched + "/a.kjf");
        std::filesystem::copy_file(OutFile("b.kjf"), watched + "/b.kjf");
        SetFileTime(watched + "/a.kjf", Today(8));
        SetFileTime(watched + "/b.kjf", Today(9));
        const pid_t first = ::fork();
        ASSERT_GE(first, 0);
        if (first == 0) ::_exit(Run(true) ? 0 : 1);
        ::usleep(std::uniform_int_distribution<int>(0, 600000)(random));
        ::kill(first, SIGKILL);
        ::waitpid(first, nullptr, 0);
        const std::string before = Readings(ann);
        const bool merged = !before.empty();
        mergedBeforeKill += merged;
        Execute("DELETE FROM DIARY_DATA WHERE InternalPatientID = " + std::to_string(ann));
        const std::size_t from = answers->Runs().size();
        for (int run = 0; run < 2; ++run) Run(true);
        const std::string after = Readings(ann);
        if (merged && !after.empty()) ++cameBack;
        if (!merged && after.empty()) {
            ++lost;
            std::printf("round %d: told \"%s\"\n", round, Told(from).c_str());
        }
    }
    std::printf("kill stress: %d rounds, merged before the kill %d, deleted readings back %d, lost %d\n", count,
                mergedBeforeKill, cameBack, lost);
    EXPECT_EQ(cameBack, 0);
    EXPECT_EQ(lost, 0);
}

// ---- what the database holds after a restore ---------------------------------

// What the clinic does between the automatic import of a.kjf and the run
// that is checked, in order. BackUp makes one more backup; Restore puts the
// first back, RestoreLast the latest. Cancel: a run the user asked for
// offers Ann and its target dialog is cancelled; Refuse: her merge is
// refused and the clinic answers No to passing her over. NewRecord: the
// installation's record is gone (a reinstall); OtherInstallation: the runs
// from then on are another installation's on the same database, with its
// own record (none at first), until it is given again. Start: a silent
// start that finds nothing new. Away: a.kjf is moved out of the watched
// folder (a file moved aside), Back: it is put back as it was; Renamed: it
// is given another name in the folder; Unmounted: the watched folder is
// gone (its medium not mounted), Mounted: it is back.
enum class Step {
    Import,
    Start,
    Skip,
    BackUp,
    Restore,
    RestoreLast,
    Delete,
    DeleteOne,
    ImportByHand,
    Cancel,
    Refuse,
    NewRecord,
    OtherInstallation,
    Away,
    Back,
    Renamed,
    Unmounted,
    Mounted
};
// The files in the watched folder at the run that is checked.
enum class Then { AsItWas, SavedAgain, BesideCal };

struct RestoreCase {
    const char* name;
    std::vector<Step> steps;
    Then then;
    std::vector<std::string> offered; // the names the target dialogs show, in order
    const char* told;                 // the report of files passed over
    std::size_t ann;                  // her readings at the end
};

void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.name; }

const char kAnnOffered[] = "Ann Able", kCalOffered[] = "Cal Cole";
const char kNotedA[] = "a.kjf: 1 patient(s) of the file hold data the database notes as imported before, so they are "
                       "not imported again.";
const char kNotedB[] = "b.kjf: 1 patient(s) of the file hold data the database notes as imported before, so they are "
                       "not imported again.";

const RestoreCase kRestores[] = {
    // The backup was made before the import: her data are not in the database.
    {"BackedUpBeforeFileAsItWas", {Step::BackUp, Step::Import, Step::Restore}, Then::AsItWas, {kAnnOffered}, "", 4},
    {"BackedUpBeforeFileSavedAgain", {Step::BackUp, Step::Import, Step::Restore}, Then::SavedAgain, {kAnnOffered},
     "", 4},
    {"BackedUpBeforeDataBesideCal", {Step::BackUp, Step::Import, Step::Restore}, Then::BesideCal,
     {kAnnOffered, kCalOffered}, "", 4},
    // The database holds the import's note: what the clinic deleted after it stays deleted.
    {"DeletedAfterTheImport", {Step::Import, Step::Delete}, Then::AsItWas, {}, "", 0},
    {"DeletedAfterTheImportDataBesideCal", {Step::Import, Step::Delete}, Then::BesideCal, {kCalOffered},
     "b.kjf: 1 patient(s) of the file hold data imported or passed over before from another file, so they are not "
     "imported again.",
     0},
    {"BackedUpAfterTheImportRestoredThenDeleted", {Step::Import, Step::BackUp, Step::Restore, Step::Delete},
     Then::SavedAgain, {}, "", 0},
    // Passed over by the clinic: no restore undoes that.
    {"SkippedThenRestoredDataBesideCal", {Step::BackUp, Step::Skip, Step::Restore}, Then::BesideCal, {kCalOffered},
     "b.kjf: 1 patient(s) of the file hold data imported or passed over before from another file, so they are not "
     "imported again.",
     0},
    // Imported by hand after the restore: noted again, not brought twice, deleted for good.
    {"RestoredThenImportedByHand", {Step::BackUp, Step::Import, Step::Restore, Step::ImportByHand}, Then::AsItWas, {},
     "", 4},
    {"RestoredThenImportedByHandThenDeleted",
     {Step::BackUp, Step::Import, Step::Restore, Step::ImportByHand, Step::Delete}, Then::BesideCal, {kCalOffered},
     "b.kjf: 1 patient(s) of the file hold data imported or passed over before from another file, so they are not "
     "imported again.",
     0},
    // The backup holds her readings and the note: the restore gives them back, no import brings them twice.
    {"BackedUpAfterTheImportDeletedThenRestored", {Step::Import, Step::BackUp, Step::Delete, Step::Restore},
     Then::BesideCal, {kCalOffered},
     "b.kjf: 1 patient(s) of the file hold data imported or passed over before from another file, so they are not "
     "imported again.",
     4},
    // The backup from before the import is restored and she is offered, but
    // not taken; then the backup from after it (its note in, her readings
    // deleted): what the database notes is not taken again.
    {"RestoredBeforeOfferCancelledThenRestoredAfter",
     {Step::BackUp, Step::Import, Step::Delete, Step::BackUp, Step::Restore, Step::Cancel, Step::RestoreLast},
     Then::AsItWas, {}, kNotedA, 0},
    {"RestoredBeforeMergeRefusedThenRestoredAfter",
     {Step::BackUp, Step::Import, Step::Delete, Step::BackUp, Step::Restore, Step::Refuse, Step::RestoreLast},
     Then::AsItWas, {}, kNotedA, 0},
    {"RestoredBeforeOfferCancelledThenRestoredAfterDataBesideCal",
     {Step::BackUp, Step::Import, Step::Delete, Step::BackUp, Step::Restore, Step::Cancel, Step::RestoreLast},
     Then::BesideCal, {kCalOffered}, kNotedB, 0},
    {"RestoredAfterThenBeforeThenAfter",
     {Step::BackUp, Step::Import, Step::Delete, Step::BackUp, Step::Restore, Step::RestoreLast, Step::Restore,
      Step::Cancel, Step::RestoreLast},
     Then::SavedAgain, {}, kNotedA, 0},
    // A start checked the record against the notes after the import: the
    // backup from before it holds other notes, checked again.
    {"BackedUpBeforeRestoredAfterACheckedStart", {Step::BackUp, Step::Import, Step::Start, Step::Start, Step::Restore},
     Then::AsItWas, {kAnnOffered}, "", 4},
    // Her file was away at the starts after the restore: offered once it is back.
    {"BeforeRestoredFileAwayThenBack", {Step::BackUp, Step::Import, Step::Restore, Step::Away, Step::Start, Step::Back},
     Then::AsItWas, {kAnnOffered}, "", 4},
    {"BeforeRestoredFileAwayStartThenBack",
     {Step::BackUp, Step::Import, Step::Away, Step::Start, Step::Restore, Step::Start, Step::Start, Step::Back},
     Then::AsItWas, {kAnnOffered}, "", 4},
    {"BeforeRestoredFileAwayThenBackBesideCal",
     {Step::BackUp, Step::Import, Step::Restore, Step::Away, Step::Start, Step::Back}, Then::BesideCal,
     {kAnnOffered, kCalOffered}, "", 4},
    {"BeforeRestoredFileRenamedAtTheStartAfter", {Step::BackUp, Step::Import, Step::Restore, Step::Renamed},
     Then::AsItWas, {kAnnOffered}, "", 4},
    {"BeforeRestoredFolderUnmountedThenMounted",
     {Step::BackUp, Step::Import, Step::Restore, Step::Unmounted, Step::Start, Step::Mounted}, Then::AsItWas,
     {kAnnOffered}, "", 4},
    {"BeforeRestoredFileAwayThenRenamedBack",
     {Step::BackUp, Step::Import, Step::Restore, Step::Away, Step::Start, Step::Back, Step::Renamed}, Then::AsItWas,
     {kAnnOffered}, "", 4},
    // Another installation took her while her file was away from this one's starts: noted, not taken twice.
    {"BeforeRestoredFileAwayOtherInstallationTookHer",
     {Step::BackUp, Step::Import, Step::Restore, Step::Away, Step::Start, Step::OtherInstallation, Step::Back,
      Step::Import, Step::OtherInstallation},
     Then::AsItWas, {}, kNotedA, 4},
    {"BeforeRestoredOtherInstallationFileAwayTookHerAfter",
     {Step::BackUp, Step::Import, Step::OtherInstallation, Step::Import, Step::OtherInstallation, Step::Restore,
      Step::Away, Step::Start, Step::OtherInstallation, Step::Back, Step::Import, Step::OtherInstallation},
     Then::AsItWas, {}, kNotedA, 4},
    // Away while the backup from after the import is put back: the database notes her, nothing is offered.
    {"RestoredBeforeFileAwayThenRestoredAfterThenBack",
     {Step::BackUp, Step::Import, Step::Delete, Step::BackUp, Step::Restore, Step::Away, Step::Start,
      Step::RestoreLast, Step::Start, Step::Back},
     Then::AsItWas, {}, kNotedA, 0},
    {"BackedUpBeforeRestoredAfterCheckedStartsOfTwoInstallations",
     {Step::BackUp, Step::Import, Step::Start, Step::OtherInstallation, Step::Start, Step::Restore,
      Step::OtherInstallation},
     Then::SavedAgain, {kAnnOffered}, "", 4},
    // A record that does not know her data (a reinstall, another
    // installation's on the same database): the database's note keeps what
    // the clinic deleted deleted, all of her readings or one.
    {"DeletedThenNewRecord", {Step::Import, Step::Delete, Step::NewRecord}, Then::AsItWas, {}, kNotedA, 0},
    {"OneDeletedThenNewRecord", {Step::Import, Step::DeleteOne, Step::NewRecord}, Then::AsItWas, {}, kNotedA, 3},
    {"DeletedThenOtherInstallation", {Step::Import, Step::Delete, Step::OtherInstallation}, Then::AsItWas, {},
     kNotedA, 0},
    {"DeletedThenOtherInstallationDataBesideCal", {Step::Import, Step::Delete, Step::OtherInstallation},
     Then::BesideCal, {kCalOffered}, kNotedB, 0},
    {"ImportedByHandDeletedThenNewRecord", {Step::ImportByHand, Step::Delete, Step::NewRecord}, Then::BesideCal,
     {kCalOffered}, kNotedB, 0},
    // Two installations and restores: each takes her once while the
    // database holds no note of her, neither after.
    {"OtherInstallationAfterRestoreBefore", {Step::BackUp, Step::Import, Step::OtherInstallation, Step::Restore},
     Then::AsItWas, {kAnnOffered}, "", 4},
    {"OtherInstallationTookHerAfterRestoreThenDeleted",
     {Step::BackUp, Step::Import, Step::Restore, Step::OtherInstallation, Step::Import, Step::OtherInstallation,
      Step::Delete},
     Then::SavedAgain, {}, "", 0},
    {"OtherInstallationCancelledAfterRestoreBeforeThenRestoredAfter",
     {Step::BackUp, Step::Import, Step::Delete, Step::BackUp, Step::OtherInstallation, Step::Restore, Step::Cancel,
      Step::OtherInstallation, Step::Cancel, Step::RestoreLast, Step::OtherInstallation},
     Then::AsItWas, {}, kNotedA, 0},
};

// The clinic's backups and restores of the database, and a second
// installation on it with a record of its own.
class RestoringClinic : public PatientsOfAFile {
protected:
    // A backup of the database, made as the backup command makes it.
    void BackUp()
    {
        backups.push_back(OutFile("Beacon" + std::to_string(backups.size()) + ".bak"));
        Database()->backupTo(backups.back());
    }
    // The backup put in place of the database: every table holds what it
    // held then. The automatic import's record, beside the hive, is no part of it.
    void Restore(const std::string& backup)
    {
        const std::string tables = Scalar("SELECT group_concat(name) FROM sqlite_master WHERE type = 'table' AND "
                                          "name NOT LIKE 'sqlite_%'");
        std::string script = "ATTACH DATABASE '" + backup + "' AS kept; BEGIN;";
        for (std::size_t at = 0; at < tables.size();) {
            const std::size_t comma = std::min(tables.find(',', at), tables.size());
            const std::string table = "\"" + tables.substr(at, comma - at) + "\"";
            script += " DELETE FROM main." + table + "; INSERT INTO main." + table + " SELECT * FROM kept." + table + ";";
            at = comma + 1;
        }
        Database()->executeScript(script + " COMMIT; DETACH DATABASE kept;");
    }
    // Each target dialog of the run imports into the stored patient it shows, whose name goes to `offered`.
    void ImportIntoTheStored(std::vector<std::string>& offered)
    {
        for (int i = 0; i < 3; ++i)
            answers->On(CDlgPatientMismatch::IDD, [this, &offered](QDialog& dialog) {
                offered.push_back(Caption(dialog, CDlgPatientMismatch::IDC_NAME));
                answers->On(MSG_CONFIRM_IMPORT, ModalAnswers::EndWith(kYes));
                Click(dialog, CDlgPatientMismatch::IDC_IMPORT_INTO);
            });
    }
    std::vector<std::string> backups;
    // The record and kept time of this installation and the other's change places.
    void OtherInstallation()
    {
        Kept mine;
        mine.journal = platform::sys::ReadWholeFile(AutoImportLedger::JournalPath(), mine.text) == ERROR_SUCCESS;
        mine.lastTime = LastTime();
        ForgetRecord();
        if (other.journal) {
            ASSERT_EQ(platform::sys::WriteFileAtomically(AutoImportLedger::JournalPath(), other.text), ERROR_SUCCESS);
        }
        SetLastTime(other.lastTime);
        other = mine;
    }
    struct Kept {
        bool journal = false;
        std::string text, lastTime;
    } other;
};

class RestoredDatabase : public RestoringClinic, public ::testing::WithParamInterface<RestoreCase> {};

// The automatic import brings a.kjf; the clinic backs up, restores and
// deletes Ann's readings in the order of the case, and runs start with
// other records; then a run the user asks for meets a.kjf as it was, saved
// again, or her same data beside Cal. What counts as imported is what the
// database holds, in both directions: data the restored database holds no
// note of are offered again, and nothing says they came before; data it
// notes are not taken again, whatever the record says, and readings
// deleted after that import stay deleted.
TEST_P(RestoredDatabase, OffersWhatItDoesNotHoldAndKeepsDeletedWhatItNoted)
{
    const RestoreCase& c = GetParam();
    PlaceAnnTwice(OutFile("a.kjf"), OutFile("b.kjf"));
    StoreAnnAndCal();
    const std::string a = watched + "/a.kjf";
    MoveIn(OutFile("a.kjf"), a, Today(8));
    for (const Step step : c.steps) {
        switch (step) {
        case Step::Import:
            ASSERT_TRUE(Run(true));
            ASSERT_EQ(Count(ann), 4u);
            break;
        case Step::Skip: {
            std::vector<std::string> names;
            Answer(Act::Skip, names);
            ASSERT_TRUE(Run(false));
            ASSERT_EQ(names.size(), 1u);
            break;
        }
        case Step::BackUp: BackUp(); break;
        case Step::Restore: Restore(backups.front()); break;
        case Step::RestoreLast: Restore(backups.back()); break;
        case Step::Delete: Execute("DELETE FROM DIARY_DATA WHERE InternalPatientID = " + std::to_string(ann)); break;
        case Step::DeleteOne:
            Execute("DELETE FROM DIARY_DATA WHERE rowid = (SELECT MIN(rowid) FROM DIARY_DATA WHERE InternalPatientID "
                    "= " +
                    std::to_string(ann) + ")");
            break;
        case Step::Cancel: {
            std::vector<std::string> names;
            Answer(Act::Cancel, names);
            ASSERT_TRUE(Run(false));
            ASSERT_EQ(names, std::vector<std::string>{kAnnOffered});
            break;
        }
        case Step::Refuse:
            Execute("CREATE TRIGGER refuse BEFORE INSERT ON DIARY_DATA WHEN NEW.InternalPatientID = " +
                    std::to_string(ann) + " BEGIN SELECT RAISE(ABORT, 'refused'); END");
            answers->On(MSG_AUTO_IMPORT_PATIENTS_FAILED, ModalAnswers::EndWith(kNo));
            ASSERT_TRUE(Run(true));
            Execute("DROP TRIGGER refuse");
            ASSERT_EQ(Count(ann), 0u);
            break;
        case Step::NewRecord: ForgetRecord(); break;
        case Step::Start: {
            const std::size_t runs = answers->Runs().size();
            ASSERT_TRUE(Run(true));
            ASSERT_EQ(answers->Runs().size(), runs);
            break;
        }
        case Step::OtherInstallation: OtherInstallation(); break;
        case Step::Away: std::filesystem::rename(a, OutFile("away.kjf")); break;
        case Step::Back: std::filesystem::rename(OutFile("away.kjf"), a); break;
        case Step::Renamed: std::filesystem::rename(a, watched + "/sub/renamed.kjf"); break;
        case Step::Unmounted: std::filesystem::rename(watched, watched + ".away"); break;
        case Step::Mounted: std::filesystem::rename(watched + ".away", watched); break;
        case Step::ImportByHand: {
            std::filesystem::copy_file(a, FilePath(), std::filesystem::copy_options::overwrite_existing);
            Seen seen;
            Summary summary;
            RunImport({Target(Act::ImportFirst, seen)}, summary);
            ASSERT_EQ(summary.imported, "1");
            ASSERT_EQ(Count(ann), 4u);
            break;
        }
        }
    }
    switch (c.then) {
    case Then::AsItWas: break;
    case Then::SavedAgain: {
        const VelKjfFile::KjfFile saved = ReadKjf(a);
        std::filesystem::remove(a);
        VelKjfFile::WriteKjfFile(a, saved);
        SetFileTime(a, Today(10));
        break;
    }
    case Then::BesideCal:
        std::filesystem::remove(a);
        MoveIn(OutFile("b.kjf"), watched + "/b.kjf", Today(10));
        break;
    }
    LetAMinutePass();
    std::vector<std::string> offered;
    ImportIntoTheStored(offered);
    answers->On(MSG_AUTO_IMPORT_PASSED_OVER, ModalAnswers::EndWith(kContinue));
    const std::size_t from = answers->Runs().size();
    ASSERT_TRUE(Run(false));
    EXPECT_EQ(offered, c.offered);
    EXPECT_EQ(Told(from), c.told);
    EXPECT_EQ(Count(ann), c.ann);
    EXPECT_EQ(Count(cal), c.then == Then::BesideCal ? 2u : 0u);
    // Once is enough: the next run offers nothing and tells nothing.
    offered.clear();
    const std::size_t next = answers->Runs().size();
    ASSERT_TRUE(Run(false));
    EXPECT_EQ(offered, std::vector<std::string>{});
    EXPECT_EQ(Told(next), "");
    EXPECT_EQ(Count(ann), c.ann);
    EXPECT_EQ(answers->Unanswered(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, RestoredDatabase, ::testing::ValuesIn(kRestores),
                         [](const auto& info) { return std::string(info.param.name); });

// The database's files go through the tests' layer, which tells each time
// the engine lets its lock on the database go: once a transaction.
class NotesAskedAtOnce : public RestoringClinic {
protected:
    void SetUp() override
    {
        beacon::testing::UseFaultableDatabaseFiles();
        RestoringClinic::SetUp();
    }
};

// The record took Ann's data from a.kjf and 1,200 other data, all noted in
// the database; an import elsewhere gives the notes a new version. The next
// start asks the database about all of them in one read: a few
// transactions, however many data the record took; the start after it asks
// nothing. Nothing is forgotten, nothing offered.
TEST_F(NotesAskedAtOnce, AStartAfterAnImportReadsTheNotesInOneTransaction)
{
    PlaceAnnTwice(OutFile("a.kjf"), OutFile("b.kjf"));
    StoreAnnAndCal();
    MoveIn(OutFile("a.kjf"), watched + "/a.kjf", Today(8));
    ASSERT_TRUE(Run(true));
    ASSERT_EQ(Count(ann), 4u);
    std::vector<std::string> others;
    for (int i = 0; i < 1200; ++i) others.push_back(file_digest::OfBytes("other data " + std::to_string(i)));
    AutoImportLedger record;
    ASSERT_EQ(record.Update([&others](AutoImportLedger& l) {
        for (const std::string& data : others) l.SettlePatient(data, AutoImportLedger::kTaken);
    }),
              0);
    std::string notes = "BEGIN;";
    for (const std::string& data : others) notes += " INSERT INTO IMPORTED_DATA (DataDigest) VALUES ('" + data + "');";
    Database()->executeScript(notes + " COMMIT;");
    std::string before;
    ASSERT_EQ(platform::sys::ReadWholeFile(AutoImportLedger::JournalPath(), before), ERROR_SUCCESS);
    for (const int start : {0, 1}) {
        SCOPED_TRACE(start == 0 ? "after the import" : "the start after it");
        if (start == 0) Execute("UPDATE DATABASE_INFO SET ImportedDataVersion = lower(hex(randomblob(16)))");
        int transactions = 0;
        {
            beacon::testing::ScopedLockLetGo counted([&transactions](const std::string&, int level) {
                if (level == 0) ++transactions;
            });
            const std::size_t runs = answers->Runs().size();
            ASSERT_TRUE(Run(true));
            EXPECT_EQ(answers->Runs().size(), runs);
        }
        EXPECT_LE(transactions, 4);
        EXPECT_GE(transactions, 1) << "the layer saw the start's transactions";
    }
    AutoImportLedger after;
    long error = 0;
    ASSERT_TRUE(after.Load(error));
    for (const std::string& data : others) ASSERT_EQ(after.FindPatient(data), AutoImportLedger::kTaken);
    EXPECT_EQ(Count(ann), 4u);
}

// By hand (--gtest_also_run_disabled_tests; BEACON_ORDER_LENGTH steps, 4
// by default): every order of the clinic's steps between silent starts
// over a.kjf: a start, a backup, a restore of the first or the latest
// backup, a delete of Ann's readings, an import by hand of a.kjf while she
// has none, the other installation's turn, a run the user asked for whose
// target dialog is cancelled, her file moved away or put back. Whatever the
// records say, each start that finds her file takes her data exactly when
// the database holds no note of them, and a run the
// user asked for offers her exactly then: her readings never double, and
// what was deleted after a noted import stays deleted. Counts the orders
// that broke that.
TEST_F(RestoringClinic, DISABLED_EveryOrderOfRestoresDeletesAndInstallations)
{
    enum Move { Start, Back, First, Last, Del, ByHand, Swap, Cancel, Away, kMoves };
    const char* names[] = {"start",   "backup", "restore first", "restore last", "delete",
                           "by hand", "other",  "cancel",        "file away or back"};
    const char* length = std::getenv("BEACON_ORDER_LENGTH");
    const int steps = length ? std::atoi(length) : 4;
    PlaceAnnTwice(OutFile("a.kjf"), OutFile("b.kjf"));
    StoreAnnAndCal();
    const std::string a = watched + "/a.kjf", aside = OutFile("away.kjf");
    MoveIn(OutFile("a.kjf"), a, Today(8));
    bool away = false;
    // What the database holds of her: readings and the note of her data.
    struct Held {
        std::size_t readings = 0;
        bool noted = false;
    };
    int orders = 0, broken = 0;
    std::vector<int> order(static_cast<std::size_t>(steps), 0);
    for (bool more = true; more; ++orders) {
        Execute("DELETE FROM DIARY_DATA");
        Execute("DELETE FROM IMPORTED_DATA");
        ForgetRecord();
        other = {};
        if (away) std::filesystem::rename(aside, a);
        away = false;
        // A file moved has a new change time: each order's runs are a minute after it.
        LetAMinutePass();
        for (const std::string& backup : backups) std::filesystem::remove(backup);
        backups.clear();
        Held held;
        std::vector<Held> kept;
        std::string story;
        bool fine = true;
        // Each order ends with a start, and one with her file back.
        std::vector<int> moves = order;
        moves.push_back(Start);
        if (std::count(order.begin(), order.end(), Away) % 2) moves.insert(moves.end(), {Away, Start});
        for (const int act : moves) {
            story += std::string(story.empty() ? "" : ", ") + names[act];
            switch (act) {
            case Start: {
                const std::size_t runs = answers->Runs().size();
                Run(true);
                if (!held.noted && !away) held = {4, true};
                const bool same = Count(ann) == held.readings && answers->Runs().size() == runs;
                if (!same) story += " (" + std::to_string(Count(ann)) + " readings, " +
                                    std::to_string(held.readings) + " expected)";
                fine = fine && same;
                break;
            }
            case Back:
                BackUp();
                kept.push_back(held);
                break;
            case First:
            case Last:
                if (kept.empty()) break;
                Restore(act == First ? backups.front() : backups.back());
                held = act == First ? kept.front() : kept.back();
                break;
            case Del:
                Execute("DELETE FROM DIARY_DATA WHERE InternalPatientID = " + std::to_string(ann));
                held.readings = 0;
                break;
            case ByHand: {
                if (held.readings != 0) break;
                std::filesystem::copy_file(away ? aside : a, FilePath(), std::filesystem::copy_options::overwrite_existing);
                Seen seen;
                Summary summary;
                RunImport({Target(Act::ImportFirst, seen)}, summary);
                held = {4, true};
                break;
            }
            case Swap: OtherInstallation(); break;
            case Away:
                std::filesystem::rename(away ? aside : a, away ? a : aside);
                away = !away;
                LetAMinutePass();
                break;
            case Cancel: {
                // Her file may be told as holding data the database notes.
                answers->On(MSG_AUTO_IMPORT_PASSED_OVER, ModalAnswers::EndWith(kContinue));
                int offered = 0;
                if (!held.noted && !away)
                    answers->On(CDlgPatientMismatch::IDD, [&offered](QDialog& dialog) {
                        ++offered;
                        Click(dialog, CDlgPatientMismatch::IDC_CANCEL);
                    });
                const std::size_t unanswered = answers->Unanswered();
                Run(false);
                const bool same = offered == (held.noted || away ? 0 : 1) && answers->Unanswered() == unanswered &&
                                  Count(ann) == held.readings;
                if (!same) story += " (offered " + std::to_string(offered) + ", " + std::to_string(Count(ann)) + " readings)";
                fine = fine && same;
                break;
            }
            }
        }
        if (!fine) {
            ++broken;
            std::printf("broken: %s\n", story.c_str());
        }
        // The next order, as a number of `steps` digits.
        std::size_t digit = 0;
        while (digit < order.size() && ++order[digit] == kMoves) order[digit++] = 0;
        more = digit < order.size();
    }
    std::printf("every order of %d steps: %d orders, %d broken\n", steps, orders, broken);
    EXPECT_EQ(broken, 0);
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// Two files of the run hold Ann's same data: the store refuses her merge
// from a.kjf (as a database held past the wait does); b.kjf brings her.
// She came in: the run asks about no patient that failed, and no later run
// brings her again.
TEST_F(PatientsOfAFile, APatientWhoseDataCameInThroughAnotherFileOfTheRunIsNotToldAsFailed)
{
    PlaceAnnTwice(OutFile("a.kjf"), OutFile("b.kjf"));
    StoreAnnAndCal();
    AddReadings(ann, {OverlapOfFirstReading()});
    Execute("CREATE TRIGGER refuse BEFORE INSERT ON DIARY_DATA WHEN NEW.InternalPatientID = " + std::to_string(ann) +
            " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    MoveIn(OutFile("a.kjf"), watched + "/a.kjf", Today(8));
    MoveIn(OutFile("b.kjf"), watched + "/b.kjf", Today(9));
    int asked = 0;
    for (int i = 0; i < 2; ++i)
        answers->On(MSG_DATA_OVERLAP, [this, &asked](QDialog& dialog) {
            // Her second merge finds the store taking her readings again.
            if (asked++ == 1) Execute("DROP TRIGGER refuse");
            ModalAnswers::EndWith(kNo)(dialog);
        });
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(asked, 2);
    EXPECT_NE(ErrorLog().find("patient 1 of the file (Ann Able) could not be imported"), std::string::npos)
        << ErrorLog();
    EXPECT_EQ(InsertsOf(*answers, MSG_AUTO_IMPORT_PATIENTS_FAILED), std::vector<std::string>{});
    EXPECT_EQ(Count(ann), 4u);
    EXPECT_EQ(Count(cal), 2u);
    const std::size_t from = answers->Runs().size();
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(answers->Runs().size(), from);
    EXPECT_EQ(Count(ann), 4u);
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// ---- the import by hand and the automatic import's record --------------------

constexpr std::uint32_t MSG_IMPORT_RECORD_UNWRITABLE = 0x4F2F006E;

// The texts a record holds, "" when it cannot be read.
std::string RecordText()
{
    std::string text;
    platform::sys::ReadWholeFile(AutoImportLedger::JournalPath(), text);
    return text;
}

// The import by hand of a file of three new patients claims the data of all
// of them in one write before the first goes in, writes nothing more while
// they go in, and settles them in one write after the last: the clinic's
// import costs the record two writes a file, not two a patient.
TEST_F(PatientsOfAFile, TheImportByHandWritesTheRecordOnceBeforeAndOnceAfterTheFile)
{
    ASSERT_TRUE(Run(true)); // the record is made
    PlaceAll({kCal, kDan, kEve}, FilePath(), Today(8));
    const std::vector<std::string> data = patient_digest::OfFile(FilePath());
    ASSERT_EQ(data.size(), 3u);
    std::vector<std::string> atEachDialog;
    std::vector<ModalAnswers::Answer> targets;
    Seen seen[3];
    for (Seen& one : seen) {
        targets.push_back([&, answer = Target(Act::New, one)](QDialog& dialog) {
            atEachDialog.push_back(RecordText());
            answer(dialog);
        });
    }
    Summary summary;
    RunImport(targets, summary);
    EXPECT_EQ(summary.imported, "3");
    ASSERT_EQ(atEachDialog.size(), 3u);
    for (const std::string& digest : data)
        EXPECT_NE(atEachDialog[0].find(" " + digest + "\n"), std::string::npos) << "claimed before the first: " << digest;
    EXPECT_EQ(atEachDialog[1], atEachDialog[0]);
    EXPECT_EQ(atEachDialog[2], atEachDialog[0]);
    AutoImportLedger ledger;
    long error = 0;
    ASSERT_TRUE(ledger.Load(error));
    for (const std::string& digest : data) {
        EXPECT_EQ(ledger.FindPatient(digest), AutoImportLedger::kTaken) << digest;
        EXPECT_EQ(ledger.DataClaim(digest), "") << digest;
    }
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// The import by hand of three new patients takes Cal, skips Dan and is
// cancelled at Eve: the claims of the two left out are given back with
// Cal's settle, so that the automatic import offers them, and only them,
// at once.
TEST_F(PatientsOfAFile, PatientsTheImportByHandLeavesOutAreGivenBackToTheAutomaticImport)
{
    ASSERT_TRUE(Run(true)); // the record is made
    PlaceAll({kCal, kDan, kEve}, FilePath(), Today(8));
    std::filesystem::copy_file(FilePath(), watched + "/three.kjf");
    SetFileTime(watched + "/three.kjf", Today(8));
    Seen seen[3];
    Summary summary;
    RunImport({Target(Act::New, seen[0]), Target(Act::Skip, seen[1]), Target(Act::Cancel, seen[2])}, summary);
    EXPECT_EQ(summary.imported, "1");
    std::vector<std::string> offered;
    Answer(Act::New, offered);
    Answer(Act::New, offered);
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(offered, (std::vector<std::string>{"Dan Dunn", "Eve Earl"}));
    EXPECT_EQ(PatientIds().size(), 3u);
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// Where the import by hand of b.kjf (Ann, then Cal, both stored) ends.
enum class HandEnding {
    AtARecordWrite,        // killed at the record's write (or flush) number `write` of the import
    InsideHerMerge,        // killed at Ann's overlap question, before her merge's commit
    AfterHerCommit,        // killed at Cal's target dialog, Ann's merge committed
    SettlesWriteFails,     // not killed: the record's write `write` fails on a full disk
};

struct HandKillCase {
    const char* name;
    HandEnding ending;
    int write;      // AtARecordWrite: the write it ends at, counted from 1
    bool annMerged; // her data went in before the kill
    bool calMerged;
    bool settled;   // the settles reached the record
};

void PrintTo(const HandKillCase& c, std::ostream* os) { *os << c.name; }

// The record's writes and flushes of the import by hand: the file's claims
// written (1) and flushed (2) before any merge, its settles written (3) and
// flushed (4) after the last.
const HandKillCase kHandKills[] = {
    {"AtTheClaimsWrite", HandEnding::AtARecordWrite, 1, false, false, false},
    {"AtTheClaimsFlush", HandEnding::AtARecordWrite, 2, false, false, false},
    {"InsideHerMerge", HandEnding::InsideHerMerge, 0, false, false, false},
    {"AfterHerCommit", HandEnding::AfterHerCommit, 0, true, false, false},
    {"AtTheSettlesWrite", HandEnding::AtARecordWrite, 3, true, true, false},
    {"AtTheSettlesFlush", HandEnding::AtARecordWrite, 4, true, true, true},
    {"TheSettlesWriteFails", HandEnding::SettlesWriteFails, 3, true, true, false},
};

class KilledImportByHand : public PatientsOfAFile, public ::testing::WithParamInterface<HandKillCase> {};

// The import by hand of b.kjf (Ann beside Cal) is killed at one of its
// steps; the clinic deletes Ann's readings. The automatic import then meets
// her same data in a.kjf and in b.kjf: merged before the kill, they never
// come back, and the clinic is told which import merged them; not merged,
// she comes in once. The import by hand of b.kjf again is not refused and
// doubles nothing; a last automatic import brings nothing.
TEST_P(KilledImportByHand, MergesNothingTwiceAndBringsNoDeletedReadingBack)
{
    const HandKillCase& c = GetParam();
    ASSERT_TRUE(Run(true)); // the record is made
    PlaceAnnTwice(OutFile("a.kjf"), FilePath());
    std::filesystem::copy_file(FilePath(), OutFile("b.kjf"));
    ann = StorePatient(kAnne);
    cal = StorePatient(kCal);
    ASSERT_NE(ann * cal, 0u);
    AddReadings(ann, {OverlapOfFirstReading()});
    const std::string journal = AutoImportLedger::JournalPath();
    if (c.ending == HandEnding::SettlesWriteFails) {
        int writes = 0;
        platform::sys::ScopedFileFault fault(
            [&](platform::sys::FileOperation operation, const std::string& from, const std::string&) {
                return static_cast<DWORD>(operation == platform::sys::FileOperation::Write && from == journal &&
                                                  ++writes == c.write
                                              ? ERROR_DISK_FULL
                                              : ERROR_SUCCESS);
            });
        answers->On(MSG_DATA_OVERLAP, ModalAnswers::EndWith(kNo));
        Seen annSeen, calSeen;
        Summary summary;
        RunImport({Target(Act::ImportFirst, annSeen), Target(Act::ImportFirst, calSeen)}, summary);
        EXPECT_EQ(summary.imported, "2");
    } else {
        beacon::testing::PausedProcess first([&](const std::function<void()>& pause) {
            int writes = 0;
            platform::sys::ScopedFileFault fault(
                [&](platform::sys::FileOperation operation, const std::string& from, const std::string&) {
                    if (c.ending == HandEnding::AtARecordWrite && operation == platform::sys::FileOperation::Write &&
                        from == journal && ++writes == c.write)
                        pause();
                    return static_cast<DWORD>(ERROR_SUCCESS);
                });
            answers->On(MSG_DATA_OVERLAP, [&](QDialog& dialog) {
                if (c.ending == HandEnding::InsideHerMerge) pause();
                ModalAnswers::EndWith(kNo)(dialog);
            });
            Seen annSeen, calSeen;
            Summary summary;
            RunImport({Target(Act::ImportFirst, annSeen),
                       [&, answer = Target(Act::ImportFirst, calSeen)](QDialog& dialog) {
                           if (c.ending == HandEnding::AfterHerCommit) pause();
                           answer(dialog);
                       }},
                      summary);
            return 0;
        });
        ASSERT_TRUE(first.Paused());
        first.Kill();
    }
    EXPECT_EQ(Count(ann), c.annMerged ? 4u : 1u);
    EXPECT_EQ(Count(cal), c.calMerged ? 2u : 0u);
    Execute("DELETE FROM DIARY_DATA WHERE InternalPatientID = " + std::to_string(ann));

    MoveIn(OutFile("a.kjf"), watched + "/a.kjf", Today(8));
    MoveIn(OutFile("b.kjf"), watched + "/b.kjf", Today(9));
    answers->On(MSG_AUTO_IMPORT_PASSED_OVER, ModalAnswers::EndWith(kContinue));
    std::size_t from = answers->Runs().size();
    ASSERT_TRUE(Run(true));
    std::string told;
    const char* ended = " of the file was imported by an import by hand that ended before it could record that. The "
                        "patient's readings from it are in, so it is not imported again.";
    if (c.annMerged && !c.settled) told = std::string("a.kjf, b.kjf: patient 1") + ended;
    if (c.calMerged && !c.settled) told += std::string("\nb.kjf: patient 2") + ended;
    EXPECT_EQ(Told(from), told);
    EXPECT_EQ(Count(ann), c.annMerged ? 0u : 4u);
    EXPECT_EQ(Count(cal), 2u);

    // The clinic imports the file by hand again: she comes in whole, once.
    Seen annSeen, calSeen;
    Summary summary;
    answers->On(MSG_DATA_OVERLAP, ModalAnswers::EndWith(kNo));
    RunImport({Target(Act::ImportFirst, annSeen), Target(Act::ImportFirst, calSeen)}, summary);
    EXPECT_EQ(summary.imported, "2");
    EXPECT_EQ(summary.failures, std::vector<std::string>());
    EXPECT_EQ(Count(ann), 4u);
    EXPECT_EQ(Count(cal), 2u);
    from = answers->Runs().size();
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(Told(from), "");
    EXPECT_EQ(Count(ann), 4u);
    EXPECT_EQ(Count(cal), 2u);
    AutoImportLedger fresh;
    long error = 0;
    EXPECT_TRUE(fresh.Load(error)) << error;
    EXPECT_EQ(fresh.Unreadable(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Cases, KilledImportByHand, ::testing::ValuesIn(kHandKills),
                         [](const auto& info) { return std::string(info.param.name); });

// How an import by hand of Cal, Dan and Eve (Cal stored when `calStored`,
// her readings refused when `refused`) goes patient by patient.
struct HandImportRecordCase {
    const char* name;
    std::vector<Act> acts;
    bool calStored;
    bool refused;
    const char* imported; // as the summary counts them
    const char* failed;
};

void PrintTo(const HandImportRecordCase& c, std::ostream* os) { *os << c.name; }

const HandImportRecordCase kHandImportRecords[] = {
    {"AllTaken", {Act::New, Act::New, Act::New}, false, false, "3", "0"},
    {"TakenSkippedCancelled", {Act::New, Act::Skip, Act::Cancel}, false, false, "1", "0"},
    {"CancelledAtTheFirst", {Act::Cancel}, false, false, "0", "0"},
    {"AMergeFailed", {Act::ImportFirst}, true, true, "0", "1"}, // which ends the file
};

class HandImportRecord : public PatientsOfAFile, public ::testing::WithParamInterface<HandImportRecordCase> {};

// The record an import by hand leaves, read as the version before reads it:
// nothing in it is damaged, and it passes over no patient's data that this
// version offers again (a patient skipped, cancelled, or whose merge failed).
TEST_P(HandImportRecord, ReadsInTheVersionBeforeAsItReadsHere)
{
    const HandImportRecordCase& c = GetParam();
    ASSERT_TRUE(Run(true)); // the record is made
    PlaceAll({kCal, kDan, kEve}, FilePath(), Today(8));
    const std::vector<std::string> data = patient_digest::OfFile(FilePath());
    ASSERT_EQ(data.size(), 3u);
    if (c.calStored) {
        cal = StorePatient(kCal);
        ASSERT_NE(cal, 0u);
    }
    if (c.refused)
        Execute("CREATE TRIGGER refuse BEFORE INSERT ON DIARY_DATA WHEN NEW.InternalPatientID = " +
                std::to_string(cal) + " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    answers->On(MSG_IMPORT_FAILED, ModalAnswers::EndWith(kContinue));
    std::vector<Seen> seen(c.acts.size());
    std::vector<ModalAnswers::Answer> targets;
    for (std::size_t i = 0; i < c.acts.size(); ++i) targets.push_back(Target(c.acts[i], seen[i]));
    Summary summary;
    RunImport(targets, summary);
    ASSERT_TRUE(summary.shown);
    EXPECT_EQ(summary.imported, c.imported);
    EXPECT_EQ(summary.failed, c.failed);
    AutoImportLedger ledger;
    long error = 0;
    ASSERT_TRUE(ledger.Load(error));
    EXPECT_EQ(ledger.Unreadable(), std::vector<std::string>());
    FormerLedgerReader former;
    ASSERT_TRUE(former.Read(AutoImportLedger::JournalPath()));
    EXPECT_EQ(former.Damaged(), std::vector<std::string>()) << RecordText();
    EXPECT_EQ(former.DifferencesFrom(ledger, data), std::vector<std::string>()) << RecordText();
    EXPECT_EQ(answers->Unanswered(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, HandImportRecord, ::testing::ValuesIn(kHandImportRecords),
                         [](const auto& info) { return std::string(info.param.name); });

// What became of the automatic import's record before an import.
enum class Record { Removed, Emptied, AFolderAtItsName, Unwritable, LockHeld };

struct RecordCase {
    const char* name;
    Record record;
    bool byHand;         // the clinic imports by hand, else a start imports the watched file
    std::uint32_t told;  // the message that tells of the record
    bool imported;
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

const RecordCase kRecords[] = {
    {"RemovedByHand", Record::Removed, true, MSG_AUTO_IMPORT_RECORD_UNREADABLE, true},
    {"EmptiedByHand", Record::Emptied, true, MSG_AUTO_IMPORT_RECORD_UNREADABLE, true},
    {"AFolderAtItsNameByHand", Record::AFolderAtItsName, true, MSG_AUTO_IMPORT_RECORD_UNREADABLE, true},
    {"AFolderAtItsNameAtAStart", Record::AFolderAtItsName, false, MSG_AUTO_IMPORT_RECORD_UNREADABLE, true},
    {"UnwritableByHand", Record::Unwritable, true, MSG_IMPORT_RECORD_UNWRITABLE, false},
    {"ItsLockHeldPastTheWaitByHand", Record::LockHeld, true, MSG_IMPORT_RECORD_UNWRITABLE, false},
};

class RecordThatCannotBeRead : public PatientsOfAFile, public ::testing::WithParamInterface<RecordCase> {};

// The automatic import's record is removed, emptied or a folder stands at
// its name: the import (by hand, or at a start) makes it anew, tells so
// with the record's place, and takes Ann; a folder there is moved aside
// whole. Her data are recorded, so that no automatic import brings back
// what the clinic deletes. A record that cannot be written is told with its
// cause and its place, and nothing goes in.
TEST_P(RecordThatCannotBeRead, IsMadeAnewOrToldNeverRefusedInSilence)
{
    const RecordCase& c = GetParam();
    ASSERT_TRUE(Run(true)); // the record is made, and the hive names it
    WriteFile(kAnne, Readings(3, 2));
    const std::vector<std::string> data = patient_digest::OfFile(FilePath());
    ASSERT_EQ(data.size(), 1u);
    ann = StorePatient(kAnne);
    ASSERT_NE(ann, 0u);
    const std::string journal = AutoImportLedger::JournalPath();
    const std::string hive = platform::registry::HiveFilePath(platform::registry::Hive::Machine);
    const std::string folder = hive.substr(0, hive.rfind('/'));
    switch (c.record) {
    case Record::Removed: std::filesystem::remove(journal); break;
    case Record::Emptied:
    case Record::Unwritable: std::filesystem::resize_file(journal, 0); break;
    case Record::AFolderAtItsName:
        std::filesystem::remove(journal);
        std::filesystem::create_directory(journal);
        std::ofstream(journal + "/kept.txt") << "someone's file";
        break;
    case Record::LockHeld: AutoImportLedger::SetLockWait(50); break;
    }
    if (c.record == Record::Unwritable) {
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    }
    const std::size_t from = answers->Runs().size();
    answers->On(c.told, ModalAnswers::EndWith(kContinue));
    {
        std::optional<beacon::testing::PermissionsBindThisThread> bound;
        if (c.record == Record::Unwritable) bound.emplace();
        std::optional<platform::sys::ExclusiveFileLock> held;
        if (c.record == Record::LockHeld) held.emplace(AutoImportLedger::LockPath());
        if (c.byHand) {
            Seen seen;
            Summary summary;
            RunImport({Target(Act::ImportFirst, seen)}, summary);
            EXPECT_EQ(summary.imported, c.imported ? "1" : "");
        } else {
            MoveIn(FilePath(), watched + "/a.kjf", Today(8));
            EXPECT_TRUE(Run(true));
        }
    }
    if (c.record == Record::Unwritable) {
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    }
    AutoImportLedger::SetLockWait(-1);
    const std::vector<std::string> told = InsertsOf(*answers, c.told, from);
    ASSERT_EQ(told.size(), 1u);
    // Where it is kept: the journal, its lock, or the folder of the imports' marks beside it.
    EXPECT_NE(told[0].find(c.record == Record::Unwritable ? folder + "/Machine.reg.autoimport"
                           : c.record == Record::LockHeld ? AutoImportLedger::LockPath() + " (its lock, held by"
                                                          : journal + "|"),
              std::string::npos)
        << told[0];
    EXPECT_EQ(InsertsOf(*answers, MSG_IMPORT_FAILED, from).size(), 0u);
    EXPECT_EQ(Count(ann), c.imported ? 2u : 0u);
    if (c.record == Record::AFolderAtItsName) {
        EXPECT_NE(told[0].find("moved to " + journal + ".folder"), std::string::npos) << told[0];
        std::string kept;
        EXPECT_EQ(platform::sys::ReadWholeFile(journal + ".folder/kept.txt", kept), ERROR_SUCCESS);
        EXPECT_EQ(kept, "someone's file");
    }
    if (c.record == Record::Unwritable) {
        EXPECT_NE(told[0].find("|Access is denied"), std::string::npos) << told[0];
    }
    if (!c.imported) return;
    // Her data are in the record made anew: the clinic's delete stands.
    AutoImportLedger fresh;
    long error = 0;
    ASSERT_TRUE(fresh.Load(error)) << error;
    EXPECT_EQ(fresh.FindPatient(data[0]), AutoImportLedger::kTaken);
    Execute("DELETE FROM DIARY_DATA WHERE InternalPatientID = " + std::to_string(ann));
    if (c.byHand) MoveIn(FilePath(), watched + "/a.kjf", Today(8));
    std::filesystem::copy_file(watched + "/a.kjf", watched + "/copy.kjf");
    SetFileTime(watched + "/copy.kjf", Today(9));
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(Count(ann), 0u);
    EXPECT_EQ(answers->Unanswered(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordThatCannotBeRead, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

// Which import holds, or held, Ann's data when an automatic import meets them.
enum class Holder {
    AClaimByHandThatRuns,        // the import by hand of b.kjf waits inside her merge
    ImportedByHandMeanwhile,     // the clinic imports her by hand while the automatic import asks about Cal
    ItsOwnKilledRun,             // the automatic import of both.kjf was killed after her commit
    ImportedByHandBefore,        // File > Auto Import of a file she was imported by hand from before
    ImportedBeforeFromAnotherFile, // File > Auto Import of both.kjf after a start imported a.kjf
};

struct HolderCase {
    const char* name;
    Holder holder;
    const char* told;     // the report's lines
    const char* imported; // the report's count of patients imported in the run
};

void PrintTo(const HolderCase& c, std::ostream* os) { *os << c.name; }

const HolderCase kHolders[] = {
    {"AClaimByHandThatRuns", Holder::AClaimByHandThatRuns,
     "a.kjf: patient 1 of the file is being imported by an import by hand that is still running, so it is left to "
     "that import.",
     "0"},
    {"ImportedByHandMeanwhile", Holder::ImportedByHandMeanwhile,
     "both.kjf: patient 2 of the file was imported by hand meanwhile, so it is not imported again.", "1"},
    {"ItsOwnKilledRun", Holder::ItsOwnKilledRun,
     "both.kjf: patient 1 of the file was imported by an automatic import that ended before it could record that. "
     "The patient's readings from it are in, so it is not imported again.",
     "1"},
    {"ImportedByHandBefore", Holder::ImportedByHandBefore,
     "a.kjf: 1 patient(s) of the file were imported by hand before, so they are not imported again.", "0"},
    {"ImportedBeforeFromAnotherFile", Holder::ImportedBeforeFromAnotherFile,
     "both.kjf: 1 patient(s) of the file hold data imported or passed over before from another file, so they are "
     "not imported again.",
     "1"},
};

class WhoHoldsHer : public PatientsOfAFile, public ::testing::WithParamInterface<HolderCase> {};

// An automatic import meets Ann's data held or taken by another import: its
// report names that import as it is (by hand, or an automatic import that
// ended, which is no other automatic import when it was its own run killed)
// and says how many patients the run imported.
TEST_P(WhoHoldsHer, IsNamedAsItIs)
{
    const HolderCase& c = GetParam();
    ASSERT_TRUE(Run(true)); // the record is made
    const std::string both = watched + "/both.kjf";
    // both.kjf: Cal, then Ann; Ann first where her own run was killed.
    PlaceAnnTwice(OutFile("a.kjf"), OutFile("both.kjf"), c.holder != Holder::ItsOwnKilledRun);
    ann = StorePatient(kAnne);
    ASSERT_NE(ann, 0u);
    AddReadings(ann, {OverlapOfFirstReading()});
    answers->On(MSG_AUTO_IMPORT_PASSED_OVER, ModalAnswers::EndWith(kContinue));
    std::size_t from = answers->Runs().size();
    switch (c.holder) {
    case Holder::AClaimByHandThatRuns: {
        // While the import by hand asks about her overlapping reading, a start imports a.kjf.
        std::filesystem::rename(OutFile("both.kjf"), FilePath());
        MoveIn(OutFile("a.kjf"), watched + "/a.kjf", Today(8));
        Seen annSeen, calSeen;
        Summary summary;
        answers->On(MSG_DATA_OVERLAP, [&](QDialog& dialog) {
            from = answers->Runs().size();
            Second();
            ModalAnswers::EndWith(kNo)(dialog);
        });
        RunImport({Target(Act::New, calSeen), Target(Act::ImportFirst, annSeen)}, summary);
        EXPECT_EQ(summary.imported, "2");
        EXPECT_EQ(Count(ann), 4u);
        break;
    }
    case Holder::ImportedByHandMeanwhile: {
        // While the automatic import asks about Ann, the clinic imports her by hand.
        MoveIn(OutFile("both.kjf"), both, Today(8));
        std::filesystem::rename(OutFile("a.kjf"), FilePath());
        Seen seen;
        Summary summary;
        std::vector<std::string> names;
        Answer(Act::New, names);
        answers->On(CDlgPatientMismatch::IDD, [&](QDialog& dialog) {
            answers->On(MSG_DATA_OVERLAP, ModalAnswers::EndWith(kNo));
            RunImport({Target(Act::ImportFirst, seen)}, summary);
            answers->On(MSG_CONFIRM_IMPORT, ModalAnswers::EndWith(kYes));
            Click(dialog, CDlgPatientMismatch::IDC_IMPORT_INTO);
        });
        ASSERT_TRUE(Run(false));
        EXPECT_EQ(summary.imported, "1");
        break;
    }
    case Holder::ItsOwnKilledRun: {
        MoveIn(OutFile("both.kjf"), both, Today(8));
        ASSERT_NE(StorePatient(kCal), 0u);
        KillRunInHerMerge(true);
        from = answers->Runs().size();
        ASSERT_TRUE(Run(true));
        break;
    }
    case Holder::ImportedByHandBefore: {
        std::filesystem::rename(OutFile("a.kjf"), FilePath());
        Seen seen;
        Summary summary;
        answers->On(MSG_DATA_OVERLAP, ModalAnswers::EndWith(kNo));
        RunImport({Target(Act::ImportFirst, seen)}, summary);
        EXPECT_EQ(summary.imported, "1");
        std::filesystem::copy_file(FilePath(), watched + "/a.kjf");
        SetFileTime(watched + "/a.kjf", Today(8));
        from = answers->Runs().size();
        ASSERT_TRUE(Run(false));
        break;
    }
    case Holder::ImportedBeforeFromAnotherFile: {
        MoveIn(OutFile("a.kjf"), watched + "/a.kjf", Today(8));
        answers->On(MSG_DATA_OVERLAP, ModalAnswers::EndWith(kNo));
        ASSERT_TRUE(Run(true));
        MoveIn(OutFile("both.kjf"), both, Today(9));
        std::vector<std::string> names;
        Answer(Act::New, names);
        from = answers->Runs().size();
        ASSERT_TRUE(Run(false));
        break;
    }
    }
    EXPECT_EQ(Told(from), c.told);
    const std::vector<std::string> report = InsertsOf(*answers, MSG_AUTO_IMPORT_PASSED_OVER, from);
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0], std::string(c.told) + "|" + c.imported + "|");
    EXPECT_EQ(Count(ann), 4u);
    EXPECT_EQ(answers->Unanswered(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, WhoHoldsHer, ::testing::ValuesIn(kHolders),
                         [](const auto& info) { return std::string(info.param.name); });

// What becomes of a watched file while the run's copy of it fails midway.
enum class DuringCopy { Stays, Removed, Replaced };

struct CopyCase {
    const char* name;
    DuringCopy meanwhile;
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

const CopyCase kCopies[] = {
    {"TheFileStays", DuringCopy::Stays},
    {"TheStickIsPulled", DuringCopy::Removed},
    {"TheFileIsReplaced", DuringCopy::Replaced},
};

class CopyThatFails : public PatientsOfAFile, public ::testing::WithParamInterface<CopyCase> {};

// A read of a watched file fails while the run copies it (an I/O error; a
// USB stick pulled midway, which takes the file with it): the clinic is told
// that the file could not be read, whatever became of it meanwhile, and
// nothing of it goes in; the next run with the file back takes it once.
TEST_P(CopyThatFails, IsToldWhateverBecameOfTheFile)
{
    const CopyCase& c = GetParam();
    ASSERT_TRUE(Run(true)); // the record is made
    const std::string path = watched + "/a.kjf", away = OutFile("away.kjf");
    PlaceAll({kAnne}, path, Today(8));
    ann = StorePatient(kAnne);
    ASSERT_NE(ann, 0u);
    answers->On(MSG_AUTO_IMPORT_PASSED_OVER, ModalAnswers::EndWith(kContinue));
    {
        bool failed = false;
        platform::sys::ScopedFileFault fault(
            [&](platform::sys::FileOperation operation, const std::string& from, const std::string&) {
                if (operation != platform::sys::FileOperation::Read || from != path || failed)
                    return static_cast<DWORD>(ERROR_SUCCESS);
                failed = true;
                if (c.meanwhile != DuringCopy::Stays) std::filesystem::rename(path, away);
                if (c.meanwhile == DuringCopy::Replaced) std::ofstream(path) << "another file";
                return static_cast<DWORD>(ERROR_GEN_FAILURE);
            });
        ASSERT_TRUE(Run(true));
        EXPECT_TRUE(failed);
    }
    EXPECT_EQ(Told(0), "a.kjf: the file could not be read (Input/output error). It is taken again by the next "
                       "automatic import.");
    EXPECT_EQ(Count(ann), 0u);
    if (c.meanwhile != DuringCopy::Stays) {
        std::filesystem::remove(path);
        std::filesystem::rename(away, path);
    }
    const std::size_t from = answers->Runs().size();
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(Told(from), "");
    EXPECT_EQ(Count(ann), 2u);
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(Count(ann), 2u);
    EXPECT_EQ(answers->Unanswered(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyThatFails, ::testing::ValuesIn(kCopies),
                         [](const auto& info) { return std::string(info.param.name); });

// An installation without the AutoImport key watches no folder and says so
// in the error log once; the key is there afterwards.
TEST_F(ImportCommand, AMissingSettingIsLoggedOnce)
{
    context.registry.Initialize();
    ASSERT_FALSE(platform::registry::RegKeyExists(HKEY_LOCAL_MACHINE, kAutoImportKey));
    for (int i = 0; i < 2; ++i) {
        CImport import(&context, document.get(), nullptr);
        import.SetSilent(TRUE);
        import.CheckAutoImportDirectory();
    }
    const std::string log = ErrorLog();
    const std::string line = "The AutoImport setting was missing";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << log;
    EXPECT_TRUE(platform::registry::RegKeyExists(HKEY_LOCAL_MACHINE, kAutoImportKey));
}


// ---- settings of a file that the database refuses ---------------------------

constexpr std::uint32_t MSG_AUTO_IMPORT_SETTINGS_PASSED_OVER = 0x4F2F00B8;
const Ident kIda{"Ida", "Hypo", "", k1970};
const char kKeepsNewPatients[] = "; in its place the patient has the setting a new patient starts with";

// A setting of the file's patient that the database refuses, and the
// filter's words for it (the file holds a new patient's settings else).
struct RefusedSettingCase {
    const char* name;
    std::function<void(VelKjfFile::KjfPatient&)> change;
    std::vector<std::string> named;
};

void PrintTo(const RefusedSettingCase& c, std::ostream* os) { *os << c.name; }

const RefusedSettingCase kRefusedSettings[] = {
    {"LowTargetAtTheHypoLevel", [](VelKjfFile::KjfPatient& p) { p.patient.data1.m_fHypo = 70; },
     {"the blood glucose target of the file (high 140, low 70, hypoglycemia level 70): the lower target must be "
      "above the hypo limit"}},
    {"TwoMealWindowsStartAtOneTime",
     [](VelKjfFile::KjfPatient& p) { p.patient.data5.m_szABFrom = p.patient.data5.m_szBBFrom; },
     {"the meal times of the file (05:30, 05:30, 11:00, 12:30, 17:00, 18:30, 21:30, 00:00): two meal times start at "
      "05:30"}},
    {"HbA1cTargetAboveTheDatabasesRange", [](VelKjfFile::KjfPatient& p) { p.patient.data6.m_fHbA1c = 25; },
     {"the HbA1c target of the file (25): a value must be from 0 to 20"}},
    {"RegimenDoseAboveTheDatabasesRange",
     [](VelKjfFile::KjfPatient& p) { p.therapyPlans->at(0).record.m_fInsulin[0][2] = 300; },
     {"the insulin regimen of the file: a dose of 300 must be from 0 to 127.9"}},
    {"TargetAndMealTimesTogether",
     [](VelKjfFile::KjfPatient& p) {
         p.patient.data1.m_fHypo = 70;
         p.patient.data5.m_szABFrom = p.patient.data5.m_szBBFrom;
     },
     {"the meal times of the file (05:30, 05:30, 11:00, 12:30, 17:00, 18:30, 21:30, 00:00): two meal times start at "
      "05:30",
      "the blood glucose target of the file (high 140, low 70, hypoglycemia level 70): the lower target must be "
      "above the hypo limit"}},
};

class RefusedSettingImport : public AutoImportRun, public ::testing::WithParamInterface<RefusedSettingCase> {
protected:
    // Ida's file of four readings with the case's refused setting, at `path`.
    void WriteIda(const std::string& path)
    {
        WriteFile(kIda, Readings(3, 4));
        VelKjfFile::KjfFile file = ReadKjf(FilePath());
        ASSERT_TRUE(file.patients.at(0).therapyPlans && !file.patients[0].therapyPlans->empty());
        GetParam().change(file.patients[0]);
        std::filesystem::remove(FilePath());
        VelKjfFile::WriteKjfFile(path, file);
    }
    // The summary's lines: patient 1 of the file named with each setting.
    std::vector<std::string> Lines(const std::string& prefix = "") const
    {
        std::vector<std::string> lines;
        for (const std::string& named : GetParam().named)
            lines.push_back(prefix + "patient 1 of the file (Ida Hypo) was imported without " + named +
                            kKeepsNewPatients);
        return lines;
    }
    Settings NewPatientsSettings()
    {
        auto fresh = NewPatient<IMetaPatient>();
        EXPECT_EQ(fresh->OpenNew(), S_OK);
        ComPtr<IUnknown> unknown;
        EXPECT_EQ(fresh.As(unknown), S_OK);
        return SettingsOf(unknown.Get());
    }
    // Ida stored before, with settings of her own; her id.
    std::uint32_t StoreIdaWithHerSettings()
    {
        const std::uint32_t id = StorePatient(kIda);
        auto patient = NewPatient<IMetaPatient>();
        EXPECT_EQ(patient->Open(id), S_OK);
        ComPtr<IPersonalGoals> goals;
        EXPECT_EQ(patient.As(goals), S_OK);
        _S_TARGET_INFO bg{VELORVIADATALib::PARAM_BG, 160, 90, 60}, hba1c{VELORVIADATALib::PARAM_HBA1C, 6.5, 0, 0};
        EXPECT_EQ(goals->PutTarget(&bg), S_OK);
        EXPECT_EQ(goals->PutTarget(&hba1c), S_OK);
        ComPtr<ITimeBlocks> blocks;
        EXPECT_EQ(patient.As(blocks), S_OK);
        _S_TIME_BLOCK times[8];
        for (int k = 0; k < 8; ++k) times[k] = {static_cast<_E_TIME_BLOCK>(k + 1), (6.0 + 2 * k) / 24.0};
        EXPECT_EQ(blocks->PutTimeBlocks(times, 8), S_OK);
        EXPECT_EQ(patient->Save(), S_OK);
        return id;
    }
    std::size_t ReadingCount(std::uint32_t id)
    {
        const std::string stored = Readings(id);
        return static_cast<std::size_t>(std::count(stored.begin(), stored.end(), '='));
    }
};

// By hand into a new patient: she is made with her readings, the refused
// setting is the one a new patient has, and the summary names it.
TEST_P(RefusedSettingImport, ByHandANewPatientIsMadeWithoutItAndTheSummaryNamesIt)
{
    WriteIda(FilePath());
    Seen seen;
    Summary summary;
    RunImport({Target(Act::New, seen)}, summary);
    ASSERT_TRUE(summary.shown);
    EXPECT_EQ(summary.status, "The import is complete.");
    EXPECT_EQ(summary.imported, "1");
    EXPECT_EQ(summary.failures, std::vector<std::string>{});
    EXPECT_EQ(summary.passedOver, Lines());
    const std::vector<std::uint32_t> ids = PatientIds();
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(PatientRow(ids[0]).substr(0, 9), "Ida|Hypo|");
    EXPECT_EQ(ReadingCount(ids[0]), 4u);
    EXPECT_EQ(StoredSettings(ids[0]), NewPatientsSettings());
    EXPECT_NE(ErrorLog().find(Lines()[0]), std::string::npos) << ErrorLog();
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// By hand into Ida as stored: the import takes no settings into a stored
// patient, so hers stay and nothing is passed over; her readings go in.
TEST_P(RefusedSettingImport, ByHandAStoredPatientKeepsHerSettings)
{
    WriteIda(FilePath());
    const std::uint32_t ida = StoreIdaWithHerSettings();
    const Settings before = StoredSettings(ida);
    Seen seen;
    Summary summary;
    RunImport({Target(Act::ImportFirst, seen)}, summary);
    EXPECT_EQ(summary.imported, "1");
    EXPECT_EQ(summary.passedOver, std::vector<std::string>{});
    EXPECT_EQ(StoredSettings(ida), before);
    EXPECT_EQ(ReadingCount(ida), 4u);
    EXPECT_EQ(PatientIds().size(), 1u);
}

// The automatic import: a new patient as by hand, the run's end naming the
// setting with the file; a stored Ida keeps hers, and nothing is named.
TEST_P(RefusedSettingImport, AutomaticallyANewPatientIsMadeWithoutItAndTheRunNamesIt)
{
    WriteIda(watched + "/ida.kjf");
    SetFileTime(watched + "/ida.kjf", Today(9));
    answers->On(CDlgPatientMismatch::IDD, [](QDialog& dialog) { Click(dialog, CDlgPatientMismatch::IDC_NEW); });
    answers->On(MSG_AUTO_IMPORT_SETTINGS_PASSED_OVER, ModalAnswers::EndWith(kContinue));
    ASSERT_TRUE(Run(false));
    const std::vector<std::uint32_t> ids = PatientIds();
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ReadingCount(ids[0]), 4u);
    EXPECT_EQ(StoredSettings(ids[0]), NewPatientsSettings());
    std::vector<std::string> told;
    for (const auto& run : answers->Runs())
        if (run.id == MSG_AUTO_IMPORT_SETTINGS_PASSED_OVER) told.push_back(run.inserts.empty() ? "" : run.inserts[0]);
    std::string lines;
    for (const std::string& line : Lines("ida.kjf: ")) lines += (lines.empty() ? "" : "\n") + line + ".";
    EXPECT_EQ(told, std::vector<std::string>{lines});
    EXPECT_EQ(PassedOver(*answers, 0), ""); // nothing is told as not imported
}

TEST_P(RefusedSettingImport, AutomaticallyAStoredPatientKeepsHerSettings)
{
    WriteIda(watched + "/ida.kjf");
    SetFileTime(watched + "/ida.kjf", Today(9));
    const std::uint32_t ida = StoreIdaWithHerSettings();
    const Settings before = StoredSettings(ida);
    ASSERT_TRUE(Run(true)); // her one checked match takes the data unasked
    EXPECT_TRUE(answers->RunIds().empty());
    EXPECT_EQ(StoredSettings(ida), before);
    EXPECT_EQ(ReadingCount(ida), 4u);
    ASSERT_TRUE(Run(true));
    EXPECT_EQ(ReadingCount(ida), 4u);
}

INSTANTIATE_TEST_SUITE_P(Settings, RefusedSettingImport, ::testing::ValuesIn(kRefusedSettings),
                         [](const auto& info) { return std::string(info.param.name); });

// A new patient with a refused setting whose readings then cannot be
// stored is not stored at all: the summary names her failure alone, and no
// setting as passed over of a patient that is not there.
TEST_F(ImportCommand, ANewPatientWithARefusedSettingThatCannotBeStoredIsOnlyFailed)
{
    WriteFile(kIda, Readings(3, 4));
    VelKjfFile::KjfFile file = ReadKjf(FilePath());
    kRefusedSettings[0].change(file.patients.at(0));
    VelKjfFile::WriteKjfFile(FilePath(), file);
    Summary summary;
    ImportNewWhileReadingsAreRefused(summary);
    EXPECT_EQ(summary.imported, "0");
    ASSERT_EQ(summary.failures.size(), 1u);
    EXPECT_EQ(summary.failures[0].rfind("patient 1 of the file (Ida Hypo) could not be imported: ", 0), 0u);
    EXPECT_EQ(summary.passedOver, std::vector<std::string>{});
    EXPECT_EQ(ErrorLog().find("was imported without"), std::string::npos) << ErrorLog();
}

// A file of four new patients, three of them with four refused settings
// each: every patient comes in with her readings; the summary names the
// settings of each patient that had them (none of the one between, whose
// import comes after one that passed settings over), the first ten and a
// count of the others, which the error log names.
TEST_F(ImportCommand, RefusedSettingsOfSeveralPatientsAreNamedEachAndCounted)
{
    const std::vector<Ident> who = {
        kIda, {"Cal", "Cole", "", k1980}, {"Eve", "Earl", "", k1980}, {"Dan", "Dunn", "", k1970}};
    VelKjfFile::KjfFile file;
    for (const Ident& one : who) {
        WriteFile(one, Readings(3, 2));
        VelKjfFile::KjfPatient patient = ReadKjf(FilePath()).patients.at(0);
        if (std::string(one.first) != "Cal")
            for (const RefusedSettingCase& refused : kRefusedSettings) refused.change(patient);
        file.patients.push_back(patient);
    }
    VelKjfFile::WriteKjfFile(FilePath(), file);
    std::vector<Seen> seen(who.size());
    std::vector<ModalAnswers::Answer> targets;
    for (Seen& each : seen) targets.push_back(Target(Act::New, each));
    Summary summary;
    RunImport(targets, summary);
    EXPECT_EQ(summary.imported, "4");
    EXPECT_EQ(summary.failures, std::vector<std::string>{});
    ASSERT_EQ(summary.passedOver.size(), 11u);
    EXPECT_EQ(summary.passedOver[0].rfind("patient 1 of the file (Ida Hypo) was imported without the meal times", 0), 0u)
        << summary.passedOver[0];
    EXPECT_EQ(summary.passedOver[4].rfind("patient 3 of the file (Eve Earl) was imported without the meal times", 0), 0u)
        << summary.passedOver[4];
    EXPECT_EQ(summary.passedOver[10], "2 more settings were passed over; the error log names each.");
    for (const std::string& line : summary.passedOver) EXPECT_EQ(line.find("Cal Cole"), std::string::npos) << line;
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("patient 4 of the file (Dan Dunn) was imported without the insulin regimen of the file"),
              std::string::npos)
        << log;
    const std::vector<std::uint32_t> ids = PatientIds();
    ASSERT_EQ(ids.size(), 4u);
    for (std::uint32_t id : ids) {
        const std::string stored = Readings(id);
        EXPECT_EQ(std::count(stored.begin(), stored.end(), '='), 2) << stored;
    }
}

} // namespace
