#pragma once
// What the graph reports' settings pages share: the date-range group (child
// 129) at the template's first placeholder with the report's offered ranges
// and current range, the page's own contained dialog at the second, one Tab
// cycle through both, help asked of the report, and the report's range
// changes shown as they happen. A range the user picks counts as a change
// unless kind, start and the day of the end all stay; the page's private
// range selection turns a chosen range into the dates written on Apply.
// While the dialog is being set up, and for good when that fails, the
// children's notifications are ignored.
#include "reports/graph/src/pages/ICompositePropertyPageImpl.h"

#include "VelGridReports/VelGridReports.h"
#include "VelReport/CDlgReportDateRangeGroup.h"
#include "VelReport/CTimeRangeSelection.h"

#include <functional>
#include <memory>

class CDlgOrvContained;

class CReportSettingsPage : public ICompositePropertyPageImpl {
public:
    enum { IDC_DATE_RANGE_GROUP = 129 };

    CDlgReportDateRangeGroup* Group() const { return group_.get(); }

protected:
    // `group`, `dialog`: the placeholders of the date-range group and of the
    // page's dialog (0: the page has only the group).
    CReportSettingsPage(unsigned templateId, unsigned group, unsigned dialog);

    // Reads the page's own settings of one object (each object in turn).
    virtual void ReadSettings(VELGRIDREPORTSLib::IOrvReportSettings&) {}
    // Makes the page's dialog in `parent`; null when the page has none.
    virtual CDlgOrvContained* CreateDialog(QWidget*) { return nullptr; }
    // After the dialog exists: its own set-up with the values read.
    virtual void InitDialogValues() {}
    // A code of the page's dialog other than the Tab and help codes.
    virtual void OnDialogCode(unsigned /*id*/, unsigned /*code*/) {}
    // The user picked another range in the group.
    virtual void OnRangeChange() {}
    // The report's range was shown again in the group.
    virtual void OnRangeReloaded() {}
    // Another property of the report changed.
    virtual void OnSettingChanged(DISPID) {}
    // The page's dialog is going.
    virtual void DestroyDialog() {}
    // Reads the report's range (and offered ranges) into the page.
    virtual void ReadRange(VELGRIDREPORTSLib::IOrvReportSettings& settings);

    // The group's range normalised by the private selection (dates of relative
    // ranges filled in, whole days), shown again in the group.
    void NormalisedRange(VELGRIDREPORTSLib::_E_DATE_RANGE& range, DATE& start, DATE& end);
    // Writes the group's range to `settings`.
    void ApplyRange(VELGRIDREPORTSLib::IOrvReportSettings& settings);
    // The settings interface of each object in order; a missing one is a ComError.
    void ForEachObject(const std::function<void(VELGRIDREPORTSLib::IOrvReportSettings&)>& body) const;
    platform::com::ComPtr<VELGRIDREPORTSLib::IOrvReportSettings> FirstSettings() const;

    CTimeRangeSelection& Ranges() { return ranges_; }
    CDlgOrvContained* PageDialog() const { return dialog_; }
    bool Initialising() const { return initialising_; }

private:
    void OnInitDialog() final;
    void OnDestroyDialog() final;
    void OnNotify(unsigned id, unsigned code) final;
    void OnDialogFocus() final;
    void OnObjectChanged(DISPID dispid) final;

    void OnGroupRangeChanged();
    void ReloadRange();
    void AskForHelp();
    void Connect();
    void Disconnect();

    unsigned groupPlaceholder_;
    unsigned dialogPlaceholder_;
    CTimeRangeSelection ranges_;
    std::vector<VELGRIDREPORTSLib::_E_DATE_RANGE> offered_;
    std::unique_ptr<CDlgReportDateRangeGroup> group_;
    CDlgOrvContained* dialog_ = nullptr;
    DWORD cookie_ = 0;
    bool initialising_ = false;
    bool changingRange_ = false; // handling a range change of its own group
    bool reloading_ = false;     // copying a changed property of the report into the dialogs
};
