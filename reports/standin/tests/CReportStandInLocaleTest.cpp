// The module's texts come in the language of the first container that hosts
// one of its controls and stay in it for the process. Its own program, since
// the language is chosen once per process.
#include "ReportStandInFixture.h"

#include "VelUtilities/GenErrors.h"

using standin_testing::Container;
using standin_testing::ReportStandInFixture;

namespace {

constexpr const char* kLogbook = "{FEE3DBD4-388A-11D4-87A6-00E02922FE4C}";
constexpr const char* kBlankLogbook = "{79E44340-7DA7-11d4-9C32-00105AC9707C}";

// What British English says where US English says "is not built yet".
constexpr const char* kBritishNotBuilt = "has not been built yet";

// Hosts in a container of its own locale.
class ReportStandInLocale : public ReportStandInFixture {
protected:
    platform::ui::ControlSite& HostIn(Container& in, const std::string& clsid, HRESULT* result = nullptr)
    {
        auto* site = new platform::ui::ControlSite(&in);
        const HRESULT hr = site->Create(clsid);
        if (result) *result = hr;
        else EXPECT_EQ(hr, S_OK) << clsid;
        return *site;
    }
};

} // namespace

// Declared first: in a run of the whole program it is the first to load texts.
TEST_F(ReportStandInLocale, ALanguageWithoutTextsShowsTheEnglishOnes)
{
    Container german(1031);
    HRESULT created = E_FAIL;
    platform::ui::ControlSite& site = HostIn(german, kLogbook, &created);
    EXPECT_EQ(created, S_OK);
    ASSERT_NE(site.ControlWidget(), nullptr);
    EXPECT_FALSE(Title(site).empty());
}

TEST_F(ReportStandInLocale, TheFirstContainersLanguageServesEveryLaterControl)
{
    Container british(2057), american(1033);
    platform::ui::ControlSite& first = HostIn(british, kLogbook);
    EXPECT_NE(standin_testing::PrintedText(As<VELGRIDREPORTSLib::IOrvReportPrinted>(first)).find(kBritishNotBuilt),
              std::string::npos);
    EXPECT_EQ(Title(HostIn(british, kBlankLogbook)), "Blank Logbook");
    platform::ui::ControlSite& later = HostIn(american, kLogbook);
    EXPECT_EQ(Title(later), "Logbook");
    EXPECT_NE(standin_testing::PrintedText(As<VELGRIDREPORTSLib::IOrvReportPrinted>(later)).find(kBritishNotBuilt),
              std::string::npos);
}

TEST_F(ReportStandInLocale, SetLocaleChoosesTheLanguageOnlyWhileNoneIsLoaded)
{
    // Created without a container, as the program's other objects are.
    platform::com::ComPtr<ILocale> locale;
    ASSERT_EQ(locale.CreateInstance(*platform::com::ParseGuid(kLogbook)), S_OK);
    // British is chosen now, or was by the case before.
    EXPECT_EQ(locale->SetLocale(2057), S_OK);
    EXPECT_EQ(locale->SetLocale(1033), S_OK);
    platform::com::ComPtr<VELGRIDREPORTSLib::IOrvReport> report;
    ASSERT_EQ(locale.As(report), S_OK);
    BSTR title = nullptr;
    ASSERT_EQ(report->get_Title(&title), S_OK);
    EXPECT_EQ(platform::com::BstrToUtf8(title), "Logbook");
    SysFreeString(title);
    platform::com::ComPtr<VELGRIDREPORTSLib::IOrvReportPrinted> printed;
    ASSERT_EQ(locale.As(printed), S_OK);
    EXPECT_NE(standin_testing::PrintedText(printed).find(kBritishNotBuilt), std::string::npos);
}
