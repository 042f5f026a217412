// Trace lines of CXFileBuddy.
#include "VelUtilities/CXFileBuddy.h"

#include "VelUtilities/CEnumText.h"
#include "platform/sys/Clock.h"

#include <unistd.h>

#include <cstdarg>
#include <string>

namespace {

// Counted in characters, not bytes; the message buffer is sized from it at 2049 bytes, the
// terminator included.
constexpr int kMaxMessage = 512;

// Builds the bracketed head of a line, the local time first and the thread id in hex after it,
// such as "[09:05:07.042, 0x1A2B] ". With both flags off the result is empty, without brackets.
std::string Head(bool timeStamp, bool threadId)
{
    if (!timeStamp && !threadId) return {};
    char text[64];
    std::string head = "[";
    if (timeStamp) {
        const SYSTEMTIME now = platform::sys::GetLocalTime();
        std::snprintf(text, sizeof text, "%02u:%02u:%02u.%.3hu", static_cast<unsigned>(now.wHour),
                      static_cast<unsigned>(now.wMinute), static_cast<unsigned>(now.wSecond),
                      static_cast<unsigned short>(now.wMilliseconds));
        head += text;
    }
    if (threadId) {
        if (timeStamp) head += ", ";
        std::snprintf(text, sizeof text, "0x%lX", static_cast<unsigned long>(gettid()));
        head += text;
    }
    return head + "] ";
}

} // namespace

void XFileTrace(CXFileBuddy& sink, bool timeStamp, int level, bool threadId, const char* prefix, int threshold,
                const char* format, ...)
{
    // Tested before the arguments are formatted, so a filtered line costs next to nothing. A level
    // equal to the threshold is written.
    if (level < threshold) return;
    // Room for the limit in characters of up to four bytes each; the cut then
    // keeps whole characters.
    char message[4 * kMaxMessage + 1];
    va_list args;
    va_start(args, format);
    // A null format gives an empty message; the line then still carries its head and prefix.
    std::vsnprintf(message, sizeof message, format ? format : "", args);
    va_end(args);

    std::string line = Head(timeStamp, threadId);
    if (prefix) line += prefix;
    line += CutToChars(message, kMaxMessage);
    // Flushed after each line, so that the text is out of the program's own buffer should it end
    // abruptly.
    if (std::FILE* file = sink.File()) {
        std::fprintf(file, "%s", line.c_str());
        std::fflush(file);
    }
    if (sink.ToDebugger()) std::fprintf(stderr, "%s", line.c_str());
}
