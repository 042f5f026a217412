// The silent automatic import at start-up: a new file in the watched folder
// whose patient is one of the stored patients on a checked identity opens
// that patient at once, without the patient list.
#include "AppFixture.h"

#include "app/shell/navigation/CNavigation.h"
#include "app/shell/views/CDocPatient.h"
#include "VelDBAccess/VelDBAccess.h"
#include "VelImportExport/VelImportExport.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/sys/Clock.h"
#include "platform/sys/OleDate.h"
#include "testing/TempDir.h"

#include <string>

using app_testing::AppFixture;
using platform::com::ComPtr;

namespace {

class StartupAutoImport : public AppFixture {
protected:
    // Stores Ann Able (born 1970) and Bob Baker, and writes Ann's exchange
    // file into the watched folder through the export filter.
    void StoreAndExport(const std::string& file)
    {
        ComPtr<VELDBACCESSLib::IAccess> access;
        DWORD key = 0;
        ASSERT_EQ(access.CreateInstance(VELDBACCESSLib::CLSID_CoDatabaseAccess), S_OK);
        ASSERT_EQ(access->Open(&key), S_OK);
        {
            ComPtr<VELMETAPATIENTLib::IMetaPatientInit> init;
            ASSERT_EQ(init.CreateInstance(VELMETAPATIENTLib::CLSID_CoMetaPatient), S_OK);
            ASSERT_EQ(init->Initialize(key), S_OK);
            ann = SavePatient("Ann", "Able", platform::sys::MakeDate(1970, 5, 17));
            ASSERT_NE(ann, 0u);
            ASSERT_NE(SavePatient("Bob", "Baker"), 0u);
            ComPtr<VELMETAPATIENTLib::IMetaPatient> patient;
            ASSERT_EQ(patient.CreateInstance(VELMETAPATIENTLib::CLSID_CoMetaPatient), S_OK);
            ASSERT_EQ(patient->Open(ann), S_OK);
            ComPtr<IUnknown> unknown;
            ASSERT_EQ(patient.As(unknown), S_OK);
            ComPtr<VELIMPORTEXPORTLib::IOrvSnapExport> exporter;
            ASSERT_EQ(exporter.CreateInstance(VELIMPORTEXPORTLib::CLSID_CoKJFFile), S_OK);
            ComPtr<VELIMPORTEXPORTLib::ILocale> locale;
            ASSERT_EQ(exporter.As(locale), S_OK);
            ASSERT_EQ(locale->SetLocale(1033), S_OK);
            platform::com::Bstr path(file);
            ASSERT_EQ(exporter->Export(path.Get(), VELORVIADATALib::DATERANGE_ALL, 0.0, 0.0, unknown.Get()), S_OK);
        }
        access->Close(key);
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
