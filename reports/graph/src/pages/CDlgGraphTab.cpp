/*
 * Runs the settings of several graphs behind one row of tabs, with a single type combo box that is
 * refilled for the current tab. Each tab has a graph type in types_ and, where that type has
 * settings, a child dialog in dialogs_; choosing another type replaces the dialog. The child
 * dialogs stay alive while their tab is not selected, so they hold the settings themselves and the
 * getters ask them directly. state_ tells the code's own changes from the user's, and only in IDLE
 * are setting changes passed to the parent. The latest dates are kept here for trend dialogs made
 * later.
 */
#include "reports/graph/src/pages/CDlgGraphTab.h"

#include "reports/common/COrvControlModuleExt.h"
#include "reports/graph/src/GraphResources.h"
#include "reports/graph/src/pages/CDlgGraphSettings.h"
#include "reports/graph/src/pages/CDlgMeasurementsFrom.h"
#include "reports/graph/src/pages/CDlgSettingsShow.h"
#include "reports/graph/src/pages/ScopedValue.h"

#include "VelReport/ExReport.h"
#include "VelUtilities/PelControls.h"
#include "platform/ui/Notifications.h"

#include <QApplication>

using namespace VELGRAPHREPORTSLib;
using namespace VELGRIDREPORTSLib;

namespace {

// What a new average-day dialog starts with, and the answer for tabs without a day filter.
constexpr _E_DATE_RANGE kAllDays = static_cast<_E_DATE_RANGE>(7);

} // namespace

CDlgGraphTab::CDlgGraphTab()
    : CDlgGraphContained(IDD), types_{GT_TREND, GT_AVERAGE_DAY, GT_TARGET_RANGE}, range_(DATERANGE_PAST_14_DAYS)
{
}

CDlgGraphTab::~CDlgGraphTab() = default;

// An unknown type throws, while a missing satellite or text gives an empty name.
std::string CDlgGraphTab::TypeName(_E_GRAPH_TYPE type) const
{
    std::uint32_t id = 0;
    switch (type) {
    case GT_NONE: id = kGraphTypeNone; break;
    case GT_TREND: id = kGraphTypeTrend; break;
    case GT_AVERAGE_DAY: id = kGraphTypeAverageDay; break;
    case GT_AVERAGE_WEEK: id = kGraphTypeAverageWeek; break;
    case GT_TARGET_RANGE: id = kGraphTypeTargetRange; break;
    case GT_HYPO_MEASUREMENTS: id = kGraphTypeHypo; break;
    default: throw ExReport(ExReport::E_RPT_VALUE_NOT_OFFERED);
    }
    const auto* satellite = ThisControlModule().GetResourceInstance();
    return satellite ? satellite->FindString(id).value_or(std::string()) : std::string();
}

bool CDlgGraphTab::BuildControls()
{
    // While this is set, OnChildNotify drops whatever the new child dialogs send.
    ScopedValue<State> initialising(state_, INITIALISING);
    if (!Place(tabs_, IDC_TABS, {0, 0, 196, 16}, false)) return false;
    const auto* satellite = ThisControlModule().GetResourceInstance();
    const QStringList captions =
        QString::fromStdString(satellite ? satellite->FindString(kGraphTabCaptions).value_or("") : "").split('\t');
    tabs_.SetNumTabs(kTabs);
    // Tabs beyond the captions found in the satellite get an empty text.
    for (int tab = 0; tab < kTabs; ++tab)
        tabs_.SetTabText(static_cast<SHORT>(tab), tab < captions.size() ? captions[tab].toStdString() : std::string());
    Label(IDC_TYPE_LABEL, {4, 22, 60, 32});
    if (!Place(type_, IDC_GRAPH_TYPE, {64, 20, 180, 34}, false)) return false;
    // An empty rectangle is used just to convert one point from dialog units to pixels: the corner
    // where the current tab's dialog goes.
    const platform::gdi::RECT corner = Template().ToPixels({4, 40, 4, 40});
    corner_ = {corner.left, corner.top};
    auto* placeholder = new QWidget(this);
    placeholder->setObjectName(QString::number(IDC_PLACEHOLDER));
    placeholder->setGeometry(corner.left, corner.top, 1, 1);
    placeholder->hide();
    for (int tab = 0; tab < kTabs; ++tab) MakeTabDialog(tab);
    current_ = 0;
    tabs_.SetSelectedTab(0);
    FillTypes();
    ShowTabDialogs();
    // Connected last, so the selection and filling above call neither handler.
    tabs_.Events().On(PelControlsLib::PelTabsDisp::TabChanged, [this](SHORT, SHORT next) { SelectTab(next); });
    type_.Events().On(PelControlsLib::PelComboDisp::SelChange, [this](LONG) { OnTypeChosen(); });
    return true;
}

void CDlgGraphTab::FillTypes()
{
    ScopedValue<bool> quiet(QuietFlag(), true);
    std::vector<std::pair<std::string, long>> entries;
    // The first tab does not offer GT_NONE, so the user cannot switch off the first graph.
    if (current_ != 0) entries.emplace_back(TypeName(GT_NONE), GT_NONE);
    for (_E_GRAPH_TYPE type : {GT_TREND, GT_AVERAGE_DAY, GT_AVERAGE_WEEK, GT_TARGET_RANGE, GT_HYPO_MEASUREMENTS})
        entries.emplace_back(TypeName(type), type);
    Fill(type_, entries);
    SelectData(type_, types_[current_]);
}

// Replaces the tab's dialog by a new one with default settings; choices made in the old one are
// lost. The new dialog is stored only at the end, so after an exception the tab has none.
void CDlgGraphTab::MakeTabDialog(int tab)
{
    dialogs_[tab].reset();
    std::unique_ptr<CDlgGraphContained> dialog;
    switch (types_[tab]) {
    case GT_TREND:
    case GT_AVERAGE_WEEK: {
        auto show = std::make_unique<CDlgSettingsShow>();
        if (!show->CreateIn(this)) throw ExReport(E_FAIL);
        show->SetShownLevel(types_[tab] == GT_TREND ? SDT_INDIVIDUAL : SDT_RANGE);
        // The trend dialog alone takes dates; these are the ones PutDates last stored.
        if (types_[tab] == GT_TREND) show->PutDates(range_, start_, end_);
        dialog = std::move(show);
        break;
    }
    case GT_AVERAGE_DAY: {
        auto from = std::make_unique<CDlgMeasurementsFrom>();
        if (!from->CreateIn(this)) throw ExReport(E_FAIL);
        from->SetDayFilter(kAllDays);
        from->SetShownLevel(SDT_RANGE);
        dialog = std::move(from);
        break;
    }
    case GT_TARGET_RANGE: {
        auto compare = std::make_unique<CDlgGraphSettings>();
        if (!compare->CreateIn(this)) throw ExReport(E_FAIL);
        compare->SetCompare(static_cast<_E_COMPARE_TYPE>(0));
        dialog = std::move(compare);
        break;
    }
    // These types have no settings, so the tab keeps a null dialog and the getters answer with
    // their defaults.
    case GT_HYPO_MEASUREMENTS:
    case GT_NONE: break;
    default: throw ExReport(ExReport::E_RPT_VALUE_NOT_OFFERED);
    }
    dialogs_[tab] = std::move(dialog);
}

// Moves the other tabs' dialogs to the parking position instead of destroying them, which keeps
// their settings. NoFocus keeps the Tab key from landing in a parked dialog.
void CDlgGraphTab::ShowTabDialogs()
{
    for (int tab = 0; tab < kTabs; ++tab) {
        CDlgGraphContained* dialog = dialogs_[tab].get();
        if (!dialog) continue;
        if (tab == current_) {
            dialog->move(corner_.x, corner_.y);
            // Keeps the type combo box above the dialog where the two overlap.
            dialog->stackUnder(&type_);
            dialog->setFocusPolicy(Qt::TabFocus);
        } else {
            dialog->move(kParked, kParked);
            dialog->lower();
            dialog->setFocusPolicy(Qt::NoFocus);
        }
    }
}

void CDlgGraphTab::SelectTab(int tab)
{
    if (tab < 0 || tab >= kTabs) return;
    // Refilling the combo box may report a selection change; OnTypeChosen ignores it in this
    // state.
    ScopedValue<State> switching(state_, SWITCHING_TAB);
    current_ = tab;
    // The tab control is told only when it differs, since this also runs in answer to its own
    // TabChanged event.
    if (tabs_.Control() && tabs_.GetSelectedTab() != tab) tabs_.SetSelectedTab(static_cast<SHORT>(tab));
    ShowTabDialogs();
    FillTypes();
}

void CDlgGraphTab::OnTypeChosen()
{
    if (state_ != IDLE) return;
    // With nothing selected this gives the current type, which the next line treats as no change.
    const auto type = static_cast<_E_GRAPH_TYPE>(SelectedData(type_, types_[current_]));
    if (type == types_[current_]) return;
    {
        ScopedValue<State> changing(state_, CHANGING_TYPE);
        types_[current_] = type;
        MakeTabDialog(current_);
        ShowTabDialogs();
    }
    platform::ui::SendNotify(parentWidget(), this, ID_TYPE_CHANGED, 0);
}

// The kind of dialog found decides the answer; a null dialog fails both casts, so target-range,
// hypo and empty tabs give SDT_RANGE. The tab indexes dialogs_ directly and must be in range.
_E_SETTINGS_DATA_TYPE CDlgGraphTab::GetShownLevel(int tab) const
{
    if (auto* show = dynamic_cast<CDlgSettingsShow*>(dialogs_[tab].get())) return show->GetShownLevel();
    if (auto* from = dynamic_cast<CDlgMeasurementsFrom*>(dialogs_[tab].get())) return from->GetShownLevel();
    return SDT_RANGE;
}

// A level for a tab whose dialog has none is dropped without an error.
void CDlgGraphTab::SetShownLevel(int tab, _E_SETTINGS_DATA_TYPE level)
{
    if (auto* show = dynamic_cast<CDlgSettingsShow*>(dialogs_[tab].get())) show->SetShownLevel(level);
    if (auto* from = dynamic_cast<CDlgMeasurementsFrom*>(dialogs_[tab].get())) from->SetShownLevel(level);
}

_E_DATE_RANGE CDlgGraphTab::GetDayFilter(int tab) const
{
    if (auto* from = dynamic_cast<CDlgMeasurementsFrom*>(dialogs_[tab].get())) return from->GetDayFilter();
    return kAllDays;
}

void CDlgGraphTab::SetDayFilter(int tab, _E_DATE_RANGE filter)
{
    if (auto* from = dynamic_cast<CDlgMeasurementsFrom*>(dialogs_[tab].get())) from->SetDayFilter(filter);
}

_E_COMPARE_TYPE CDlgGraphTab::GetCompare(int tab) const
{
    if (auto* compare = dynamic_cast<CDlgGraphSettings*>(dialogs_[tab].get())) return compare->GetCompare();
    return static_cast<_E_COMPARE_TYPE>(0);
}

void CDlgGraphTab::SetCompare(int tab, _E_COMPARE_TYPE compare)
{
    if (auto* settings = dynamic_cast<CDlgGraphSettings*>(dialogs_[tab].get())) settings->SetCompare(compare);
}

// Stores the dates in any case, so a trend dialog made later starts with them. With pass set they
// also go to the existing trend dialogs, and the result is true when at least one of those
// returned true.
bool CDlgGraphTab::PutDates(_E_DATE_RANGE range, DATE start, DATE end, bool pass)
{
    range_ = range;
    start_ = start;
    end_ = end;
    if (!pass) return false;
    bool forced = false;
    for (int tab = 0; tab < kTabs; ++tab) {
        if (types_[tab] != GT_TREND) continue;
        // The call stands left of the || on purpose: with trends on the first and third tabs, the
        // third still gets the dates after the first has returned true.
        if (auto* show = dynamic_cast<CDlgSettingsShow*>(dialogs_[tab].get()))
            forced = show->PutDates(range, start, end) || forced;
    }
    return forced;
}

bool CDlgGraphTab::event(QEvent* event)
{
    if (event->type() == platform::ui::NotifyEvent::EventType()) {
        const auto& header = static_cast<platform::ui::NotifyEvent*>(event)->Header();
        OnChildNotify(header.idFrom, header.code);
        return true;
    }
    return CDlgGraphContained::event(event);
}

// Accepts notifications from the three kinds of settings dialog. Keyboard and help codes are
// handled in every state but INITIALISING, whereas other codes are passed on in IDLE only, under
// the child's own id so that the receiver can tell the settings apart.
void CDlgGraphTab::OnChildNotify(unsigned id, unsigned code)
{
    if (state_ == INITIALISING) return;
    if (id != CDlgSettingsShow::IDD && id != CDlgMeasurementsFrom::IDD && id != CDlgGraphSettings::IDD) return;
    switch (code) {
    // The type combo box is the stop before the child dialog, so the focus goes back there without
    // involving the parent.
    case NOTIFY_SHIFT_TAB: type_.setFocus(Qt::BacktabFocusReason); break;
    case NOTIFY_TAB:
    case NOTIFY_HELP: NotifyParent(code); break;
    default:
        if (state_ == IDLE) platform::ui::SendNotify(parentWidget(), this, id, code);
        break;
    }
}

bool CDlgGraphTab::FocusIn(QWidget* control) const
{
    // isAncestorOf does not count the widget itself, hence the separate comparison.
    QWidget* focus = QApplication::focusWidget();
    return focus && control && (focus == control || control->isAncestorOf(focus));
}

// Enters the dialog from either end: forwards at the tab row, backwards at the last control of the
// current child dialog. Where that dialog is missing or has no such control, the type combo box is
// the last stop.
void CDlgGraphTab::SetFocusToTab(bool first)
{
    if (first) {
        tabs_.setFocus(Qt::TabFocusReason);
        return;
    }
    CDlgGraphContained* dialog = dialogs_[current_].get();
    if (dialog && dialog->GetLastTabControl())
        dialog->SetFocusToTab(false);
    else
        type_.setFocus(Qt::BacktabFocusReason);
}

// The forward order is tab row, type combo box, child dialog, then the parent. A focus outside the
// tab row is taken to be on the combo box, as child dialogs report their own Tab through
// OnChildNotify.
void CDlgGraphTab::ProcessTab()
{
    if (FocusIn(&tabs_)) {
        type_.setFocus(Qt::TabFocusReason);
        return;
    }
    CDlgGraphContained* dialog = dialogs_[current_].get();
    if (dialog && dialog->GetFirstTabControl())
        dialog->SetFocusToTab(true);
    else
        NotifyParent(NOTIFY_TAB);
}

// The reverse of ProcessTab: from the tab row the focus leaves to the parent, from elsewhere it
// returns to the tab row.
void CDlgGraphTab::ProcessShiftTab()
{
    if (FocusIn(&tabs_))
        NotifyParent(NOTIFY_SHIFT_TAB);
    else
        tabs_.setFocus(Qt::BacktabFocusReason);
}
