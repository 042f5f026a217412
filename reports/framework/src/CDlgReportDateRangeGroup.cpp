/*
 * Shows a blank range text when the range covers all dates and noRecords_ is set, and the base
 * class text otherwise.
 */
#include "VelReport/CDlgReportDateRangeGroup.h"

bool CDlgReportDateRangeGroup::Create(QWidget* parent, unsigned id) { return CreateGroup(parent, IDD, id); }

void CDlgReportDateRangeGroup::UpdateDateRangeText()
{
    if (GetDateRange() == VELORVIADATALib::DATERANGE_ALL && noRecords_)
        ShowText("");
    else
        CDlgDateRangeGroup::UpdateDateRangeText();
}
