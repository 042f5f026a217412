/*
 * Turns a failed step into a Win32 error code: a cause noted by the watch wins, and the HRESULT is
 * consulted only when that is 0.
 */
#include "app/patient/StepCause.h"

#include "VelImportExport/ImxErrors.h"
#include "VelOrviaData/VelOrviaDataTypes.h"
#include "platform/sys/WinError.h"

namespace {

DWORD CauseOfCode(HRESULT code)
{
    if (code == VELORVIADATALib::E_ODT_DISK_FULL || code == STG_E_MEDIUMFULL) return ERROR_DISK_FULL;
    if (code == VELORVIADATALib::E_ODT_ACCESS_DENIED || code == VELIMPORTEXPORTLib::E_IMX_ACCESS_DENIED)
        return ERROR_ACCESS_DENIED;
    // Any other code gives 0, no cause known.
    return 0;
}

} // namespace

DWORD StepCause(const platform::db::FailureWatch& watch, HRESULT code)
{
    const DWORD noted = watch.fileCause();
    return noted ? noted : CauseOfCode(code);
}
