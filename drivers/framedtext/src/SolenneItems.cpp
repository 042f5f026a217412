/*
 * Serves the setup, reset, power and measurement requests of one meter type by passing them to the
 * driver's connection or by recording why they cannot be met. The int32_t functions here that deal
 * with setup, reset and power return 0 for success and 1 for failure. Their entry points call
 * begin() before anything else; the date and time helpers rely on that having been done.
 * Measurement requests go to the shared driver code with a set of rules.
 */
#include "drivers/framedtext/SolenneItems.h"

#include <algorithm>

namespace beacon::framedtext {
namespace {

// An empty text passes, so callers check the length first.
bool digitsOnly(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool servesBloodGlucose(int parameterId) { return parameterId == MP_BG; }

} // namespace

// Puts the century in front of the answer: "240315" becomes "20240315", and an empty answer gives
// "20000000". On failure result is not touched.
int32_t readDateItem(FramedDriver& driver, char* result)
{
    std::string answer;
    if (!driver.connection().readSetup("1", answer, 16)) return 1;
    if (answer.empty()) answer = "000000";
    copyText(result, JX_TEXT_BUFFER_SIZE, "20" + answer);
    return 0;
}

int32_t readTimeItem(FramedDriver& driver, char* result)
{
    std::string answer;
    if (!driver.connection().readSetup("2", answer, 256)) return 1;
    if (answer.empty()) answer = "000000";
    copyText(result, JX_TEXT_BUFFER_SIZE, answer);
    return 0;
}

// Takes eight digits starting with 20 and sends the last six: "20240315" goes out as "240315".
// Null is treated as an empty text and fails the length check, so nothing is sent.
int32_t writeDateItem(FramedDriver& driver, const char* value)
{
    const std::string text = value ? value : "";
    if (text.size() != 8 || text.compare(0, 2, "20") != 0 || !digitsOnly(text)) {
        recordInvalidParameter(driver.error());
        return 1;
    }
    return driver.connection().writeSetup("1", text.substr(2)) ? 0 : 1;
}

// Takes exactly six digits and sends them unchanged; null fails like an empty text.
int32_t writeTimeItem(FramedDriver& driver, const char* value)
{
    const std::string text = value ? value : "";
    if (text.size() != 6 || !digitsOnly(text)) {
        recordInvalidParameter(driver.error());
        return 1;
    }
    return driver.connection().writeSetup("2", text) ? 0 : 1;
}

int32_t solenneGetSetup(FramedDriver& driver, int16_t item, char* result)
{
    driver.begin();
    // Emptied before the item is looked at, so each failing path leaves the caller an empty text.
    copyText(result, JX_TEXT_BUFFER_SIZE, "");
    switch (item) {
    case SI_DATE: return readDateItem(driver, result);
    case SI_TIME: return readTimeItem(driver, result);
    case SI_UNITS: {
        std::string answer;
        if (!driver.connection().readSetup("3", answer, 256)) return 1;
        copyText(result, JX_TEXT_BUFFER_SIZE, answer);
        return 0;
    }
    default:
        // Items in this range are known but not offered by the meter; those outside it are
        // recorded as unknown to the library.
        if (item >= SI_LOWTARGET && item <= SI_PATIENTID) {
            recordNotInMeter(driver.error(), false);
        } else {
            recordNotInDll(driver.error());
        }
        return 1;
    }
}

int32_t solennePutSetup(FramedDriver& driver, int16_t item, const char* value)
{
    driver.begin();
    switch (item) {
    case SI_DATE: return writeDateItem(driver, value);
    case SI_TIME: return writeTimeItem(driver, value);
    // The units can be read but not set.
    case SI_UNITS: recordNotInMeter(driver.error(), true); return 1;
    default: recordNotInDll(driver.error()); return 1;
    }
}

int32_t solenneReset(FramedDriver& driver, int16_t item)
{
    driver.begin();
    switch (item) {
    case RI_MEMORY:
        if (!driver.connection().clearMemory()) return 1;
        // Reached only once the memory has been cleared; a failed clear returns before it.
        driver.readAgain();
        return 0;
    case RI_ERROR:
    case RI_COMPLETE:
    case RI_DEFAULTS: recordNotInMeter(driver.error(), true); return 1;
    default: recordNotInDll(driver.error()); return 1;
    }
}

int32_t solenneSetPower(FramedDriver& driver)
{
    driver.begin();
    recordNotInMeter(driver.error(), true);
    return 1;
}

int32_t solenneMeasData(FramedDriver& driver, int16_t parameterId, int16_t* count, int16_t* days,
                        MEASUREMENTREC* records, JX_HWND progress, int32_t flags)
{
    // Built once, on the first call, and shared by later ones. The function in it limits the
    // requests to blood glucose.
    static const MeasDataRules rules{true, 0, 0xFFFF0000u, servesBloodGlucose};
    return driver.getMeasData(rules, parameterId, count, days, records, progress, flags);
}

// maxRecords keeps its old value when the read fails.
bool readMaxRecords(FramedDriver& driver, int32_t& maxRecords)
{
    std::string answer;
    if (!driver.connection().readConfig("6", answer, 256)) return false;
    maxRecords = static_cast<int32_t>(leadingNumber(answer));
    return true;
}

} // namespace beacon::framedtext
