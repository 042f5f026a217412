#pragma once
// Each call a step makes to write a file, met in turn by a fault through the
// file seam (platform/sys/FileFaults.h): for the tests that run a step once
// per call, failing or cutting that call, and then check what the next step
// and a fresh read find. Header only; link platform_sys.
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "platform/sys/FileFaults.h"
#include "testing/UnsyncedNames.h"

namespace beacon::testing {

enum class CallFault {
    IoError,  // the call fails as EIO fails it (ERROR_GEN_FAILURE); later calls work
    DiskFull, // the call and every later one fail with ERROR_DISK_FULL
    PowerCut, // the process ends before the call and loses what it wrote unsynced,
              // names included: a rename, removal or new file whose folder was not synced since
    PowerCutJournaled, // as PowerCut, but every name lasts once anything was synced (ext4)
};

inline bool IsPowerCut(CallFault fault) { return fault == CallFault::PowerCut || fault == CallFault::PowerCutJournaled; }

inline const char* CallFaultName(CallFault fault)
{
    switch (fault) {
    case CallFault::IoError: return "io_error";
    case CallFault::DiskFull: return "disk_full";
    case CallFault::PowerCut: return "power_cut";
    case CallFault::PowerCutJournaled: return "power_cut_journaled";
    }
    return "?";
}

inline constexpr CallFault kEveryCallFault[] = {CallFault::IoError, CallFault::DiskFull, CallFault::PowerCut};
// Both models of what a power cut does to names, for the steps whose names
// lie in more than one folder or follow the database engine's own syncs.
inline constexpr CallFault kEveryPowerCut[] = {CallFault::PowerCut, CallFault::PowerCutJournaled};

// Notes in the process's record of unsynced names (UnsyncedNames.h) what a
// call the file seam was asked for is about to change, or has made last.
inline void NoteNameChange(platform::sys::FileOperation operation, const std::string& from, const std::string& to)
{
    using platform::sys::FileOperation;
    UnsyncedNames& names = UnsyncedNames::Process();
    switch (operation) {
    case FileOperation::Move: names.Renaming(from, to); break;
    case FileOperation::Delete: names.Deleting(from); break;
    case FileOperation::Write:
        if (!to.empty()) names.Renaming(from, to); // a file written beside its target, renamed over it
        break;
    case FileOperation::SyncFolder: names.FolderSynced(from); break;
    case FileOperation::Copy:
    case FileOperation::Read: break;
    }
}

// Runs `step` with the `nth` call (counted from 1) that the file seam is
// asked for a file inside `folder` meeting `fault`; answers whether the
// step reached that call. A write that WriteFileAtomically fails at one of
// its later pieces has written the pieces before it: a short write.
//
// A power cut runs the step in a child process that ends before the call,
// after putting the file system in the state a cut leaves: the writes the
// seam is asked for (FileOperation::Write without a `to`) are those of a
// new file written whole and synced only at its end, so a cut at one of
// them leaves it empty, except in a file written in place (the database
// engine's), which loses only its writes since its last sync (the record
// keeps them); a cut at a rename (a Move, or a Write naming its
// target as `to`) or a delete leaves every write before it synced. The cut
// also undoes every rename and removal since the last sync of its folder
// (PowerCut) or since the last sync of anything (PowerCutJournaled), as the
// record of unsynced names (UnsyncedNames.h) kept them; the step's other
// name changes, the database engine's included, are noted there too.
//
// With `before`, that runs first, in the same process as the step: its
// calls are noted as the step's are but neither counted nor met by the
// fault, so that a cut comes only during the step, after what `before` did
// (a step told done, and then the next one).
template <class Before, class Step>
bool RunWithCallFault(const std::string& folder, int nth, CallFault fault, Before&& before, Step&& step)
{
    using platform::sys::FileOperation;
    struct Count {
        int calls = 0;
        bool struck = false;
        bool counting = false; // once `before` has ended
    };
    // The seam calls a copy of the fault each time: the count is shared.
    auto count = std::make_shared<Count>();
    const std::string under = folder.back() == '/' ? folder : folder + "/";
    auto fault_at = [=](FileOperation operation, const std::string& from, const std::string& to) -> DWORD {
        // A folder's sync names the folder itself: the sync of `folder` makes
        // the names in it last, so it is noted, though not counted as a call.
        if (operation == FileOperation::SyncFolder && from + "/" == under) {
            if (IsPowerCut(fault)) NoteNameChange(operation, from, to);
            return ERROR_SUCCESS;
        }
        if (from.compare(0, under.size(), under) != 0) return ERROR_SUCCESS;
        if (!count->counting || ++count->calls < nth) {
            if (IsPowerCut(fault)) NoteNameChange(operation, from, to);
            return ERROR_SUCCESS;
        }
        if (IsPowerCut(fault)) {
            if (operation == FileOperation::Write && to.empty() && !UnsyncedNames::Process().IsWrittenInPlace(from))
                ::truncate(from.c_str(), 0);
            UnsyncedNames::Process().LoseUnsynced();
            ::_exit(0);
        }
        if (count->struck && fault == CallFault::IoError) return ERROR_SUCCESS;
        count->struck = true;
        return fault == CallFault::IoError ? ERROR_GEN_FAILURE : ERROR_DISK_FULL;
    };
    if (!IsPowerCut(fault)) {
        platform::sys::ScopedFileFault scoped(fault_at);
        before();
        count->counting = true;
        step();
        return count->struck;
    }
    const pid_t child = ::fork();
    if (child == -1) {
        ADD_FAILURE() << "fork failed";
        return false;
    }
    if (child == 0) {
        UnsyncedNames::Process().Start(fault == CallFault::PowerCut ? NameLoss::PerFolder : NameLoss::WholeFileSystem);
        platform::sys::SetFileFault(fault_at);
        before();
        count->counting = true;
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

template <class Step>
bool RunWithCallFault(const std::string& folder, int nth, CallFault fault, Step&& step)
{
    return RunWithCallFault(folder, nth, fault, [] {}, std::forward<Step>(step));
}

} // namespace beacon::testing
