#pragma once
// The graph tab dialog of the one-page summary settings (template 7018): a
// tab per place of the summary (captions: string 182, separated by tabs), a
// combo box of graph types and, below them, the settings dialog of the shown
// tab's graph type (shown level, day filter or comparison; none for hypo and
// for no graph). The first place always shows a graph: its combo box offers
// no "none". Only the shown tab's dialog sits in the dialog; the others wait
// off-screen at (500, 500), beneath everything and out of the tab order.
// The user's type change rebuilds the tab's dialog and notifies the page
// (id 162, code 0); codes of the tab dialogs reach the page unchanged.
// Tab order: tabs, type combo, the shown tab's dialog, then out.
#include "reports/graph/src/pages/CDlgGraphContained.h"

#include "VelGraphReports/VelGraphReports.h"
#include "VelUtilities/CPelCombo.h"
#include "VelUtilities/CPelTabs.h"

#include <array>
#include <memory>

class CDlgGraphTab : public CDlgGraphContained {
public:
    enum { IDD = 7018, IDC_TABS = 221, IDC_TYPE_LABEL = 1335, IDC_GRAPH_TYPE = 1336, IDC_PLACEHOLDER = 1337 };
    // The notification of a type change, sent with code 0.
    enum { ID_TYPE_CHANGED = 162 };
    static constexpr int kTabs = 3;
    // Where the dialogs of hidden tabs wait.
    static constexpr int kParked = 500;

    CDlgGraphTab();
    ~CDlgGraphTab() override;

    // The types of the three places; before the window exists.
    void SetTypes(const std::array<VELGRAPHREPORTSLib::_E_GRAPH_TYPE, kTabs>& types) { types_ = types; }
    VELGRAPHREPORTSLib::_E_GRAPH_TYPE GetType(int tab) const { return types_[tab]; }
    int GetCurrentTab() const { return current_; }
    // Shows tab `tab` (0-2) as a click on it would.
    void SelectTab(int tab);

    // The shown level of a tab: its trend or average-week dialog's,
    // its average-day dialog's, else individual values.
    VELGRAPHREPORTSLib::_E_SETTINGS_DATA_TYPE GetShownLevel(int tab) const;
    void SetShownLevel(int tab, VELGRAPHREPORTSLib::_E_SETTINGS_DATA_TYPE level);
    // The day filter of an average-day tab, else 7.
    VELGRAPHREPORTSLib::_E_DATE_RANGE GetDayFilter(int tab) const;
    void SetDayFilter(int tab, VELGRAPHREPORTSLib::_E_DATE_RANGE filter);
    // The comparison of a target-range tab, else 0.
    VELGRAPHREPORTSLib::_E_COMPARE_TYPE GetCompare(int tab) const;
    void SetCompare(int tab, VELGRAPHREPORTSLib::_E_COMPARE_TYPE compare);
    // Keeps the range and, when `pass`, gives it to every trend tab (short-
    // range rule); true when a trend tab had to check individual values.
    bool PutDates(VELGRAPHREPORTSLib::_E_DATE_RANGE range, DATE start, DATE end, bool pass);

    // The tab's settings dialog; null when its type has none.
    CDlgGraphContained* TabDialog(int tab) const { return dialogs_[tab].get(); }
    CPelTabs& Tabs() { return tabs_; }
    CPelCombo& TypeCombo() { return type_; }

    void SetFocusToTab(bool first) override;
    void ProcessTab() override;
    void ProcessShiftTab() override;

protected:
    bool BuildControls() override;
    bool event(QEvent* event) override;

private:
    enum State { IDLE = 0, INITIALISING = 1, SWITCHING_TAB = 2, CHANGING_TYPE = 3 };

    // The type's text in the satellite; ExReport for an unknown type.
    std::string TypeName(VELGRAPHREPORTSLib::_E_GRAPH_TYPE type) const;
    void FillTypes();
    void MakeTabDialog(int tab);
    void ShowTabDialogs();
    void OnTypeChosen();
    void OnChildNotify(unsigned id, unsigned code);
    bool FocusIn(QWidget* control) const;

    std::array<VELGRAPHREPORTSLib::_E_GRAPH_TYPE, kTabs> types_;
    std::array<std::unique_ptr<CDlgGraphContained>, kTabs> dialogs_;
    int current_ = 0;
    VELGRAPHREPORTSLib::_E_DATE_RANGE range_;
    DATE start_ = 0;
    DATE end_ = 0;
    State state_ = IDLE;
    platform::gdi::POINT corner_{0, 0};
    CPelTabs tabs_;
    CPelCombo type_;
};
