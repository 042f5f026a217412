// The program's file dialogs offscreen: labels from the program's satellite
// (a missing string keeps the platform's), the Save caption that stays, the
// run once more after a refused name, and the export dialog's panel.
#include "app/shell/tests/VelBeaconBundle.h"

#include "app/patient/CDlgFileOpen.h"
#include "app/patient/CDlgFileSaveAs.h"
#include "app/patient/DoFileDialogModal.h"
#include "app/shell/frame/AppContext.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalAnswers.h"
#include "testing/FileDialogAnswers.h"
#include "testing/TempDir.h"
#include "testing/WidgetApplication.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using platform::ui::CFileDialog;
using platform::ui::IDCANCEL;
using platform::ui::IDOK;
using platform::ui::ModalAnswers;
using Part = CFileDialog::Part;

// Sits in the global namespace beside QString because GoogleTest finds PrintTo by
// argument-dependent lookup. Inside the unnamed namespace below it would not be found, and a
// failed comparison would not print the text in quotes.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// Pairs of a label and a pattern, split by bars and closed by a double bar. The first pair is the
// csv one, which is why "Chosen" is expected back as Chosen.csv further down although the dialogs
// are given "kjf".
const QString kFilter = QStringLiteral("Comma-separated (*.csv)|*.csv|Exchange file (*.kjf)|*.kjf||");

class ProgramFileDialogs : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can use the bundle and
    // the folder "Sub" without checking them again.
    void SetUp() override
    {
        // Comes first because Qt allows no widget to be built before the application object
        // exists.
        beacon_testing::EnsureWidgetApplication();
        bundle = shell_testing::LoadVelBeaconBundle("ENU");
        ASSERT_NE(bundle, nullptr);
        context.lcid = 1033;
        // A borrowed pointer: the fixture's bundle member stays the owner.
        context.hResources = bundle.get();
        ASSERT_TRUE(QDir(Folder()).mkpath("Sub"));
    }
    QString Folder() const { return QString::fromStdString(dir.Path()); }

    // Runs `dialog` with `look` called while it shows; Cancel ends it.
    void WhileShown(CFileDialog& dialog, const std::function<void()>& look)
    {
        // Names typed into the dialog, such as "Sub", are meant to be found in the test's own
        // folder.
        dialog.SetInitialFolder(Folder());
        // Queued before DoModal, which returns only when the dialog has ended. The references it
        // captures stay valid because DoModal is called within this same function.
        answers->Push([&](QDialog&) {
            look();
            beacon_testing::CancelFile()(dialog);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }

    // Declared before the context that points to it, so it is destroyed after it.
    std::unique_ptr<platform::locale::SatelliteBundle> bundle;
    S_APP_CONTEXT context;
    beacon::testing::TempDir dir;
    // GoogleTest builds a new fixture for each test, so counts read from here cover one test
    // alone.
    platform::ui::ScopedModalAnswers answers;
};

// One row of the label test. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits or underscores.
struct LabelCase {
    const char* name;
    bool open;
    bool withBundle;
    std::vector<std::pair<Part, const char*>> texts; // empty text: the platform's own
};

// Shows a failing row by its name rather than as raw bytes. It shares the row's namespace so that
// GoogleTest finds it.
void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.name; }

const LabelCase kLabels[] = {
    {"SaveFromTheBundle",
     false,
     true,
     {{Part::FolderLabel, "Save &in:"},
      {Part::NameLabel, "File &name:"},
      {Part::TypeLabel, "Files of &type:"},
      {Part::OkButton, "&Save"},
      {Part::CancelButton, "Cancel"}}},
    {"OpenFromTheBundle",
     true,
     true,
     {{Part::FolderLabel, "Look &in:"},
      {Part::NameLabel, "File &name:"},
      {Part::TypeLabel, "Files of &type:"},
      {Part::ReadOnlyBox, "Open as &read-only"},
      {Part::OkButton, "&Open"},
      {Part::CancelButton, "Cancel"}}},
    {"SaveWithoutStringsKeepsThePlatformsTexts",
     false,
     false,
     {{Part::FolderLabel, ""},
      {Part::NameLabel, ""},
      {Part::TypeLabel, ""},
      {Part::OkButton, ""},
      {Part::CancelButton, ""}}},
    {"OpenWithoutStringsKeepsThePlatformsTexts",
     true,
     false,
     {{Part::FolderLabel, ""}, {Part::ReadOnlyBox, ""}, {Part::OkButton, ""}, {Part::CancelButton, ""}}},
};

// Takes the parameter through WithParamInterface because the fixture is already a Test;
// TestWithParam would bring in a second Test base.
class ProgramFileDialogLabels : public ProgramFileDialogs, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(ProgramFileDialogLabels, ComeFromTheSatelliteOrStayThePlatforms)
{
    const LabelCase& c = GetParam();
    // Done before the dialog is built, so the dialog never sees the bundle that SetUp loaded.
    if (!c.withBundle) context.hResources = nullptr;
    std::unique_ptr<CFileDialog> dialog;
    if (c.open)
        dialog = std::make_unique<CDlgFileOpen>(&context, nullptr, "kjf", "", kFilter, 0);
    else
        dialog = std::make_unique<CDlgFileSaveAs>(&context, nullptr, "kjf", "ASmith", kFilter, 0);
    // Never shown: it only supplies the texts expected for empty entries, and is built with the
    // same open flag so that its labels are of the same kind.
    CFileDialog platformDialog(c.open, "kjf", "", 0, kFilter, nullptr);
    WhileShown(*dialog, [&] {
        for (const auto& [part, text] : c.texts) {
            const QString expected = *text ? QString::fromUtf8(text) : platformDialog.PartText(part);
            EXPECT_EQ(dialog->PartText(part), expected) << static_cast<int>(part);
            // Nothing is cut: the part is as wide as its text.
            const QWidget* widget = dialog->PartWidget(part);
            // The ampersand marks the shortcut letter and takes no width of its own, so "Save
            // &in:" is measured as "Save in:". The text is copied first because remove changes the
            // string it is called on.
            EXPECT_GE(widget->width(), widget->fontMetrics().horizontalAdvance(QString(expected).remove('&')));
        }
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()); // a fixed size
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramFileDialogLabels, ::testing::ValuesIn(kLabels),
                         [](const auto& info) { return std::string(info.param.name); });

// Typing a folder's name makes the platform call its button Open; the
// program's Save caption stays, in what the button says and paints.
TEST_F(ProgramFileDialogs, SaveKeepsItsCaptionAfterAFolderThenAFileIsChosen)
{
    // Run on both dialogs below. The results go out through pointers and are checked once the
    // dialog has closed.
    auto chooseFolderThenFile = [&](CFileDialog& dialog, QString* afterFolder, QString* afterFile, bool* samePicture) {
        auto* name = qobject_cast<QLineEdit*>(dialog.PartWidget(Part::NameField));
        auto* ok = qobject_cast<QAbstractButton*>(dialog.PartWidget(Part::OkButton));
        // The picture before typing is the measure for the later one: a button could report
        // "&Save" as its text and still paint another word.
        const QImage before = ok->grab().toImage();
        name->setText("Sub");
        // Lets events queued by the new text run before the button is read.
        QCoreApplication::processEvents();
        *afterFolder = ok->text();
        *samePicture = ok->grab().toImage() == before;
        name->setText("ASmith.kjf");
        QCoreApplication::processEvents();
        *afterFile = ok->text();
    };
    QString afterFolder, afterFile;
    // Starts false, so the check fails if the lambda never ran.
    bool samePicture = false;
    CDlgFileSaveAs program(&context, nullptr, "kjf", "ASmith", kFilter, 0);
    WhileShown(program, [&] { chooseFolderThenFile(program, &afterFolder, &afterFile, &samePicture); });
    EXPECT_EQ(afterFolder, "&Save");
    EXPECT_EQ(afterFile, "&Save");
    EXPECT_TRUE(samePicture);

    // The platform's own dialog does rename its button.
    CFileDialog platformDialog(false, "kjf", "ASmith", 0, kFilter, nullptr);
    // Gives both dialogs the same starting caption. A different text afterwards then comes from
    // typing the folder's name, which shows that the first half had something to withstand.
    platformDialog.SetPartText(Part::OkButton, "&Save");
    WhileShown(platformDialog, [&] { chooseFolderThenFile(platformDialog, &afterFolder, &afterFile, &samePicture); });
    EXPECT_NE(afterFolder, "&Save");
}

// A name the platform refuses runs the dialog once more with an empty name;
// that run's answer is the answer.
TEST_F(ProgramFileDialogs, ARefusedNameRunsOnceMoreEmpty)
{
    // Both answers are tried, to show that the second run's result is passed on whether it is
    // Cancel or OK.
    for (const int reply : {IDCANCEL, IDOK}) {
        CDlgFileSaveAs dialog(&context, nullptr, "kjf", QString(300, 'n'), kFilter, 0);
        dialog.SetInitialFolder(Folder());
        // A marker that tells a dialog which never showed from one which showed an empty name.
        QString offered = "unset";
        // Only one answer is queued per dialog. The refused run must therefore end without
        // showing, leaving this answer for the second run.
        answers->Push([&](QDialog&) {
            offered = qobject_cast<QLineEdit*>(dialog.PartWidget(Part::NameField))->text();
            if (reply == IDOK)
                beacon_testing::ChooseFile("Chosen")(dialog);
            else
                beacon_testing::CancelFile()(dialog);
        });
        EXPECT_EQ(DoFileDialogModal(dialog), reply);
        // Qt treats a null and an empty QString as equal, so either passes.
        EXPECT_EQ(offered, QString());
        EXPECT_EQ(answers->Waiting(), 0u);
        EXPECT_EQ(dialog.GetPathName(), reply == IDOK ? Folder() + "/Chosen.csv" : QString());
    }
    // The count runs over both passes of the loop: two dialogs, two showings, none of them from a
    // refused run.
    EXPECT_EQ(answers->Titles().size(), 2u); // one showing per dialog
}

} // namespace
