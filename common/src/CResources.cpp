// Satellite bundle loader.
#include "VelUtilities/CResources.h"

#include "VelUtilities/ExResources.h"
#include "VelUtilities/GenErrors.h"
#include "platform/locale/Locale.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

CResources::CResources() = default;

CResources::~CResources() { Free(); }

void CResources::Free() { bundle_.reset(); }

int CResources::GetLanguageCode(unsigned long locale, char* buffer, int size)
{
    if (!buffer || size < 7) return 0;
    const char* code = platform::locale::LanguageCode(static_cast<platform::locale::LCID>(locale));
    std::strcpy(buffer, code);
    return static_cast<int>(std::strlen(code));
}

std::string CResources::SatellitePath(const std::string& modulePath, unsigned long locale)
{
    fs::path path(modulePath);
    path.replace_filename(path.stem().string() +
                          platform::locale::LanguageCode(static_cast<platform::locale::LCID>(locale)) + ".rcc");
    return path.string();
}

const platform::locale::SatelliteBundle* CResources::Load(unsigned long locale, HINSTANCE owner)
{
    Free();
    if (!owner) throw ExResources(E_GEN_MODULE_NAME_FAILED);
    const std::string modulePath = platform::sys::ModuleFileName(owner);
    if (modulePath.empty()) throw ExResources(E_GEN_MODULE_NAME_FAILED);
    std::error_code ec;
    if (!fs::exists(modulePath, ec)) throw ExResources(E_GEN_MODULE_NOT_FOUND);
    bundle_ = platform::locale::SatelliteBundle::Load(SatellitePath(modulePath, locale));
    if (!bundle_) throw ExResources(E_GEN_RESOURCE_LOAD_FAILED);
    return bundle_.get();
}
