/*
 * Routes the three text items to their own exchanges with the meter. Messages are handled here
 * slot by slot, with conversion between the host's and the meter's code pages. Languages and
 * events go to their own units. Callers ask IsTextItem first, because both switches send an
 * unknown item to the event list.
 */
#include "drivers/serial/VelTSR32/TsrTextItems.h"

#include <algorithm>
#include <vector>

#include "drivers/serial/VelTSR32/TVelComPort.h"
#include "drivers/serial/VelTSR32/TsrLanguageUpload.h"
#include "drivers/serial/VelTSR32/TsrOemText.h"
#include "drivers/serial/VelTSR32/TsrSetupLists.h"

namespace beacon::tessera {

namespace {

constexpr size_t kMessageSlots = 10;

std::string MessageCode(size_t slot)
{
    return "M," + std::to_string(slot);
}

std::string ReadMessages(TVelComPort& com)
{
    std::vector<std::string> entries;
    for (size_t slot = 1; slot <= kMessageSlots; ++slot)
        entries.push_back(ListEntry(com.GetSetup(MessageCode(slot))));
    std::string text = ListText(entries);
    // The first byte is the entry count and not a character, so it is kept out of the code page
    // conversion.
    return text.substr(0, 1) + OemToAnsi(std::string_view(text).substr(1), UserOemCodePage());
}

// Every line is checked and converted before the first one is sent.
void WriteMessages(TVelComPort& com, std::string_view text)
{
    // Fewer than ten lines are accepted; slots beyond the last line keep their text in the meter.
    std::vector<std::string> lines = SplitListText(AnsiToOem(text, UserOemCodePage()), kMessageSlots);
    for (std::string& line : lines) {
        // Must come before RequirePlainValue, which refuses TAB as a control byte.
        std::replace(line.begin(), line.end(), '\t', ',');
        RequirePlainValue(line);
    }
    for (size_t slot = 1; slot <= lines.size(); ++slot)
        com.PutSetup(MessageCode(slot), lines[slot - 1]);
}

} // namespace

bool IsTextItem(int16_t item)
{
    return item == SI_TEXTMESSAGES || item == SI_TEXTLANGUAGES || item == SI_TEXTEVENTS;
}

std::string GetTextItem(TVelComPort& com, int16_t item)
{
    switch (item) {
    case SI_TEXTMESSAGES: return ReadMessages(com);
    // The reply to "Q" is one line; the count byte 4 and the closing CR give it the form of a list
    // text.
    case SI_TEXTLANGUAGES: return "\x04" + com.GetSetup("Q") + "\r";
    default: return ReadEventList(com);
    }
}

bool PutTextItem(TVelComPort& com, int16_t item, std::string_view text, const DiaryDefaultCalls& diary)
{
    switch (item) {
    case SI_TEXTMESSAGES: WriteMessages(com, text); return true;
    case SI_TEXTLANGUAGES: LoadLanguage(com, text); return true;
    default: return PutEventList(com, text, diary);
    }
}

} // namespace beacon::tessera
