#include "platform/legacydb/EngineCodes.h"

namespace platform::legacydb {

std::string EngineErrorText(int code)
{
    switch (code) {
    case kErrEndOfFile: return "At end of table.";
    case kErrKeyViolation: return "Key violation.";
    case kErrInvalidHandle: return "Invalid handle to the function.";
    case kErrUnknownDatabase: return "Unknown database.";
    case kErrNoSuchTable: return "Table does not exist.";
    case kErrLocked: return "Record locked by another user.";
    case kErrDirectoryBusy: return "Directory is busy.";
    case kErrNotSupported: return "Not supported for this kind of database.";
    case kErrStatement: return "Invalid statement.";
    case kErrInvalidValue: return "Invalid field value.";
    default: return "";
    }
}

} // namespace platform::legacydb
