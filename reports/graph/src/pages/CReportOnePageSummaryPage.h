#pragma once
// The settings page of the one-page summary (template 7010): the report's
// date range and, tab by tab, each place's graph type and its settings. It
// works on the first object only. Apply writes every change made since the
// last Apply, in this order: the range (with the shown levels the range
// forced, or else the current tab's and those the user changed), then the
// graph types, comparisons and day filters of the places the user changed.
#include "reports/graph/src/pages/CDlgGraphTab.h"
#include "reports/graph/src/pages/CReportSettingsPage.h"

#include <array>

class CReportOnePageSummaryPage : public CReportSettingsPage {
public:
    enum { IDD = 7010, IDC_GROUP_PLACE = 211, IDC_DIALOG_PLACE = 212 };
    // What changed on a place since the last Apply.
    enum : unsigned { CHANGED_RANGE = 1, CHANGED_TYPE = 2, CHANGED_LEVEL = 4, CHANGED_COMPARE = 8, CHANGED_FILTER = 16 };

    CReportOnePageSummaryPage();

    CDlgGraphTab* TabDialog() const { return tabs_.get(); }

protected:
    void ReadSettings(VELGRIDREPORTSLib::IOrvReportSettings& settings) override;
    CDlgOrvContained* CreateDialog(QWidget* parent) override;
    void InitDialogValues() override;
    void OnDialogCode(unsigned id, unsigned code) override;
    void OnRangeChange() override { rangeChanged_ = true; }
    void DestroyDialog() override { tabs_.reset(); }
    void ApplyChanges() override;

private:
    struct Place {
        VELGRAPHREPORTSLib::_E_GRAPH_TYPE type = VELGRAPHREPORTSLib::GT_NONE;
        long level = 0;
        long filter = 7;
        long compare = 0;
    };

    void Changed(unsigned what);

    std::array<Place, CDlgGraphTab::kTabs> places_;
    std::unique_ptr<CDlgGraphTab> tabs_;
    bool rangeChanged_ = false;
    std::array<unsigned, CDlgGraphTab::kTabs> changed_{}; // per place
};
