// The backup command on the real stores, the dialogs answered through the
// modal seam: the file offered, the copy made, the folder remembered, the
// question before an existing backup is replaced, and the database's name.
#include "ExportFixture.h"

#include "app/patient/CBackup.h"
#include "app/patient/CBackupRestore.h"
#include "app/patient/CRestore.h"
#include "testing/KeyAnswers.h"

#include <QDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace export_testing;
using ImportExport::testing::FileBytes;
using Part = platform::ui::CFileDialog::Part;

namespace {

class BackupCommand : public ExportFixture {
protected:
    std::string StoredBackupFolder()
    {
        auto config = Create<VELORVIADATALib::ISysConfig>(VELORVIADATALib::CLSID_CoOrviaData);
        platform::com::Bstr folder;
        EXPECT_EQ(config->GetBackupDirectory(folder.GetAddress()), S_OK);
        return folder.ToUtf8();
    }
};

// The dialog offers only the database's backup file, with the name and type
// fixed; the copy lands in the folder chosen, which is remembered.
TEST_F(BackupCommand, CopiesTheDatabaseIntoTheChosenFolder)
{
    ASSERT_NE(StoredPatientId("Smith"), 0u);
    QString offered, filterShown;
    bool nameEnabled = true, typeEnabled = true;
    answers->Push([&](QDialog& dialog) {
        auto& files = dynamic_cast<platform::ui::CFileDialog&>(dialog);
        offered = qobject_cast<QLineEdit*>(files.PartWidget(Part::NameField))->text();
        filterShown = files.nameFilters().join('|');
        nameEnabled = files.PartWidget(Part::NameField)->isEnabled();
        typeEnabled = files.PartWidget(Part::TypeList)->isEnabled();
        beacon_testing::ChooseFile({}, QOut())(dialog);
    });

    CBackup(&context, nullptr).Backup();

    EXPECT_EQ(offered, "Beacon.bak");
    EXPECT_EQ(filterShown, "Beacon Backup Files (Beacon.bak) (Beacon.bak)");
    EXPECT_FALSE(nameEnabled);
    EXPECT_FALSE(typeEnabled);
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_EQ(answers->Runs().size(), 1u);
    const std::string copy = OutFile("Beacon.bak");
    EXPECT_EQ(FileBytes(copy).substr(0, 15), "SQLite format 3");
    EXPECT_EQ(StoredBackupFolder(), Out());
    EXPECT_EQ(ErrorLog(), "");
}

// An existing backup is replaced only after the question; No keeps the
// dialog open (then cancelled), and Cancel stores no folder.
TEST_F(BackupCommand, AnExistingBackupIsReplacedOnlyAfterTheQuestion)
{
    const std::string before = StoredBackupFolder();
    std::ofstream(OutFile("Beacon.bak")) << "an earlier backup";
    answers->Push([&](QDialog& dialog) {
        beacon_testing::ChooseFile({}, QOut())(dialog);
        if (dialog.isVisible()) beacon_testing::CancelFile()(dialog);
    });
    answers->Push(platform::ui::ModalAnswers::Click(QMessageBox::No));

    CBackup(&context, nullptr).Backup();

    EXPECT_EQ(FileBytes(OutFile("Beacon.bak")), "an earlier backup");
    EXPECT_EQ(StoredBackupFolder(), before);
    EXPECT_EQ(answers->Runs().size(), 2u); // the dialog and the platform's question
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// No to the confirmation, or Enter alone (it opens on No), shows the dialog
// again; Cancel there ends the command with the database as it was.
TEST_F(BackupCommand, RestoreAsksFirstAndCancelTouchesNothing)
{
    ASSERT_NE(StoredPatientId("Smith"), 0u);
    std::ofstream(OutFile("Beacon.bak")) << "not a database";
    const std::string before = TableRows("DIARY_DATA") + TableRows("PATIENT");
    for (const bool enter : {false, true}) {
        SCOPED_TRACE(enter ? "Enter alone" : "No");
        QString offered;
        answers->Push([&](QDialog& dialog) {
            auto& files = dynamic_cast<platform::ui::CFileDialog&>(dialog);
            offered = qobject_cast<QLineEdit*>(files.PartWidget(Part::NameField))->text();
            beacon_testing::ChooseFile({}, QOut())(dialog);
        });
        answers->Push(enter ? beacon_testing::PressKey(Qt::Key_Return) : platform::ui::ModalAnswers::EndWith(5));
        answers->Push(beacon_testing::CancelFile());
        const std::size_t earlier = answers->Runs().size();

        CRestore(&context, nullptr).Restore();

        EXPECT_EQ(offered, "Beacon.bak");
        std::vector<std::uint32_t> ids;
        for (std::size_t i = earlier; i < answers->Runs().size(); ++i) ids.push_back(answers->Runs()[i].id);
        EXPECT_EQ(ids, (std::vector<std::uint32_t>{0, 0x4F2F000E, 0}));
        EXPECT_EQ(answers->Unanswered(), 0u);
        EXPECT_EQ(TableRows("DIARY_DATA") + TableRows("PATIENT"), before);
        EXPECT_EQ(FileBytes(OutFile("Beacon.bak")), "not a database");
    }
    EXPECT_EQ(ErrorLog(), "");
}

struct NameCase {
    const char* name;
    const char* path; // nullptr: no Path value
    const char* expected;
    HRESULT result;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

const NameCase kNames[] = {
    {"TheFilesNameWithoutItsExtension", "/data/Beacon.db", "Beacon", S_OK},
    {"OnlyTheLastDotCounts", "/data/my.clinic.db", "my.clinic", S_OK},
    {"ANameWithoutDotIsEmpty", "/data/Beacon", "", S_OK},
    {"NoValueIsNotFound", nullptr, "", VELORVIADATALib::E_ODT_RECORD_NOT_FOUND},
};

class DatabaseName : public BackupCommand, public ::testing::WithParamInterface<NameCase> {};

TEST_P(DatabaseName, ComesFromTheDatabasePath)
{
    if (GetParam().path)
        installation.SetDatabaseValue("Path", GetParam().path);
    else
        installation.DeleteDatabaseValue("Path");
    std::string name = "unset";
    EXPECT_EQ(CBackupRestore::GetDatabaseName(name), GetParam().result);
    EXPECT_EQ(name, GetParam().expected);
    std::string fileName, filter;
    CBackupRestore::FileNameAndFilter("bak", "Backups", fileName, filter);
    EXPECT_EQ(fileName, std::string(GetParam().expected) + ".bak");
    EXPECT_EQ(filter, "Backups (" + fileName + ")|" + fileName + "|");
}

INSTANTIATE_TEST_SUITE_P(Cases, DatabaseName, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
