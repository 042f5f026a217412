// The export command on the real stores and filters, the dialogs answered
// through the modal seam: what the files hold, the folder remembered, the
// failures the user is told of, and the name offered first.
#include "ExportFixture.h"

#include "app/patient/CDlgExport.h"
#include "app/patient/CExport.h"
#include "VelReport/CDlgCommonDateRangeGroup.h"
#include "app/patient/DefaultExportFileName.h"
#include "app/patient/ExExport.h"
#include "app/patient/ImxProgramErrors.h"
#include "VelKjfFile/KjfFileReader.h"
#include "platform/com/ComError.h"
#include "platform/help/HelpRecorder.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/MessageBox.h"
#include "platform/sys/Clock.h"
#include "testing/KeyAnswers.h"
#include "testing/TabWalk.h"

#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace export_testing;
using namespace VELMETAPATIENTLib;
using ImportExport::testing::FileBytes;
using platform::com::Bstr;
using platform::com::ComPtr;
using platform::sys::MakeDate;
using Part = platform::ui::CFileDialog::Part;

namespace {

constexpr int kContinue = 3, kYes = 4, kNo = 5;
// A reply given by Enter alone on the button the message opens on.
constexpr int kEnterAlone = -100;
// No reply: the message left by the program's end (a shutdown, a logout).
constexpr int kEndOfProgram = -101;
// The dialogs the command runs, by template or message id, with their types.
constexpr std::pair<std::uint32_t, std::uint32_t> kDialog{1002, 0};
constexpr std::pair<std::uint32_t, std::uint32_t> kOverwrite{0x4F2F000D, 0x103}; // Yes, No, No chosen
constexpr std::pair<std::uint32_t, std::uint32_t> kNothingToExport{0x4F2F001A, 0x10014};
constexpr std::pair<std::uint32_t, std::uint32_t> kExportFailed{0x4F2F0037, 0x20004};
constexpr std::pair<std::uint32_t, std::uint32_t> kWriteFailed{0x4F2F003B, 0x20004};
constexpr std::pair<std::uint32_t, std::uint32_t> kExportDiskFull{0x4F2F00E7, 0x20004};

// A document whose exports run in a child process that cannot write files
// past `limitBytes`, as on a full disk.
class FullDiskDocument : public CDocPatient {
public:
    using Limiter = std::function<HRESULT(const std::function<HRESULT()>&)>;
    FullDiskDocument(S_APP_CONTEXT* context, Limiter limiter) : CDocPatient(context), limiter_(std::move(limiter)) {}
    void Export(VELIMPORTEXPORTLib::IOrvSnapExport* filter, const std::string& fileName,
                VELMETAPATIENTLib::_E_DATE_RANGE range, DATE start, DATE end) override
    {
        const HRESULT hr = limiter_([&]() -> HRESULT {
            try {
                CDocPatient::Export(filter, fileName, range, start, end);
                return S_OK;
            } catch (const platform::com::ComError& error) {
                return error.Code();
            }
        });
        if (FAILED(hr)) platform::com::ThrowComError(hr, "export failed");
    }

private:
    Limiter limiter_;
};

class ExportCommand : public ExportFixture {
protected:
    // Runs the command; the code of the ExExport it threw, if any.
    std::optional<HRESULT> Run()
    {
        try {
            CExport(&context, document.get(), &mainWindow).Export();
        } catch (const ExExport& error) {
            return error.GetCode();
        }
        return std::nullopt;
    }

    // Answers the export dialog: the name typed (empty: the one offered), the
    // test's folder, the exchange-file filter.
    void ChooseInDialog(const QString& typed, const std::function<void()>& afterwards = {})
    {
        answers->Push([=, this](QDialog& dialog) {
            beacon_testing::ChooseFile(typed, QOut(), 2)(dialog);
            if (afterwards) afterwards();
        });
    }
    // Answers the export dialog with the name it offers noted, and Cancel.
    void NoteNameAndCancel(QString* offered)
    {
        answers->Push([offered](QDialog& dialog) {
            auto* files = dynamic_cast<platform::ui::CFileDialog*>(&dialog);
            if (files) *offered = qobject_cast<QLineEdit*>(files->PartWidget(Part::NameField))->text();
            beacon_testing::CancelFile()(dialog);
        });
    }

    QWidget mainWindow;
    platform::sys::ScopedClock clock{MakeDate(2026, 2, 3, 14, 5, 9)};
};

// A document that notes what each export hands the filter.
class NotingDocument : public CDocPatient {
public:
    using CDocPatient::CDocPatient;
    void Export(VELIMPORTEXPORTLib::IOrvSnapExport* filter, const std::string& fileName,
                VELMETAPATIENTLib::_E_DATE_RANGE range, DATE start, DATE end) override
    {
        exported.push_back({fileName, range, start, end});
        CDocPatient::Export(filter, fileName, range, start, end);
    }
    struct Call {
        std::string fileName;
        VELMETAPATIENTLib::_E_DATE_RANGE range;
        DATE start, end;
    };
    std::vector<Call> exported;
};

std::string GoldenPath(const std::string& name)
{
    return std::string(std::getenv("BEACON_SOURCE_DIR")) + "/app/patient/tests/golden/" + name;
}

// One export per range: the exchange file brings the patient back, the
// comma-separated file is the golden one, the filter gets the store's dates.
struct RangeCase {
    const char* name;
    VELMETAPATIENTLib::_E_DATE_RANGE range;
    DATE start, end; // the chosen range's days; 0 for the others
    const char* golden;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

const RangeCase kRanges[] = {
    {"AllData", VELORVIADATALib::DATERANGE_ALL, 0, 0, "export-all.csv"},
    {"PastThirtyDays", VELORVIADATALib::DATERANGE_PAST_30_DAYS, 0, 0, "export-past-30-days.csv"},
    {"ChosenRange", VELORVIADATALib::DATERANGE_RANGE, MakeDate(2026, 1, 8), MakeDate(2026, 1, 20),
     "export-chosen-range.csv"},
};

class ExportRange : public ExportCommand, public ::testing::WithParamInterface<RangeCase> {
protected:
    // The patient's readings as the store gives them for the range.
    std::vector<std::pair<DATE, double>> Readings(std::uint32_t id, VELMETAPATIENTLib::_E_DATE_RANGE range, DATE& start,
                                                  DATE& end)
    {
        auto exportData = OpenPatient<IExportData>(id);
        _S_DIARY_DATA* diary = nullptr;
        std::int32_t count = 0;
        EXPECT_EQ(exportData->GetExportDiaryData(range, &start, &end, &diary, &count), S_OK);
        std::vector<std::pair<DATE, double>> out;
        for (std::int32_t i = 0; diary && i < count; ++i)
            // Minutes and whole mg/dL: what the exchange file keeps.
            out.emplace_back(std::round(diary[i].dtDateTime * 1440), std::round(diary[i].bGValue));
        CoTaskMemFree(diary);
        return out;
    }
};

TEST_P(ExportRange, FilesHoldThePatientOfTheRange)
{
    const RangeCase& c = GetParam();
    const std::uint32_t id = FullPatient();
    ASSERT_NE(id, 0u);
    std::vector<_S_DIARY_DATA> readings;
    for (int n = 0; n < 6; ++n) readings.push_back(FullReading(MakeDate(2026, 1, 4 + 5 * n, 7 + n, 15, 0), n));
    AddReadings(id, readings, {Parameter(MakeDate(2026, 1, 20, 9, 0, 0), VELORVIADATALib::PARAM_HBA1C, 6.9)});
    auto* noting = new NotingDocument(&context);
    document.reset(noting);
    Open(id);
    // The range is chosen in the dialog's group, then the file: the exchange
    // file first, the comma-separated file next.
    for (int filter : {2, 1}) {
        answers->Push([this, &c, filter](QDialog& dialog) {
            CDlgCommonDateRangeGroup* group = dynamic_cast<CDlgExport&>(dialog).DateRangeGroup();
            ASSERT_NE(group, nullptr);
            if (c.range == VELORVIADATALib::DATERANGE_RANGE)
                group->PutDates(c.range, c.start, c.end);
            else
                group->SelectDateRange(c.range);
            beacon_testing::ChooseFile("", QOut(), filter)(dialog);
        });
    }
    EXPECT_EQ(Run(), std::nullopt);
    EXPECT_EQ(Run(), std::nullopt);
    EXPECT_EQ(answers->Unanswered(), 0u);
    const std::vector<NotingDocument::Call> calls = noting->exported;
    EXPECT_EQ(ErrorLog(), "") << ErrorLog();
    EXPECT_EQ(StoredExportFolder(), Out());

    // The filter got the range and the dates the store gives for it.
    DATE start = c.start, end = c.end;
    const auto expected = Readings(id, c.range, start, end);
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& call : calls) {
        EXPECT_EQ(call.range, c.range);
        EXPECT_EQ(call.start, start);
        EXPECT_EQ(call.end, end);
    }

    // The exchange file brings the profile and the readings back into a
    // database without the patient; the file keeps 16 characters of the
    // patient ID, 9 of the postal code, no middle initial and no seconds.
    const std::string kjf = OutFile("JO'Brien.kjf");
    ASSERT_EQ(calls[0].fileName, kjf);
    PatientTexts source = Info(OpenPatient<IPatient>(id).Get());
    document.reset();
    ASSERT_EQ(Create<IAllPatients>(CLSID_CoAllPatients)->DeletePatient(id), S_OK);
    const std::uint32_t copy = ImportIntoNewPatient(kjf);
    ASSERT_NE(copy, 0u);
    const PatientTexts back = Info(OpenPatient<IPatient>(copy).Get());
    source.texts[0].resize(16);
    source.texts[3].clear();
    source.texts[9].resize(9);
    EXPECT_EQ(back.texts, source.texts);
    EXPECT_EQ(back.born, source.born);
    DATE copyStart = 0, copyEnd = 0;
    EXPECT_EQ(Readings(copy, VELORVIADATALib::DATERANGE_ALL, copyStart, copyEnd), expected);

    // The comma-separated file, its first line naming the file without its folder.
    const std::string csv = OutFile("JO'Brien.csv");
    ASSERT_EQ(calls[1].fileName, csv);
    std::string written = FileBytes(csv);
    for (std::string::size_type at; (at = written.find(Out() + "/")) != std::string::npos;)
        written.erase(at, Out().size() + 1);
    if (std::getenv("BEACON_WRITE_GOLDEN")) std::ofstream(GoldenPath(c.golden), std::ios::binary) << written;
    EXPECT_EQ(written, FileBytes(GoldenPath(c.golden))) << "golden file " << c.golden;
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportRange, ::testing::ValuesIn(kRanges),
                         [](const auto& info) { return std::string(info.param.name); });

// A diary event the exchange file has no code for: the file is written
// without it, and the user and the error log are told which records lost it;
// the comma-separated file, which keeps every event, says nothing.
TEST_F(ExportCommand, TellsWhichRecordsLostAnEventTheFileCannotHold)
{
    const std::uint32_t id = FullPatient();
    ASSERT_NE(id, 0u);
    _S_DIARY_DATA tubing = FullReading(MakeDate(2026, 1, 4, 7, 15, 0), 0);
    tubing.eEvents[1] = VELORVIADATALib::EVNT_NEW_PUMP_TUBING;
    AddReadings(id, {tubing, FullReading(MakeDate(2026, 1, 5, 7, 15, 0), 1)}, {});
    Open(id);
    ChooseInDialog("");
    answers->Push(platform::ui::ModalAnswers::EndWith(kContinue));
    EXPECT_EQ(Run(), std::nullopt);
    ASSERT_EQ(answers->Runs().size(), 2u);
    EXPECT_EQ(answers->Runs()[1].id, 0x4F2F00B7u);
    EXPECT_EQ(answers->Runs()[1].type, 0x10004u);
    EXPECT_EQ(answers->Runs()[1].inserts, std::vector<std::string>{"2026-01-04 07:15: New Pump Tubing"});
    EXPECT_NE(ErrorLog().find("2026-01-04 07:15: New Pump Tubing"), std::string::npos) << ErrorLog();
    EXPECT_EQ(ErrorLog().find("2026-01-05"), std::string::npos) << ErrorLog();

    answers->Push(beacon_testing::ChooseFile("", QOut(), 1));
    EXPECT_EQ(Run(), std::nullopt);
    EXPECT_EQ(answers->Runs().size(), 3u);
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// A folder whose name is not UTF-8, typed as the dialog shows it: each
// filter writes into that folder, as the import reads from it, and no
// look-alike folder appears.
TEST_F(ExportCommand, WritesIntoAFolderWhoseNameIsNotUtf8)
{
    const std::uint32_t id = FullPatient();
    ASSERT_NE(id, 0u);
    AddReadings(id, {FullReading(MakeDate(2026, 1, 4, 7, 15, 0), 0)}, {});
    Open(id);
    const std::string folder = OutFile("M\xFCller");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const QString typed = QFile::decodeName(QByteArray("M\xFCller/JO'Brien"));
    for (int filter : {2, 1}) answers->Push(beacon_testing::ChooseFile(typed, QOut(), filter));
    EXPECT_EQ(Run(), std::nullopt);
    EXPECT_EQ(Run(), std::nullopt);
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_EQ(VelKjfFile::ReadKjfFile(folder + "/JO'Brien.kjf").patients.size(), 1u);
    EXPECT_NE(FileBytes(folder + "/JO'Brien.csv"), "");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Out())) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"M\xFCller"});
}

// The export dialog: its caption and panel texts from template 1002, the
// panel below the fields with nothing cut, the date-range group in its
// place, and Help opening its topic.
TEST_F(ExportCommand, TheExportDialogShowsItsPanelWholeAndOpensItsHelp)
{
    // The British texts are longer: nothing may be cut there either.
    const std::pair<const char*, const char*> languages[] = {
        {"ENU", "Export the data of this date range:"},
        {"ENG", "Export the data recorded within this range of dates:"}};
    for (const auto& [language, rangeLabel] : languages) {
        SCOPED_TRACE(language);
        const auto bundle = shell_testing::LoadVelBeaconBundle(language);
        ASSERT_NE(bundle, nullptr);
        context.hResources = bundle.get();
        platform::help::HelpRecorder help;
        CDlgExport dialog(&context, nullptr, "kjf", "ASmith", "Exchange file (*.kjf)|*.kjf||",
                          platform::ui::OFN_HIDEREADONLY);
        dialog.SetInitialFolder(QOut());
        answers->Push([&, rangeLabel = rangeLabel](QDialog&) {
            EXPECT_EQ(dialog.windowTitle(), "Export Patient Data");
            auto* label = dialog.findChild<QLabel*>("1450");
            auto* helpButton = dialog.findChild<QPushButton*>("1000");
            ASSERT_NE(label, nullptr);
            ASSERT_NE(helpButton, nullptr);
            EXPECT_EQ(label->text(), rangeLabel);
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
            EXPECT_GE(helpButton->width(), helpButton->fontMetrics().horizontalAdvance("Help"));
            EXPECT_TRUE(label->isVisible());
            const QWidget* types = dialog.PartWidget(Part::TypeList);
            EXPECT_GE(label->mapTo(&dialog, QPoint(0, 0)).y(), types->mapTo(&dialog, QPoint(0, types->height())).y());
            // The group sits in its place with the preset: all data.
            CDlgCommonDateRangeGroup* group = dialog.DateRangeGroup();
            ASSERT_NE(group, nullptr);
            EXPECT_EQ(group->parentWidget(), dialog.findChild<QWidget*>("1451"));
            EXPECT_TRUE(group->isVisible());
            EXPECT_EQ(group->GetDateRange(), VELORVIADATALib::DATERANGE_ALL);
            // What the dialog paints there is the group.
            const QImage whole = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QRect area(group->mapTo(&dialog, QPoint(0, 0)), group->size());
            EXPECT_EQ(whole.copy(area), group->grab().toImage().convertToFormat(QImage::Format_RGB32));
            helpButton->click();
            beacon_testing::CancelFile()(dialog);
        });
        EXPECT_EQ(dialog.DoModal(), platform::ui::IDCANCEL);
        ASSERT_EQ(help.Calls().size(), 1u);
        EXPECT_EQ(help.Calls().front().context, 0x203EAu);
    }
    context.hResources = resources.get();
}

// Tab runs through the export dialog as it reads and never stays in the
// date-range group: from the type list over Save and Cancel into the range,
// out of it to Help and round to the folder list; Shift+Tab the same way
// back, out of the range to Cancel. With a chosen range the group's two
// controls are passed in turn.
TEST_F(ExportCommand, TabAndShiftTabRunThroughTheDateRangeAndOutOfIt)
{
    using beacon_testing::TabWalk;
    using Walk = std::vector<std::string>;
    const struct {
        VELORVIADATALib::_E_DATE_RANGE range;
        Walk forward, back;
    } cases[] = {
        {VELORVIADATALib::DATERANGE_ALL,
         {"save", "cancel", "range", "help", "folder"},
         {"help", "range", "cancel", "save", "type"}},
        {VELORVIADATALib::DATERANGE_RANGE,
         {"save", "cancel", "range", "select dates", "help", "folder"},
         {"help", "select dates", "range", "cancel", "save", "type"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.range));
        CDlgExport dialog(&context, nullptr, "kjf", "ASmith", "Exchange file (*.kjf)|*.kjf||",
                          platform::ui::OFN_HIDEREADONLY);
        dialog.SetInitialFolder(QOut());
        answers->Push([&](QDialog&) {
            CDlgCommonDateRangeGroup* group = dialog.DateRangeGroup();
            ASSERT_NE(group, nullptr);
            const DATE today = std::floor(platform::sys::Now());
            group->PutDates(c.range, today - 10, today);
            dialog.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
            const std::vector<beacon_testing::NamedStop> stops = {
                {"folder", dialog.PartWidget(Part::FolderList)},
                {"type", dialog.PartWidget(Part::TypeList)},
                {"save", dialog.PartWidget(Part::OkButton)},
                {"cancel", dialog.PartWidget(Part::CancelButton)},
                {"range", group->GetFirstTabControl()},
                {"select dates", c.range == VELORVIADATALib::DATERANGE_RANGE ? group->GetLastTabControl() : nullptr},
                {"help", dialog.findChild<QWidget*>("1000")}};
            dialog.PartWidget(Part::TypeList)->setFocus(Qt::TabFocusReason);
            EXPECT_EQ(TabWalk(stops, int(c.forward.size())), c.forward);
            dialog.PartWidget(Part::FolderList)->setFocus(Qt::TabFocusReason);
            EXPECT_EQ(TabWalk(stops, int(c.back.size()), Qt::Key_Backtab, Qt::ShiftModifier), c.back);
            beacon_testing::CancelFile()(dialog);
        });
        EXPECT_EQ(dialog.DoModal(), platform::ui::IDCANCEL);
    }
}

// Escape cancels the export dialog from the date-range group too, as from
// its other controls, and nothing is written; with the range's list dropped
// the first Escape only closes the list.
TEST_F(ExportCommand, EscapeInTheDateRangeCancelsTheDialog)
{
    CDlgExport dialog(&context, nullptr, "kjf", "ASmith", "Exchange file (*.kjf)|*.kjf||",
                      platform::ui::OFN_HIDEREADONLY);
    dialog.SetInitialFolder(QOut());
    bool openWithListDropped = false, closed = false;
    answers->Push([&](QDialog&) {
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        ASSERT_NE(dialog.DateRangeGroup(), nullptr);
        QWidget* range = dialog.DateRangeGroup()->GetFirstTabControl();
        QTest::mouseClick(range, Qt::LeftButton, {}, QPoint(10, range->height() / 2)); // drops the list
        ASSERT_TRUE(platform::ui::WantsAllKeys(range));
        // Each press goes where the keyboard is, as a user's does.
        auto press = [range] {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : range, Qt::Key_Escape);
        };
        press();
        openWithListDropped = dialog.isVisible() && !platform::ui::WantsAllKeys(range);
        press();
        closed = !dialog.isVisible();
    });
    EXPECT_EQ(dialog.DoModal(), platform::ui::IDCANCEL);
    EXPECT_TRUE(openWithListDropped);
    EXPECT_TRUE(closed);
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(Out()));
}

// Failures and refusals of one export, each told to the user as the table says.
struct FailureCase {
    const char* name;
    const char* typed;        // the name typed into the dialog ("" keeps ASmith)
    const char* existing;     // a file there before, with this content; nullptr for none
    bool becomesFolder;       // the chosen target turns out to be a folder
    bool readings;            // the patient has diary readings
    bool fullDisk;            // the export runs where files cannot grow
    std::vector<int> replies; // to the messages, in order
    bool offeredAgain;        // the dialog shows again (and is cancelled)
    std::vector<std::pair<std::uint32_t, std::uint32_t>> runs; // dialogs run: id and message type
    std::optional<HRESULT> thrown;
    std::vector<const char*> logged; // texts of the error log, in order
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

const FailureCase kFailures[] = {
    {"NoToOverwriteOffersTheSameNameAgain",
     "",
     "an earlier export",
     false,
     true,
     false,
     {kNo},
     true,
     {kDialog, kOverwrite, kDialog},
     std::nullopt,
     {}},
    // The question opens on No: Enter alone keeps the earlier file.
    {"EnterAloneOnOverwriteOffersTheSameNameAgain",
     "",
     "an earlier export",
     false,
     true,
     false,
     {kEnterAlone},
     true,
     {kDialog, kOverwrite, kDialog},
     std::nullopt,
     {}},
    // The program ends while the question waits: the earlier file stays.
    {"TheProgramsEndAtOverwriteKeepsTheEarlierFile",
     "",
     "an earlier export",
     false,
     true,
     false,
     {kEndOfProgram},
     true,
     {kDialog, kOverwrite, kDialog},
     std::nullopt,
     {}},
    {"AnEmptyRangeIsRefusedAndTheFolderKept",
     "",
     nullptr,
     false,
     false,
     false,
     {kContinue},
     true,
     {kDialog, kNothingToExport, kDialog},
     std::nullopt,
     {}},
    {"AnUnknownExtensionHasNoModule",
     "ASmith.txt",
     nullptr,
     false,
     true,
     false,
     {kContinue},
     false,
     {kDialog, kExportFailed},
     E_IMX_NO_EXPORT_MODULE,
     {"ExExport in CExport::SelectExportFile", "ExExport in CDocPatient::OnExportPatientData"}},
    {"AFolderAsTargetIsDenied",
     "",
     nullptr,
     true,
     true,
     false,
     {kYes, kContinue},
     false,
     {kDialog, kOverwrite, kWriteFailed},
     VELIMPORTEXPORTLib::E_IMX_ACCESS_DENIED,
     {"_com_error in CDocPatient::Export", "ExExport in CDocPatient::OnExportPatientData"}},
    {"AFullDiskLeavesTheEarlierFile",
     "",
     "an earlier export",
     false,
     true,
     true,
     {kYes, kContinue},
     false,
     {kDialog, kOverwrite, kExportDiskFull}, // told with its cause
     VELIMPORTEXPORTLib::E_IMX_WRITE,
     {"_com_error in CDocPatient::Export", "Error writing to Export file.  Check for disk full."}},
};

class ExportFailure : public ExportCommand, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ExportFailure, TellsTheUserAndLeavesTheTargetAlone)
{
    const FailureCase& c = GetParam();
    const std::uint32_t id = StoredPatientId("Smith");
    ASSERT_NE(id, 0u);
    std::vector<_S_DIARY_DATA> readings;
    if (c.readings)
        for (int n = 0; n < (c.fullDisk ? 400 : 3); ++n)
            readings.push_back(FullReading(MakeDate(2026, 1, 1, 0, 0, 0) + n / 24.0, n));
    // A ketone reading alone is no data to export.
    AddReadings(id, readings, {Parameter(MakeDate(2026, 1, 5, 9, 0, 0), VELORVIADATALib::PARAM_KETONES, 1)});
    if (c.fullDisk)
        document = std::make_unique<FullDiskDocument>(
            &context, [](const std::function<HRESULT()>& call) { return WithFileSizeLimit(16384, call); });
    Open(id);
    const std::string typed = *c.typed ? c.typed : "ASmith.kjf";
    const std::string target = OutFile(typed);
    if (c.existing) std::ofstream(target) << c.existing;

    ChooseInDialog(c.typed, [&] {
        if (c.becomesFolder) std::filesystem::create_directory(target);
    });
    for (int reply : c.replies)
        answers->Push(reply == kEnterAlone     ? beacon_testing::PressKey(Qt::Key_Return)
                      : reply == kEndOfProgram ? platform::ui::ModalAnswers::EndedByTheProgramsEnd()
                                               : platform::ui::ModalAnswers::EndWith(reply));
    QString offeredAgain;
    if (c.offeredAgain) NoteNameAndCancel(&offeredAgain);

    const std::optional<HRESULT> thrown = Run();
    if (c.fullDisk) // the storage layer may tell the full disk itself
        EXPECT_TRUE(thrown == c.thrown || thrown == STG_E_MEDIUMFULL) << std::hex << thrown.value_or(0);
    else
        EXPECT_EQ(thrown, c.thrown);

    std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
    for (const auto& run : answers->Runs()) runs.emplace_back(run.id, run.type);
    EXPECT_EQ(runs, c.runs);
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_EQ(answers->Waiting(), 0u);
    if (c.offeredAgain) {
        EXPECT_EQ(offeredAgain, "ASmith");
    }
    if (c.existing) {
        EXPECT_EQ(FileBytes(target), c.existing);
    }
    if (!c.existing && !c.becomesFolder) {
        EXPECT_FALSE(std::filesystem::exists(target));
    }
    // The folder is remembered once a file was chosen and confirmed.
    EXPECT_EQ(StoredExportFolder() == Out(),
              c.replies.front() != kNo && c.replies.front() != kEnterAlone && c.replies.front() != kEndOfProgram);
    std::string::size_type at = 0;
    for (const char* text : c.logged) {
        at = ErrorLog().find(text, at);
        EXPECT_NE(at, std::string::npos) << text << " in\n" << ErrorLog();
    }
    if (c.logged.empty()) {
        EXPECT_EQ(ErrorLog(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

struct NameCase {
    const char* name;
    const char* first;
    const char* last;
    const char* offered;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

const NameCase kNames[] = {
    {"FirstInitialAndLastName", "Ann", "Smith", "ASmith"},
    {"NoFirstNameCutsTheLastAtEight", "", "Smithsonian", "Smithson"},
    {"EachLetterCountsOne", "\u00c5sa", "\u00d6berg-Lindstr\u00f6m", "\u00c5\u00d6berg-L"},
    {"NonAsciiLastNameCutAtEightLetters", "", "M\u00fcller\u00df\u00f6\u00e4\u00fc", "M\u00fcller\u00df\u00f6"},
    {"ASlashCannotLeaveTheFolder", "", "/x", "_x"},
    {"DotsCannotHideTheFile", "", "..", "_."},
    {"AColonIsReplaced", "", "a:b", "a_b"},
    {"EveryUnsafeCharacterIsReplaced", "W", "a\\b*c?\"<", "Wa_b_c__"},
};

class DefaultName : public ::testing::TestWithParam<NameCase> {};

TEST_P(DefaultName, IsShortAndSafe)
{
    EXPECT_EQ(DefaultExportFileName(GetParam().first, GetParam().last), GetParam().offered);
}

INSTANTIATE_TEST_SUITE_P(Cases, DefaultName, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
