#pragma once
// What every handle of one open compound file shares: the locked file
// descriptor and libgsf's reader over it; and one open element.
#include <memory>
#include <string>

#include <gsf/gsf-infile.h>
#include <gsf/gsf-input.h>

#include "GsfLibrary.h"
#include "platform/com/HResult.h"
#include "platform/storage/StorageTypes.h"

namespace platform::storage::detail {

class ReaderFile {
public:
    ~ReaderFile();

    // Opens, locks and checks the file; the root storage goes to `root`.
    HRESULT Open(const std::string& path, Sharing sharing, GsfRef<GsfInput>& root);

    // The code for a read that libgsf could not do: STG_E_READFAULT when the
    // medium itself fails, else STG_E_DOCFILECORRUPT (the file points past
    // its end or at nonsense).
    HRESULT ReadFailure() const;

private:
    int fd_ = -1;
    GsfRef<GsfInput> source_;
};

struct ReaderNode {
    std::shared_ptr<ReaderFile> file;
    GsfRef<GsfInput> input;
    std::string name;
    ElementKind kind = ElementKind::Storage;
};

// The kind of a child libgsf handed out: compound-file storages are infiles
// that know their children, streams answer -1.
ElementKind KindOf(GsfInput* input);

} // namespace platform::storage::detail
