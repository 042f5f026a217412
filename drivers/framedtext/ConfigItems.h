#pragma once
// The configuration items (JX_GetMtrConfig) the framed-text meters answer
// alike. A driver answers only the items its meter treats differently.

#include <cstdint>
#include <optional>
#include <string>

#include "drivers/framedtext/FramedDriver.h"

namespace beacon::framedtext {

// How a driver answers its configuration items.
struct ConfigItemRules {
    const char* parameterCount; // the CI_PARAMETERS answer: how many parameters the meter measures
    bool timeBlocksNotInMeter;  // CI_TIMEBLOCKS: "not in meter" with result 0; false: not in the driver
    // The driver's own answer to an item its meter treats differently; nullopt
    // leaves the item to the shared answers.
    std::optional<int32_t> (*ownItem)(FramedDriver& driver, int16_t item, char* result);
};

// A configuration text read with "C" item into the host's buffer; 1 when the
// exchange failed (its error stays recorded).
int32_t readConfigItem(FramedDriver& driver, const char* item, char* result, std::string* text = nullptr);

// JX_GetMtrConfig: clears the last error and the result, then gives the
// driver's own answer or the shared one: software, hardware, model and
// transmit time, record capacity and item 13 read as "C" 1, 2, 4, 5, 6 and 7;
// the parameter count and time blocks as the rules say; any other item is not
// in the driver.
int32_t answerConfigItem(FramedDriver& driver, int16_t item, char* result, const ConfigItemRules& rules);

} // namespace beacon::framedtext
