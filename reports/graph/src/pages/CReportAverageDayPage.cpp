/*
 * Carries the day filter and shown level from the report objects into a CDlgMeasurementsFrom and
 * back. Values are read into level_ and filter_ before the dialog exists and then set on it.
 * Dialog codes only record the changed kind in pending_; ApplyChanges later takes the values from
 * the dialog itself.
 */
#include "reports/graph/src/pages/CReportAverageDayPage.h"

#include "platform/com/ComError.h"

using namespace VELGRIDREPORTSLib;
namespace com = platform::com;

CReportAverageDayPage::CReportAverageDayPage()
    : CReportSettingsPage(IDD, IDC_GROUP_PLACE, IDC_DIALOG_PLACE), filter_(static_cast<_E_DATE_RANGE>(7))
{
}

void CReportAverageDayPage::ReadSettings(IOrvReportSettings& settings)
{
    com::CheckHr(settings.get_ShownMeasLevel(&level_), "the report's shown level");
    com::CheckHr(settings.get_DateRangeSubset(&filter_), "the report's day filter");
}

CDlgOrvContained* CReportAverageDayPage::CreateDialog(QWidget* parent)
{
    from_ = std::make_unique<CDlgMeasurementsFrom>();
    if (!from_->CreateIn(parent)) return nullptr;
    // from_ keeps ownership; the base class holds the returned pointer until it calls
    // DestroyDialog.
    return from_.get();
}

void CReportAverageDayPage::InitDialogValues()
{
    from_->SetDayFilter(filter_);
    from_->SetShownLevel(level_);
}

void CReportAverageDayPage::Changed(DISPID kind)
{
    pending_.insert(kind);
    SetDirty(true);
}

void CReportAverageDayPage::OnDialogCode(unsigned, unsigned code)
{
    switch (code) {
    case CDlgMeasurementsFrom::NOTIFY_FILTER: Changed(OrvReportSettingsDisp::DateRangeSubset); break;
    case CDlgMeasurementsFrom::NOTIFY_INDIVIDUAL:
    case CDlgMeasurementsFrom::NOTIFY_RANGES: Changed(OrvReportSettingsDisp::ShownMeasLevel); break;
    default: break;
    }
}

// No SetDirty here, because OnGroupRangeChanged calls it right after this.
void CReportAverageDayPage::OnRangeChange() { pending_.insert(OrvReportSettingsDisp::PutDateRange); }

void CReportAverageDayPage::OnSettingChanged(DISPID dispid)
{
    if (dispid != OrvReportSettingsDisp::DateRangeSubset) return;
    com::CheckHr(FirstSettings()->get_DateRangeSubset(&filter_), "the report's day filter");
    from_->SetDayFilter(filter_);
}

void CReportAverageDayPage::ApplyChanges()
{
    // Emptied before any write. A filter picked twice and one level click leave two kinds, so each
    // object gets two puts and no range.
    const std::set<DISPID> pending = std::move(pending_);
    pending_.clear();
    if (!from_ || pending.empty()) return;
    // Read once before the loop: a changed filter reported back through OnSettingChanged would
    // reset the combo box between objects.
    const _E_DATE_RANGE filter = from_->GetDayFilter();
    const _E_SETTINGS_DATA_TYPE level = from_->GetShownLevel();
    ForEachObject([&](IOrvReportSettings& settings) {
        if (pending.count(OrvReportSettingsDisp::PutDateRange)) ApplyRange(settings);
        if (pending.count(OrvReportSettingsDisp::DateRangeSubset))
            com::CheckHr(settings.put_DateRangeSubset(filter), "the report refused the day filter");
        if (pending.count(OrvReportSettingsDisp::ShownMeasLevel))
            com::CheckHr(settings.put_ShownMeasLevel(level), "the report refused the shown level");
    });
}
