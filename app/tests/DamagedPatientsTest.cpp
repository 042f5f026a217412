// Start-up on a database whose patients cannot be read: the user is told the
// database is damaged and either restores a backup, after which the program
// starts on it, or ends the program.
#include "AppFixture.h"

#include "app/shell/navigation/CNavigation.h"
#include "app/shell/views/CDocPatient.h"
#include "platform/db/Connection.h"
#include "testing/FileDialogAnswers.h"
#include "testing/TempDir.h"
#include "VelUtilities/CDlgOrvMessage.h"

#include <functional>

using app_testing::AppFixture;
using app_testing::MSG_CONFIRM_RESTORE;
using platform::ui::ModalAnswers;
using Messages = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

namespace {


void Execute(const std::string& database, const char* sql)
{
    auto connection = platform::db::Connection::create();
    connection->open(database);
    connection->executeScript(sql);
    connection->close();
}

// A way the patient table cannot be read while the file still opens as this
// program's database.
struct DamageCase {
    const char* name;
    const char* sql;
};

const DamageCase kDamages[] = {
    // Counting the patients fails.
    {"patient table missing", "PRAGMA foreign_keys = OFF; DROP TABLE PATIENT"},
    // The patients are counted but cannot be listed.
    {"patient table without its columns", "ALTER TABLE PATIENT RENAME TO PATIENT_OLD; "
                                          "CREATE TABLE PATIENT (ORVYPATIENTID INTEGER)"},
};

class DamagedPatients : public AppFixture, public ::testing::WithParamInterface<DamageCase> {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NE(StorePatient("Ann", "Able"), 0u);
        // A backup of the sound database, as the backup command writes it.
        auto connection = platform::db::Connection::create();
        connection->open(DatabasePath());
        connection->backupTo(backups.File("Beacon.bak"));
        connection->close();
        Execute(DatabasePath(), GetParam().sql);
    }

    std::string OpenPatient() const
    {
        CDocPatient* document = app->GetNavigation() ? app->GetNavigation()->GetDocument() : nullptr;
        return document ? document->GetTitle() : std::string("(none)");
    }

    // The message that tells the damage, naming the file, is the first one shown.
    void ExpectToldDamaged() const
    {
        ASSERT_FALSE(app->messages.empty());
        EXPECT_EQ(app->messages.front(), (std::pair<std::uint32_t, std::uint32_t>{CAppOrvia::MSG_RESTORE_DAMAGED, 0x20003u}));
        EXPECT_EQ(app->inserts.front(), std::vector<std::string>{DatabasePath()});
    }

    beacon::testing::TempDir backups;
};

TEST_P(DamagedPatients, NoEndsTheProgramWithTheDamageTold)
{
    replies = {CDlgOrvMessage::kNo};
    EXPECT_FALSE(Start());
    ExpectToldDamaged();
    EXPECT_EQ(app->messages.size(), 1u);
    EXPECT_NE(Log().find("The patients could not be read in CAppOrvia::InitInstance"), std::string::npos) << Log();
    EXPECT_EQ(CAppOrvia::AccessKey(), 0u);
}

TEST_P(DamagedPatients, YesRestoresTheBackupAndStartsOnIt)
{
    replies = {CDlgOrvMessage::kYes};
    answers->Push(beacon_testing::ChooseFile({}, QString::fromStdString(backups.Path())));
    answers->On(MSG_CONFIRM_RESTORE, ModalAnswers::EndWith(CDlgOrvMessage::kYes));
    ASSERT_TRUE(Start()) << Log();
    ExpectToldDamaged();
    EXPECT_EQ(app->messages.size(), 1u);
    EXPECT_EQ(OpenPatient(), "Ann Able");
    EXPECT_EQ(answers->Unanswered(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedPatients, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return beacon::testing::TestNameFrom(info.param.name); });

} // namespace
