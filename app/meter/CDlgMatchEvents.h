#pragma once
// The events match dialog (template 1011): the meter's events (list 1280)
// and the patient's (list 1281) by name, one per row. 1273 writes the
// patient's to the meter, 1277 keeps the meter's for the patient (disabled
// when the meter lists more events than the patient's store keeps), 1278
// Cancel, 1279 Help.
#include "app/meter/CDlgMatchBase.h"

#include <cstdint>
#include <vector>

class CListBoxGrid;

class CDlgMatchEvents : public CDlgMatchBase {
public:
    enum { IDD = 1011, IDC_USE_PATIENT = 1273, IDC_KEEP_METER = 1277, IDC_CANCEL = 1278, IDC_HELP = 1279,
           IDC_METER_LIST = 1280, IDC_PATIENT_LIST = 1281 };

    CDlgMatchEvents(S_APP_CONTEXT* context, QWidget* parent);
    void SetLists(const std::vector<std::int32_t>& meter, const std::vector<std::int32_t>& patient);

protected:
    void Fill() override;

private:
    CListBoxGrid* List(int id, const std::vector<std::int32_t>& events, const class SystemNames& names);

    std::vector<std::int32_t> meter_, patient_;
};
