#pragma once
// Backup of the database while it is open and in use: a consistent copy
// through the database's online backup, never a raw copy of a file that is
// being written.
#include <string>

#include "platform/com/HResult.h"

namespace OrviaData {

class CDatabaseBackup {
public:
    // Writes the copy to `target` (a file there is replaced only by a whole
    // copy). The database's path comes from the access broker (its failure
    // is returned); a file failure is logged and answered by FileErrorCode.
    // A target that is the database, its lock file or a journal or log the
    // database engine keeps beside the database, however spelt, is refused
    // as a file in use (error 32) and nothing is written. Before the copy
    // is begun a note (platform::sys::StepNote) names what it writes beside
    // the target, so that what a backup cut off left there goes at the next
    // backup, to whatever name, or at the next start.
    static HRESULT Backup(const std::string& target);
    // Removes what backups cut off left, as their notes name (and an
    // earlier form's note beside the database); what cannot go yet is
    // logged and waits for the next time. A backup that runs keeps its own.
    static void RemoveLeftByCutBackups();
};

} // namespace OrviaData
