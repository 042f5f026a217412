#pragma once
// The meter's sixteen event slots: one slot written with the names of the
// event in the meter's languages (PutEvents), the list read as a set-up
// text, and the event-list write, which then clears from the eight diary
// defaults every event code the meter no longer holds.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "drivers/api/JxDriverApi.h"
#include "drivers/serial/VelTSR32/TsrSetupRecords.h"

namespace beacon::tessera {

class TVelComPort;

inline constexpr int kEventSlots = 16;
inline constexpr int kDiaryDefaults = kTimeBlocks; // one a time block

// The diary-default read and write the event-list write calls for its
// clean-up (the driver's own, on the same connection): each returns 0, or 1
// with its error already in the record, or throws.
struct DiaryDefaultCalls {
    std::function<int32_t(int16_t, DIARYDEFAULTREC*)> get;
    std::function<int32_t(int16_t, DIARYDEFAULTREC*)> put;
};

// The event code of a slot text: the decimal number before its first TAB.
// No number is a conversion error (1/-1), one outside 16 bits a range error.
int EventCode(std::string_view slotText);

// Writes slot `slot` with the event of the slot text, named in each of the
// languages (digits), in the user's OEM code page: FF "D," slot "," code
// "," names. Gives the code, or -1 with nothing sent for a code without an
// event (7, 16, negative, above 44).
int PutEvents(TVelComPort& com, int slot, std::string_view slotText, std::string_view languages);

// The set-up text of the event slots: their number, then each slot's reply
// as a list entry, up to the first slot after the first that holds event 0;
// converted from the OEM page to Windows-1252.
std::string ReadEventList(TVelComPort& com);

// Writes the caller's event list (a count and that many slot texts) into
// slots 1..n with the languages the meter holds, fills the rest with the
// first event, then clears the diary defaults' events the slots no longer
// hold. The list is checked before anything is sent. False when a nested
// diary-default call failed: its error stays in the record.
bool PutEventList(TVelComPort& com, std::string_view text, const DiaryDefaultCalls& diary);

// Clears in each diary default every event code above 47 or not held.
void ClearUnheldEvents(DIARYDEFAULTREC (&entries)[kDiaryDefaults], const std::set<int>& held);

} // namespace beacon::tessera
