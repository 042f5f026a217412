// VelDrvHost: runs meter drivers apart from the program that uses them, so a
// driver that crashes ends this process only. Started by the driver host with
// its end of a socket pair as descriptor 3; answers one request at a time
// and ends when the host closes the socket. Descriptors it inherited besides
// 0..3 are closed first: a file the host had open (the exchange file with its
// lock, the database) must not stay open while the helper runs.
#include <filesystem>
#include <string>

#include "HelperSession.h"
#include "HelperWire.h"
#include "platform/sys/Descriptors.h"
#include "platform/sys/Library.h"

int main()
{
    constexpr int kHostSocket = 3;
    platform::sys::CloseDescriptorsFrom(kHostSocket + 1);
    const std::string binDir =
        std::filesystem::path(platform::sys::ModuleFileName(platform::sys::ExecutableModule())).parent_path().string();
    velcom32::HelperSession session(binDir, kHostSocket);
    std::string request;
    while (velcom32::ReceiveMessage(kHostSocket, request)) {
        std::string reply(1, static_cast<char>(velcom32::HelperFrame::Reply));
        reply += session.Handle(request);
        if (!velcom32::SendMessage(kHostSocket, reply)) {
            break;
        }
    }
    return 0;
}
