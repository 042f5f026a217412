// Stored report settings that do not suit their report, opened as the user
// opens a custom report: through the frame's command routing with the real
// report controls. The report opens with its own default settings and a
// refusal is written once to the error log; nothing escapes the command.
#include "NavigationFixture.h"

#include "app/shell/screens/CDbScreen.h"
#include "app/shell/screens/ScreenSettingsText.h"
#include "app/shell/views/RecordHolder.h"
#include "platform/com/Bstr.h"
#include "platform/ui/CCmdTarget.h"

#include <map>
#include <string>
#include <vector>

namespace stored_settings_testing {

using namespace navigation_testing;
using namespace VELORVIADATALib;

constexpr UINT kSummary = 32826, kLogbook = 32827, kTrend = 32828, kAverageDay = 32829, kHypo = 32832;
constexpr const char* kRefused = "stored settings refused in CViewOnScreen::LoadScreen";

// Positions in the settings numbers.
constexpr std::size_t kRange = 0, kStartMonth = 2, kLevel = 13, kCompare = 14, kSubset = 15, kGraph = 16,
                      kPerGraph = 5;

class StoredSettings : public Navigation {
protected:
    // Opens the screen of `id` as a menu or bar click does.
    void Open(UINT id)
    {
        EXPECT_TRUE(frame->OnCmdMsg(id, platform::ui::CN_COMMAND, nullptr, nullptr)) << id;
        QApplication::processEvents();
    }
    // The settings of the active report, as the program stores them.
    SettingsNumbers ActiveSettings()
    {
        CViewOnScreen* view = navigation->GetActiveView();
        EXPECT_NE(view, nullptr);
        if (!view || !view->GetReport()) return {};
        const auto numbers = ScanSettingsText(CDbScreen(&context).GetSettings(view->GetReport().Get()));
        EXPECT_TRUE(numbers);
        return numbers.value_or(SettingsNumbers{});
    }
    std::int16_t StoreCustom(UINT kind, const std::string& name, const std::string& settings)
    {
        CScreens all;
        navigation->GetScreens(all, RPTGRP_UNKNOWN);
        platform::com::Bstr guid(all.Find(kind, RPTGRP_STANDARD)->szClsid), text(name), version("1.0"),
            stored(settings);
        _S_REPORT_INFO info{RPTGRP_CUSTOM, 0, guid.Get(), text.Get(), version.Get(), stored.Get()};
        ComPtr<IReports> reports;
        EXPECT_EQ(systemData.As(reports), S_OK);
        EXPECT_EQ(reports->AddReport(&info), S_OK);
        return info.nSequence;
    }
    std::size_t LogCount(const std::string& context) const
    {
        const std::string log = ErrorLog();
        std::size_t count = 0;
        for (auto at = log.find(context); at != std::string::npos; at = log.find(context, at + 1)) ++count;
        return count;
    }
    // The settings without the start and end dates, which follow the clock for relative ranges.
    static SettingsNumbers WithoutDates(SettingsNumbers n)
    {
        for (std::size_t i = 1; i < kLevel; ++i) n[i] = 0;
        return n;
    }
    template <class T>
    using ComPtr = platform::com::ComPtr<T>;
};

TEST_F(StoredSettings, SettingsTheReportCannotTakeOpenItWithItsDefaultsAndOneLogLine)
{
    StoredPatientId("Able");
    ASSERT_TRUE(navigation->Startup(0));
    frame->show();
    // Each kind's own defaults, as a standard report first shown on a new database has them.
    std::map<UINT, SettingsNumbers> defaults;
    for (UINT kind : {kSummary, kLogbook, kTrend, kAverageDay, kHypo}) {
        Open(kind);
        ASSERT_EQ(navigation->GetActiveScreen()->nCmdId, kind);
        defaults[kind] = ActiveSettings();
    }
    const auto spoiled = [&](UINT kind, std::size_t at, std::uint32_t value) {
        SettingsNumbers n = defaults[kind];
        n[at] = value;
        return FormatSettingsText(n);
    };
    const struct {
        const char* what;
        UINT kind;
        std::string settings;
        bool logged = true; // a text without 31 numbers is ignored without a word
    } cases[] = {
        {"a range kind the logbook does not offer", kLogbook, spoiled(kLogbook, kRange, DATERANGE_ALL)},
        {"a range kind past the enumeration", kTrend, spoiled(kTrend, kRange, 15)},
        {"a start month 13", kTrend, spoiled(kTrend, kStartMonth, 13)},
        {"a shown level past the enumeration", kAverageDay, spoiled(kAverageDay, kLevel, 9)},
        {"a comparison past the enumeration", kHypo, spoiled(kHypo, kCompare, 99)},
        {"a day subset that is no day", kAverageDay, spoiled(kAverageDay, kSubset, 3)},
        {"a graph type the summary cannot show", kSummary, spoiled(kSummary, kGraph, 9)},
        {"a third graph's range kind past the enumeration", kSummary,
         spoiled(kSummary, kGraph + 2 * kPerGraph + 2, 99)},
        {"a second graph's comparison past the enumeration", kSummary,
         spoiled(kSummary, kGraph + kPerGraph + 4, 99)},
        {"the summary's settings on the logbook", kLogbook, spoiled(kSummary, kRange, DATERANGE_ALL)},
        {"31 zeros on the summary", kSummary, FormatSettingsText(SettingsNumbers{})},
        {"a damaged text", kTrend, "6\t2002\t3\tx\t14", false},
        {"negative numbers", kHypo, "-1\t-1\t-1", false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        StoreCustom(cases[i].kind, "Stored " + std::to_string(i), cases[i].settings);
    // Custom reports are read at start-up.
    navigation->Shutdown();
    ASSERT_TRUE(navigation->Startup(0));
    frame->show();

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const UINT id = ID_CUSTOM_REPORT_FIRST + UINT(i);
        const std::size_t refusedBefore = LogCount(kRefused);
        Open(id);
        ASSERT_NE(navigation->GetActiveScreen(), nullptr) << c.what;
        EXPECT_EQ(navigation->GetActiveScreen()->nCmdId, id) << c.what;
        EXPECT_EQ(WithoutDates(ActiveSettings()), WithoutDates(defaults[c.kind])) << c.what;
        EXPECT_EQ(LogCount(kRefused), refusedBefore + c.logged) << c.what << "\n" << ErrorLog();
        // Shown again, the report comes back as it is, without a further line.
        Open(ID_SCREEN_WELCOME);
        Open(id);
        EXPECT_EQ(navigation->GetActiveScreen()->nCmdId, id) << c.what;
        EXPECT_EQ(LogCount(kRefused), refusedBefore + c.logged) << c.what;
    }
    EXPECT_EQ(LogCount("ExNavigation in CNavigation::OnCustomReportCommand"), 0u) << ErrorLog();
    EXPECT_EQ(LogCount("ExNavigation in CViewOnScreen::LoadScreen"), 0u) << ErrorLog();
}

TEST_F(StoredSettings, AStandardReportsRefusedRowOpensWithTheDefaultsWhichAreStoredOverItOnClosing)
{
    StoredPatientId("Able");
    ASSERT_TRUE(navigation->Startup(0));
    frame->show();
    Open(kLogbook);
    const SettingsNumbers defaults = ActiveSettings();
    navigation->Shutdown();
    // The stored row of the standard logbook now asks for a range the logbook does not offer.
    ComPtr<IReports> reports;
    ASSERT_EQ(systemData.As(reports), S_OK);
    CReportInfoHolder row;
    row->eGroup = RPTGRP_STANDARD;
    row->nSequence = 1;
    ASSERT_EQ(reports->GetReportInfo(&row.Get()), S_OK);
    ASSERT_EQ(platform::com::BstrToUtf8(row->pszRptGUID), "{FEE3DBD4-388A-11D4-87A6-00E02922FE4C}");
    SettingsNumbers spoiled = defaults;
    spoiled[kRange] = DATERANGE_ALL;
    SysFreeString(row->pszSettings);
    row->pszSettings = platform::com::AllocBstr(FormatSettingsText(spoiled));
    ASSERT_EQ(reports->PutReportInfo(&row.Get()), S_OK);

    ASSERT_TRUE(navigation->Startup(0));
    frame->show();
    Open(kLogbook);
    EXPECT_EQ(navigation->GetActiveScreen()->nCmdId, kLogbook);
    EXPECT_EQ(WithoutDates(ActiveSettings()), WithoutDates(defaults));
    EXPECT_EQ(LogCount(kRefused), 1u) << ErrorLog();
    navigation->Shutdown();
    CReportInfoHolder stored;
    stored->eGroup = RPTGRP_STANDARD;
    stored->nSequence = 1;
    ASSERT_EQ(reports->GetReportInfo(&stored.Get()), S_OK);
    const auto numbers = ScanSettingsText(platform::com::BstrToUtf8(stored->pszSettings));
    ASSERT_TRUE(numbers);
    EXPECT_EQ(WithoutDates(*numbers), WithoutDates(defaults));
}

TEST_F(StoredSettings, ACustomReportGoneSinceStartUpEndsItsCommandEachTimeAndLeavesNoViewBehind)
{
    StoredPatientId("Able");
    ASSERT_TRUE(navigation->Startup(0));
    frame->show();
    const std::int16_t sequence = StoreCustom(kTrend, "Gone", "");
    navigation->Shutdown();
    ASSERT_TRUE(navigation->Startup(0));
    frame->show();
    // Another program removes the row while this one runs.
    ComPtr<IReports> reports;
    ASSERT_EQ(systemData.As(reports), S_OK);
    ASSERT_EQ(reports->DeleteReport(sequence), S_OK);
    const std::size_t views = Views();
    const std::string ended = "ExNavigation in CNavigation::OnCustomReportCommand";

    for (std::size_t attempt = 1; attempt <= 2; ++attempt) {
        Open(ID_CUSTOM_REPORT_FIRST);
        EXPECT_EQ(navigation->GetActiveScreen()->nCmdId, UINT(ID_SCREEN_WELCOME)) << attempt;
        EXPECT_EQ(LogCount(ended), attempt) << attempt << "\n" << ErrorLog();
        EXPECT_EQ(Views(), views) << attempt;
        CScreens custom;
        navigation->GetScreens(custom, RPTGRP_CUSTOM);
        ASSERT_EQ(custom.GetCount(), 1u);
        EXPECT_EQ(custom.begin()->GetView(), nullptr) << attempt;
    }
}

} // namespace stored_settings_testing
