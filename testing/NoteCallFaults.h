#pragma once
// Faults in the calls a step's note makes (platform/sys/StepNote.h), which
// go to the C library without the file seam: the making of its file, a
// write of it, its flush, its rename and the sync of its folder. While a
// fault is set, the first such call of its kind on the notes folder fails
// as the file system would fail it; every other call of the process passes
// on. Link beacon_testing_note_faults into the test program: it stands in
// front of the C library's open, write, fsync, fdatasync, rename, renameat2
// and close.
#include <string>

namespace beacon::testing {

enum class NoteCall { Create, Write, Flush, Rename, FolderSync };

class ScopedNoteCallFault {
public:
    // `error` is the errno the call fails with.
    ScopedNoteCallFault(const std::string& notesFolder, NoteCall call, int error);
    ~ScopedNoteCallFault();
    ScopedNoteCallFault(const ScopedNoteCallFault&) = delete;
    ScopedNoteCallFault& operator=(const ScopedNoteCallFault&) = delete;
    // Whether the call failed.
    bool Struck() const;
};

} // namespace beacon::testing
