/*
 * Loads a locale's resource bundle for the program at a given path and keeps it; a failed step
 * raises ExResources.
 */
#include "app/CMFCResources.h"

#include "VelUtilities/CResources.h"
#include "VelUtilities/ExResources.h"
#include "VelUtilities/GenErrors.h"
#include "platform/sys/Files.h"

const platform::locale::SatelliteBundle* CMFCResources::Load(unsigned long locale, const std::string& programPath)
{
    Free();
    if (programPath.empty()) throw ExResources(E_GEN_MODULE_NAME_FAILED);
    if (!platform::sys::FileExists(programPath)) throw ExResources(E_GEN_MODULE_NOT_FOUND);
    bundle_ = CResources::LoadBundle(programPath, locale);
    if (!bundle_) throw ExResources(E_GEN_RESOURCE_LOAD_FAILED);
    // The pointer is borrowed: bundle_ still owns the bundle, so a later Load ends its use.
    return bundle_.get();
}
