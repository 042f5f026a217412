#pragma once
// Telling the clinic that what it asked to store was not stored, and why:
// a full disk, a database another program holds, or any other failure to
// write the database, each in words of its own. The cause is a Windows error
// number as platform::db::causeOf gives it (0: none known, the database
// refused it otherwise: told without a cause). UI thread only.
#include <cstdint>

#include "platform/sys/WinTypes.h"

class QWidget;

namespace not_stored {

// What was not stored: a change the clinic made through the screens, or the
// readings of a meter download (which the meter still holds).
enum class What { Change, Download };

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

// The message telling that `what` was not stored for `cause`.
std::uint32_t Message(What what, DWORD cause);
// Shows it over `parent` (error icon, Continue).
void Tell(QWidget* parent, What what, DWORD cause);

} // namespace not_stored
