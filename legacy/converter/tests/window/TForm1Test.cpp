/*
 * Drives the converter's main window from a click on Start to the files, log, counters and
 * messages that result. A test writes small input tables, fills in the two folders, queues answers
 * for the dialogs in the order they will open, and then clicks; the click returns when the run has
 * ended, so the checks can follow directly. MainWindowTest holds the folders, the factor dialog
 * and the window for the tests of a run. Tests of the window alone use WindowTest and build their
 * own window, without the installation key in the registry.
 */
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "ConverterProgram.h"
#include "TForm1.h"
#include "TForm2.h"
#include "TKVTNumeric.h"
#include "WindowFixture.h"
#include "legacy/testing/ConverterInputFixture.h"
#include "platform/registry/RegKey.h"
#include "platform/sys/FileFaults.h"
#include "testing/TempDir.h"

namespace VelKjfConv::testing {
namespace {

using beacon::testing::TempDir;

// Gives the bare names of the exchange files in a folder. The extension is compared with its case,
// so ".kjf" would not count.
std::vector<std::string> ExchangeFiles(const std::string& folder) {
    std::vector<std::string> files;
    // With an error code the iterator does not throw on a folder that cannot be opened; the list
    // is then empty.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".KJF") files.push_back(entry.path().filename().string());
    return files;
}

void SingleTable(const std::string& folder, int logbookRows = 2) {
    std::vector<legacy::testing::SingleTableLogbookRow> rows;
    // Rows alternate between patients 1 and 2, and the third value runs from 0 to 1439 before it
    // starts again. Row 1441, for instance, is patient 2 with value 1, the same as row 1, so a
    // long logbook repeats rows.
    for (int i = 0; i < logbookRows; ++i)
        rows.push_back({i % 2 + 1, "2025-05-05", i % 1440, 101, std::nullopt, 6.0, 23456});
    legacy::testing::WriteSingleTableLayout(folder, {{1, "Jane Doe", 55, 80, 180, {}}, {2, "Cher", 60, 90, 200, {}}},
                                            rows);
}

class MainWindowTest : public WindowTest {
protected:
    MainWindowTest() {
        // The body runs after the members are built, so window_ already exists when the key is
        // written; FillFolders reads it later. BinPath is the folder the window offers as input.
        platform::registry::RegPutString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane\\VelKjfConv", "BinPath", input_);
        // The output folder has to exist, or Start stops with text 12 as in the cases below.
        std::filesystem::create_directories(output_);
    }
    // Answers the factor dialog with `typed` and OK.
    void AnswerFactor(const char* typed) {
        // The answer runs later, inside the click on Start, so `typed` must still be valid then;
        // the callers pass string literals. The cast is unchecked, so this answer must be queued
        // in the place where the factor dialog opens.
        answers_->Push([typed](QDialog& d) {
            auto& form = static_cast<TForm2&>(d);
            form.FactorField()->Edit()->setText(typed);
            form.OkButton()->click();
        });
    }
    std::string Text(int n) const { return *texts_.LoadText(n); }

    TempDir dir_;
    std::string input_ = dir_.File("in");
    std::string output_ = dir_.File("out");
    // window_ is given factor_ and has to be declared after it, so that it is built later and
    // destroyed first. For the same reason dir_ stands before the paths made from it.
    TForm2 factor_{texts_};
    TForm1 window_{texts_, MessageLanguage{}, factor_};
};

struct StartCase {
    const char* name;
    // Gets the output path by reference, so a case can change what is typed into the window, not
    // just the files on disk.
    std::function<void(const std::string& input, std::string& output)> prepare;
    std::vector<int> texts;
};

class StartCheckTest : public MainWindowTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartCheckTest, ShowsTheTextAndWritesNothing) {
    const StartCase& c = GetParam();
    std::filesystem::create_directories(input_);
    std::string output = output_;
    c.prepare(input_, output);
    window_.InputFolder()->setText(QString::fromStdString(input_));
    window_.OutputFolder()->setText(QString::fromStdString(output));
    // One OK for each expected text. No factor answer is queued, because these refusals come
    // before that dialog; a factor dialog opening here would fail the message box check in
    // Message.
    for (std::size_t i = 0; i < c.texts.size(); ++i) answers_->Push(Message(messages_));
    window_.StartButton()->click();
    std::vector<std::string> expected;
    for (int n : c.texts) expected.push_back(Text(n));
    EXPECT_EQ(messages_, expected);
    // Looks in output_, which exists in every case, even where the case typed another folder or
    // none.
    EXPECT_TRUE(ExchangeFiles(output_).empty());
    EXPECT_EQ(window_.StartButton()->text().toStdString(), Text(9));
    // An answer left over would mean that fewer boxes opened than the case expects.
    EXPECT_EQ(answers_->Unanswered(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartCheckTest, ::testing::Values(
    StartCase{"nothing_to_convert", [](const std::string&, std::string&) {}, {23}},
    StartCase{"patient_table_without_logbook_or_text_files",
              [](const std::string& in, std::string&) {
                  SingleTable(in);
                  // The layout is written whole and then loses its logbook, which leaves the
                  // patient table alone. With no text files to fall back on, the window answers as
                  // if there were nothing to convert.
                  std::filesystem::remove(in + "/LOGBOOK.DB");
              },
              {23}},
    StartCase{"single_table_without_logbook_but_text_files",
              [](const std::string& in, std::string&) {
                  SingleTable(in);
                  std::filesystem::remove(in + "/LOGBOOK.DB");
                  // The text file is what changes the answer from 23 to 18: there is now something
                  // to convert beside the incomplete tables.
                  legacy::testing::WritePatname(in, 0, {});
              },
              {18}},
    StartCase{"split_without_logbook_but_text_files",
              [](const std::string& in, std::string&) {
                  legacy::testing::WriteSplitLayout(in, {}, {}, std::nullopt, std::nullopt);
                  std::filesystem::remove(in + "/LOGBOOK.DB");
                  legacy::testing::WritePatname(in, 0, {});
              },
              {19}},
    StartCase{"database_without_output_folder",
              [](const std::string& in, std::string& out) {
                  SingleTable(in);
                  // Names a subfolder that nobody creates; the input itself is complete, so the
                  // output folder is the one reason to stop.
                  out += "/missing";
              },
              {12}},
    StartCase{"text_files_without_output_folder",
              [](const std::string& in, std::string& out) {
                  // There is no database here, so the case shows that a run from text files checks
                  // the output folder as well.
                  legacy::testing::WritePatname(in, 0, {});
                  out.clear();
              },
              {12}}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, ConvertsWithTheFactorAndShowsTheCounters) {
    SingleTable(input_);
    // The user's documents folder is where the window takes its output folder from, so it has to
    // be set before FillFolders.
    platform::registry::RegPutString(HKEY_CURRENT_USER,
                                     "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                                     "Personal", output_);
    window_.FillFolders();
    EXPECT_EQ(window_.InputFolder()->text().toStdString(), input_);
    EXPECT_EQ(window_.OutputFolder()->text().toStdString(), output_);
    AnswerFactor("12");
    window_.StartButton()->click();
    EXPECT_EQ(ExchangeFiles(output_).size(), 1u);
    EXPECT_EQ(window_.PatientCount()->text(), "2");
    // The last patient stays on show after the run. The name "Cher" is a single word, and the box
    // puts "- " in front of it.
    EXPECT_EQ(window_.CurrentPatient()->text(), "- Cher");
    EXPECT_EQ(window_.StateLabel()->text().toStdString(), Text(10));
    EXPECT_EQ(window_.StartButton()->text().toStdString(), Text(9));
    EXPECT_EQ(window_.windowTitle().toStdString(), Text(1));
    EXPECT_EQ(window_.Progress()->value(), window_.Progress()->maximum());
    EXPECT_TRUE(messages_.empty());
    std::ifstream log(output_ + "/" + TForm1::kLogFileName);
    const std::string text{std::istreambuf_iterator<char>(log), {}};
    // A search from the end limited to position 0 is a "starts with" test. The line break in the
    // next search makes the end line start on a line of its own.
    EXPECT_EQ(text.rfind("run: start", 0), 0u) << text;
    EXPECT_NE(text.find("\nrun: end, 2 patients written"), std::string::npos) << text;
}

// The log's last line cut by an earlier run that ended while appending it:
// the next run's lines start on a line of their own.
TEST_F(MainWindowTest, ALogLineCutByAnEarlierRunIsNotJoinedToTheNextRunsLines) {
    SingleTable(input_);
    window_.InputFolder()->setText(QString::fromStdString(input_));
    window_.OutputFolder()->setText(QString::fromStdString(output_));
    { std::ofstream(output_ + "/" + TForm1::kLogFileName, std::ios::binary) << "run: start\npatient: sto"; }
    AnswerFactor("12");
    window_.StartButton()->click();
    std::ifstream log(output_ + "/" + TForm1::kLogFileName);
    const std::string text{std::istreambuf_iterator<char>(log), {}};
    // Without the added line break the text would read "patient: storun: start" and the comparison
    // would fail.
    EXPECT_EQ(text.rfind("run: start\npatient: sto\nrun: start", 0), 0u) << text;
}

// A new log whose name cannot be made to last (its folder's sync fails
// after the run's own file was put in place) is told: a power cut could
// take it back.
TEST_F(MainWindowTest, ALogWhoseFolderSyncFailsIsTold)
{
    SingleTable(input_);
    window_.InputFolder()->setText(QString::fromStdString(input_));
    window_.OutputFolder()->setText(QString::fromStdString(output_));
    // Declared before the fault, whose function counts with it by reference.
    int syncs = 0;
    platform::sys::ScopedFileFault fault([&](platform::sys::FileOperation operation, const std::string& from,
                                             const std::string&) {
        // The first sync of the output folder is the exchange file's, the second the log's.
        const bool logSync = operation == platform::sys::FileOperation::SyncFolder && from == output_ && ++syncs == 2;
        // The counter stands last in the condition, so it rises for syncs of output_ alone; other
        // file operations neither count nor fail.
        return logSync ? DWORD{ERROR_GEN_FAILURE} : DWORD{ERROR_SUCCESS};
    });
    AnswerFactor("12");
    answers_->Push(Message(messages_));
    window_.StartButton()->click();
    // The failed log does not undo the conversion: the exchange file stays and the user is just
    // told about the log.
    EXPECT_EQ(ExchangeFiles(output_).size(), 1u);
    EXPECT_EQ(messages_, std::vector<std::string>{"The conversion log cannot be written: " + output_ + "/" +
                                                  TForm1::kLogFileName});
}

// Answered No, or with Enter alone (the question opens on No), the existing
// exchange file stays as it was.
TEST_F(MainWindowTest, AnExistingFileAnsweredNoOrWithEnterIsKept) {
    SingleTable(input_);
    window_.InputFolder()->setText(QString::fromStdString(input_));
    window_.OutputFolder()->setText(QString::fromStdString(output_));
    AnswerFactor("12");
    window_.StartButton()->click();
    // Stops the test here if the first run wrote nothing, since the next line takes element 0 of
    // the list.
    ASSERT_EQ(ExchangeFiles(output_).size(), 1u);
    const std::string file = output_ + "/" + ExchangeFiles(output_)[0];
    { std::ofstream(file, std::ios::binary) << "old"; }
    // Both passes work on the same file: it holds "old" after the first refusal, so the second run
    // has to ask again.
    for (const bool enter : {false, true}) {
        messages_.clear();
        // The factor dialog opens before the question about the existing file, so its answer is
        // queued first.
        AnswerFactor("12");
        if (enter)
            answers_->Push([this](QDialog& box) {
                messages_.push_back(static_cast<QMessageBox&>(box).text().toStdString());
                // The key goes to the widget that has the focus, and there is none until the box
                // is the active window.
                box.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            });
        else
            answers_->Push(Message(messages_, QMessageBox::No));
        window_.StartButton()->click();
        EXPECT_EQ(messages_, std::vector<std::string>{Text(14)}) << enter;
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old") << enter;
    }
    EXPECT_EQ(answers_->Unanswered(), 0u);
}

TEST_F(MainWindowTest, CancellingTheFactorDialogWritesNothing) {
    SingleTable(input_);
    window_.InputFolder()->setText(QString::fromStdString(input_));
    window_.OutputFolder()->setText(QString::fromStdString(output_));
    // No message answer follows, since a cancelled factor dialog ends the run without a word.
    answers_->Push([](QDialog& d) { static_cast<TForm2&>(d).CancelButton()->click(); });
    window_.StartButton()->click();
    EXPECT_TRUE(ExchangeFiles(output_).empty());
    EXPECT_EQ(window_.StartButton()->text().toStdString(), Text(9));
    // A factor of 0 stands for "none chosen"; accepted values start at 1.
    EXPECT_EQ(factor_.Factor(), 0);
}

TEST_F(MainWindowTest, CancelDuringTheRunLeavesNoFileAndResetsTheCounters) {
    SingleTable(input_);
    window_.InputFolder()->setText(QString::fromStdString(input_));
    window_.OutputFolder()->setText(QString::fromStdString(output_));
    AnswerFactor("12");
    // The click waits in the queue until the run looks at pending events.
    bool captionWhileRunning = false;
    // The timer needs a running event loop to fire, and the click on Start below does not return
    // until the run is over. Its function therefore runs inside that click, as the caption with
    // text 43 proves.
    QTimer::singleShot(0, &window_, [&] {
        captionWhileRunning = window_.StartButton()->text().toStdString() == Text(43);
        // The same button starts and cancels: while a run is on, a second click asks it to stop.
        window_.StartButton()->click();
    });
    window_.StartButton()->click();
    EXPECT_TRUE(captionWhileRunning);
    EXPECT_TRUE(ExchangeFiles(output_).empty());
    // Both boxes are put back to their starting state, although the run may already have counted a
    // patient.
    EXPECT_EQ(window_.PatientCount()->text(), "0");
    EXPECT_EQ(window_.CurrentPatient()->text(), "");
    EXPECT_EQ(window_.LogLines().back(), "run: cancelled, no file");
}

TEST_F(MainWindowTest, TheBarIsDrawnFullAfterTwelveThousandItems) {
    // 2 patients and 12,343 logbook rows: 12,345 items step by 1000.
    SingleTable(input_, 12343);
    window_.InputFolder()->setText(QString::fromStdString(input_));
    window_.OutputFolder()->setText(QString::fromStdString(output_));
    // The window has to be shown first, so that the bar has its final size when it is drawn into
    // the image.
    window_.show();
    const QImage empty = window_.Progress()->grab().toImage();
    AnswerFactor("12");
    window_.StartButton()->click();
    EXPECT_EQ(window_.Progress()->maximum(), 12345);
    // Twelve steps of 1000 reach 12,000 and leave 345 items over, so the value must be set to the
    // full count at the end.
    EXPECT_EQ(window_.Progress()->value(), 12345);
    const QImage full = window_.Progress()->grab().toImage();
    // Near the right end the bar's chunk now covers what was the empty groove.
    const QPoint nearEnd(full.width() - 6, full.height() / 2);
    // Compares the same point before and after the run. A value equal to the maximum is not
    // enough, because the bar on screen might still lag behind it.
    EXPECT_NE(full.pixel(nearEnd), empty.pixel(nearEnd));
    EXPECT_EQ(window_.PatientCount()->text(), "2");
}

// Uses the plain WindowTest because the constructor of MainWindowTest writes the installation key.
// The user gets a message, and the input folder still holds some text.
TEST_F(WindowTest, WithoutTheInstallationKeyTheBuiltInFoldersStay) {
    TForm2 factor(texts_);
    TForm1 window(texts_, MessageLanguage{}, factor);
    answers_->Push(Message(messages_));
    window.FillFolders();
    EXPECT_EQ(messages_, std::vector<std::string>{"VelKjfConv not installed"});
    EXPECT_FALSE(window.InputFolder()->text().isEmpty());
}

TEST_F(WindowTest, WithoutTheTextLibraryTheProgramEnds) {
    // A fresh folder holds no text library, so loading fails and the program returns 1 before it
    // builds a window.
    TempDir emptyBin;
    answers_->Push(Message(messages_));
    EXPECT_EQ(RunConverterProgram(emptyBin.Path(), false), 1);
    EXPECT_EQ(messages_, std::vector<std::string>{"VelTXConv.DLL not available"});
}

TEST_F(WindowTest, TheWindowIsLaidOutWithItsTexts) {
    TForm2 factor(texts_);
    TForm1 window(texts_, MessageLanguage{}, factor);
    window.show();
    const QImage image = window.grab().toImage();
    // The image is measured in device pixels, so this size holds for a screen with a pixel ratio
    // of 1.
    EXPECT_EQ(image.size(), QSize(482, 375));
    EXPECT_EQ(window.windowTitle().toStdString(), *texts_.LoadText(1));
    // Widgets without an accessor are found by object name, so these names are part of what the
    // tests rely on.
    EXPECT_EQ(window.findChild<QLabel*>("LblInputFolder")->text().toStdString(), *texts_.LoadText(3));
    EXPECT_EQ(window.findChild<QPushButton*>("BtnExit")->text().toStdString(), *texts_.LoadText(8));
    EXPECT_EQ(window.StartButton()->text().toStdString(), *texts_.LoadText(9));
    EXPECT_EQ(window.InputFolder()->maxLength(), 128);
    EXPECT_EQ(window.CurrentPatient()->maxLength(), 81);
    EXPECT_EQ(window.PatientCount()->maxLength(), 10);
}

// Tab runs over the buttons only: the folder, patient and count boxes are
// only shown and take no focus, the window opening on the first button.
TEST_F(WindowTest, TabRunsOverTheButtonsOnly) {
    TForm2 factor(texts_);
    TForm1 window(texts_, MessageLanguage{}, factor);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    std::vector<std::string> stops;
    // Five stops for four buttons: the fifth shows that Tab goes round to the first one again.
    for (int i = 0; i < 5; ++i) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << i;
        stops.push_back(focus->objectName().toStdString());
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    EXPECT_EQ(stops, (std::vector<std::string>{"BtnBrowse1", "BtnBrowse2", "BtnExit", "BtnStart", "BtnBrowse1"}));
}

struct AccessKeyCase {
    const char* name;
    Qt::Key letter;
    const char* button;
    const char* title; // the folder choice that opens
};

// GoogleTest finds this by the type's namespace and prints the case's name in a failure instead of
// the raw bytes of the struct.
void PrintTo(const AccessKeyCase& c, std::ostream* os) { *os << c.name; }

class BrowseAccessKey : public WindowTest, public ::testing::WithParamInterface<AccessKeyCase> {};

// Each Browse button keeps its own marked letter in the installed texts, and
// Alt with it opens that button's folder choice at once.
TEST_P(BrowseAccessKey, AltAndTheButtonsLetterOpensItsFolderChoice) {
    const AccessKeyCase& c = GetParam();
    TForm2 factor(texts_);
    TForm1 window(texts_, MessageLanguage{}, factor);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QString text = window.findChild<QPushButton*>(c.button)->text();
    // The letter after "&" is the access key. Qt's key codes for letters equal the capital
    // letters, hence the conversion to upper case.
    EXPECT_EQ(text.at(text.indexOf('&') + 1).toUpper(), QChar(c.letter)) << text.toStdString();
    // Closes the folder choice without a folder as soon as it opens; the seam keeps its title for
    // the checks below.
    answers_->Push(platform::ui::ModalAnswers::EndWith(QDialog::Rejected));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, c.letter, Qt::AltModifier);
    // An access key clicks its button after the button has shown the press.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !answers_->Titles().empty(); }, 2000));
    // Exactly one title means that the other Browse button did not react to the same letter.
    ASSERT_EQ(answers_->Titles().size(), 1u);
    EXPECT_EQ(answers_->Titles().front().toStdString(), c.title);
}

INSTANTIATE_TEST_SUITE_P(Buttons, BrowseAccessKey,
                         ::testing::Values(AccessKeyCase{"Input", Qt::Key_B, "BtnBrowse1", "Browse for input folder"},
                                           AccessKeyCase{"Output", Qt::Key_W, "BtnBrowse2",
                                                         "Browse for output folder"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace VelKjfConv::testing
