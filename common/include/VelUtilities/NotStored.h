#pragma once
// Telling the clinic that what it asked to store was not stored, and why:
// a full disk, a database another program holds, or any other failure to
// write the database, each in words of its own. The cause is a Windows error
// number as platform::db::causeOf gives it (0: none known, the database
// refused it otherwise: told without a cause). The steps that copy the data
// to a file or back (a backup, a restore, an export, an import) and a report
// printed to a file are told the same way, with two causes more that only a
// file of their own meets: its place gone (a stick pulled) and a
// write-protected medium. UI thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sys/WinTypes.h"

class QWidget;

namespace not_stored {

// What was not stored: a change the clinic made through the screens, the
// readings of a meter download (which the meter still holds), or the work
// of a step: a backup not made, a backup not restored, data not exported or
// not imported, a report not printed to its file.
enum class What { Change, Download, Backup, Restore, Export, Import, Print };

// Any step refused because the database file, opened anew after its share
// was mounted again, is not proven the one in use (platform::db::kNotProvenCause):
// the clinic starts Beacon again.
inline constexpr std::uint32_t MSG_DATABASE_NOT_PROVEN = 0x4F2F00EF;
// Messages of a change not stored, by cause.
inline constexpr std::uint32_t MSG_CHANGE_DISK_FULL = 0x4F2F00D0;
inline constexpr std::uint32_t MSG_CHANGE_DATABASE_HELD = 0x4F2F00D1;
inline constexpr std::uint32_t MSG_CHANGE_NOT_WRITTEN = 0x4F2F00D2;
inline constexpr std::uint32_t MSG_CHANGE_NOT_STORED = 0x4F2F00D6;
// Messages of a download not stored, by cause.
inline constexpr std::uint32_t MSG_DOWNLOAD_DISK_FULL = 0x4F2F00D3;
inline constexpr std::uint32_t MSG_DOWNLOAD_DATABASE_HELD = 0x4F2F00D4;
inline constexpr std::uint32_t MSG_DOWNLOAD_NOT_WRITTEN = 0x4F2F00D5;
inline constexpr std::uint32_t MSG_DOWNLOAD_NOT_STORED = 0x4F2F00D7;
// A file the location does not let this user write (any step).
inline constexpr std::uint32_t MSG_WRITE_FAILED = 0x4F2F003B;
// Messages of a backup not made, by cause (%1: the system's words).
inline constexpr std::uint32_t MSG_BACKUP_DISK_FULL = 0x4F2F0036;
inline constexpr std::uint32_t MSG_BACKUP_FAILED = 0x4F2F0039;
inline constexpr std::uint32_t MSG_BACKUP_WRITE_PROTECTED = 0x4F2F00A1;
inline constexpr std::uint32_t MSG_BACKUP_DATABASE_HELD = 0x4F2F00E0;
inline constexpr std::uint32_t MSG_BACKUP_NOT_WRITTEN = 0x4F2F00E1;
inline constexpr std::uint32_t MSG_BACKUP_PLACE_GONE = 0x4F2F00E2;
// Messages of a backup not restored, by cause.
inline constexpr std::uint32_t MSG_RESTORE_FAILED = 0x4F2F003A;
inline constexpr std::uint32_t MSG_RESTORE_DISK_FULL = 0x4F2F00E3;
inline constexpr std::uint32_t MSG_RESTORE_DATABASE_HELD = 0x4F2F00E4;
inline constexpr std::uint32_t MSG_RESTORE_NOT_WRITTEN = 0x4F2F00E5;
inline constexpr std::uint32_t MSG_RESTORE_PLACE_GONE = 0x4F2F00E6;
// Messages of data not exported, by cause.
inline constexpr std::uint32_t MSG_EXPORT_FAILED = 0x4F2F0037;
inline constexpr std::uint32_t MSG_EXPORT_DISK_FULL = 0x4F2F00E7;
inline constexpr std::uint32_t MSG_EXPORT_DATABASE_HELD = 0x4F2F00E8;
inline constexpr std::uint32_t MSG_EXPORT_NOT_WRITTEN = 0x4F2F00E9;
inline constexpr std::uint32_t MSG_EXPORT_PLACE_GONE = 0x4F2F00EA;
inline constexpr std::uint32_t MSG_EXPORT_WRITE_PROTECTED = 0x4F2F00EB;
// Messages of data not imported, by cause.
inline constexpr std::uint32_t MSG_IMPORT_FAILED = 0x4F2F0038;
inline constexpr std::uint32_t MSG_IMPORT_DISK_FULL = 0x4F2F00EC;
inline constexpr std::uint32_t MSG_IMPORT_DATABASE_HELD = 0x4F2F00ED;
inline constexpr std::uint32_t MSG_IMPORT_NOT_WRITTEN = 0x4F2F00EE;
// Messages of a report not printed to its file, by cause.
inline constexpr std::uint32_t MSG_PRINT_FAILED = 0x4F2F00F8;
inline constexpr std::uint32_t MSG_PRINT_DISK_FULL = 0x4F2F00F9;
inline constexpr std::uint32_t MSG_PRINT_NOT_WRITTEN = 0x4F2F00FA;
inline constexpr std::uint32_t MSG_PRINT_PLACE_GONE = 0x4F2F00FB;
inline constexpr std::uint32_t MSG_PRINT_WRITE_PROTECTED = 0x4F2F00FC;

// The message telling that `what` was not stored for `cause`.
std::uint32_t Message(What what, DWORD cause);
// The cause in the system's words, as a clause (no closing stop): the
// insert of a message that names a failed write.
std::string Words(DWORD cause);
// Shows it over `parent` (error icon, Continue).
void Tell(QWidget* parent, What what, DWORD cause);

} // namespace not_stored
