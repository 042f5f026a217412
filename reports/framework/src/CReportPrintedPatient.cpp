// The printed report's patient side: the formatter and blocks made from the
// model's patient, and the patient record the header prints.
#include "VelReport/CReportCommon.h"
#include "VelReport/CReportPrinted.h"
#include "platform/com/ComError.h"

using platform::com::CheckHr;
using platform::com::ComPtr;
using platform::com::ThrowComError;

void CReportPrinted::CreatePrintedReport()
{
    if (!m_pReportCommon) ThrowComError(E_POINTER, "the printed report has no report model");
    const ComPtr<IUnknown> patient = m_pReportCommon->GetMetaPatient();
    ComPtr<VELMETAPATIENTLib::IMeterData> meterData;
    // No patient has no meter data either.
    const HRESULT hr = patient ? patient.As(meterData) : E_NOINTERFACE;
    if (FAILED(hr) && hr != E_NOINTERFACE) CheckHr(hr, "the patient's meter data could not be reached");
    // A patient without meter data prints with the formatter as it is: the
    // dates the bands print need nothing from the stores.
    if (meterData) m_formatOrvData.Initialize(meterData.Get());
    m_pHeader.reset(CreateHeader());
    m_pFooter.reset(CreateFooter());
    m_pTitle.reset(CreateTitle());
}

VELMETAPATIENTLib::_S_PATIENT_INFO* CReportPrinted::GetPatientInfo()
{
    if (m_patientInfoSet) return &m_patientInfo;
    if (!m_pReportCommon) ThrowComError(E_POINTER, "the printed report has no report model");
    ComPtr<VELMETAPATIENTLib::IPatient> patient;
    if (FAILED(m_pReportCommon->GetMetaPatient().As(patient)) || !patient)
        ThrowComError(E_POINTER, "the report's patient has no personal data");
    FreePatientInfo();
    VELMETAPATIENTLib::_S_PATIENT_INFO read{};
    CheckHr(patient->GetPatientInfo(&read), "the patient's personal data could not be read");
    m_patientInfo = read;
    return &m_patientInfo;
}
