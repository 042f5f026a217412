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

// Gives `path`, a file made to replace `replaced`, the owner, the group and
// the mode of the file it replaces, whatever this process's umask, so that
// whoever could open that one (another user of the computer too) opens
// this one, and nobody more; its owner may always read and write it. The
// owner and the group are given where this user may give them (only the
// superuser gives a file away; a user gives only a group of its own).
// Where they are not, the file's group and its others each get only what
// every account that may now fall among them could do with `replaced`: the
// members of the file's group were `replaced`'s others or of its group, and
// `replaced`'s owner may be among either (0666 stays 0666, 0664 becomes
// 0644, 0660 and 0606 become 0600: the others of a group shut out are shut
// out too, rather than that group let in). Where
// `replaced` is not there, the file gets the mode a new file gets
// (SetNewFileMode). The file seam is asked first (FileOperation::SetMode);
// a file system that keeps no modes is answered as SetNewFileMode answers it.
DWORD SetReplacingFileMode(const std::string& path, const std::string& replaced);

// Gives `path`, a file this process made beside `beside` that whoever may
// read `beside` must read too, read and write for its owner and read for
// them, whatever the umask: `beside`'s owner and group where this user may
// give them, and where not, read for a class only where every account in
// it could read `beside` (as SetReplacingFileMode). Nothing is changed when
// `beside` is not there, nor on a file system that keeps no modes (everyone
// reads there already). Not asked of the file seam.
DWORD SetReadableBesideMode(const std::string& path, const std::string& beside);

} // namespace platform::sys
