#pragma once
// What every handle of one open compound file shares: the locked file
// descriptor and libgsf's reader over it; and one open element.
#include <memory>
#include <string>

#include <gsf/gsf-infile.h>
#include <gsf/gsf-input.h>

#include "ChildIndex.h"
#include "CompoundDirectory.h"
#include "GsfLibrary.h"
#include "platform/com/HResult.h"
#include "platform/storage/StorageTypes.h"

namespace platform::storage::detail {

class ReaderFile {
public:
    ~ReaderFile();

    // Opens, locks and checks the file, its directory included; the root
    // storage goes to `root`.
    HRESULT Open(const std::string& path, Sharing sharing, GsfRef<GsfInput>& root);

    // The directory as the file holds it, checked whole by Open.
    const CompoundDirectory& Directory() const { return directory_; }

    // The code for a read that libgsf could not do: STG_E_READFAULT when the
    // medium itself fails, else STG_E_DOCFILECORRUPT (the file points past
    // its end or at nonsense).
    HRESULT ReadFailure() const;

private:
    int fd_ = -1;
    GsfRef<GsfInput> source_;
    CompoundDirectory directory_;
};

struct ReaderNode {
    std::shared_ptr<ReaderFile> file;
    GsfRef<GsfInput> input;
    std::string name;
    ElementKind kind = ElementKind::Storage;
    std::uint32_t entry = CompoundDirectory::c_rootEntry; // in the file's directory
    std::shared_ptr<const ChildIndex> children;           // a storage's elements
};

// A node for `input`, directory entry `entry` of `file`. A storage's
// elements are listed and matched with the directory once, here; a storage
// whose elements libgsf sees otherwise than the directory, or an element of
// the other kind than the directory's: STG_E_DOCFILECORRUPT.
HRESULT MakeNode(const std::shared_ptr<ReaderFile>& file, GsfRef<GsfInput> input, std::string name, ElementKind kind,
                 std::uint32_t entry, std::shared_ptr<ReaderNode>& node);

// The kind of a child libgsf handed out: compound-file storages are infiles
// that know their children, streams answer -1.
ElementKind KindOf(GsfInput* input);

} // namespace platform::storage::detail
