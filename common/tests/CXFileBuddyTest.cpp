/*
 * Checks the text XFileTrace sends through a CXFileBuddy: bracketed head, prefix, formatted
 * message, level threshold and length limit. The tests hand the sink a temporary file, trace into
 * it and read it back with Contents, or capture stderr when no file is set. A clock pinned for the
 * test makes the time stamps predictable, while the thread id is filled in at run time.
 */
#include "VelUtilities/CXFileBuddy.h"

#include "platform/sys/Clock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// What has been written to a temporary file.
std::string Contents(std::FILE* file)
{
    // Repositioning is also what lets a stream just written to be read.
    std::rewind(file);
    std::string text;
    // An int keeps EOF distinct from a byte of value 0xFF.
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    return text;
}

std::string ThreadId()
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lX", static_cast<unsigned long>(gettid()));
    return text;
}

struct TraceCase {
    bool timeStamp;
    bool threadId;
    const char* prefix;
    int level;
    // A trace is written when its level reaches this: 2 against 2 writes, 1 against 2 does not.
    int threshold;
    std::string expected; // "<tid>" stands for this thread's id
};

const TraceCase kTraces[] = {
    {true, true, "Meter: ", 2, 2, "[14:05:09.007, <tid>] Meter: read 42"},
    {true, false, nullptr, 3, 2, "[14:05:09.007] read 42"},
    {false, true, nullptr, 2, 2, "[<tid>] read 42"},
    {false, false, "P ", 5, 0, "P read 42"},
    {true, true, nullptr, 1, 2, ""}, // below the threshold
};

class Traces : public ::testing::TestWithParam<TraceCase> {};

TEST_P(Traces, FormatTheHeadThePrefixAndTheMessage)
{
    const TraceCase& c = GetParam();
    platform::sys::ScopedClock clock(SYSTEMTIME{2004, 3, 5, 5, 14, 5, 9, 7});
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    CXFileBuddy sink;
    sink.SetFile(file);
    XFileTrace(sink, c.timeStamp, c.level, c.threadId, c.prefix, c.threshold, "read %d", 42);
    std::string expected = c.expected;
    // Replaces the five characters of the marker; cases without it stay as they are.
    if (const auto at = expected.find("<tid>"); at != std::string::npos) expected.replace(at, 5, ThreadId());
    EXPECT_EQ(Contents(file), expected);
    std::fclose(file);
}

INSTANTIATE_TEST_SUITE_P(Table, Traces, ::testing::ValuesIn(kTraces));

// `unit` repeated `times` times.
std::string Repeat(const std::string& unit, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) out += unit;
    return out;
}

TEST(TraceMessage, IsCutAt512Characters)
{
    // Characters of one, two and three bytes: the cut never splits one.
    for (const std::string unit : {"a", "\xC3\xA4", "\xE5\x8D\x88"}) {
        SCOPED_TRACE(unit);
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        CXFileBuddy sink;
        sink.SetFile(file);
        // The limit counts characters, not bytes: 512 of the three-byte ones fill 1536 bytes.
        XFileTrace(sink, false, 0, false, nullptr, 0, "%s", Repeat(unit, 600).c_str());
        EXPECT_EQ(Contents(file), Repeat(unit, 512));
        std::fclose(file);
    }
}

TEST(TraceSink, WithoutFileOrDebuggerWritesNothing)
{
    CXFileBuddy sink;
    ::testing::internal::CaptureStderr();
    XFileTrace(sink, false, 0, false, nullptr, 0, "quiet");
    // With no file set, the debugger output arrives on stderr; "quiet", traced before this, must
    // be missing there.
    sink.SetToDebugger(true);
    XFileTrace(sink, false, 0, false, "dbg ", 0, "loud");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "dbg loud");
}

} // namespace
