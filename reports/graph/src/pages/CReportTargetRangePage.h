#pragma once
// The settings page of the target-range report (template 7009): the date
// range and the comparison. Apply writes each kind the user changed since
// the last Apply (range, then comparison) to every object.
#include "reports/graph/src/pages/CDlgGraphSettings.h"
#include "reports/graph/src/pages/CReportSettingsPage.h"

#include <set>

class CReportTargetRangePage : public CReportSettingsPage {
public:
    enum { IDD = 7009, IDC_GROUP_PLACE = 209, IDC_DIALOG_PLACE = 210 };

    CReportTargetRangePage();

    CDlgGraphSettings* CompareDialog() const { return compare_.get(); }

protected:
    void ReadSettings(VELGRIDREPORTSLib::IOrvReportSettings& settings) override;
    CDlgOrvContained* CreateDialog(QWidget* parent) override;
    void InitDialogValues() override;
    void OnDialogCode(unsigned id, unsigned code) override;
    void OnRangeChange() override;
    void OnSettingChanged(DISPID dispid) override;
    void DestroyDialog() override { compare_.reset(); }
    void ApplyChanges() override;

private:
    VELGRIDREPORTSLib::_E_COMPARE_TYPE value_;
    std::unique_ptr<CDlgGraphSettings> compare_;
    std::set<DISPID> pending_; // the kinds changed since the last Apply
};
