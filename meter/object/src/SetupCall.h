#pragma once
// One set-up item read from or written to the driver host, guarded and
// checked: the call text is "GetMtrSetup(<item>)" or "PutMtrSetup(<item>)".
#include <cstdint>
#include <string>

#include "platform/com/Bstr.h"

namespace velmeter {

// The item's name ("SI_HIGHTARGET").
const char* SetupItemName(std::int16_t item);
std::string GetSetupCallText(std::int16_t item);
std::string PutSetupCallText(std::int16_t item);

// Reads the item into `text`; false when the tolerant check passed a
// "not supported" over. `operation` names the method in exception messages.
bool ReadSetupItem(const char* operation, std::int16_t item, bool strict, platform::com::Bstr& text);
// Writes the item with the tolerant check; false when the driver lacks it.
bool WriteSetupItem(const char* operation, std::int16_t item, std::u16string_view text);

} // namespace velmeter
