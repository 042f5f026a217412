/*
 * Checks a report shown in a window on three points: where its two statistics tables go for a
 * given client size, what a fresh report answers, and whether the window handles and palette it is
 * given come back unchanged. The layout checks run from a table of sizes. The others set values
 * through pointers and read them back from the report and from a copy of it.
 */
#include "VelReport/CReportOnScreen.h"

#include <gtest/gtest.h>

using namespace VELGRIDREPORTSLib;
using platform::gdi::CRect;
using platform::gdi::CSize;

namespace {

struct LayoutCase {
    CSize client;
    CRect standard;
    CRect column;
};

class StatisticsLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(StatisticsLayout, TablesSitAtTheBottomAcrossTheFullWidth)
{
    const LayoutCase& c = GetParam();
    CReportOnScreen report;
    CRect standard, column;
    report.LayoutStandardStatsControl(c.client, &standard);
    report.LayoutColumnStatsControl(c.client, &column);
    EXPECT_EQ(standard, c.standard);
    EXPECT_EQ(column, c.column);
}

// Positions count up from the client's bottom edge. At height 400 the standard table ends at 395
// and is 65 high, so it starts at 330; the column table ends 5 above that, at 325, and is 30 high,
// so it starts at 295.
INSTANTIATE_TEST_SUITE_P(Cases, StatisticsLayout,
                         ::testing::Values(LayoutCase{{600, 400}, {0, 330, 600, 395}, {0, 295, 600, 325}},
                                           // Lower than both tables: negative tops, nothing clamped.
                                           LayoutCase{{250, 100}, {0, 30, 250, 95}, {0, -5, 250, 25}},
                                           LayoutCase{{80, 50}, {0, -20, 80, 45}, {0, -55, 80, -25}}));

TEST(CReportOnScreen, AFreshReportHoldsNoWindowsNoPaletteAndOffersNothing)
{
    CReportOnScreen report;
    EXPECT_EQ(report.GetScreenWnd(), 0u);
    EXPECT_EQ(report.GetChartsetWnd(), 0u);
    EXPECT_EQ(report.GetStandardStatsWnd(), 0u);
    EXPECT_EQ(report.GetColumnStatsWnd(), 0u);
    EXPECT_EQ(report.GetPalette(), nullptr);
    for (const _E_REPORT_COMMAND command : {RC_ADD, RC_HELP, RC_SCROLL_LINE_DOWN}) {
        EXPECT_FALSE(report.CommandEnabled(command));
        EXPECT_FALSE(report.CommandSupported(command));
        EXPECT_EQ(report.SendCommand(command), 0);
    }
    // The out values start as a real pointer and 7, so the checks prove that the call overwrites
    // them with null and 0.
    _S_LEGEND_OBJECT dummy{};
    _S_LEGEND_OBJECT* elements = &dummy;
    std::int16_t count = 7;
    report.GetLegendElements(&elements, &count);
    EXPECT_EQ(elements, nullptr);
    EXPECT_EQ(count, 0);
    GUID guid{};
    // Both page getters share one signature, so a member pointer runs the same check on each; the
    // non-empty starting value again shows that it gets cleared.
    for (auto get : {&CReportOnScreen::GetLegendPages, &CReportOnScreen::GetSettingsPages}) {
        tagCAUUID pages{3, &guid};
        (report.*get)(&pages);
        EXPECT_EQ(pages.cElems, 0u);
        EXPECT_EQ(pages.pElems, nullptr);
    }
}

TEST(CReportOnScreen, KeepsTheWindowsAndPaletteItIsGivenAndCopiesThem)
{
    CReportOnScreen report;
    report.Initialize(11, nullptr);
    platform::ui::HWND chartset = 12, standard = 13, column = 14;
    report.SetChartsetWnd(&chartset);
    report.SetStandardStatsWnd(&standard);
    report.SetColumnStatsWnd(&column);
    auto* palette = reinterpret_cast<platform::gdi::HPALETTE>(0x40);
    report.SetPalette(palette);
    CReportOnScreen copy = report;
    // Handles set before the copy was made must read the same from both objects.
    for (CReportOnScreen* held : {&report, &copy}) {
        EXPECT_EQ(held->GetScreenWnd(), 11u);
        EXPECT_EQ(held->GetChartsetWnd(), 12u);
        EXPECT_EQ(held->GetStandardStatsWnd(), 13u);
        EXPECT_EQ(held->GetColumnStatsWnd(), 14u);
        EXPECT_EQ(held->GetPalette(), palette);
    }
    platform::ui::HWND screen = 21;
    report.SetScreenWnd(&screen);
    EXPECT_EQ(report.GetScreenWnd(), 21u);
}

} // namespace
