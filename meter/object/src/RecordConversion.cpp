/*
 * Copies host records into the store's records, reading the date, time and duration texts on the
 * way. Each Fill function builds a local record and assigns it to the output last, so an error
 * return leaves the output as it was. A bad time stamp does not lose a record: it is kept with
 * date 0.0 and an unknown day, and measurements also get flag 0x04. The texts stay with the host
 * record until FreeRecordTexts releases them.
 */
#include "RecordConversion.h"

#include <cstdio>

#include "VelMeter/MeterErrors.h"
#include "platform/com/Bstr.h"

namespace velmeter {

namespace {

using VELCOM32Lib::MEASUREMENTINFO;
using platform::com::BstrToUtf8;

constexpr std::uint32_t kNoDeliveryFlag = 0x80;
constexpr std::uint32_t kInvalidTimeFlag = 0x40;
constexpr std::uint32_t kNoDateFlag = 0x04;

// The date and day of a measurement: 0.0 and unknown when the texts cannot be
// read or the meter marked its time stamp as not valid.
void MeasurementDate(const MEASUREMENTINFO& in, DATE& date, _E_DAY_OF_WEEK& day)
{
    // The parse may have written a real date although the flag marks it as not valid, so both
    // outputs are reset together.
    if (FAILED(ParseMeterDateTime(&date, &day, BstrToUtf8(in.wsDate), BstrToUtf8(in.wsTime))) ||
        (static_cast<std::uint32_t>(in.nFlags) & kInvalidTimeFlag)) {
        date = 0.0;
        day = DAY_UNKNOWN;
    }
}

std::uint32_t WithNoDateFlag(std::uint32_t flags, DATE date, _E_DAY_OF_WEEK day)
{
    // A date of exactly 0.0, midnight on 30 December 1899, also counts as none.
    return date == 0.0 || day == DAY_UNKNOWN ? flags | kNoDateFlag : flags;
}

_E_METER_RANGE MeterRange(std::int16_t range)
{
    // Tested before the cast, so a code outside the span becomes MTRANGE_NO_MEAS instead of an
    // enum value without a name.
    return range >= MTRANGE_LOW_RANGE && range <= MTRANGE_HIGH_RANGE ? static_cast<_E_METER_RANGE>(range)
                                                                     : MTRANGE_NO_MEAS;
}

// The meter's own exercise codes and the range of events the store knows.
_E_EVENT EventOf(std::int16_t code)
{
    switch (code) {
    case -16: return EVNT_BEFORE_EXERCISE;
    case -17: return EVNT_ACTIVE;
    case -18: return EVNT_AFTER_EXERCISE;
    default: return code >= EVNT_UNK_THIRTYTHREE && code <= EVNT_LAST ? static_cast<_E_EVENT>(code) : EVNT_NONE;
    }
}

// The event that repeats a control level, which the record already carries.
_E_EVENT ControlEvent(std::int16_t control)
{
    switch (control) {
    case CONTROL_L1: return EVNT_L1_CONTROL;
    case CONTROL_L2: return EVNT_L2_CONTROL;
    case CONTROL_L3: return EVNT_L3_CONTROL;
    default: return EVNT_NONE;
    }
}

} // namespace

HRESULT ParseMeterDateTime(DATE* date, _E_DAY_OF_WEEK* dayOfWeek, const std::string& dateText,
                           const std::string& timeText)
{
    *date = 0.0;
    *dayOfWeek = DAY_UNKNOWN;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (std::sscanf(dateText.c_str(), "%4d%2d%2d", &year, &month, &day) != 3) return E_MTR_BAD_DATETIME;
    // Seconds are optional: "0815" yields two numbers and means 08:15:00, "081530" yields three.
    const int times = std::sscanf(timeText.c_str(), "%2d%2d%2d", &hour, &minute, &second);
    if (times < 2) return E_MTR_BAD_DATETIME;
    if (times == 2) second = 0;
    // Tested before the casts to WORD, since %2d also reads "-1" and a negative number would wrap
    // to a large one. Day 31 passes for every month here; the calendar is left to the conversion
    // below.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59) {
        return E_MTR_BAD_DATETIME;
    }
    SYSTEMTIME fields{};
    fields.wYear = static_cast<WORD>(year);
    fields.wMonth = static_cast<WORD>(month);
    fields.wDay = static_cast<WORD>(day);
    fields.wHour = static_cast<WORD>(hour);
    fields.wMinute = static_cast<WORD>(minute);
    fields.wSecond = static_cast<WORD>(second);
    DATE value = 0.0;
    SYSTEMTIME check{};
    // The way back into SYSTEMTIME supplies the day of the week, which the texts do not hold.
    // SYSTEMTIME counts Sunday as 0, so one is added and Sunday is stored as 1.
    if (!SystemTimeToVariantTime(&fields, &value) || !VariantTimeToSystemTime(value, &check)) {
        return S_OK; // no calendar date: the record is kept without one
    }
    *date = value;
    *dayOfWeek = static_cast<_E_DAY_OF_WEEK>(check.wDayOfWeek + 1);
    return S_OK;
}

HRESULT ParseMeterDuration(DATE* duration, const std::string& text)
{
    *duration = 0.0;
    int hours = 0, minutes = 0;
    // "1:30" gives 1/24 + 30/1440 = 0.0625 of a day; "24:00" is refused by the range check.
    if (std::sscanf(text.c_str(), "%2d:%2d", &hours, &minutes) != 2) return E_MTR_BAD_DATETIME;
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59) return E_MTR_BAD_DATETIME;
    *duration = hours / 24.0 + minutes / 1440.0;
    return S_OK;
}

HRESULT Fill_S_DIARY_DATA(_S_DIARY_DATA* out, const MEASUREMENTINFO* in)
{
    if (static_cast<std::uint32_t>(in->nFlags) & kNoDeliveryFlag) return E_MTR_BAD_DATETIME;
    _S_DIARY_DATA r{};
    MeasurementDate(*in, r.dtDateTime, r.eDayOfWeek);
    r.bGValue = in->fValue;
    r.eMealTag = static_cast<_E_TIME_BLOCK>(in->sDiet);
    for (int i = 0; i < 4; ++i) {
        r.insDoses[i].dDose = in->arfInsulin[i];
        r.insDoses[i].eInsulin = static_cast<_E_INSULIN>(in->arsInsulinType[i]);
        // A dose in an unnamed slot goes to that slot's own unknown insulin.
        if (r.insDoses[i].eInsulin == INSULIN_NONE && r.insDoses[i].dDose > 0.0) {
            // The unknown insulins are numbered in slot order: a dose of 4.5 at index 2 gets
            // INSULIN_UNK_ONE + 2. A slot with neither name nor dose stays INSULIN_NONE.
            r.insDoses[i].eInsulin = static_cast<_E_INSULIN>(INSULIN_UNK_ONE + i);
        }
    }
    r.dCarbValue = in->sCarbohydrates;
    r.eExercise = static_cast<_E_EXERCISE>(in->sExerciseIntensity);
    r.nExerMinutes = in->sExerciseDuration;
    r.eControl = static_cast<_E_CONTROL>(in->sControl);
    bool hypo = in->sHypo == 1;
    const _E_EVENT controlEvent = ControlEvent(in->sControl);
    for (int j = 0; j < 4; ++j) {
        _E_EVENT event = EventOf(in->arsEvent[j]);
        // An entry whose code EventOf does not know counts as free too. When all four entries hold
        // events, the hypo mark finds no place and is dropped.
        if (event == EVNT_NONE && hypo) {
            event = EVNT_FEEL_HYPO; // only the first free entry takes the hypo mark
            hypo = false;
        }
        // Comes after the hypo test, so an entry cleared here does not take the hypo mark.
        if (in->sControl != 0 && event == controlEvent) event = EVNT_NONE;
        r.eEvents[j] = event;
    }
    r.eMeterRange = MeterRange(in->sRange);
    // Only the low byte is kept: 0x141 holds the invalid-time bit, so the date is dropped and 0x41
    // becomes 0x45.
    r.dwMeterFlags = WithNoDateFlag(static_cast<std::uint32_t>(in->nFlags) & 0xFF, r.dtDateTime, r.eDayOfWeek);
    *out = r;
    return S_OK;
}

HRESULT Fill_S_PARAM_DATA(_E_MEAS_PARAM param, _S_PARAM_DATA* out, const MEASUREMENTINFO* in)
{
    if (static_cast<std::uint32_t>(in->nFlags) & kNoDeliveryFlag) return E_MTR_BAD_DATETIME;
    _S_PARAM_DATA r{};
    MeasurementDate(*in, r.dtDateTime, r.eDayOfWeek);
    r.eMeasCategory = param;
    r.dValue = in->fValue;
    r.eMeterRange = MeterRange(in->sRange);
    // Unlike the diary record, this one keeps the bits above the low byte: 0x141 becomes 0x145.
    r.dwMeterFlags = WithNoDateFlag(static_cast<std::uint32_t>(in->nFlags), r.dtDateTime, r.eDayOfWeek);
    *out = r;
    return S_OK;
}

HRESULT Fill_S_PUMP_DATA(_S_PUMP_DATA* out, const VELCOM32Lib::BOLUSINFO* in)
{
    _S_PUMP_DATA r{};
    if (FAILED(ParseMeterDateTime(&r.dtDateTime, &r.eDayOfWeek, BstrToUtf8(in->wsDate), BstrToUtf8(in->wsTime)))) {
        r.dtDateTime = 0.0;
        r.eDayOfWeek = DAY_UNKNOWN;
    }
    r.ePumpData = PUMP_BOLUS;
    r.eInsulin = static_cast<_E_INSULIN>(in->sInsulinType);
    r.dDose = in->fDose;
    *out = r;
    return S_OK;
}

HRESULT Fill_S_PUMP_DATA(_S_PUMP_DATA* out, const VELCOM32Lib::TEMPBASALINFO* in, _E_PUMP_DATA kind)
{
    _S_PUMP_DATA r{};
    if (FAILED(ParseMeterDateTime(&r.dtDateTime, &r.eDayOfWeek, BstrToUtf8(in->wsDate), BstrToUtf8(in->wsTime)))) {
        r.dtDateTime = 0.0;
        r.eDayOfWeek = DAY_UNKNOWN;
    }
    r.ePumpData = kind;
    r.eInsulin = static_cast<_E_INSULIN>(in->sInsulinType);
    r.dFlowRate = in->fRate;
    // Unlike the date, the duration is required: a text that cannot be read fails the whole
    // record.
    const HRESULT hr = ParseMeterDuration(&r.dtDuration, BstrToUtf8(in->wsDuration));
    if (FAILED(hr)) return hr;
    *out = r;
    return S_OK;
}

// SysFreeString takes null and the pointers are cleared afterwards, so freeing the same record
// again does nothing. The overloads below follow the same rule, and HostRecord calls the matching
// one when it goes.
void FreeRecordTexts(MEASUREMENTINFO& record)
{
    SysFreeString(record.wsDate);
    SysFreeString(record.wsTime);
    SysFreeString(record.wsInjectionPlace);
    record.wsDate = record.wsTime = record.wsInjectionPlace = nullptr;
}

void FreeRecordTexts(VELCOM32Lib::BOLUSINFO& record)
{
    SysFreeString(record.wsDate);
    SysFreeString(record.wsTime);
    record.wsDate = record.wsTime = nullptr;
}

void FreeRecordTexts(VELCOM32Lib::TEMPBASALINFO& record)
{
    SysFreeString(record.wsDate);
    SysFreeString(record.wsTime);
    SysFreeString(record.wsDuration);
    record.wsDate = record.wsTime = record.wsDuration = nullptr;
}

void FreeRecordTexts(VELCOM32Lib::BASALPROFILSETUPINFO& record)
{
    SysFreeString(record.wsDate);
    SysFreeString(record.wsTime);
    SysFreeString(record.wsStartTime);
    record.wsDate = record.wsTime = record.wsStartTime = nullptr;
}

} // namespace velmeter
