/*
 * Carries one shown level and one date range between the report objects and the page's controls.
 * The level is read from the objects into a single member, goes from there into the dialog at
 * set-up, and is asked of the dialog again on Apply. A change of the level at the report is copied
 * straight into the dialog. With the short-range rule on, range changes by the user or the report
 * are also handed on to the dialog through PassDates.
 */
#include "reports/graph/src/pages/CReportShowLevelPage.h"

#include "platform/com/ComError.h"

using namespace VELGRIDREPORTSLib;
namespace com = platform::com;

CReportShowLevelPage::CReportShowLevelPage(bool shortRangeRule)
    : CReportSettingsPage(IDD, IDC_GROUP_PLACE, IDC_DIALOG_PLACE), shortRangeRule_(shortRangeRule)
{
}

void CReportShowLevelPage::ReadSettings(IOrvReportSettings& settings)
{
    // Each object read overwrites the level, so with several objects the page shows that of the
    // last one read.
    com::CheckHr(settings.get_ShownMeasLevel(&level_), "the report's shown level");
}

CDlgOrvContained* CReportShowLevelPage::CreateDialog(QWidget* parent)
{
    show_ = std::make_unique<CDlgSettingsShow>();
    if (!show_->CreateIn(parent)) return nullptr;
    return show_.get();
}

void CReportShowLevelPage::InitDialogValues()
{
    show_->SetShownLevel(level_);
    if (shortRangeRule_) PassDates(false);
}

void CReportShowLevelPage::PassDates(bool fromGroup)
{
    _E_DATE_RANGE range{};
    DATE start = 0, end = 0;
    if (fromGroup) {
        range = Group()->GetDateRange();
        start = Group()->GetStartDate();
        end = Group()->GetEndDate();
    } else {
        Ranges().GetDateRange(range, start, end);
    }
    show_->PutDates(range, start, end);
}

void CReportShowLevelPage::OnDialogCode(unsigned, unsigned code)
{
    // Only the dirty flag is set; the chosen level stays in the dialog until ApplyChanges asks for
    // it.
    if (code == CDlgSettingsShow::NOTIFY_INDIVIDUAL || code == CDlgSettingsShow::NOTIFY_RANGES) SetDirty(true);
}

void CReportShowLevelPage::OnRangeChange()
{
    if (shortRangeRule_) PassDates(true);
}

void CReportShowLevelPage::OnRangeReloaded()
{
    if (shortRangeRule_) PassDates(false);
}

void CReportShowLevelPage::OnSettingChanged(DISPID dispid)
{
    if (dispid != OrvReportSettingsDisp::ShownMeasLevel) return;
    // The notices come from the first object, so its value alone is read again.
    com::CheckHr(FirstSettings()->get_ShownMeasLevel(&level_), "the report's shown level");
    show_->SetShownLevel(level_);
}

void CReportShowLevelPage::ApplyChanges()
{
    if (!show_) return;
    const _E_SETTINGS_DATA_TYPE level = show_->GetShownLevel();
    ForEachObject([&](IOrvReportSettings& settings) {
        // A refusal throws out of the loop: this object then keeps its old range too, as the level
        // is written first.
        com::CheckHr(settings.put_ShownMeasLevel(level), "the report refused the shown level");
        ApplyRange(settings);
    });
}
