#pragma once
// Each call a step makes to write a file, met in turn by a fault through the
// file seam (platform/sys/FileFaults.h): for the tests that run a step once
// per call, failing or cutting that call, and then check what the next step
// and a fresh read find. Header only; link platform_sys.
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/sys/FileFaults.h"

namespace beacon::testing {

enum class CallFault {
    IoError,  // the call fails as EIO fails it (ERROR_GEN_FAILURE); later calls work
    DiskFull, // the call and every later one fail with ERROR_DISK_FULL
    PowerCut, // the process ends before the call and loses what it wrote unsynced
};

inline const char* CallFaultName(CallFault fault)
{
    switch (fault) {
    case CallFault::IoError: return "io_error";
    case CallFault::DiskFull: return "disk_full";
    case CallFault::PowerCut: return "power_cut";
    }
    return "?";
}

inline constexpr CallFault kEveryCallFault[] = {CallFault::IoError, CallFault::DiskFull, CallFault::PowerCut};

// Runs `step` with the `nth` call (counted from 1) that the file seam is
// asked for a file inside `folder` meeting `fault`; answers whether the
// step reached that call. A write that WriteFileAtomically fails at one of
// its later pieces has written the pieces before it: a short write.
//
// A power cut runs the step in a child process that ends before the call,
// after putting the file system in the state a cut leaves: the writes the
// seam is asked for (FileOperation::Write without a `to`) are those of a
// new file written whole and synced only at its end, so a cut at one of
// them leaves it empty; a cut at a rename (a Move, or a Write naming its
// target as `to`) or a delete leaves everything before it synced.
template <class Step>
bool RunWithCallFault(const std::string& folder, int nth, CallFault fault, Step&& step)
{
    using platform::sys::FileOperation;
    struct Count {
        int calls = 0;
        bool struck = false;
    };
    // The seam calls a copy of the fault each time: the count is shared.
    auto count = std::make_shared<Count>();
    const std::string under = folder.back() == '/' ? folder : folder + "/";
    auto fault_at = [=](FileOperation operation, const std::string& from, const std::string& to) -> DWORD {
        if (from.compare(0, under.size(), under) != 0) return ERROR_SUCCESS;
        if (++count->calls < nth) return ERROR_SUCCESS;
        if (fault == CallFault::PowerCut) {
            if (operation == FileOperation::Write && to.empty()) ::truncate(from.c_str(), 0);
            ::_exit(0);
        }
        if (count->struck && fault == CallFault::IoError) return ERROR_SUCCESS;
        count->struck = true;
        return fault == CallFault::IoError ? ERROR_GEN_FAILURE : ERROR_DISK_FULL;
    };
    if (fault != CallFault::PowerCut) {
        platform::sys::ScopedFileFault scoped(fault_at);
        step();
        return count->struck;
    }
    const pid_t child = ::fork();
    if (child == -1) {
        ADD_FAILURE() << "fork failed";
        return false;
    }
    if (child == 0) {
        platform::sys::SetFileFault(fault_at);
        step();
        ::_exit(5); // the step ended before the call
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 5)) {
        ADD_FAILURE() << "the step's process ended otherwise than at a call (status " << status << ")";
        return false;
    }
    return WEXITSTATUS(status) == 0;
}

} // namespace beacon::testing
