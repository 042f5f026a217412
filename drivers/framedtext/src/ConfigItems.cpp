/*
 * Answers a configuration query in a fixed order: the driver's own handler, the items read from
 * the meter with command "C", the answers held in the rules, and last the "not in DLL" error. A
 * driver's handler can call readConfigItem itself and rework the text it gets.
 */
#include "drivers/framedtext/ConfigItems.h"

namespace beacon::framedtext {
namespace {

// The "C" item of a configuration item the meters keep as plain text; null for others.
const char* meterConfigCode(int16_t item)
{
    switch (item) {
    case CI_SWVERSION: return "1";
    case CI_HWVERSION: return "2";
    case CI_MODELNUM: return "4";
    case CI_TRANSMITTIME: return "5";
    case CI_MAXRECORDS: return "6";
    case CI_13: return "7";
    default: return nullptr;
    }
}

} // namespace

int32_t readConfigItem(FramedDriver& driver, const char* item, char* result, std::string* text)
{
    std::string answer;
    copyText(result, JX_TEXT_BUFFER_SIZE, "");
    if (!driver.connection().readConfig(item, answer, 256)) return 1;
    copyText(result, JX_TEXT_BUFFER_SIZE, answer);
    // The caller's string gets the whole answer, while result may hold a cut one; after a failed
    // read it is left untouched.
    if (text) *text = answer;
    return 0;
}

int32_t answerConfigItem(FramedDriver& driver, int16_t item, char* result, const ConfigItemRules& rules)
{
    driver.begin();
    copyText(result, JX_TEXT_BUFFER_SIZE, "");
    if (rules.ownItem) {
        // Any value ends the query, a failure too; only an empty optional lets the common answers
        // below have their turn.
        if (const std::optional<int32_t> own = rules.ownItem(driver, item, result)) return *own;
    }
    if (const char* code = meterConfigCode(item)) return readConfigItem(driver, code, result);
    if (item == CI_PARAMETERS) {
        copyText(result, JX_TEXT_BUFFER_SIZE, rules.parameterCount);
        return 0;
    }
    if (item == CI_TIMEBLOCKS && rules.timeBlocksNotInMeter) {
        recordNotInMeter(driver.error(), false);
        return 0;
    }
    recordNotInDll(driver.error());
    return 1;
}

} // namespace beacon::framedtext
