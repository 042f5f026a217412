#include "platform/db/DbError.h"

#include <sqlite3.h>

#include "platform/sys/WinError.h"

namespace platform::db {

bool isDiskFull(const DbError& error)
{
    return (error.nativeError() & 0xFF) == SQLITE_FULL || error.systemError() == ERROR_DISK_FULL ||
           error.systemError() == ERROR_HANDLE_DISK_FULL;
}

} // namespace platform::db
