#pragma once
// An exclusive lock on the whole of an open file (flock), as the database
// layer holds its lock file while the broker is open. Another open file
// description of the same file, in this process or another on this machine,
// is refused it while it lasts.
//
// On a share whose client keeps such locks to itself (sshfs, NFS without its
// lock service, SMB without byte-range locks) the lock reaches no other
// workstation. Tests stand in for that with the environment variable
// BEACON_TEST_LOCKS_PER_PROCESS: when set, each process's locks reach that
// process only.
namespace platform::sys {

// 0 when the lock is had at once; EWOULDBLOCK while another holds it; else
// why it could not be taken (an errno).
int TryLockWholeFile(int fd);
// Lets go of the lock taken on `fd`; before `fd` is closed.
void UnlockWholeFile(int fd);

} // namespace platform::sys
