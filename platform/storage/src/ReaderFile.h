#pragma once
// What every handle of one open compound file shares: the locked file, one
// copy of its bytes as they were at the open, and the checked directory;
// and one open element.
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ChildIndex.h"
#include "CompoundDirectory.h"
#include "platform/com/HResult.h"
#include "platform/storage/StorageTypes.h"
#include "platform/sys/FileSnapshot.h"

namespace platform::storage::detail {

class ReaderFile {
public:
    ReaderFile() = default;
    ~ReaderFile();
    ReaderFile(const ReaderFile&) = delete;
    ReaderFile& operator=(const ReaderFile&) = delete;

    // Opens, locks and checks the file, its directory included.
    HRESULT Open(const std::string& path, Sharing sharing);

    // The directory as the file holds it, checked whole by Open.
    const CompoundDirectory& Directory() const { return directory_; }

    // Reads `count` bytes at `offset`: STG_E_READFAULT (or the errno's code)
    // when the medium fails, STG_E_DOCFILECORRUPT when the file has become
    // shorter than its directory says.
    HRESULT ReadAt(std::uint64_t offset, void* out, std::size_t count) const;

private:
    int lockFd_ = -1; // the file itself, locked for the sharing asked
    platform::sys::FileSnapshot snapshot_; // its bytes as they were at the open
    int fd_ = -1;     // what is read: the snapshot, or the file when it cannot change
    CompoundDirectory directory_;
};

struct ReaderNode {
    std::shared_ptr<ReaderFile> file;
    std::string name;
    ElementKind kind = ElementKind::Storage;
    std::uint32_t entry = CompoundDirectory::c_rootEntry; // in the file's directory
    std::shared_ptr<const ChildIndex> children;           // a storage's elements
    std::vector<ByteRun> runs;                            // where a stream's bytes lie
    std::uint64_t sizeBytes = 0;
    std::uint64_t position = 0;
};

// A node for directory entry `entry` of `file`, of the kind the directory
// gives it.
HRESULT MakeNode(const std::shared_ptr<ReaderFile>& file, std::string name, std::uint32_t entry, std::shared_ptr<ReaderNode>& node);

// Runs `call`, answering a failure to get memory as damage: a file whose
// reading would take more memory than there is is settled like a damaged one.
template <typename Call>
HRESULT DamageWhenMemoryRunsOut(Call call) noexcept
{
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return STG_E_DOCFILECORRUPT;
    }
}

} // namespace platform::storage::detail
