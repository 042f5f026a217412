#pragma once
// The export dialog: the program's save dialog with an extra panel holding
// the date range to export and a Help button (template 1002 of the
// program's satellite: its caption and texts by control id).
#include "app/patient/CDlgFileSaveAs.h"
#include "VelOrviaData/VelOrviaDataTypes.h"
#include "platform/sys/OleDate.h"

#include <QString>

#include <memory>

class CDlgCommonDateRangeGroup;
class QPushButton;

class CDlgExport : public CDlgFileSaveAs {
public:
    static constexpr unsigned IDD = 1002;
    // Control ids of the extra panel.
    static constexpr unsigned IDC_HELP_BUTTON = 1000;
    static constexpr unsigned IDC_RANGE_LABEL = 1450;
    static constexpr unsigned IDC_RANGE_GROUP = 1451; // where the date-range group goes
    // The id the date-range group's notifications carry.
    static constexpr unsigned IDC_DATE_RANGE_GROUP = 1;

    CDlgExport(S_APP_CONTEXT* context, QWidget* parent, const QString& defaultExt, const QString& fileName,
               const QString& filter, DWORD flags);
    ~CDlgExport() override;

    // The range chosen and its first and last day: all data, the past 30
    // days or a chosen range; all data until the user chooses.
    void GetDateRange(VELORVIADATALib::_E_DATE_RANGE& range, DATE& start, DATE& end) const;
    // The date-range group in the extra panel; null before the dialog runs.
    CDlgCommonDateRangeGroup* DateRangeGroup() const { return m_group.get(); }

protected:
    BOOL OnInitDialog() override;
    // Tab off the date-range group's last control (Shift+Tab off its first)
    // goes on to the dialog's next (previous) control.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Opens the dialog's help topic (its template id + 0x20000).
    void OnHelp();

private:
    QString DialogText(unsigned controlId) const;
    // The range label, the group's place and Help; false when the group
    // cannot be made.
    bool BuildExtraPanel();

    QWidget* m_rangePlace = nullptr;
    QPushButton* m_helpButton = nullptr;
    std::unique_ptr<CDlgCommonDateRangeGroup> m_group;
};
