#pragma once
// Writes a compound file once, from start to end: create, fill the root
// storage with child storages and streams, close.
//
// The file is built in a temporary file beside the target and renamed over
// the target only when Close completes, so an existing target is replaced by
// a whole file or not at all. While writing, an existing target is held with
// an exclusive lock: readers of it get STG_E_SHAREVIOLATION, and a target
// that another opener holds refuses Create with the same code.
//
// Close completes the container even after a failed operation, so what was
// written before stays in a valid file. Only a failure of the medium itself
// (full disk, I/O error) leaves the target as it was and drops the
// temporary; Close then answers that failure.
#include <memory>
#include <string>

#include "platform/com/HResult.h"
#include "platform/storage/StorageWriter.h"

namespace platform::storage {

class CompoundFileWriter {
public:
    CompoundFileWriter();
    // Closes the file when it is still open (as releasing the root does).
    ~CompoundFileWriter();
    CompoundFileWriter(const CompoundFileWriter&) = delete;
    CompoundFileWriter& operator=(const CompoundFileWriter&) = delete;

    // Starts a new file at `path` (UTF-8), replacing any existing file on
    // Close. Missing folder: STG_E_PATHNOTFOUND; a folder, device or
    // read-only file at `path`: STG_E_ACCESSDENIED; target in use: STG_E_SHAREVIOLATION.
    HRESULT Create(const std::string& path);

    // The root storage; an empty handle before Create.
    StorageWriter& Root();

    // Completes the file and puts it in place. Closing again answers the
    // first result.
    HRESULT Close();

    // Drops everything written: the temporary goes, the target stays as it was.
    void Abandon();

    bool IsOpen() const;

private:
    std::shared_ptr<detail::WriterFile> file_;
    StorageWriter root_;
};

} // namespace platform::storage
