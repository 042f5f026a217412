#pragma once
// A diagnostic trace sink: each module may keep one as a static object. It
// writes formatted lines, with an optional time stamp and thread id, to an
// open file and, when switched on, to the debugger output (standard error).
// Nothing in the system switches it on; a diagnostic build does.
#include <cstdio>

class CXFileBuddy {
public:
    CXFileBuddy() = default;
    virtual ~CXFileBuddy() = default;

    // The file every line goes to (flushed after each), not owned; null for none.
    void SetFile(std::FILE* file) { file_ = file; }
    std::FILE* File() const { return file_; }
    void SetToDebugger(bool on) { toDebugger_ = on; }
    bool ToDebugger() const { return toDebugger_; }

private:
    std::FILE* file_ = nullptr;
    bool toDebugger_ = false;
};

// Writes one trace line when `level` reaches `threshold`: "[" time stamp
// (hh:mm:ss.mmm, local time) and/or ", " thread id ("0x%lX") "] " when either
// flag is set, then the prefix (may be null), then the message formatted from
// `format` (at most 512 characters). No line feed is added.
void XFileTrace(CXFileBuddy& sink, bool timeStamp, int level, bool threadId, const char* prefix, int threshold,
                const char* format, ...) __attribute__((format(printf, 7, 8)));
