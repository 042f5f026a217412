/*
 * Chooses and shows the message for a step whose data could not be stored. Of gives the row of
 * message ids for the step, Message picks one from that row by the system error, and Tell shows
 * it, with the system's own words added where the row calls for them. A cause that has no message
 * of its own in the row ends at the step's message for a failed write.
 */
#include "VelUtilities/NotStored.h"

#include "VelUtilities/CDlgOrvMessage.h"
#include "platform/db/RefusalLog.h"
#include "platform/sys/WinError.h"

namespace not_stored {

namespace {

// A step's messages by cause; 0 where the step tells that cause as a failed
// write. `worded`: its failed write names the cause in the system's words.
struct Messages {
    // Of fills these by position, so a change of order here has to be made in each of its rows as
    // well.
    std::uint32_t diskFull, held, notWritten, none, placeGone, writeProtected, denied;
    bool worded = true;
};

Messages Of(What what)
{
    switch (what) {
    case What::Change:
        return {MSG_CHANGE_DISK_FULL, MSG_CHANGE_DATABASE_HELD, MSG_CHANGE_NOT_WRITTEN, MSG_CHANGE_NOT_STORED, 0, 0, 0, false};
    case What::Download:
        return {MSG_DOWNLOAD_DISK_FULL, MSG_DOWNLOAD_DATABASE_HELD, MSG_DOWNLOAD_NOT_WRITTEN, MSG_DOWNLOAD_NOT_STORED,
                0, 0, 0, false};
    case What::Backup:
        return {MSG_BACKUP_DISK_FULL, MSG_BACKUP_DATABASE_HELD, MSG_BACKUP_NOT_WRITTEN, MSG_BACKUP_FAILED,
                MSG_BACKUP_PLACE_GONE, MSG_BACKUP_WRITE_PROTECTED, MSG_WRITE_FAILED};
    case What::Restore:
        return {MSG_RESTORE_DISK_FULL, MSG_RESTORE_DATABASE_HELD, MSG_RESTORE_NOT_WRITTEN, MSG_RESTORE_FAILED,
                MSG_RESTORE_PLACE_GONE, 0, MSG_WRITE_FAILED};
    case What::Export:
        return {MSG_EXPORT_DISK_FULL, MSG_EXPORT_DATABASE_HELD, MSG_EXPORT_NOT_WRITTEN, MSG_EXPORT_FAILED,
                MSG_EXPORT_PLACE_GONE, MSG_EXPORT_WRITE_PROTECTED, MSG_WRITE_FAILED};
    case What::Print:
        // No database of its own: another program's lock is a failed write too.
        return {MSG_PRINT_DISK_FULL, MSG_PRINT_NOT_WRITTEN, MSG_PRINT_NOT_WRITTEN, MSG_PRINT_FAILED,
                MSG_PRINT_PLACE_GONE, MSG_PRINT_WRITE_PROTECTED, MSG_WRITE_FAILED};
    // Import takes the row after the switch, which also answers for a value that matches no case.
    case What::Import: break;
    }
    return {MSG_IMPORT_DISK_FULL, MSG_IMPORT_DATABASE_HELD, MSG_IMPORT_NOT_WRITTEN, MSG_IMPORT_FAILED, 0, 0, 0};
}

} // namespace

std::uint32_t Message(What what, DWORD cause)
{
    const Messages messages = Of(what);
    // Stays 0 when the row has no message for the cause. A write-protected place during Restore,
    // for example, has 0 in its row and so ends at MSG_RESTORE_NOT_WRITTEN.
    std::uint32_t told = 0;
    switch (cause) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return messages.diskFull;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return messages.held;
    // No error code is known, so the step's general message is used, which names no cause.
    case 0: return messages.none;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_NOT_READY: told = messages.placeGone; break;
    case ERROR_WRITE_PROTECT: told = messages.writeProtected; break;
    // The same message for every step, outside the rows.
    case platform::db::kNotProvenCause: return MSG_DATABASE_NOT_PROVEN;
    case ERROR_ACCESS_DENIED: told = messages.denied; break;
    default: break;
    }
    return told ? told : messages.notWritten;
}

std::string Words(DWORD cause)
{
    // The closing full stop and blanks are removed, so "Access is denied. " can stand inside a
    // sentence of the message.
    std::string text = platform::sys::Win32ErrorText(cause);
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
    return text;
}

void Tell(QWidget* parent, What what, DWORD cause)
{
    const std::uint32_t message = Message(what, cause);
    const Messages messages = Of(what);
    std::vector<std::string> inserts;
    // Compares message ids, not causes: a lock during Print also leads to MSG_PRINT_NOT_WRITTEN
    // and so needs the insert as well.
    if (messages.worded && message == messages.notWritten) inserts.push_back(Words(cause));
    CDlgOrvMessage(parent).DoModal(message, CDlgOrvMessage::DLG_CONTINUE | CDlgOrvMessage::DLG_ICON_ERROR, inserts);
}

} // namespace not_stored
