#pragma once
// The settings page of the trend and average-week reports (template 7007):
// the date range and the shown level. The trend page also keeps the level
// from ranges for a range too short to group them. Apply writes level and
// range to every object.
#include "reports/graph/src/pages/CDlgSettingsShow.h"
#include "reports/graph/src/pages/CReportSettingsPage.h"

class CReportShowLevelPage : public CReportSettingsPage {
public:
    enum { IDD = 7007, IDC_GROUP_PLACE = 205, IDC_DIALOG_PLACE = 206 };

    CDlgSettingsShow* ShowDialog() const { return show_.get(); }

protected:
    // `shortRangeRule`: the dialog is told the range (the trend report).
    explicit CReportShowLevelPage(bool shortRangeRule);

    void ReadSettings(VELGRIDREPORTSLib::IOrvReportSettings& settings) override;
    CDlgOrvContained* CreateDialog(QWidget* parent) override;
    void InitDialogValues() override;
    void OnDialogCode(unsigned id, unsigned code) override;
    void OnRangeChange() override;
    void OnRangeReloaded() override;
    void OnSettingChanged(DISPID dispid) override;
    void DestroyDialog() override { show_.reset(); }
    void ApplyChanges() override;

private:
    // The dialog learns the range kind and dates: from the group, or the page's selection.
    void PassDates(bool fromGroup);

    bool shortRangeRule_;
    VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE level_ = VELGRIDREPORTSLib::SDT_INDIVIDUAL;
    std::unique_ptr<CDlgSettingsShow> show_;
};
