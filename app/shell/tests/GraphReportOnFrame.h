#pragma once
// A graph report's view shown in the main frame, its legend and settings
// windows holding test pages (SheetDoubles.h). UI thread only.
#include "SheetDoubles.h"

#include "app/shell/frame/CFrameOrvia.h"
#include "app/shell/sheets/CDlgLegend.h"
#include "app/shell/sheets/CDlgReportSettings.h"
#include "app/shell/views/CViewOnScreen.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace shell_testing {

// A graph report's view made the frame's active one, its control naming
// test page `legendPage` as its legend page and `settingsPage` as its
// settings page; the pane owns the view, the bars hold the control.
inline CViewOnScreen* ShowGraphReport(CFrameOrvia& frame, std::size_t legendPage, std::size_t settingsPage)
{
    using sheet_testing::TestReport;
    platform::com::ComObject<TestReport>* made = nullptr;
    EXPECT_EQ(platform::com::ComObject<TestReport>::Create(&made), S_OK);
    platform::com::ComPtr<platform::com::ComObject<TestReport>> report;
    report.Attach(made);
    report->legendPages = {sheet_testing::kPageClasses[legendPage]};
    report->settingsPages = {sheet_testing::kPageClasses[settingsPage]};
    auto* view = new CViewOnScreen;
    const std::vector<IUnknown*> objects{static_cast<IUnknown*>(report.Get())};
    frame.GetLegendBar()->AddView(view, objects);
    frame.GetSettingsBar()->AddView(view, objects);
    frame.ActivateView(view);
    QApplication::processEvents();
    return view;
}

// The test pages made anew: the legend's (test page 0) 160 by 220, the
// settings' (test page 1) 315 by 255.
inline void SizeTestPages()
{
    sheet_testing::World().Reset();
    sheet_testing::RegisterTestPages();
    sheet_testing::World().scripts[0].size = {160, 220};
    sheet_testing::World().scripts[1].size = {315, 255};
}

} // namespace shell_testing
