#pragma once
// The insulin types match dialog (template 1009): the names of the meter's
// insulins 1 to 3 (1232, 1233, 1234) and the patient's (1238, 1239, 1240).
// 1225 writes the patient's to the meter, 1226 keeps the meter's for the
// patient, 1227 Cancel, 1228 Help.
#include "app/meter/CDlgMatchBase.h"

#include <cstdint>
#include <vector>

class CDlgMatchInsulinTypes : public CDlgMatchBase {
public:
    enum { IDD = 1009, IDC_USE_PATIENT = 1225, IDC_KEEP_METER = 1226, IDC_CANCEL = 1227, IDC_HELP = 1228 };
    static constexpr int kMeterCells[3] = {1232, 1233, 1234};
    static constexpr int kPatientCells[3] = {1238, 1239, 1240};

    CDlgMatchInsulinTypes(S_APP_CONTEXT* context, QWidget* parent);
    // Three insulin ids each (0: none).
    void SetLists(const std::vector<std::int32_t>& meter, const std::vector<std::int32_t>& patient);

protected:
    void Fill() override;

private:
    std::vector<std::int32_t> meter_, patient_;
};
