#pragma once
// The date-range group of the report settings pages (template 3002): for
// "all data" of a report without records it shows no dates.
#include "VelReport/CDlgDateRangeGroup.h"

class CDlgReportDateRangeGroup : public CDlgDateRangeGroup {
public:
    enum { IDD = 3002 };

    // Creates the group as a child of `parent`; `id` is the id its
    // notifications carry. False when it cannot be made or initialised.
    bool Create(QWidget* parent, unsigned id);

    // Whether the report has no records; shown from the next text update on.
    virtual void PutNoRecords(bool noRecords) { noRecords_ = noRecords; }
    void UpdateDateRangeText() override;

private:
    bool noRecords_ = false;
};
