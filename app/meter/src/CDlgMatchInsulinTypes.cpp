/*
 * Shows three insulin types of the meter beside three of the patient, one pair to a row, using
 * names looked up from the numbers that SetLists stored.
 */
#include "app/meter/CDlgMatchInsulinTypes.h"

#include "app/meter/SystemNames.h"

CDlgMatchInsulinTypes::CDlgMatchInsulinTypes(S_APP_CONTEXT* context, QWidget* parent)
    : CDlgMatchBase(context, IDD, parent, {IDC_USE_PATIENT, IDC_KEEP_METER, IDC_CANCEL, IDC_HELP})
{
}

void CDlgMatchInsulinTypes::SetLists(const std::vector<std::int32_t>& meter, const std::vector<std::int32_t>& patient)
{
    meter_ = meter;
    patient_ = patient;
    // Shorter lists are padded with 0 and longer ones cut, so Fill can read indexes 0 to 2 without
    // a test.
    meter_.resize(3, 0);
    patient_.resize(3, 0);
}

void CDlgMatchInsulinTypes::Fill()
{
    const SystemNames names(m_pAppContext);
    for (int i = 0; i < 3; ++i) {
        Cell(kMeterSide, i + 1, kMeterCells[i], names.InsulinName(meter_[std::size_t(i)]));
        Cell(kPatientSide, i + 1, kPatientCells[i], names.InsulinName(patient_[std::size_t(i)]));
    }
}
