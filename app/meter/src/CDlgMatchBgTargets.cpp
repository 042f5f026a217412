/*
 * Sets the meter's high, low and hypo blood glucose limits beside the patient's. SetValues must
 * run before DoModal, since Fill turns the stored numbers into text. Fill creates a measurement
 * object, gives it the application's locale, and asks it for the display unit, the unit's
 * abbreviation and the text of each value. The meter's limits can be kept only when they are in a
 * proper order.
 */
#include "app/meter/CDlgMatchBgTargets.h"

#include "VelOrviaData/VelOrviaData.h"
#include "VelUtilities/COrvMessageText.h"
#include "VelUtilities/CPrintfFormat.h"
#include "VelUtilities/ILocale.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"

using namespace VELORVIADATALib;
using platform::com::CheckHr;

CDlgMatchBgTargets::CDlgMatchBgTargets(S_APP_CONTEXT* context, QWidget* parent)
    : CDlgMatchBase(context, IDD, parent, {IDC_USE_PATIENT, IDC_KEEP_METER, IDC_CANCEL, IDC_HELP})
{
}

void CDlgMatchBgTargets::SetValues(double meterHigh, double meterLow, double meterHypo, double patientHigh,
                                   double patientLow, double patientHypo)
{
    // Index 0 is high, 1 is low and 2 is hypo; the id tables in Fill and the row texts depend on
    // this order.
    meter_[0] = meterHigh;
    meter_[1] = meterLow;
    meter_[2] = meterHypo;
    patient_[0] = patientHigh;
    patient_[1] = patientLow;
    patient_[2] = patientHypo;
}

void CDlgMatchBgTargets::Fill()
{
    platform::com::ComPtr<IUnits> units;
    CheckHr(units.CreateInstance(CLSID_CoMeasurement), "CoMeasurement");
    ILocale* locale = nullptr;
    CheckHr(units->QueryInterface(ILocale::Iid, reinterpret_cast<void**>(&locale)), "CoMeasurement ILocale");
    // The locale is applied before the unit and the number texts are asked for, so these can
    // follow it.
    m_pAppContext->ApplyLocale(locale);
    _E_UNIT_OF_MEAS unit{};
    CheckHr(units->GetDisplayUnit(PARAM_BG, &unit), "GetDisplayUnit");
    platform::com::Bstr abbreviation;
    CheckHr(units->GetUnitAbbr(unit, abbreviation.GetAddress()), "GetUnitAbbr");
    platform::com::ComPtr<IPresentation> presentation;
    CheckHr(units.As(presentation), "IPresentation");
    // A printf pattern with one text field: the number, then the unit.
    const std::string pattern = COrvMessageText::ExpandInserts(
        meter_dialogs::ProgramString(m_pAppContext, IDS_VALUE_PATTERN), {"%s ", abbreviation.ToUtf8()});
    // Makes the text of one value, with the pattern built once above for all the cells. If the
    // program string simply joins its two inserts, the unit "mg/dL" gives the pattern "%s mg/dL",
    // and the number "120" becomes "120 mg/dL".
    auto text = [&](double value) {
        platform::com::Bstr number;
        CheckHr(presentation->GetMeasDisplayText(PARAM_BG, value, 1, MTRANGE_IN_RANGE, number.GetAddress()),
                "GetMeasDisplayText");
        return CPrintfFormat::Format(pattern, {number.ToUtf8()});
    };
    const int meterIds[3] = {IDC_METER_HIGH, IDC_METER_LOW, IDC_METER_HYPO};
    const int patientIds[3] = {IDC_PATIENT_HIGH, IDC_PATIENT_LOW, IDC_PATIENT_HYPO};
    for (int i = 0; i < 3; ++i) {
        // The row names are found by counting up from IDS_HIGH_ROW, so the three text ids must
        // stay consecutive, in the order high, low, hypo.
        RowLabel(i + 1, DialogText(unsigned(IDS_HIGH_ROW + i)));
        Cell(kMeterSide, i + 1, meterIds[i], text(meter_[i]));
        Cell(kPatientSide, i + 1, patientIds[i], text(patient_[i]));
    }
    const double high = meter_[0], low = meter_[1], hypo = meter_[2];
    // Keeping the meter's limits needs hypo below low and low below high. Hypo 70, low 80, high
    // 180 enables the button; hypo 80 with low 80 disables it. The patient's limits are not
    // tested.
    meter_dialogs::Enable(ButtonSite(IDC_KEEP_METER), hypo < low && hypo <= high && low < high);
}
