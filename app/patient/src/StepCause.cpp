#include "app/patient/StepCause.h"

#include "VelImportExport/ImxErrors.h"
#include "VelOrviaData/VelOrviaDataTypes.h"
#include "platform/sys/Files.h"
#include "platform/sys/WinError.h"

namespace {

DWORD CauseOfCode(HRESULT code)
{
    if (code == VELORVIADATALib::E_ODT_DISK_FULL || code == STG_E_MEDIUMFULL) return ERROR_DISK_FULL;
    if (code == VELORVIADATALib::E_ODT_ACCESS_DENIED || code == VELIMPORTEXPORTLib::E_IMX_ACCESS_DENIED)
        return ERROR_ACCESS_DENIED;
    return 0;
}

} // namespace

DWORD StepCause(const platform::db::FailureWatch& watch, HRESULT code)
{
    const DWORD noted = watch.fileCause();
    return noted ? noted : CauseOfCode(code);
}

DWORD PlaceCause(DWORD cause, const std::string& place, Use use)
{
    if (cause == ERROR_DISK_FULL || cause == ERROR_SHARING_VIOLATION || place.empty()) return cause;
    // Also when a folder on the way is gone.
    if (platform::sys::CheckFile(place) == ERROR_FILE_NOT_FOUND) return ERROR_PATH_NOT_FOUND;
    if (use == Use::Written && platform::sys::CheckFolderWritable(place) == ERROR_WRITE_PROTECT)
        return ERROR_WRITE_PROTECT;
    return cause;
}
