#pragma once
// The share's client drops its connection and reconnects by itself, as a
// share mounted to reconnect does, for every kind of handle the process
// holds: from DropHandlesUnder on, each file under the folder that the
// process opened before (the database engine's, a marker's, a lock file's)
// answers each read, write, flush and cut with the errno given, until it is
// closed; files opened anew by their names answer, and locks hold (they
// are this workstation's own). Link beacon_testing_note_faults: it stands
// in front of the C library's read, write, pread, pwrite, fsync, fdatasync,
// ftruncate and close.
#include <functional>
#include <string>

namespace beacon::testing {

void DropHandlesUnder(const std::string& folder, int error);
// Every handle answers again.
void EndHandleDrops();

// Called before each call the stand-ins pass on for a file under `folder`
// (an open by its name, a read, write, flush or cut on a handle), so that a
// test drops the handles at any of them. Process-wide; set for a scope.
class ScopedHandleCalls {
public:
    ScopedHandleCalls(const std::string& folder, std::function<void()> hook);
    ~ScopedHandleCalls();
    ScopedHandleCalls(const ScopedHandleCalls&) = delete;
    ScopedHandleCalls& operator=(const ScopedHandleCalls&) = delete;
};

namespace detail {

// For the stand-ins: whether a call on `fd` is answered with the drop's
// errno (set in errno); that `fd` was opened as `path`, or closed.
bool HandleDropped(int fd);
void HandleOpened(int fd, const char* path);
void HandleClosed(int fd);

} // namespace detail

} // namespace beacon::testing
