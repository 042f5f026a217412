#pragma once
// The settings page of the average-day report (template 7008): the date
// range, the day filter and the shown level. Apply writes each kind the user
// changed since the last Apply (range, then filter, then level) to every
// object, and nothing when nothing changed.
#include "reports/graph/src/pages/CDlgMeasurementsFrom.h"
#include "reports/graph/src/pages/CReportSettingsPage.h"

#include <set>

class CReportAverageDayPage : public CReportSettingsPage {
public:
    enum { IDD = 7008, IDC_GROUP_PLACE = 210, IDC_DIALOG_PLACE = 211 };

    CReportAverageDayPage();

    CDlgMeasurementsFrom* FilterDialog() const { return from_.get(); }

protected:
    void ReadSettings(VELGRIDREPORTSLib::IOrvReportSettings& settings) override;
    CDlgOrvContained* CreateDialog(QWidget* parent) override;
    void InitDialogValues() override;
    void OnDialogCode(unsigned id, unsigned code) override;
    void OnRangeChange() override;
    void OnSettingChanged(DISPID dispid) override;
    void DestroyDialog() override { from_.reset(); }
    void ApplyChanges() override;

private:
    void Changed(DISPID kind);

    VELGRIDREPORTSLib::_E_SETTINGS_DATA_TYPE level_ = VELGRIDREPORTSLib::SDT_RANGE;
    VELGRIDREPORTSLib::_E_DATE_RANGE filter_;
    std::unique_ptr<CDlgMeasurementsFrom> from_;
    std::set<DISPID> pending_; // the kinds changed since the last Apply
};
