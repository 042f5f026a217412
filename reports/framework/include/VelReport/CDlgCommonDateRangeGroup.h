#pragma once
// The date-range group outside the reports (template 3000): it computes the
// dates of the relative ranges itself through the system-data store each time
// it shows them, and names "all data" instead of showing dates.
#include "VelReport/CDlgDateRangeGroup.h"
#include "platform/com/ComPtr.h"

namespace VELORVIADATALib {
struct IDateTimeRange;
}

class CDlgCommonDateRangeGroup : public CDlgDateRangeGroup {
public:
    enum { IDD = 3000 };

    CDlgCommonDateRangeGroup();
    ~CDlgCommonDateRangeGroup() override;

    // Creates the group as a child of `parent`; `id` is the id its
    // notifications carry. False when it cannot be made or initialised.
    bool Create(QWidget* parent, unsigned id);

    void UpdateDateRangeText() override;
    // For ranges 1 .. 5: the store's start and end of `range` now. Without
    // the store, or when it fails, the dates stay as they were.
    virtual void GetDates(VELORVIADATALib::_E_DATE_RANGE range, DATE& start, DATE& end);

protected:
    bool OnInitDialog() override;

private:
    platform::com::ComPtr<VELORVIADATALib::IDateTimeRange> clockRules_;
};
