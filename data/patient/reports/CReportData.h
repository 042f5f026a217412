#pragma once
// The diary rows the reports and the logbook read (IReportData).
// Not built yet: its data methods answer E_NOTIMPL (CPendingArea).
#include <cstdint>

#include "VelMetaPatient/VelMetaPatient.h"
#include "server/CPendingArea.h"
#include "time/CTimeBlocks.h"
#include "time/CWorkdays.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;

class CReportData : public CPendingArea {
public:
    HRESULT Load(std::uint32_t patientId, CTimeBlocks*, CWorkdays*) { return CPendingArea::Load(patientId); }
    HRESULT GetLogbookData(_E_DATE_RANGE, DATE*, DATE*, _S_REPORT_DATA**, std::int16_t*) { return kNotBuilt; }
    HRESULT GetReportData(_E_DATE_RANGE, DATE*, DATE*, _S_REPORT_DATA**, std::int16_t*) { return kNotBuilt; }
};

} // namespace MetaPatient
