#pragma once
// The blood-glucose targets match dialog (template 1010): the meter's high,
// low and hypo targets (1270, 1269, 1265) and the patient's (1271, 1272,
// 1273), each in the user's display unit with the unit's abbreviation. 1247
// writes the patient's to the meter; 1258 keeps the meter's for the patient,
// enabled only for consistent meter targets (hypo below low and not above
// high, low below high); 1260 Cancel, 1261 Help.
#include "app/meter/CDlgMatchBase.h"

class CDlgMatchBgTargets : public CDlgMatchBase {
public:
    enum { IDD = 1010, IDC_USE_PATIENT = 1247, IDC_KEEP_METER = 1258, IDC_CANCEL = 1260, IDC_HELP = 1261 };
    enum { IDC_METER_HIGH = 1270, IDC_METER_LOW = 1269, IDC_METER_HYPO = 1265,
           IDC_PATIENT_HIGH = 1271, IDC_PATIENT_LOW = 1272, IDC_PATIENT_HYPO = 1273 };
    enum { IDS_VALUE_PATTERN = 61277 };
    // The rows' names among the dialog's texts: high, low, hypo.
    enum { IDS_HIGH_ROW = 3 };

    CDlgMatchBgTargets(S_APP_CONTEXT* context, QWidget* parent);
    // Values in the standard blood-glucose unit.
    void SetValues(double meterHigh, double meterLow, double meterHypo, double patientHigh, double patientLow,
                   double patientHypo);

protected:
    void Fill() override;

private:
    double meter_[3] = {}, patient_[3] = {}; // high, low, hypo
};
