// The program's file and folder dialogs run through the modal seam: the path
// chosen with its extension, the overwrite question, a refused initial name,
// labels by role, the fixed size and the extra panel, the folder browser.
#include "platform/ui/FileDialog.h"
#include "platform/ui/FolderDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalAnswers.h"

#include "testing/FileDialogAnswers.h"
#include "testing/TempDir.h"
#include "testing/WidgetApplication.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// Readable values in failure messages.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

using namespace platform::ui;
using Part = CFileDialog::Part;

namespace {

// Pairs of label and pattern separated by bars and closed by a double bar. Filters count from 1,
// so 1 is csv and 2 is kjf.
const QString kExportFilter = QStringLiteral("Comma-separated (*.csv)|*.csv|Exchange file (*.kjf)|*.kjf||");

class FileDialogs : public ::testing::Test {
protected:
    void SetUp() override { beacon_testing::EnsureWidgetApplication(); }

    QString Folder() const { return QString::fromStdString(dir.Path()); }
    QString In(const QString& name) const { return Folder() + QLatin1Char('/') + name; }
    // A failed assertion leaves only this helper, not the test that called it, though the test is
    // still marked as failed.
    void Touch(const QString& name, const QByteArray& bytes = "old") const
    {
        QFile file(In(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    beacon::testing::TempDir dir;
    // Holds the scripted answers for dialogs. An answer has to be pushed before DoModal, which
    // does not return until the dialog is closed.
    ScopedModalAnswers answers;
};

struct ChoiceCase {
    const char* name;
    bool open;
    // Empty means the export filter above is used.
    const char* filter;
    const char* defaultExt;
    const char* initialName;
    int presetFilter;
    const char* existing; // a file made beforehand, or ""
    const char* typed;    // typed into the name field, or "" to keep the initial name
    int chosenFilter;     // the filter the user picks, or 0
    const char* expectedName;
    int expectedFilter;
};

// Makes failure messages show the name of the case instead of the bytes of the struct.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

// The extension follows the filter in force at the end. "ASmith" under filter 2 becomes
// ASmith.kjf, but ASmith.csv once the user picks filter 1, although the default extension is kjf.
// A pattern that is a whole file name falls back to the default extension. When opening, "data"
// stays bare if that file exists and becomes data.kjf if it does not.
const ChoiceCase kChoices[] = {
    {"InitialNameTakesThePresetFiltersExtension", false, "", "kjf", "ASmith", 2, "", "", 0, "ASmith.kjf", 2},
    {"AnotherFilterGivesItsExtension", false, "", "kjf", "ASmith", 2, "", "", 1, "ASmith.csv", 1},
    {"ATypedExtensionStays", false, "", "kjf", "ASmith", 2, "", "x.txt", 0, "x.txt", 2},
    {"AnExactNameFilterFallsBackToTheDefaultExtension", false, "Backup (Beacon.bak)|Beacon.bak|", "bak", "Beacon", 1,
     "", "", 0, "Beacon.bak", 1},
    {"OpenTakesAnExistingNameWithoutExtension", true, "", "kjf", "", 2, "data", "data", 0, "data", 2},
    {"OpenAddsTheExtensionToAMissingName", true, "", "kjf", "", 2, "", "data", 0, "data.kjf", 2},
};

class FileDialogChoice : public FileDialogs, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(FileDialogChoice, GivesTheFullPathWithItsExtension)
{
    const ChoiceCase& c = GetParam();
    // The file has to exist before the dialog runs, because its presence decides whether an
    // extension is added.
    if (*c.existing) Touch(c.existing);
    CFileDialog dialog(c.open, c.defaultExt, c.initialName, OFN_HIDEREADONLY,
                       *c.filter ? QString::fromUtf8(c.filter) : kExportFilter, nullptr);
    dialog.SetInitialFolder(Folder());
    dialog.SetFilterIndex(c.presetFilter);
    answers->Push(beacon_testing::ChooseFile(QString::fromUtf8(c.typed), {}, c.chosenFilter));

    ASSERT_EQ(dialog.DoModal(), IDOK);

    EXPECT_EQ(dialog.GetPathName(), In(c.expectedName));
    EXPECT_EQ(dialog.GetFileName(), QString::fromUtf8(c.expectedName));
    EXPECT_EQ(dialog.GetFilterIndex(), c.expectedFilter);
    // Zero means that no dialog appeared without an answer prepared for it, such as an unexpected
    // question.
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// Test names are taken from the case names, so these must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, FileDialogChoice, ::testing::ValuesIn(kChoices),
                         [](const auto& info) { return std::string(info.param.name); });

struct OverwriteCase {
    const char* name;
    DWORD flags;
    bool fileThere;
    QMessageBox::StandardButton answer; // to the question, when one is asked
    bool asked;
    // Refusing to overwrite does not close the dialog by itself; IDCANCEL comes from the test
    // cancelling it afterwards.
    int expected;
};

void PrintTo(const OverwriteCase& c, std::ostream* os) { *os << c.name; }

const OverwriteCase kOverwrites[] = {
    {"NoKeepsTheDialogOpen", OFN_OVERWRITEPROMPT, true, QMessageBox::No, true, IDCANCEL},
    {"YesTakesTheFile", OFN_OVERWRITEPROMPT, true, QMessageBox::Yes, true, IDOK},
    {"ANewFileIsNotAskedAbout", OFN_OVERWRITEPROMPT, false, QMessageBox::Yes, false, IDOK},
    {"WithoutTheFlagNothingIsAsked", OFN_HIDEREADONLY, true, QMessageBox::Yes, false, IDOK},
};

class FileDialogOverwrite : public FileDialogs, public ::testing::WithParamInterface<OverwriteCase> {};

TEST_P(FileDialogOverwrite, AsksThroughTheSeamOnlyWhenTold)
{
    const OverwriteCase& c = GetParam();
    if (c.fileThere) Touch("ASmith.kjf");
    CFileDialog dialog(false, "kjf", "ASmith", c.flags, kExportFilter, nullptr);
    dialog.SetInitialFolder(Folder());
    dialog.SetFilterIndex(2);
    dialog.setWindowTitle("Export");
    bool stillOpen = false;
    // Plays the user: accept the initial name, then see whether the dialog is still there. After a
    // "No" it stays open and has to be cancelled here, or DoModal would not return.
    answers->Push([&](QDialog& shown) {
        beacon_testing::ChooseFile({})(shown);
        stillOpen = shown.isVisible();
        if (stillOpen) beacon_testing::CancelFile()(shown);
    });
    // Pushed second, because the question appears while the first answer is still at work inside
    // ChooseFile.
    if (c.asked) answers->Push(ModalAnswers::Click(c.answer));

    EXPECT_EQ(dialog.DoModal(), c.expected);

    // The question carries the title of the dialog, so a run that asks lists "Export" twice.
    std::vector<QString> titles{"Export"};
    if (c.asked) titles.push_back("Export");
    EXPECT_EQ(answers->Titles(), titles);
    EXPECT_EQ(stillOpen, c.expected == IDCANCEL);
    EXPECT_EQ(dialog.GetPathName(), c.expected == IDOK ? In("ASmith.kjf") : QString());
    // No answer may be left over. If the question were not asked when expected, its answer would
    // still be waiting.
    EXPECT_EQ(answers->Waiting(), 0u);
    EXPECT_EQ(answers->Unanswered(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileDialogOverwrite, ::testing::ValuesIn(kOverwrites),
                         [](const auto& info) { return std::string(info.param.name); });

// A name the file system cannot hold ends the run before anything is shown;
// the same dialog with an empty name then shows as usual.
TEST_F(FileDialogs, AnInvalidInitialNameEndsTheRunUnshown)
{
    // Runs on across both bad names, since the list of titles is not cleared between them: the
    // refused runs leave it unchanged and each good run adds one.
    std::size_t shown = 0;
    // One name is too long at 300 characters, the other has a null character in the middle. That
    // one is joined from pieces, because a plain C string would end at the null.
    for (const QString& bad : {QString(300, QLatin1Char('a')), QStringLiteral("a") + QChar(0) + QStringLiteral("b")}) {
        CFileDialog dialog(false, "kjf", bad, OFN_HIDEREADONLY, kExportFilter, nullptr);
        dialog.SetInitialFolder(Folder());
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(dialog.ExtendedError(), FNERR_INVALIDFILENAME);
        EXPECT_EQ(answers->Titles().size(), shown);

        // Stays "unset" if the dialog never appears, which keeps that case apart from a dialog
        // shown with an empty name field.
        QString shownName = "unset";
        answers->Push([&](QDialog&) {
            shownName = qobject_cast<QLineEdit*>(dialog.PartWidget(Part::NameField))->text();
            beacon_testing::CancelFile()(dialog);
        });
        // The same object is run again, so the second run must also clear the error left by the
        // first.
        dialog.SetFileName({});
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(dialog.ExtendedError(), 0u);
        EXPECT_EQ(shownName, QString());
        EXPECT_EQ(answers->Titles().size(), ++shown);
    }
}

// A dialog whose initialisation sets labels, disables fields and fills the
// extra panel, as the program's dialogs do.
class LabelledDialog : public CFileDialog {
public:
    LabelledDialog(bool open, DWORD flags) : CFileDialog(open, "kjf", "ASmith", flags, kExportFilter, nullptr) {}
    BOOL OnInitDialog() override
    {
        SetPartText(Part::FolderLabel, "Save &in this rather long folder:");
        SetPartText(Part::OkButton, "Export now");
        SetPartEnabled(Part::NameField, false);
        SetPartEnabled(Part::TypeList, false);
        // Installing the layout on the panel makes the panel its owner, so neither it nor the
        // label needs deleting.
        auto* box = new QVBoxLayout(ExtraPanel());
        box->addWidget(new QLabel("Date range", ExtraPanel()));
        return TRUE;
    }
};

TEST_F(FileDialogs, PartsTakeTheirTextsAndTheExtraPanelSitsBelowTheFields)
{
    LabelledDialog dialog(false, OFN_HIDEREADONLY);
    // Read before DoModal as the reference for a part whose text is never set.
    const QString qtNameLabel = dialog.PartText(Part::NameLabel);
    // Has to come before DoModal for the dialog to open with a fixed size, which is checked inside
    // the answer as equal minimum and maximum sizes.
    dialog.RemoveFlags(OFN_ENABLESIZING);
    // The checks run inside the answer because widths, positions and visibility mean something
    // only while the dialog is on screen.
    answers->Push([&](QDialog&) {
        EXPECT_EQ(dialog.PartText(Part::FolderLabel), "Save &in this rather long folder:");
        EXPECT_EQ(dialog.PartText(Part::OkButton), "Export now");
        EXPECT_EQ(dialog.PartText(Part::NameLabel), qtNameLabel); // not set: Qt's own
        EXPECT_FALSE(dialog.PartWidget(Part::NameField)->isEnabled());
        EXPECT_FALSE(dialog.PartWidget(Part::TypeList)->isEnabled());
        EXPECT_TRUE(dialog.PartWidget(Part::FolderList)->isEnabled());
        EXPECT_EQ(dialog.PartWidget(Part::ReadOnlyBox), nullptr);
        // The label is as wide as its text; the panel lies below the type list.
        auto* label = dialog.PartWidget(Part::FolderLabel);
        // Measured without the ampersand, which marks the shortcut letter and is not drawn as a
        // character.
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance("Save in this rather long folder:"));
        const QWidget* types = dialog.PartWidget(Part::TypeList);
        // The panel and the type list may have different parents, so both positions are mapped to
        // the dialog before they are compared.
        const QPoint panelTop = dialog.ExtraPanel()->mapTo(&dialog, QPoint(0, 0));
        EXPECT_GE(panelTop.y(), types->mapTo(&dialog, QPoint(0, types->height())).y());
        EXPECT_TRUE(dialog.ExtraPanel()->isVisible());
        // A fixed size.
        EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
        beacon_testing::CancelFile()(dialog);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(answers->Unanswered(), 0u);
}

TEST_F(FileDialogs, TheReadOnlyBoxShowsOnlyInOpenModeWhenNotHidden)
{
    // One dialog for each combination that matters: open mode without the hiding flag has the box,
    // open mode with the flag does not, and save mode has none even without the flag.
    LabelledDialog open(true, 0), hidden(true, OFN_HIDEREADONLY), save(false, 0);
    ASSERT_NE(open.PartWidget(Part::ReadOnlyBox), nullptr);
    open.SetPartText(Part::ReadOnlyBox, "Read only");
    EXPECT_EQ(open.PartText(Part::ReadOnlyBox), "Read only");
    EXPECT_EQ(hidden.PartWidget(Part::ReadOnlyBox), nullptr);
    EXPECT_EQ(save.PartWidget(Part::ReadOnlyBox), nullptr);
    // Resizable while the sizing flag stays.
    answers->Push([&](QDialog&) {
        EXPECT_NE(open.minimumSize(), open.maximumSize());
        beacon_testing::CancelFile()(open);
    });
    EXPECT_EQ(open.DoModal(), IDCANCEL);
}

TEST_F(FileDialogs, TheFolderBrowserGivesTheChosenFolderAndCancelNone)
{
    // The folder is created first, so the browser has a real one to choose.
    ASSERT_TRUE(QDir(Folder()).mkpath("Backups"));
    CFolderDialog chosen("Backup folder", Folder(), nullptr);
    answers->Push(beacon_testing::ChooseFolder(In("Backups")));
    EXPECT_EQ(chosen.DoModal(), IDOK);
    EXPECT_EQ(chosen.GetFolderPath(), In("Backups"));

    CFolderDialog cancelled("Backup folder", Folder(), nullptr);
    QString shownFolder;
    answers->Push([&](QDialog& dialog) {
        // Read while the browser is open, to show that it starts in the folder it was given.
        shownFolder = cancelled.directory().absolutePath();
        dialog.reject();
    });
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    // The folder it started in must not be mistaken for a choice: after a cancel the path is
    // empty.
    EXPECT_EQ(cancelled.GetFolderPath(), QString());
    EXPECT_EQ(shownFolder, Folder());
    EXPECT_EQ(answers->Titles(), (std::vector<QString>{"Backup folder", "Backup folder"}));
}

} // namespace
