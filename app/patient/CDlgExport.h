#pragma once
// The export dialog: the program's save dialog with an extra panel holding
// the date range to export and a Help button (template 1002 of the
// program's satellite: its caption and texts by control id).
#include "app/patient/CDlgFileSaveAs.h"
#include "VelOrviaData/VelOrviaDataTypes.h"
#include "platform/sys/OleDate.h"

#include <QString>

class QPushButton;

class CDlgExport : public CDlgFileSaveAs {
public:
    static constexpr unsigned IDD = 1002;
    // Control ids of the extra panel.
    static constexpr unsigned IDC_HELP_BUTTON = 1000;
    static constexpr unsigned IDC_RANGE_LABEL = 1450;
    static constexpr unsigned IDC_RANGE_GROUP = 1451; // where the date-range group goes

    CDlgExport(S_APP_CONTEXT* context, QWidget* parent, const QString& defaultExt, const QString& fileName,
               const QString& filter, DWORD flags);
    ~CDlgExport() override;

    // The range chosen and its first and last day.
    void GetDateRange(VELORVIADATALib::_E_DATE_RANGE& range, DATE& start, DATE& end) const;

protected:
    BOOL OnInitDialog() override;
    // Opens the dialog's help topic (its template id + 0x20000).
    void OnHelp();

private:
    QString DialogText(unsigned controlId) const;
    void BuildExtraPanel();

    bool panelBuilt_ = false;
    QWidget* m_rangePlace = nullptr;
    QPushButton* m_helpButton = nullptr;
    // The preset range: all data, with the past 30 days' dates.
    VELORVIADATALib::_E_DATE_RANGE m_range = VELORVIADATALib::DATERANGE_ALL;
    DATE m_start = 0;
    DATE m_end = 0;
};
