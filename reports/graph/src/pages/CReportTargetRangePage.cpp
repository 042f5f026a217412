/*
 * Remembers which kinds of setting the user changed and writes only those on Apply. A notice from
 * the comparison dialog or a range picked in the group puts a property number into a set; Apply
 * empties the set and works through what it held. A kind the user left alone is not written, so
 * objects that differ in it keep their own values.
 */
#include "reports/graph/src/pages/CReportTargetRangePage.h"

#include "platform/com/ComError.h"

using namespace VELGRIDREPORTSLib;
namespace com = platform::com;

CReportTargetRangePage::CReportTargetRangePage()
    : CReportSettingsPage(IDD, IDC_GROUP_PLACE, IDC_DIALOG_PLACE), value_(static_cast<_E_COMPARE_TYPE>(0))
{
}

void CReportTargetRangePage::ReadSettings(IOrvReportSettings& settings)
{
    com::CheckHr(settings.get_Compare(&value_), "the report's comparison");
}

CDlgOrvContained* CReportTargetRangePage::CreateDialog(QWidget* parent)
{
    compare_ = std::make_unique<CDlgGraphSettings>();
    if (!compare_->CreateIn(parent)) return nullptr;
    return compare_.get();
}

void CReportTargetRangePage::InitDialogValues() { compare_->SetCompare(value_); }

void CReportTargetRangePage::OnDialogCode(unsigned, unsigned code)
{
    if (code != CDlgGraphSettings::NOTIFY_COMPARE) return;
    // The set holds a kind once, so several changes before an Apply still give one write for each
    // object.
    pending_.insert(OrvReportSettingsDisp::Compare);
    SetDirty(true);
}

void CReportTargetRangePage::OnRangeChange() { pending_.insert(OrvReportSettingsDisp::PutDateRange); }

void CReportTargetRangePage::OnSettingChanged(DISPID dispid)
{
    if (dispid != OrvReportSettingsDisp::Compare) return;
    com::CheckHr(FirstSettings()->get_Compare(&value_), "the report's comparison");
    compare_->SetCompare(value_);
}

void CReportTargetRangePage::ApplyChanges()
{
    const std::set<DISPID> pending = std::move(pending_);
    // A moved-from set is valid but its contents are unspecified; clear() makes sure that the next
    // round starts empty.
    pending_.clear();
    if (!compare_ || pending.empty()) return;
    const _E_COMPARE_TYPE compare = compare_->GetCompare();
    ForEachObject([&](IOrvReportSettings& settings) {
        if (pending.count(OrvReportSettingsDisp::PutDateRange)) ApplyRange(settings);
        // Example: after a change of the comparison alone the set holds just Compare, so
        // ApplyRange is skipped and each object gets one put_Compare.
        if (pending.count(OrvReportSettingsDisp::Compare))
            com::CheckHr(settings.put_Compare(compare), "the report refused the comparison");
    });
}
