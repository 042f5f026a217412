// One language per class (per object for backup and restore): the first
// locale loads the satellite bundle, another one is refused while it stands.
#include "OrviaServerFixture.h"

#include "VelUtilities/GenErrors.h"
#include "testing/FreshProcess.h"

using namespace VELORVIADATALib;
using platform::com::ComPtr;

namespace {

struct LocaleCase {
    const char* name;
    CLSID clsid;
    bool sharedByClass; // all objects of the class have one language
};

void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

const LocaleCase c_cases[] = {
    {"CoOrviaData", CLSID_CoOrviaData, true},
    {"CoMeasurement", CLSID_CoMeasurement, true},
    {"CoBackupRestore", CLSID_CoBackupRestore, false},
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

// The missing bundle is logged once in a process's life: each class's case
// runs in a process of its own.
TEST_P(LocaleRulesTest, ALanguageWithoutItsBundleTakesTheEnglishOneAndSaysSo)
{
    beacon::testing::InFreshProcess([this] {
        ComPtr<ILocale> object = NewObject();
        // The server ships no German bundle.
        EXPECT_EQ(object->SetLocale(1031), S_OK);
        EXPECT_NE(ErrorLog().find("\tResource error\tVelOrviaDataDEU.rcc not found, using VelOrviaDataENU.rcc\n"),
                  std::string::npos)
            << ErrorLog();
    });
}

INSTANTIATE_TEST_SUITE_P(Classes, LocaleRulesTest, ::testing::ValuesIn(c_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
