#pragma once
// The diary rows the reports and the logbook read (IReportData): plain arrays
// of a date range, oldest first. It only reads the stored diary.
#include <cstdint>

#include "CPatientArea.h"
#include "CTimeBlocks.h"
#include "CWorkdays.h"
#include "VelMetaPatient/VelMetaPatient.h"

namespace MetaPatient {

class CReportData : public CPatientArea {
public:
    // Binds the reader to a patient (0: one not stored yet) and the patient's
    // workdays, which serve the workday filters. The rows carry their stored
    // meal tags, so the time blocks are not needed.
    HRESULT Load(std::uint32_t patientId, CTimeBlocks* timeBlocks, CWorkdays* workdays);
    HRESULT Save(std::uint32_t /*patientId*/) { return S_OK; }

    // Every entry that is not a control or invalid test, with or without a
    // blood-glucose value.
    HRESULT GetLogbookData(VELMETAPATIENTLib::_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate,
                           VELMETAPATIENTLib::_S_REPORT_DATA** ppRptData, std::int32_t* pNumMeas);
    // Only real blood-glucose readings.
    HRESULT GetReportData(VELMETAPATIENTLib::_E_DATE_RANGE eDateRange, DATE* pdtStartDate, DATE* pdtEndDate,
                          VELMETAPATIENTLib::_S_REPORT_DATA** ppRptData, std::int32_t* pNumMeas);

private:
    CWorkdays* workdays_ = nullptr;
};

} // namespace MetaPatient
