// Driver of the Glimra Ravel meter: five measured parameters, a wide set of
// set-up items, an optional 19200-baud link and no memory clear.

#include <optional>
#include <string>

#include "drivers/api/JxDriverApi.h"
#include "drivers/framedtext/CommonExports.h"
#include "drivers/framedtext/ConnectOptions.h"
#include "drivers/framedtext/FramedDriver.h"
#include "drivers/framedtext/SolenneItems.h"

using namespace beacon::framedtext;

namespace {

// The text does two jobs: JX_GetMtrOnline hands it to the caller, and registryConnectOptions looks
// up the connect settings under it.
const char kMeterName[] = "Glimra Ravel";
// The driver's record store: the meter holds no more results than this.
constexpr size_t kStoreRecords = 1242;

// Built on the first call and kept for the life of the library, so that the exports share one
// connection, one last error and one cache of results.
FramedDriver& driver()
{
    static FramedDriver instance(kRavelVariant, kMeterName, "VelRVL32.dll");
    return instance;
}

// getMeasData asks this before it sends anything; an id refused here ends the call with the "not
// in meter" error.
bool servesParameter(int id)
{
    return id == MP_BG || id == MP_KETONES || id == MP_HBA1C || id == MP_BP_SYST || id == MP_BP_DIAS;
}

// The meter's code of a set-up item it serves through "S" and 0x0C; null for others.
const char* setupCode(int16_t item)
{
    switch (item) {
    case SI_DATE: return "1";
    case SI_TIME: return "2";
    case SI_UNITS: return "3";
    // JX_GetParameterSetup sends the codes "4" and "5" for these two targets itself, so a changed
    // code has to be changed there too.
    case SI_LOWTARGET: return "4";
    case SI_HIGHTARGET: return "5";
    case SI_HYPOTHRESHOLD: return "6";
    case SI_LANGUAGE: return "7";
    case SI_PATIENTID: return "A";
    case SI_DECIMALFORMAT: return "C";
    case SI_INSULINSTATUS: return "F";
    case SI_INSULINTYPES: return "G";
    case SI_38: return "T";
    case 43: return "B";
    default: return nullptr;
    }
}

// The number of a set-up or count answer, 0 when the command failed.
int16_t numberOr0(bool ok, const std::string& text) { return ok ? static_cast<int16_t>(leadingNumber(text)) : 0; }

// The configuration items this meter answers its own way.
std::optional<int32_t> ownConfigItem(FramedDriver& d, int16_t item, char* result)
{
    switch (item) {
    // The call succeeds with the empty text answerConfigItem has put in result; only the recorded
    // error tells that there is no version.
    case CI_HWVERSION: recordNotInMeter(d.error(), false); return 0;
    case CI_SERIALNUM:
        // A failed read is not passed on: the error is cleared and the text becomes "0", so this
        // item returns 0 even when no port is open.
        if (readConfigItem(d, "3", result) != 0) {
            d.error().clear();
            copyText(result, JX_TEXT_BUFFER_SIZE, "0");
        }
        return 0;
    default: return std::nullopt;
    }
}

// Five measured parameters; time blocks are no item of this driver.
const ConfigItemRules kConfigRules{"5", false, ownConfigItem};

} // namespace

JX_EXPORT int32_t JX_GetMtrOnline(char* driverName, int16_t comPort, char* meterName)
{
    FramedDriver& d = driver();
    d.beginOnline(driverName, meterName);
    // The second argument lets the settings switch on acceleration, in which case connect tries to
    // move the line to 19200 baud as its last step.
    const uint32_t options = kOptForeignProbe | registryConnectOptions(kMeterName, true);
    // The model text has to equal "2200" exactly, because the option that skips the comparison is
    // not set here. After a failure both names stay the empty texts beginOnline wrote.
    if (!d.connection().connect(comPort, "2200", options)) return 1;
    return d.online(driverName, meterName);
}

JX_EXPORT int32_t JX_GetMtrConfig(int16_t item, char* result)
{
    return answerConfigItem(driver(), item, result, kConfigRules);
}

JX_EXPORT int32_t JX_GetMtrSetup(int16_t item, char* result)
{
    FramedDriver& d = driver();
    d.begin();
    copyText(result, JX_TEXT_BUFFER_SIZE, "");
    if (item == SI_DATEFORMAT || item == SI_TIMEFORMAT) {
        recordNotInMeter(d.error(), false);
        return 1;
    }
    const char* code = setupCode(item);
    if (!code) {
        recordNotInDll(d.error());
        return 1;
    }
    if (item == SI_DATE) return readDateItem(d, result);
    std::string answer;
    // The capacity counts a terminating zero, so at most 255 characters of answer are accepted; a
    // longer answer fails instead of being cut.
    if (!d.connection().readSetup(code, answer, 256)) return 1;
    // The insulin types go with a count byte in front and a closing CR.
    if (item == SI_INSULINTYPES) answer = "\x04" + answer + "\r";
    copyText(result, JX_TEXT_BUFFER_SIZE, answer);
    return 0;
}

JX_EXPORT int32_t JX_PutMtrSetup(int16_t item, const char* value)
{
    FramedDriver& d = driver();
    d.begin();
    // The decimal format can be read but not written, so it is refused here although setupCode has
    // a code for it.
    if (item == SI_DATEFORMAT || item == SI_TIMEFORMAT || item == SI_DECIMALFORMAT) {
        recordNotInMeter(d.error(), true);
        return 1;
    }
    const char* code = setupCode(item);
    if (!code) {
        recordNotInDll(d.error());
        return 1;
    }
    if (item == SI_DATE) return writeDateItem(d, value);
    if (item == SI_TIME) return writeTimeItem(d, value);
    // A null value counts as an empty text. For items other than the insulin types that still
    // sends one data frame, with nothing between its TABs.
    std::string text = value ? value : "";
    if (item == SI_INSULINTYPES) {
        // sendDataFrames starts a new frame after each CR, so a closing CR left in place would add
        // an empty frame at the end.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        // The first byte is the count of lines; without it there is nothing to send.
        if (text.empty()) {
            recordInvalidParameter(d.error());
            return 1;
        }
        // With a count of 3 the last line gets one more field: the byte 3 followed by "a", CR,
        // "b", CR, "c" goes out as the lines "a", "b" and "c", TAB, "0". The count byte itself is
        // not sent.
        if (text[0] == 3) text += "\t0";
        text.erase(0, 1);
    }
    MeterConnection& c = d.connection();
    if (c.writeSetup(code, text)) return 0;
    // writeSetup has already recorded an error of its own. This one replaces it when a data frame
    // got neither ACK nor NAK, so that the caller learns that the values were the trouble.
    if (item == SI_INSULINTYPES && c.dataRefused()) {
        d.error().record(EC_METER, JX_ERR_METER_OUT_OF_RANGE, JX_TEXT_OUT_OF_RANGE);
    }
    return 1;
}

JX_EXPORT int32_t JX_SetPower(int16_t item)
{
    FramedDriver& d = driver();
    d.begin();
    // Every request fails; the test only decides which error is recorded, one for the known power
    // states and another for unknown values.
    if (item == PI_ON || item == PI_REDUCED || item == PI_OFF) {
        recordNotInMeter(d.error(), true);
    } else {
        recordNotInDll(d.error());
    }
    return 1;
}

JX_EXPORT int32_t JX_GetMeasData(int16_t parameterId, int16_t* count, int16_t* days, MEASUREMENTREC* records, int16_t,
                                 JX_HWND hwndProgress, int32_t flags)
{
    // The first member being false, the limit is the fixed store size and not a count asked of the
    // meter on each call. The mask clears the top eight flag bits of each result handed out.
    static const MeasDataRules rules{false, kStoreRecords, 0xFF000000u, servesParameter};
    return driver().getMeasData(rules, parameterId, count, days, records, hwndProgress, flags);
}

namespace {

int32_t notInMeter()
{
    FramedDriver& d = driver();
    d.begin();
    recordNotInMeter(d.error(), true);
    return 1;
}

} // namespace

JX_EXPORT int32_t JX_PutMeasData(int16_t, int16_t, MEASUREMENTREC*, int16_t, JX_HWND) { return notInMeter(); }

JX_EXPORT int32_t JX_DeleteParameterData(int16_t) { return notInMeter(); }

JX_EXPORT int32_t JX_PutParameterSetup(int16_t, PARAMETERSETUPINFO*) { return notInMeter(); }

JX_EXPORT int32_t JX_GetParameterConfig(int16_t entrySize, PARAMETERINFO* entries)
{
    FramedDriver& d = driver();
    d.begin();
    // The entries match the ids servesParameter accepts and the "5" in kConfigRules; a new
    // parameter has to be added in all three places and in JX_GetParameterSetup.
    static const PARAMETERINFO info[] = {{10, MP_BG, 1000, 0, 15},
                                         {10, MP_KETONES, 50, 0, 0},
                                         {10, MP_HBA1C, 12, 0, 0},
                                         {10, MP_BP_SYST, 90, 0, 0},
                                         {10, MP_BP_DIAS, 90, 0, 0}};
    return fillEntries(d.error(), entrySize, entries, info);
}

JX_EXPORT int32_t JX_GetParameterSetup(int16_t entrySize, PARAMETERSETUPINFO* entries)
{
    FramedDriver& d = driver();
    d.begin();
    // Tested before the three queries, so that a wrong size is refused without waiting for the
    // meter.
    if (entrySize < 10) {
        recordArgumentSize(d.error());
        return 1;
    }
    MeterConnection& c = d.connection();
    std::string low, high, count;
    const bool lowOk = c.readSetup("4", low, 256);
    const bool highOk = c.readSetup("5", high, 256);
    const bool countOk = c.exchange('`', {}, &count, 256);
    // A failed query only turns its value into 0, so its error must not outlive the call. The
    // clearing stands before fillEntries, which is given the same error object.
    d.error().clear();
    const PARAMETERSETUPINFO info[] = {
        {10, MP_BG, numberOr0(lowOk, low), numberOr0(highOk, high), numberOr0(countOk, count)},
        {10, MP_KETONES, 0, 0, 0},
        {10, MP_HBA1C, 0, 0, 0},
        {10, MP_BP_SYST, 0, 0, 0},
        {10, MP_BP_DIAS, 0, 0, 0}};
    return fillEntries(d.error(), entrySize, entries, info);
}

BEACON_FRAMED_COMMON_EXPORTS(driver)
