/*
 * Stores the folder of a chosen path through whichever configuration setter the caller passes as a
 * member pointer.
 */
#include "app/patient/StoreChosenFolder.h"

#include "VelOrviaData/VelOrviaDataTypes.h"
#include "app/patient/FolderOfPath.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"

void StoreChosenFolder(const S_APP_CONTEXT* context, VELORVIADATALib::ISysConfig& config, PutFolder put,
                       const std::string& path, const char* what)
{
    const HRESULT hr = (config.*put)(platform::com::Bstr(FolderOfPath(path)).Get());
    // A database refusal is only logged, and the caller carries on; other results go to CheckHr. A
    // null context still logs, just without an error module.
    if (hr == VELORVIADATALib::E_ODT_DATABASE_ERR) {
        const std::string line = std::string(what) + " refused: the folder chosen is not kept for the next start";
        LogError(hr, line.c_str(), context ? context->hErrorModule : nullptr);
        return;
    }
    platform::com::CheckHr(hr, (std::string(what) + " failed").c_str());
}
