#include "VelUtilities/NotStored.h"

#include "VelUtilities/CDlgOrvMessage.h"
#include "platform/sys/WinError.h"

namespace not_stored {

std::uint32_t Message(What what, DWORD cause)
{
    const bool download = what == What::Download;
    switch (cause) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return download ? MSG_DOWNLOAD_DISK_FULL : MSG_CHANGE_DISK_FULL;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return download ? MSG_DOWNLOAD_DATABASE_HELD : MSG_CHANGE_DATABASE_HELD;
    case 0: return download ? MSG_DOWNLOAD_NOT_STORED : MSG_CHANGE_NOT_STORED;
    default: return download ? MSG_DOWNLOAD_NOT_WRITTEN : MSG_CHANGE_NOT_WRITTEN;
    }
}

void Tell(QWidget* parent, What what, DWORD cause)
{
    CDlgOrvMessage(parent).DoModal(Message(what, cause), CDlgOrvMessage::DLG_CONTINUE | CDlgOrvMessage::DLG_ICON_ERROR);
}

} // namespace not_stored
