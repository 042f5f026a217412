#pragma once
// What a file's mode and group are on media that keep them and on those
// that keep none (FAT, some FUSE file systems and shares). Paths are UTF-8.
// SetNewFileMode (Files.h) gives a new file the mode this process gives.
#include "platform/sys/WinError.h"

#include <string>

namespace platform::sys {

// Whether a file system that refused a change of a file's mode, owner or
// links with the errno `err` keeps no such thing: FAT refuses with EPERM, a
// FUSE file system whose server has no such call answers ENOSYS, a share
// EOPNOTSUPP. Every caller asks this one answer, so that a medium counts the
// same everywhere. (EPERM is also what a change this user may not make
// gets: what the caller needs of the file is then asked of the file.)
bool FileSystemKeepsNone(int err);

// Gives `path`, a file made to replace `replaced`, the mode and the group
// of the file it replaces, whatever this process's umask, so that whoever
// could open that one (another user of the computer too) opens this one;
// its owner may always read and write it. The group is given where this
// user may give it; where it may not, the group gets nothing (its bits
// would go to this user's own group). Where `replaced` is not there, the
// file gets the mode a new file gets (SetNewFileMode). The file seam is
// asked first (FileOperation::SetMode); a file system that keeps no modes
// is answered as SetNewFileMode answers it.
DWORD SetReplacingFileMode(const std::string& path, const std::string& replaced);

} // namespace platform::sys
