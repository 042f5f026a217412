#pragma once
// Opens a compound file for reading and hands out its root storage.
//
// The file is locked for the sharing asked (platform/storage/StorageTypes.h)
// until the last handle of it (root, storage or stream) is closed. An opener
// that the lock refuses gets STG_E_SHAREVIOLATION, so is a writer replacing
// the file while it is open. What is read is the file as it was at the
// open: a process that overwrites it in place or puts another file in its
// place meanwhile changes nothing that the open reader gives.
#include <string>

#include "platform/com/HResult.h"
#include "platform/storage/StorageReader.h"
#include "platform/storage/StorageTypes.h"

namespace platform::storage {

class CompoundFileReader {
public:
    // `path` is UTF-8. Missing file: STG_E_FILENOTFOUND; missing folder:
    // STG_E_PATHNOTFOUND; a folder, pipe or device, or an unreadable file:
    // STG_E_ACCESSDENIED;
    // in use (also: written to all the while it was read): STG_E_SHAREVIOLATION; not a compound file (or shorter than its
    // header): STG_E_INVALIDHEADER; a compound file whose tables are damaged,
    // cut off or longer than its sectors need, or any of whose directory
    // entries is damaged (an unknown type, a name that does not match its
    // stored length, a stream size beyond the file or its sectors, a link
    // outside the directory, an entry cut off from the tree), or with
    // sectors marked in use that nothing holds: STG_E_DOCFILECORRUPT, so
    // that no part of a damaged file reads as a shorter good one. A file
    // that would need more memory than there is: STG_E_DOCFILECORRUPT too,
    // settled like damage. A failed open leaves the reader closed.
    HRESULT Open(const std::string& path, Sharing sharing);

    StorageReader& Root() { return root_; }
    void Close() { root_.Close(); }
    bool IsOpen() const { return root_.IsOpen(); }

private:
    StorageReader root_;
};

} // namespace platform::storage
