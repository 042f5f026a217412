// The module's texts come in the language of the first container that hosts
// one of its controls and stay in it for the process. Its own program, since
// the language is chosen once per process.
#include "ReportStandInFixture.h"

#include "VelUtilities/GenErrors.h"

using standin_testing::Container;
using standin_testing::ReportStandInFixture;

namespace {

constexpr const char* kHypo = "{74870802-4625-11D4-82B7-0000C0445AE9}";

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
    platform::ui::ControlSite& site = HostIn(german, kHypo, &created);
    EXPECT_EQ(created, S_OK);
    ASSERT_NE(site.ControlWidget(), nullptr);
    EXPECT_FALSE(Title(site).empty());
}

TEST_F(ReportStandInLocale, TheFirstContainersLanguageServesEveryLaterControl)
{
    Container british(2057), american(1033);
    EXPECT_EQ(Title(HostIn(british, kHypo)), "Low Readings");
    EXPECT_EQ(Title(HostIn(american, kHypo)), "Low Readings");
}

TEST_F(ReportStandInLocale, SetLocaleChoosesTheLanguageOnlyWhileNoneIsLoaded)
{
    // Created without a container, as the program's other objects are.
    platform::com::ComPtr<ILocale> locale;
    ASSERT_EQ(locale.CreateInstance(*platform::com::ParseGuid(kHypo)), S_OK);
    // British is chosen now, or was by the case before.
    EXPECT_EQ(locale->SetLocale(2057), S_OK);
    EXPECT_EQ(locale->SetLocale(1033), S_OK);
    platform::com::ComPtr<VELGRIDREPORTSLib::IOrvReport> report;
    ASSERT_EQ(locale.As(report), S_OK);
    BSTR title = nullptr;
    ASSERT_EQ(report->get_Title(&title), S_OK);
    EXPECT_EQ(platform::com::BstrToUtf8(title), "Low Readings");
    SysFreeString(title);
}
