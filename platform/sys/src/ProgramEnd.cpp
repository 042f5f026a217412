#include "platform/sys/ProgramEnd.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>

namespace platform::sys {

namespace {

struct EndPipe {
    int ends[2] = {-1, -1};
    EndPipe()
    {
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) ends[0] = ends[1] = -1;
    }
    // Kept open to the process's end: waiters may still poll it then.
};

EndPipe& Pipe()
{
    static EndPipe pipe;
    return pipe;
}

std::atomic<bool> announced{false};

} // namespace

void AnnounceProgramEnd()
{
    if (announced.exchange(true)) return;
    // One byte, never read: the descriptor stays readable from now on.
    if (Pipe().ends[1] >= 0) (void)!::write(Pipe().ends[1], "E", 1);
}

bool ProgramEndAnnounced() { return announced.load(); }

int ProgramEndDescriptor() { return Pipe().ends[0]; }

} // namespace platform::sys
