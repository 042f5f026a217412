/*
 * Replaces the language texts in the meter with those of the chosen languages. Path, selection and
 * file are settled first, so a bad item text or a damaged file fails before any text is uploaded.
 * The section texts go out next, then item 7 with the first chosen digit, and last the event
 * slots, rewritten through PutEvents.
 */
#include "drivers/serial/VelTSR32/TsrLanguageUpload.h"

#include "drivers/serial/DriverExceptions.h"
#include "drivers/serial/VelTSR32/TVelComPort.h"
#include "drivers/serial/VelTSR32/TsrEventList.h"
#include "drivers/serial/VelTSR32/TsrFrames.h"
#include "drivers/serial/VelTSR32/TsrLanguageFile.h"

namespace beacon::tessera {

namespace {

const std::string kAck(1, static_cast<char>(ACK));

[[noreturn]] void RangeError()
{
    throw serialdrv::ERangeError(serialdrv::kRangeErrorText);
}

} // namespace

std::string LanguageSelection(std::string_view itemText)
{
    if (itemText.empty())
        RangeError();
    const size_t n = static_cast<uint8_t>(itemText[0]);
    // With n = 2 the digits sit at indexes 1 and 3, so 4 bytes are enough.
    if (n == 0 || itemText.size() < 2 * n)
        RangeError();
    std::string selection;
    for (size_t i = 1; i <= n; ++i) {
        const char digit = itemText[2 * i - 1];
        if (digit < '1' || digit > '7')
            RangeError();
        selection += digit;
    }
    return selection;
}

void LoadLanguage(TVelComPort& com, std::string_view itemText)
{
    const std::string path = LanguageFilePath(com.ModelVariant() == 1);
    const std::string selection = LanguageSelection(itemText);
    const LanguageSections sections = ParseLanguageFile(ReadLanguageFile(path), selection);

    if (!com.Unlocked())
        com.EnablePassword();
    int sequence = 0;
    for (const char digit : selection) {
        const LanguageSection& section = sections[digit - '1'];
        if (!section.selected)
            continue;
        // Numbered by upload, not by language: selection 42 sends @1 for the fourth section and @2
        // for the second.
        const std::string reply = com.sendCommandAndExecuteMultipleData("@" + std::to_string(++sequence));
        if (reply.empty() || reply[0] != kAck[0])
            throw serialdrv::ETesseraMtrException(501, "Command Transmission Error");
        for (const std::string& frame : LanguageFrames(section.text))
            com.sendCommandString(frame, kAck);
    }
    com.PutSetup("7", selection.substr(0, 1));
    // Each slot keeps its event: the code is read back and only the names change.
    for (int slot = 1; slot <= kEventSlots; ++slot)
        PutEvents(com, slot, com.GetSetup("D," + std::to_string(slot)), selection);
}

} // namespace beacon::tessera
