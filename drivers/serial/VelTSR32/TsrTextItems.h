#pragma once
// The set-up items that carry texts of the meter's display: the ten text
// messages (SI_TEXTMESSAGES), the languages (SI_TEXTLANGUAGES) and the event
// slots (SI_TEXTEVENTS), read and written as the set-up texts of the driver
// API (Windows-1252; the meter holds them in the user's OEM code page).

#include <cstdint>
#include <string>
#include <string_view>

#include "drivers/serial/VelTSR32/TsrEventList.h"

namespace beacon::tessera {

class TVelComPort;

bool IsTextItem(int16_t item);

// The item's set-up text.
std::string GetTextItem(TVelComPort& com, int16_t item);

// Writes the item's set-up text (its "," already made ";"). False when the
// event list's nested diary-default call failed, its error in the record.
bool PutTextItem(TVelComPort& com, int16_t item, std::string_view text, const DiaryDefaultCalls& diary);

} // namespace beacon::tessera
