#pragma once
// Each call a step makes to write a file, met in turn by a fault through the
// file seam (platform/sys/FileFaults.h): for the tests that run a step once
// per call, failing or cutting that call, and then check what the next step
// and a fresh read find. Header only; link platform_sys.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sys/FileFaults.h"
#include "testing/UnsyncedNames.h"

namespace beacon::testing {

enum class CallFault {
    IoError,             // the call fails as EIO fails it (ERROR_GEN_FAILURE); later calls work
    DiskFull,            // the call and every later one fail with ERROR_DISK_FULL
    PowerCut,            // the process ends before the call and loses what it wrote unsynced,
                         // names included: a rename, removal or new file whose folder was not synced since
    PowerCutJournaled,   // as PowerCut, but every name lasts once anything was synced (ext4)
    IoErrorThenPowerCut, // the nth folder sync (only those are counted) fails as IoError
                         // fails it, making nothing last; then a PowerCut at the next call,
                         // or once the step ends
    PowerCutNamesKept,   // as PowerCut, but every name lasts (a file system that wrote its
                         // folders out before the data, as FAT may): a new file made is there,
                         // empty where it was cut while written
    Crash,               // the process ends before the call (killed): what it wrote stays
};

// Whether the fault ends the step's process (a power cut or a crash).
inline bool IsPowerCut(CallFault fault)
{
    return fault == CallFault::PowerCut || fault == CallFault::PowerCutJournaled ||
           fault == CallFault::IoErrorThenPowerCut || fault == CallFault::PowerCutNamesKept ||
           fault == CallFault::Crash;
}

inline const char* CallFaultName(CallFault fault)
{
    switch (fault) {
    case CallFault::IoError: return "io_error";
    case CallFault::DiskFull: return "disk_full";
    case CallFault::PowerCut: return "power_cut";
    case CallFault::PowerCutJournaled: return "power_cut_journaled";
    case CallFault::IoErrorThenPowerCut: return "io_error_then_power_cut";
    case CallFault::PowerCutNamesKept: return "power_cut_names_kept";
    case CallFault::Crash: return "crash";
    }
    return "?";
}

inline constexpr CallFault kEveryCallFault[] = {CallFault::IoError, CallFault::DiskFull, CallFault::PowerCut};
// Every fault, and power cuts in both models and after an I/O error.
inline constexpr CallFault kEveryFaultAndCut[] = {CallFault::IoError, CallFault::DiskFull, CallFault::PowerCut,
                                                  CallFault::PowerCutJournaled, CallFault::IoErrorThenPowerCut};
// The faults of a costly sweep: every one when BEACON_FULL_SWEEPS is set (a
// run by hand), else all but the journaled cut, which loses less than
// PowerCut where a step's names lie in one folder.
inline bool FullSweeps() { return std::getenv("BEACON_FULL_SWEEPS") != nullptr; }

inline std::vector<CallFault> CostlySweepFaults()
{
    if (FullSweeps()) return {std::begin(kEveryFaultAndCut), std::end(kEveryFaultAndCut)};
    return {CallFault::IoError, CallFault::DiskFull, CallFault::PowerCut, CallFault::IoErrorThenPowerCut};
}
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
        // A write that names its own file as `to` is made in place and
        // synced (a marker's stage): no name changes, and on a journaling
        // file system its sync makes every earlier name last.
        if (!to.empty() && to == from)
            names.FileSynced(from);
        else if (!to.empty())
            names.Renaming(from, to); // a file written beside its target, renamed over it
        else
            names.Writing(from); // a new file's name lasts no more than a rename's
        break;
    case FileOperation::SyncFolder: names.FolderSynced(from); break;
    case FileOperation::Copy: names.Replacing(to); break;
    case FileOperation::Read:
    case FileOperation::SetMode: break;
    }
}

// Runs `step` with the `nth` call (counted from 1) that the file seam is
// asked for a file inside `folder` (from it or into it, or for the sync of
// `folder` itself) meeting `fault`; answers whether the
// step reached that call. A write that WriteFileAtomically fails at one of
// its later pieces has written the pieces before it: a short write.
//
// A power cut runs the step in a child process that ends before the call,
// after putting the file system in the state a cut leaves: the writes the
// seam is asked for (FileOperation::Write without a `to`) are those of a
// new file written whole and synced only at its end, so a cut at one of
// them leaves it empty (a database file written in place loses only its
// writes since its last sync, as the tests' file layer under the engine
// notes them); a cut at a rename (a
// Move, or a Write naming its target as `to`) or a delete leaves every
// write before it synced. The cut
// also undoes every rename and removal since the last sync of its folder
// (PowerCut) or since the last sync of anything (PowerCutJournaled), as the
// record of unsynced names (UnsyncedNames.h) kept them, and removes a file
// made since the step began whose folder was not synced since (met at its
// first write). The step's other name changes, the database engine's
// included, are noted there too; a folder synced outside `folder` makes its
// names last without being counted. A step that ends before the call (the
// last run of a sweep) meets the cut just after it ends: what it told done
// must be there after it, as at the next start.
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
        // A copy or move into `folder` is one of its calls, and so is the
        // sync of `folder` itself (it is named without the slash).
        const bool inside = from.compare(0, under.size(), under) == 0 || to.compare(0, under.size(), under) == 0 ||
                            (operation == FileOperation::SyncFolder && from + "/" == under);
        if (!inside) {
            // A folder synced elsewhere still makes its names last.
            if (IsPowerCut(fault) && operation == FileOperation::SyncFolder) NoteNameChange(operation, from, to);
            return ERROR_SUCCESS;
        }
        // An I/O error then a cut is swept at the folder syncs only: at a
        // write it is an I/O error's sweep again.
        if (!count->counting ||
            (fault == CallFault::IoErrorThenPowerCut && !count->struck && operation != FileOperation::SyncFolder)) {
            if (IsPowerCut(fault)) NoteNameChange(operation, from, to);
            return ERROR_SUCCESS;
        }
        if (++count->calls < nth) {
            if (IsPowerCut(fault)) NoteNameChange(operation, from, to);
            return ERROR_SUCCESS;
        }
        if (fault == CallFault::IoErrorThenPowerCut && !count->struck) {
            // Failed: a rename or removal asked for here is not made (nor noted).
            count->struck = true;
            return ERROR_GEN_FAILURE;
        }
        if (IsPowerCut(fault)) {
            // A file written whole loses what it wrote unsynced; one written
            // in place (the database engine's) gives back only its writes not
            // made last, which the record keeps.
            if (fault != CallFault::Crash && operation == FileOperation::Write && to.empty() &&
                !UnsyncedNames::Process().IsWrittenInPlace(from))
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
        UnsyncedNames::Process().Start(fault == CallFault::PowerCutJournaled ? NameLoss::WholeFileSystem
                                       : fault == CallFault::PowerCutNamesKept || fault == CallFault::Crash
                                           ? NameLoss::None
                                           : NameLoss::PerFolder);
        platform::sys::SetFileFault(fault_at);
        before();
        count->counting = true;
        step();
        // The power goes just after the step (after its failed call, or
        // before the call it never reached): what it told done must last.
        UnsyncedNames::Process().LoseUnsynced();
        ::_exit(count->struck ? 0 : 5);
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
