// VelMRD32: the driver of the Glimra Meridel. Each export clears the error
// record, works through the connection's MrdMeter, and turns any exception
// into the error record and the result 1.

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "drivers/api/JxDriverApi.h"
#include "drivers/common/DriverRegistry.h"
#include "drivers/serial/DriverExceptions.h"
#include "drivers/serial/ErrorExports.h"
#include "drivers/serial/ExportGuard.h"
#include "drivers/serial/MeasurementSelection.h"
#include "drivers/serial/TErrorObj.h"
#include "drivers/serial/TextFns.h"
#include "drivers/serial/VelMRD32/MeridelChecks.h"
#include "drivers/serial/VelMRD32/MrdMeter.h"

namespace {

using namespace beacon::serialdrv;
using beacon::meridel::DecodedResult;
using beacon::meridel::MrdMeter;

constexpr char kDriverName[] = "VelMRD32.DLL";
constexpr char kMeterName[] = "Glimra Meridel";
constexpr char kModelNumber[] = "0100";
constexpr char kNotInDll[] = "Feature not implemented in DLL";
constexpr char kNotInMeter[] = "Feature not implemented in Meter";
constexpr char kInvalidParameter[] = "Invalid Parameter";
constexpr char kNoResponse[] = "Meter will not respond";
// Equals the kind 1 memory: the even word addresses 54 to 252 give 100 slots of two words each.
// JX_GetParameterConfig reports the same number.
constexpr int kMaxWrittenRecords = 100;

// The module's state: the connection's meter and the one error record,
// freed with a short pause when the library is unloaded.
struct Module {
    // Null means not connected. JX_GetMtrOnline fills it and empties it again on failure;
    // JX_SetMtrOffline empties it after the sign-off.
    std::unique_ptr<MrdMeter> meter;
    TErrorObj error;
    ~Module()
    {
        meter.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
};

Module& module()
{
    // Built on the first call and shared by all exports, so the meter and the last error survive
    // from one call to the next.
    static Module instance;
    return instance;
}

// The connection every export but the connect, error and key exports needs.
MrdMeter& connected()
{
    // Meant to be called inside guarded(), which turns the throw into error 101 for the host.
    if (!module().meter) throw MrdComsException(101, "Comport not Open");
    return *module().meter;
}

template <typename Body>
int32_t guarded(Body&& body)
{
    return Guarded(module().error, std::forward<Body>(body));
}

// Digits of text from position `at`; anything else is a conversion error.
int numberAt(const char* text, size_t at, size_t n)
{
    const std::string part = std::strlen(text) >= at + n ? std::string(text + at, n) : std::string(text);
    if (part.size() != n) throw EConvertError("'" + part + "' is not a valid integer value");
    int value = 0;
    for (const char c : part) {
        // Signs and blanks are refused as well as letters. Leading zeros are harmless because the
        // number is built in decimal: "08" gives 8.
        if (c < '0' || c > '9') throw EConvertError("'" + part + "' is not a valid integer value");
        value = value * 10 + (c - '0');
    }
    return value;
}

// The variant for fields that may be bad without failing the call. On a conversion error value
// keeps what it held, since the throw comes before the assignment; other exceptions pass through.
bool numberAt(const char* text, size_t at, size_t n, int& value)
{
    try {
        value = numberAt(text, at, n);
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

bool isCalendarDate(int y, int m, int d)
{
    using namespace std::chrono;
    // ok() knows month lengths and leap years: 2024-02-29 passes, 2023-02-29 does not, and month 0
    // or day 0 fails too.
    return year_month_day{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}}.ok();
}

std::string bit(uint16_t word, int number, const char* set, const char* clear)
{
    return (word >> number) & 1 ? set : clear;
}

MEASUREMENTREC convert(const DecodedResult& r, int kind)
{
    MEASUREMENTREC rec{};
    rec.range = IR_NOMEASUREMENT;
    const std::string date = IntToStrZero(r.year, 4) + IntToStrZero(r.month, 2) + IntToStrZero(r.day, 2);
    const std::string time = IntToStrZero(r.hour, 2) + IntToStrZero(r.minute, 2) + "00";
    // The record's text fields have a fixed width and take no terminator, so both strings must be
    // padded to full length before the copy.
    std::memcpy(rec.date, date.data(), sizeof rec.date);
    std::memcpy(rec.time, time.data(), sizeof rec.time);
    rec.value = static_cast<float>(r.value);
    rec.control = CT_NONE;
    if (kind == 1) {
        rec.range = IR_INRANGE;
        // Kind 1 has no range bits; the two ends of the ten-bit value carry that meaning. A stored
        // 0 is reported as 9 with IR_LOW, a stored 1023 as 601 with IR_HIGH. entryOf maps both
        // back, so the two functions must change together.
        if (r.value == 0) {
            rec.range = IR_LOW;
            rec.value = 9;
        } else if (r.value == 1023) {
            rec.range = IR_HIGH;
            rec.value = 601;
        }
        if (r.tempFlag) rec.flags |= FI_TEMPWARNING;
        if (r.timeSetFlag) rec.flags |= FI_TIMESET;
        return rec;
    }
    using namespace beacon::meridel;
    rec.range = IR_INRANGE;
    if (r.flagWord & kLongControl1) rec.control = CT_CONTROLONE;
    // The later test wins when both bits of a pair are set: control two over control one, and
    // above range over below range. Unlike kind 1, the value itself stays as decoded.
    if (r.flagWord & kLongControl2) rec.control = CT_CONTROLTWO;
    if (r.flagWord & kLongBelowRange) rec.range = IR_LOW;
    if (r.flagWord & kLongAboveRange) rec.range = IR_HIGH;
    if (r.flagWord & kLongTempFlag) rec.flags |= FI_TEMPWARNING;
    if (r.flagWord & kLongEvent) rec.event[0] = 36;
    return rec;
}

// A record of the host as the meter stores it; a bad date or time clears the
// time-set flag, a value the meter cannot hold is refused.
DecodedResult entryOf(const MEASUREMENTREC& rec)
{
    DecodedResult e;
    // Starts set and is cleared by either a bad date or a bad time, because the stored form has
    // one flag for both.
    e.timeSetFlag = 1;
    // One byte longer than the record's fields, so the copies end in a zero; numberAt measures its
    // text with strlen.
    char date[9] = {}, time[7] = {};
    std::memcpy(date, rec.date, 8);
    std::memcpy(time, rec.time, 6);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    if (numberAt(date, 0, 4, y) && numberAt(date, 4, 2, mo) && numberAt(date, 6, 2, d) && mo >= 1 && mo <= 12 &&
        d >= 1 && d <= 31) {
        e.year = static_cast<uint16_t>(y);
        e.month = static_cast<uint8_t>(mo);
        e.day = static_cast<uint8_t>(d);
    } else {
        // Placeholders only: with the flag cleared, EncodeShort leaves the date and time out of
        // the two words.
        e.year = 1900;
        e.month = 1;
        e.day = 1;
        e.timeSetFlag = 0;
    }
    if (numberAt(time, 0, 2, h) && numberAt(time, 2, 2, mi) && h <= 23 && mi <= 59) {
        e.hour = static_cast<uint8_t>(h);
        e.minute = static_cast<uint8_t>(mi);
    } else {
        e.hour = 0;
        e.minute = 0;
        e.timeSetFlag = 0;
    }
    const long value = std::lround(rec.value);
    // The meter keeps the value in ten bits. The check follows the rounding, so 1023.4 is accepted
    // as 1023 and 1023.5 is refused as 1024.
    if (value < 0 || value > 1023) throw MrdDLLException(104, kInvalidParameter);
    // Reverses what convert does for kind 1: 9 becomes 0 and 601 becomes 1023; other values are
    // stored unchanged.
    e.value = value == 9 ? 0 : value == 601 ? 1023 : static_cast<int32_t>(value);
    e.tempFlag = (rec.flags & FI_TEMPWARNING) ? 1 : 0;
    return e;
}

// Changes one bit of the options word: "2" sets it and "1" clears it, the same meaning
// JX_GetMtrSetup reports. The text is checked before the meter is addressed, so a bad one causes
// no traffic.
void setFormatBit(MrdMeter& m, int number, const char* text)
{
    const std::string value = text ? text : "";
    if (value != "1" && value != "2") throw MrdDLLException(104, kInvalidParameter);
    m.Init();
    uint16_t options = m.Options();
    // Only the chosen bit may change, as the word also holds the units in bit 15. With options
    // 0x8000 and bit 13, "2" gives 0xA000, and "1" then brings back 0x8000.
    options =
        value == "2" ? static_cast<uint16_t>(options | 1u << number) : static_cast<uint16_t>(options & ~(1u << number));
    m.WriteWord(35, options);
    // For kind 2, WriteWord already recomputes the checksum of the range it writes; kind 1 needs
    // this separate step after the word has changed.
    if (m.MeterKind == 1) m.UpdateChecksum(3);
}

} // namespace

// Opens the port, finds out which meter kind answers and keeps the connection for the other
// exports. It does its own error handling instead of using guarded(), because a failure must also
// drop the meter and empty the driver name.
JX_EXPORT int32_t JX_GetMtrOnline(char* driverName, int16_t comPort, char* meterName)
{
    Module& mod = module();
    const int32_t detectCable = static_cast<int32_t>(beacon::drivers::meterSetting(kMeterName, "Detect Cable", 0));
    mod.error.Clear();
    // Works only when called from a catch block, since it records the exception being handled.
    const auto fail = [&] {
        mod.error.SetFromCurrentException();
        mod.meter.reset();
        CopyText(driverName, JX_NAME_SIZE, "");
        return 1;
    };
    try {
        // Replaces any earlier connection, so the old meter object is gone before the new port is
        // opened.
        mod.meter = std::make_unique<MrdMeter>();
        mod.meter->Port().SetPortNumber(comPort);
        CopyText(driverName, JX_NAME_SIZE, "");
        CopyText(meterName, JX_NAME_SIZE, "");
        mod.meter->Port().SetTransmitDelay(1);
        // 9600 baud, no parity, two stop bits and eight data bits, which makes 11 bits on the line
        // for each byte.
        mod.meter->Port().SetupAndOpen(9600, 0, 2, 8);
        auto& port = mod.meter->Port();
        // The cable and battery checks are optional: the setting defaults to 0, which skips both.
        if (detectCable > 0) {
            if (!beacon::meridel::CableDetected(port)) {
                throw MrdMtrException(507, "The correct cable for Meridel download was not detected");
            }
            if (!beacon::meridel::BatteryGood(port)) {
                throw MrdDLLException(506, "The battery in the cable seems to be dead or missing");
            }
        }
        port.SetRTS_Enabled(true);
        MrdMeter& m = *mod.meter;
        try {
            m.Init();
            m.Identify();
            // The first answer above is not looked at; the ones from here on decide. "03B" leaves
            // the default kind 1, an answer starting with "04" selects kind 2, and anything else
            // is refused.
            if (m.Identify() != "03B") {
                if (m.Identify().substr(0, 2) != "04") {
                    m.Message = kNoResponse;
                    throw MrdComsException(102, m.Message);
                }
                m.SetMeterKind(2);
            }
            CopyText(meterName, JX_NAME_SIZE, kMeterName);
            m.Execute(3172);
        } catch (const beacon::serialdrv::ComportsException&) {
            // A device that takes the wake-up and then leaves a reply short
            // (another family's meter echoing the command) is no Meridel.
            m.Message = kNoResponse;
            // Thrown from inside the inner handler, so it leaves for the outer catch, where fail()
            // records 102 and drops the meter.
            throw MrdComsException(102, m.Message);
        }
        // Written last, so a filled driver name goes with result 0.
        CopyText(driverName, JX_NAME_SIZE, kDriverName);
        return 0;
    } catch (...) {
        // A time-out while identifying included: the meter is gone and the
        // port closed, so the host does not take the meter for connected.
        return fail();
    }
}

JX_EXPORT int32_t JX_SetMtrOffline(void)
{
    return guarded([] {
        connected().SignOff();
        // Reached only if the sign-off succeeded; when SignOff throws, the meter stays connected
        // and the host can call again.
        module().meter.reset();
        return 0;
    });
}

JX_EXPORT int32_t JX_GetMtrConfig(int16_t item, char* result)
{
    return guarded([&] {
        MrdMeter& m = connected();
        std::string text;
        // Model number, transmit time and parameter count are constants and cause no traffic, yet
        // they still need a connection. The result buffer is written only after the switch, so a
        // failure leaves it untouched.
        switch (item) {
        case CI_SWVERSION:
        case CI_HWVERSION:
            m.Init();
            text = m.Identify();
            break;
        case CI_SERIALNUM:
            m.Init();
            text = std::to_string(m.SerialNumber());
            break;
        case CI_MODELNUM: text = kModelNumber; break;
        case CI_TRANSMITTIME: text = "10"; break;
        case CI_MAXRECORDS:
            m.Init();
            text = std::to_string(m.MemorySize());
            break;
        case CI_PARAMETERS: text = "1"; break;
        default: throw MrdDLLException(102, kNotInDll);
        }
        CopyText(result, JX_TEXT_BUFFER_SIZE, text);
        return 0;
    });
}

JX_EXPORT int32_t JX_GetMtrSetup(int16_t item, char* result)
{
    return guarded([&] {
        MrdMeter& m = connected();
        std::string text;
        switch (item) {
        case SI_DATE:
        case SI_TIME: {
            m.Init();
            // The clock is read whole for either item, and the item then picks the date half or
            // the time half.
            const beacon::meridel::MeterClock c = m.ReadClock();
            text = item == SI_DATE ? IntToStrZero(c.year, 4) + IntToStrZero(c.month, 2) + IntToStrZero(c.day, 2)
                                   : IntToStrZero(c.hours, 2) + IntToStrZero(c.minutes, 2) + IntToStrZero(c.seconds, 2);
            break;
        }
        case SI_UNITS:
            m.Init();
            text = bit(m.Options(), 15, "mg/dl", "mmol/l");
            break;
        case SI_LANGUAGE: text = "2"; break;
        case SI_DATEFORMAT:
            m.Init();
            text = bit(m.Options(), 13, "2", "1");
            break;
        case SI_TIMEFORMAT:
            m.Init();
            text = bit(m.Options(), 14, "2", "1");
            break;
        // The meter's serial number is given as the patient id.
        case SI_PATIENTID:
            m.Init();
            text = std::to_string(m.SerialNumber());
            break;
        default: throw MrdDLLException(103, kNotInMeter);
        }
        CopyText(result, JX_TEXT_BUFFER_SIZE, text);
        return 0;
    });
}

JX_EXPORT int32_t JX_PutMtrSetup(int16_t item, const char* value)
{
    return guarded([&] {
        MrdMeter& m = connected();
        // A null value is treated as empty text, which the number and format checks then refuse.
        const char* text = value ? value : "";
        switch (item) {
        case SI_DATE: {
            const int y = numberAt(text, 0, 4), mo = numberAt(text, 4, 2), d = numberAt(text, 6, 2);
            // The digits alone would let 20230230 through; this refuses it before anything is
            // written to the clock.
            if (!isCalendarDate(y, mo, d)) throw MrdDLLException(104, kInvalidParameter);
            m.WriteDate(y, mo, d);
            break;
        }
        case SI_TIME: {
            const int h = numberAt(text, 0, 2), mi = numberAt(text, 2, 2), s = numberAt(text, 4, 2);
            // Upper limits are enough, because numberAt takes digits only and cannot return a
            // negative number.
            if (h > 23 || mi > 59 || s > 59) throw MrdDLLException(104, kInvalidParameter);
            m.WriteTime(h, mi, s);
            break;
        }
        case SI_DATEFORMAT: setFormatBit(m, 13, text); break;
        case SI_TIMEFORMAT: setFormatBit(m, 14, text); break;
        default: throw MrdDLLException(103, kNotInMeter);
        }
        return 0;
    });
}

JX_EXPORT int32_t JX_ResetMtr(int16_t item)
{
    return guarded([&] {
        MrdMeter& m = connected();
        // Kind 2 clears its results by its own routine and has no error reset, so it is handled
        // completely before the kind 1 items.
        if (m.MeterKind == 2) {
            if (item != RI_MEMORY) throw MrdDLLException(103, kNotInMeter);
            m.ClearLongMemory();
            return 0;
        }
        if (item != RI_MEMORY && item != RI_ERROR) throw MrdDLLException(103, kNotInMeter);
        m.Init();
        if (item == RI_MEMORY) {
            // The same command as in JX_DeleteParameterData; both clear the kind 1 results this
            // way and should stay alike.
            m.Execute(68);
        } else {
            m.Init();
        }
        return 0;
    });
}

JX_EXPORT int32_t JX_DeleteParameterData(int16_t parameterId)
{
    return guarded([&] {
        MrdMeter& m = connected();
        if (m.MeterKind == 2) throw MrdDLLException(103, kNotInMeter);
        if (parameterId != MP_BG) throw MrdDLLException(103, "Feature not implemented in meter");
        m.Init();
        m.Execute(68);
        return 0;
    });
}

JX_EXPORT int32_t JX_GetParameterConfig(int16_t entrySize, PARAMETERINFO* entries)
{
    // Without a meter, connected() throws inside guarded(), so the host gets error 101. With one,
    // the answer needs no traffic and the error record stays as it was.
    if (!module().meter) {
        return guarded([]() -> int32_t {
            connected();
            return 0;
        });
    }
    // A null entries pointer is accepted and still gives 0. The third number is the result
    // capacity, 480 for kind 2 and 100 for kind 1.
    if (entries)
        *entries = PARAMETERINFO{10, MP_BG, static_cast<int16_t>(module().meter->MeterKind == 2 ? 480 : 100), 10, 0};
    return 0;
}

JX_EXPORT int32_t JX_GetMeasData(int16_t parameterId, int16_t* count, int16_t* days, MEASUREMENTREC* records,
                                 int16_t mealFactor, JX_HWND hwndProgress, int32_t flags)
{
    Module& mod = module();
    return guarded([&] {
        if (parameterId != MP_BG) throw MrdDLLException(103, kNotInMeter);
        MrdMeter& m = connected();
        if (!count || !days) throw MrdDLLException(104, kInvalidParameter);
        // Read as the original does; the download does not use them.
        beacon::drivers::meterSetting(kMeterName, "Active Low", 10);
        beacon::drivers::meterSetting(kMeterName, "Active High", 600);
        const int stored = m.StoredCount();
        // With nothing stored or nothing asked for, both outputs become 0 and records may be null,
        // as it is checked only afterwards.
        if (stored == 0 || *count <= 0 || *days == 0) {
            *count = 0;
            *days = 0;
            return 0;
        }
        if (!records) throw MrdDLLException(104, kInvalidParameter);
        // Keeps the caller's own buffer size, because *count may shrink below: asked for 1000 with
        // a memory of 480, *count becomes 480 while bufferSize stays 1000.
        const size_t bufferSize = static_cast<size_t>(*count);
        // Holds a usable value for FinalSelection even if Init or MemorySize throws before the
        // real size is known.
        size_t capacity = bufferSize;
        std::vector<MEASUREMENTREC> converted;
        int32_t result = 0;
        try {
            m.Init();
            const int size = m.MemorySize();
            capacity = static_cast<size_t>(size);
            if (size < *count) *count = static_cast<int16_t>(size);
            // All stored results are read whatever the host asked for; *count only limits how many
            // are converted.
            const std::vector<DecodedResult> entries =
                m.MeterKind == 2 ? m.ReadLongRecords(stored) : m.ReadShortRecords(stored);
            for (size_t k = 0; k < entries.size() && converted.size() < static_cast<size_t>(*count); ++k) {
                converted.push_back(convert(entries[k], m.MeterKind));
            }
        } catch (...) {
            // Caught here and not left to guarded(), so that the selection below still runs. If
            // the reading itself throws, converted is empty at that point.
            mod.error.SetFromCurrentException();
            result = 1;
        }
        // What was converted reaches the caller even after a failure.
        try {
            FinalSelection(converted, *count, *days, flags, capacity, bufferSize, records);
        } catch (...) {
            // The first error is the one kept: a failure in the selection must not overwrite the
            // reading error that led to it.
            if (result == 0) mod.error.SetFromCurrentException();
            result = 1;
        }
        return result;
    });
}

JX_EXPORT int32_t JX_PutMeasData(int16_t parameterId, int16_t count, MEASUREMENTREC* records, int16_t mealFactor,
                                 JX_HWND hwndProgress)
{
    return guarded([&] {
        MrdMeter& m = connected();
        if (m.MeterKind == 2 || parameterId != MP_BG) throw MrdDLLException(103, kNotInMeter);
        if (count < 0 || count > kMaxWrittenRecords) throw ERangeError(kRangeErrorText);
        if (count > 0 && !records) throw MrdDLLException(104, kInvalidParameter);
        std::vector<DecodedResult> entries;
        // Every record is converted before WriteRecords starts, so one refused value leaves the
        // stored results as they were. A count of 0 hands on an empty list.
        for (int16_t i = 0; i < count; ++i) entries.push_back(entryOf(records[i]));
        m.WriteRecords(std::move(entries));
        return 0;
    });
}

JX_EXPORT int32_t JX_ErrorCode(ERRORREC* record)
{
    // Not wrapped in guarded(), which would clear the very error the host is asking for.
    // JX_GetErrorMsg is built the same way.
    return AnswerErrorCode(module().error, record);
}

JX_EXPORT int32_t JX_GetErrorMsg(char* message)
{
    return AnswerErrorMessage(module().error, message);
}

JX_EXPORT int32_t JX_GetKey(int32_t* value, char* identification)
{
    return AnswerKey(module().error, value, identification, std::string("Glimra Meridel meter, driver ") + kDriverName);
}
