// The other process of the single-instance tests.
//   SingleInstanceHelper first <folder> <name>: takes the lock with a forward handler,
//     prints "owned" and waits (ten seconds at most) for a request to come
//     forward, then prints "forward" and ends.
//   SingleInstanceHelper second <folder> <name>: prints whether it got the lock,
//     whether the first has a window and whether it came forward.
#include "platform/sys/SingleInstance.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

using platform::sys::SingleInstance;

int main(int argc, char** argv)
{
    if (argc != 4) return 2;
    const std::string folder = argv[2];
    const std::string name = argv[3];
    if (std::strcmp(argv[1], "first") == 0) {
        SingleInstance instance(folder, name);
        if (!instance.Owned()) {
            std::printf("not owned\n");
            return 1;
        }
        std::atomic<bool> forward = false;
        instance.SetForwardHandler([&] { forward = true; });
        std::printf("owned\n");
        std::fflush(stdout);
        for (int i = 0; i < 1000 && !forward; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::printf(forward ? "forward\n" : "no request\n");
        return forward ? 0 : 3;
    }
    SingleInstance instance(folder, name);
    const bool window = SingleInstance::FirstHasWindow(folder, name);
    const bool forward = SingleInstance::AskFirstToComeForward(folder, name);
    std::printf("%s %s %s\n", instance.Owned() ? "owned" : "not-owned", window ? "window" : "no-window",
                forward ? "forward" : "no-forward");
    return 0;
}
