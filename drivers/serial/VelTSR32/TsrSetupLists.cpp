/*
 * Packs and unpacks counted, CR-ended list texts, and holds the checks that keep unsendable values
 * from the meter.
 */
#include "drivers/serial/VelTSR32/TsrSetupLists.h"

#include "drivers/serial/DriverExceptions.h"

namespace beacon::tessera {

void InvalidParameter()
{
    throw serialdrv::ETesseraDLLException(104, "Invalid Parameter");
}

std::vector<std::string> SplitListText(std::string_view text, size_t maxEntries)
{
    if (text.empty() || text.size() >= kHostTextBytes)
        InvalidParameter();
    // Read as unsigned, so a first byte of 0x80 or more is a large count and not a negative one.
    const size_t count = static_cast<uint8_t>(text[0]);
    if (count > maxEntries)
        InvalidParameter();
    std::vector<std::string> lines;
    // "\x02a\rb" gives "a" and "b". Without a last CR, at moves past the end and the loop stops;
    // lines beyond the count are ignored.
    for (size_t at = 1; at < text.size() && lines.size() < count;) {
        const size_t cr = text.find('\r', at);
        const size_t end = cr == std::string_view::npos ? text.size() : cr;
        lines.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    if (lines.size() < count)
        InvalidParameter();
    return lines;
}

std::string ListEntry(const std::string& reply)
{
    if (reply.empty())
        return "0\t\t\t\t";
    return reply.find('\t') == std::string::npos ? "\t" + reply : reply;
}

std::string ListText(const std::vector<std::string>& entries)
{
    std::string text(1, static_cast<char>(entries.size()));
    for (const std::string& entry : entries)
        text += entry + "\r";
    // The host's terminating zero needs a byte too, so 2047 is the longest text that passes.
    if (text.size() >= kHostTextBytes)
        throw serialdrv::ERangeError(serialdrv::kRangeErrorText);
    return text;
}

void RequirePlainValue(std::string_view value)
{
    // TAB is refused as well, so callers turn TABs into "," first. The unsigned cast keeps
    // accented letters, which may be negative chars, from being refused.
    for (const char ch : value)
        if (static_cast<unsigned char>(ch) < 0x20)
            InvalidParameter();
}

} // namespace beacon::tessera
