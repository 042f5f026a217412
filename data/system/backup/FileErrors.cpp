#include "backup/FileErrors.h"

#include <string>

#include "VelOrviaData/VelOrviaDataTypes.h"
#include "platform/db/DbError.h"
#include "platform/sys/WinError.h"
#include "server/ComHelpers.h"

namespace OrviaData {

using namespace VELORVIADATALib;

HRESULT FileErrorCode(DWORD error)
{
    switch (error) {
    case ERROR_DISK_FULL: return E_ODT_DISK_FULL;
    case ERROR_ACCESS_DENIED: return E_ODT_ACCESS_DENIED;
    default: return E_ODT_FILE_ERR;
    }
}

HRESULT ReportFileError(DWORD error, FileFunction function, const char* message)
{
    const char* name = function == FileFunction::CopyFile ? "CopyFile" : "MoveFile";
    WriteLogLine("Error = " + std::to_string(error) + " - (Win32 error value returned from " + name + "() function)",
                 message);
    // The code keeps three causes apart; the caller tells the clinic the one the file call met.
    platform::db::noteFileFailure(error);
    return FileErrorCode(error);
}

} // namespace OrviaData
