#pragma once
// The host's records turned into the patient store's: dates and times read
// from the host's texts, flags, events and insulin slots mapped field by
// field. Each answers S_OK or E_MTR_BAD_DATETIME and touches nothing else.
#include <string>

#include "VelCom32/VelCom32.h"
#include "VelMeter/MeterTypes.h"

namespace velmeter {

using namespace VELMETERLib;

// Date text "YYYYMMDD" and time text "HHMM[SS]" into an OLE date and its day
// of the week. Unreadable or out-of-range numbers: E_MTR_BAD_DATETIME; numbers
// that form no calendar date (30 February): S_OK with 0.0 and DAY_UNKNOWN.
HRESULT ParseMeterDateTime(DATE* date, _E_DAY_OF_WEEK* dayOfWeek, const std::string& dateText,
                           const std::string& timeText);

// A duration text "H:MM" as a time of day on 30 December 1899.
HRESULT ParseMeterDuration(DATE* duration, const std::string& text);

// A blood-glucose result with its diary entries; E_MTR_BAD_DATETIME for a
// record the meter marked as not to be delivered (flag 0x80).
HRESULT Fill_S_DIARY_DATA(_S_DIARY_DATA* out, const VELCOM32Lib::MEASUREMENTINFO* in);
// A ketone or HbA1c result of parameter `param`.
HRESULT Fill_S_PARAM_DATA(_E_MEAS_PARAM param, _S_PARAM_DATA* out, const VELCOM32Lib::MEASUREMENTINFO* in);
HRESULT Fill_S_PUMP_DATA(_S_PUMP_DATA* out, const VELCOM32Lib::BOLUSINFO* in);
// A temporary basal rate or square-wave bolus (`kind` says which).
HRESULT Fill_S_PUMP_DATA(_S_PUMP_DATA* out, const VELCOM32Lib::TEMPBASALINFO* in, _E_PUMP_DATA kind);

// Frees the texts a host record holds.
void FreeRecordTexts(VELCOM32Lib::MEASUREMENTINFO& record);
void FreeRecordTexts(VELCOM32Lib::BOLUSINFO& record);
void FreeRecordTexts(VELCOM32Lib::TEMPBASALINFO& record);
void FreeRecordTexts(VELCOM32Lib::BASALPROFILSETUPINFO& record);

// A host record whose texts are freed when it goes.
template <class Record>
struct HostRecord {
    Record record{};
    HostRecord() = default;
    HostRecord(const HostRecord&) = delete;
    HostRecord& operator=(const HostRecord&) = delete;
    ~HostRecord() { FreeRecordTexts(record); }
};

} // namespace velmeter
