/*
 * Puts inserts into stored message texts and splits the result into a dialog title and body. The
 * split comes after the expansion, so inserts may stand in either part. Title and body are written
 * only on success; a missing table or message, or a text without a line feed, leaves them
 * untouched.
 */
#include "VelUtilities/COrvMessageText.h"

std::string COrvMessageText::ExpandInserts(const std::string& text, const std::vector<std::string>& inserts)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[i + 1];
        if (next == '%') {
            out += '%';
            ++i;
        } else if (next == '0') {
            // %0 ends the message, and what follows it is dropped.
            break;
        } else if (next >= '1' && next <= '9') {
            std::size_t end = i + 2;
            if (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end; // at most two digits
            // Inserts count from one: with two of them, %2 gives the second and %3 stays as
            // written.
            const std::size_t number = std::stoul(text.substr(i + 1, end - i - 1));
            if (number <= inserts.size())
                out += inserts[number - 1];
            else
                out.append(text, i, end - i);
            // Stops on the last digit, as the loop's own step moves past it.
            i = end - 1;
        } else {
            out += '%';
        }
    }
    return out;
}

bool COrvMessageText::GetDialogText(const platform::locale::MessageTable* table, std::uint32_t id,
                                    const std::vector<std::string>& inserts, std::string& title, std::string& text)
{
    if (!table) return false;
    const auto stored = table->FindMessage(id);
    if (!stored) return false;
    const std::string message = ExpandInserts(*stored, inserts);
    const std::size_t lineFeed = message.find('\n');
    if (lineFeed == std::string::npos) return false;
    // Keeps the carriage return of a CR LF pair out of the title.
    const std::size_t titleEnd = lineFeed > 0 && message[lineFeed - 1] == '\r' ? lineFeed - 1 : lineFeed;
    title = message.substr(0, titleEnd);
    text = message.substr(lineFeed + 1);
    return true;
}
