// The silent automatic import at start-up: a new file in the watched folder
// whose patient is one of the stored patients on a checked identity opens
// that patient at once, without the patient list.
#include "AppFixture.h"

#include "app/shell/navigation/CNavigation.h"
#include "app/shell/views/CDocPatient.h"
#include "platform/sys/Clock.h"
#include "platform/sys/OleDate.h"
#include "testing/TempDir.h"

#include <string>

using app_testing::AppFixture;

namespace {

class StartupAutoImport : public AppFixture {
protected:
    void StoreAndExport(const std::string& file)
    {
        ann = StoreAnnAndBobAndExportAnn(file);
        ASSERT_NE(ann, 0u);
    }

    beacon::testing::TempDir watched;
    std::uint32_t ann = 0;
};

TEST_F(StartupAutoImport, ACheckedMatchOpensWithoutThePatientList)
{
    StoreAndExport(watched.File("ann.kjf"));
    SetMachineString("AutoImport", "AutoImportDirectory", watched.Path());
    SetMachineString("AutoImport", "LastAutoImportDate", "");
    // The program starts a minute after the file was placed: its copy is over.
    platform::sys::ScopedClock later(platform::sys::Now() + 1.0 / 1440);
    ASSERT_TRUE(Start()) << Log();
    EXPECT_TRUE(answers->Titles().empty());
    ASSERT_NE(app->GetNavigation()->GetDocument(), nullptr);
    EXPECT_EQ(app->GetNavigation()->GetDocument()->GetTitle(), "Ann Able");
    EXPECT_TRUE(app->GetFrame()->IsAutoImportEnabled());
    std::string last;
    platform::registry::RegGetString(HKEY_LOCAL_MACHINE, app_testing::kAppKey + "\\AutoImport", "LastAutoImportDate",
                                     last);
    EXPECT_FALSE(last.empty());
}

// A watched folder that is not there turns the Auto Import command off; the
// silent start-up tells nothing.
TEST_F(StartupAutoImport, AMissingFolderTurnsTheCommandOff)
{
    ASSERT_NE(StorePatient("Ann", "Able"), 0u);
    SetMachineString("AutoImport", "AutoImportDirectory", watched.File("gone"));
    ASSERT_TRUE(Start()) << Log();
    EXPECT_TRUE(answers->Titles().empty());
    EXPECT_FALSE(app->GetFrame()->IsAutoImportEnabled());
}

} // namespace
