/*
 * Reads type, level, filter and comparison for each place, shows them in a CDlgGraphTab and writes
 * back what changed. Dialog codes do not carry a place, so a change is booked as bits in changed_
 * under the tab shown at that moment. ApplyChanges turns those bits into writes, taking the values
 * from the tab dialogs and not from places_, which serves only to fill the dialog.
 */
#include "reports/graph/src/pages/CReportOnePageSummaryPage.h"

#include "reports/graph/src/pages/CDlgGraphSettings.h"
#include "reports/graph/src/pages/CDlgMeasurementsFrom.h"
#include "reports/graph/src/pages/CDlgSettingsShow.h"
#include "reports/graph/src/pages/OnePageSettingsCalls.h"

#include "platform/com/ComError.h"

using namespace VELGRAPHREPORTSLib;
using namespace VELGRIDREPORTSLib;
namespace com = platform::com;
namespace Disp = VELGRAPHREPORTSLib::OrvOnePageReportSettingsDisp;

CReportOnePageSummaryPage::CReportOnePageSummaryPage() : CReportSettingsPage(IDD, IDC_GROUP_PLACE, IDC_DIALOG_PLACE) {}

void CReportOnePageSummaryPage::ReadSettings(IOrvReportSettings& settings)
{
    const com::ComPtr<IDispatch> places = OnePageSettingsOf(&settings);
    for (int place = 0; place < CDlgGraphTab::kTabs; ++place) {
        Place& read = places_[place];
        read.type = static_cast<_E_GRAPH_TYPE>(GetPlaceSetting(places.Get(), Disp::GraphType, place));
        read.level = GetPlaceSetting(places.Get(), Disp::ShownMeasLevel, place);
        read.filter = GetPlaceSetting(places.Get(), Disp::DateRangeSubset, place);
        read.compare = GetPlaceSetting(places.Get(), Disp::Compare, place);
    }
}

CDlgOrvContained* CReportOnePageSummaryPage::CreateDialog(QWidget* parent)
{
    tabs_ = std::make_unique<CDlgGraphTab>();
    // The types go in before CreateIn, since the tab dialogs are chosen by type.
    tabs_->SetTypes({places_[0].type, places_[1].type, places_[2].type});
    if (!tabs_->CreateIn(parent)) return nullptr;
    return tabs_.get();
}

void CReportOnePageSummaryPage::InitDialogValues()
{
    for (int place = 0; place < CDlgGraphTab::kTabs; ++place) {
        const Place& read = places_[place];
        // Only the settings that the place's type has a dialog for are handed over; the others
        // stay unused in places_.
        switch (read.type) {
        case GT_TREND:
        case GT_AVERAGE_WEEK: tabs_->SetShownLevel(place, static_cast<_E_SETTINGS_DATA_TYPE>(read.level)); break;
        case GT_AVERAGE_DAY:
            tabs_->SetDayFilter(place, static_cast<_E_DATE_RANGE>(read.filter));
            tabs_->SetShownLevel(place, static_cast<_E_SETTINGS_DATA_TYPE>(read.level));
            break;
        case GT_TARGET_RANGE: tabs_->SetCompare(place, static_cast<_E_COMPARE_TYPE>(read.compare)); break;
        default: break;
        }
    }
    _E_DATE_RANGE range{};
    DATE start = 0, end = 0;
    Ranges().GetDateRange(range, start, end);
    // After the levels, so that the short-range rule acts on them: a trend place read as ranges
    // with the past 24 hours ends up on individual values. Codes sent meanwhile are dropped by
    // OnNotify, as initialising_ is still set.
    tabs_->PutDates(range, start, end, true);
    Group()->SetFocusToTab(true);
}

void CReportOnePageSummaryPage::Changed(unsigned what)
{
    // Bits add up until Apply: a new type and then a new level on one tab give 2 | 4 = 6.
    changed_[tabs_->GetCurrentTab()] |= what;
    SetDirty(true);
}

void CReportOnePageSummaryPage::OnDialogCode(unsigned id, unsigned code)
{
    // Tested by id first, because a type change comes with code 0, which the switch below ignores.
    if (id == CDlgGraphTab::ID_TYPE_CHANGED) {
        Changed(CHANGED_TYPE);
        return;
    }
    switch (code) {
    case CDlgSettingsShow::NOTIFY_INDIVIDUAL:
    case CDlgSettingsShow::NOTIFY_RANGES:
    case CDlgMeasurementsFrom::NOTIFY_INDIVIDUAL:
    case CDlgMeasurementsFrom::NOTIFY_RANGES: Changed(CHANGED_LEVEL); break;
    case CDlgMeasurementsFrom::NOTIFY_FILTER: Changed(CHANGED_FILTER); break;
    case CDlgGraphSettings::NOTIFY_COMPARE: Changed(CHANGED_COMPARE); break;
    default: break;
    }
}

void CReportOnePageSummaryPage::ApplyChanges()
{
    const bool rangeChanged = rangeChanged_;
    // The loops work on this copy, so codes that PutDates sends while applying cannot alter which
    // places are written.
    const auto changed = changed_;
    rangeChanged_ = false;
    changed_ = {};
    if (!tabs_ || Objects().empty()) return;
    const com::ComPtr<IOrvReportSettings> report = FirstSettings();
    const com::ComPtr<IDispatch> places = OnePageSettingsOf(report.Get());
    const int current = tabs_->GetCurrentTab();
    auto putLevel = [&](int place) { PutPlaceSetting(places.Get(), Disp::ShownMeasLevel, place, tabs_->GetShownLevel(place)); };

    bool levelChanged = false;
    for (unsigned what : changed) levelChanged = levelChanged || (what & CHANGED_LEVEL);
    // A level change on any tab also sends the range again, even when the range itself is
    // unchanged.
    if (rangeChanged || levelChanged) {
        _E_DATE_RANGE range{};
        DATE start = 0, end = 0;
        NormalisedRange(range, start, end);
        const bool forced = tabs_->PutDates(range, start, end, true);
        // With changed = {0, 4, 0}, tab 0 shown and nothing forced, places 0 and 1 are written and
        // 2 is skipped; a forced level writes all three.
        for (int place = 0; place < CDlgGraphTab::kTabs; ++place)
            if (forced || place == current || (changed[place] & CHANGED_LEVEL)) putLevel(place);
        com::CheckHr(report->PutDateRange(range, start, end), "the report refused the range");
    }
    for (int place = 0; place < CDlgGraphTab::kTabs; ++place) {
        if (!(changed[place] & CHANGED_TYPE)) continue;
        // The new type comes with a newly built dialog, so its level is written too, ahead of the
        // type.
        putLevel(place);
        PutPlaceSetting(places.Get(), Disp::GraphType, place, tabs_->GetType(place));
    }
    // GetCompare answers for the type the tab has now: a comparison changed before the tab left
    // target range is written as 0.
    for (int place = 0; place < CDlgGraphTab::kTabs; ++place)
        if (changed[place] & CHANGED_COMPARE) PutPlaceSetting(places.Get(), Disp::Compare, place, tabs_->GetCompare(place));
    for (int place = 0; place < CDlgGraphTab::kTabs; ++place)
        if (changed[place] & CHANGED_FILTER)
            PutPlaceSetting(places.Get(), Disp::DateRangeSubset, place, tabs_->GetDayFilter(place));
}
