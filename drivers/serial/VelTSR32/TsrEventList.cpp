/*
 * Moves the event slots between the meter and the set-up text through an open TVelComPort. A list
 * write runs in a fixed order: the text is split and its numbers parsed, the languages are taken
 * from the reply to Q, the sixteen slots go out, and the slots are then read back to decide which
 * diary events survive. PutEvents is the single-slot step of that write and serves the language
 * upload as well.
 */
#include "drivers/serial/VelTSR32/TsrEventList.h"

#include <vector>

#include "drivers/serial/DriverExceptions.h"
#include "drivers/serial/VelTSR32/TVelComPort.h"
#include "drivers/serial/VelTSR32/TsrEventNames.h"
#include "drivers/serial/VelTSR32/TsrOemText.h"
#include "drivers/serial/VelTSR32/TsrSetupLists.h"
#include "drivers/serial/VelTSR32/TsrSetupRecords.h"

namespace beacon::tessera {

namespace {

constexpr int kHighestDiaryEvent = 47;

std::string SlotCode(int slot)
{
    return "D," + std::to_string(slot);
}

} // namespace

int EventCode(std::string_view slotText)
{
    return IntegerValue(slotText.substr(0, slotText.find('\t')), INT16_MIN, INT16_MAX);
}

int PutEvents(TVelComPort& com, int slot, std::string_view slotText, std::string_view languages)
{
    if (!com.Unlocked())
        com.EnablePassword();
    const int code = EventCode(slotText);
    const auto value = EventSlotValue(code, languages, UserOemCodePage());
    if (!value)
        return -1;
    com.PutSetup(SlotCode(slot), *value);
    return code;
}

std::string ReadEventList(TVelComPort& com)
{
    std::vector<std::string> entries;
    for (int slot = 1; slot <= kEventSlots; ++slot) {
        std::string entry = ListEntry(com.GetSetup(SlotCode(slot)));
        // Slot 1 is kept even when it holds event 0, so the list has at least one entry.
        if (slot > 1 && entry[0] == '0')
            break; // event 0 ends the list
        entries.push_back(std::move(entry));
    }
    std::string text = ListText(entries);
    // The first byte is the entry count, not text, so it stays out of the code page conversion.
    return text.substr(0, 1) + OemToAnsi(std::string_view(text).substr(1), UserOemCodePage());
}

bool PutEventList(TVelComPort& com, std::string_view text, const DiaryDefaultCalls& diary)
{
    const std::vector<std::string> lines = SplitListText(text, kEventSlots);
    const std::string first = lines.empty() ? std::string(text.substr(1, text.find('\r') - 1)) : lines[0];
    // Parsed only for the exception: a bad number ends the write before a slot changes.
    for (const std::string& line : lines)
        EventCode(line);
    EventCode(first);

    const std::string held = com.GetSetup("Q");
    if (held.size() < 7)
        throw serialdrv::ERangeError(serialdrv::kRangeErrorText);
    // The four language digits stand at every second position: 1,2,3,4 gives 1234.
    const std::string languages{held[0], held[2], held[4], held[6]};
    for (const char digit : languages)
        EventName(0, digit - '0'); // a language outside 1..7 is a range error before anything is sent
    for (int slot = 1; slot <= kEventSlots; ++slot)
        PutEvents(com, slot, static_cast<size_t>(slot) <= lines.size() ? lines[slot - 1] : first, languages);

    DIARYDEFAULTREC entries[kDiaryDefaults] = {};
    if (diary.get(kDiaryDefaults, entries) != 0)
        return false;
    // The codes come from the meter, not from the caller's text, because a slot whose text named
    // no event was not written and still holds its old one.
    std::set<int> codes;
    for (int slot = 1; slot <= kEventSlots; ++slot) {
        const int code = EventCode(com.GetSetup(SlotCode(slot)));
        if (code <= kHighestDiaryEvent)
            codes.insert(code);
    }
    ClearUnheldEvents(entries, codes);
    return diary.put(kDiaryDefaults, entries) == 0;
}

void ClearUnheldEvents(DIARYDEFAULTREC (&entries)[kDiaryDefaults], const std::set<int>& held)
{
    for (DIARYDEFAULTREC& e : entries)
        for (int16_t* event : {&e.eventA, &e.eventB, &e.eventC, &e.eventD})
            if (*event > kHighestDiaryEvent || !held.count(*event))
                *event = 0;
}

} // namespace beacon::tessera
