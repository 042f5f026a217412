// One language per class (per object for backup and restore): the first
// locale loads the satellite bundle, another one is refused while it stands.
#include "OrviaServerFixture.h"

#include "VelUtilities/GenErrors.h"

using namespace VELORVIADATALib;
using platform::com::ComPtr;

namespace {

struct LocaleCase {
    const char* name;
    CLSID clsid;
    bool sharedByClass;  // all objects of the class have one language
    HRESULT loadFailure; // result when the bundle cannot be loaded
    const char* logLine; // error-log code and message of that failure
};

void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

const LocaleCase c_cases[] = {
    {"CoOrviaData", CLSID_CoOrviaData, true, E_GEN_RESOURCE_LOAD_FAILED,
     "0xCF1F0001\tResources exception error in CoOrviaData::SetLocale()"},
    {"CoMeasurement", CLSID_CoMeasurement, true, E_ODT_RESOURCE_ERR, "E_ODT_RESOURCE_ERR\tIn CCommonMeas::SetLocale()"},
    {"CoBackupRestore", CLSID_CoBackupRestore, false, E_GEN_RESOURCE_LOAD_FAILED,
     "0xCF1F0001\tResources exception error in CoBackupRestore::SetLocale()"},
};

class LocaleRulesTest : public OrviaData::testing::OrviaServerFixture,
                        public ::testing::WithParamInterface<LocaleCase> {
protected:
    ComPtr<ILocale> NewObject() { return Create<ILocale>(GetParam().clsid); }
};

TEST_P(LocaleRulesTest, SecondDifferentLocaleIsRefused)
{
    ComPtr<ILocale> object = NewObject();
    ASSERT_TRUE(object);
    EXPECT_EQ(object->SetLocale(2057), S_OK);
    EXPECT_EQ(object->SetLocale(2057), S_OK);
    EXPECT_EQ(object->SetLocale(1033), E_ODT_LOCALE_MISMATCH);

    ComPtr<ILocale> second = NewObject();
    EXPECT_EQ(second->SetLocale(1033), GetParam().sharedByClass ? E_ODT_LOCALE_MISMATCH : S_OK);
}

TEST_P(LocaleRulesTest, AfterTheLastObjectAnyLocaleIsAccepted)
{
    ComPtr<ILocale> first = NewObject();
    ComPtr<ILocale> second = NewObject();
    ASSERT_EQ(first->SetLocale(2057), S_OK);
    first = nullptr;
    EXPECT_EQ(second->SetLocale(1033), GetParam().sharedByClass ? E_ODT_LOCALE_MISMATCH : S_OK);
    second = nullptr;

    ComPtr<ILocale> later = NewObject();
    EXPECT_EQ(later->SetLocale(1033), S_OK);
}

TEST_P(LocaleRulesTest, MissingBundleIsLoggedAndNotRemembered)
{
    ComPtr<ILocale> object = NewObject();
    // The server ships no German bundle.
    EXPECT_EQ(object->SetLocale(1031), GetParam().loadFailure);
    EXPECT_NE(ErrorLog().find(GetParam().logLine), std::string::npos) << ErrorLog();
    EXPECT_EQ(object->SetLocale(1033), S_OK);
}

INSTANTIATE_TEST_SUITE_P(Classes, LocaleRulesTest, ::testing::ValuesIn(c_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
