#pragma once
// The cheap looks at a file before anything of it is copied or digested:
// whether its first 512 bytes are a compound file's header, and whether its
// tables and directory are sound. Both read the file in place, through one
// open descriptor, and cost what the tables hold: a large file of anything
// else, or one whose directory names sectors it does not hold, is refused
// without its bytes being read.
#include "platform/com/HResult.h"

namespace platform::storage {

// S_OK when the regular file open as `fd` holds at least a header and starts
// with the compound file's signature; STG_E_INVALIDHEADER when it does not;
// the errno's code when it cannot be read.
HRESULT CheckCompoundHeader(int fd);

// The header, then the tables and the directory as the reader checks them at
// its open: S_OK, STG_E_INVALIDHEADER, STG_E_DOCFILECORRUPT (also for a file
// whose tables would need more memory than there is), or the errno's code.
// A file changed in place meanwhile may be judged by a mix of its states:
// the verdict is for settling early, the reader's own check (of its copy)
// is the one that counts.
HRESULT CheckCompoundFile(int fd);

} // namespace platform::storage
