// Satellite bundle loader.
#include "VelUtilities/CResources.h"

#include "VelUtilities/ExResources.h"
#include "VelUtilities/GenErrors.h"
#include "platform/locale/Locale.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

CResources::CResources() = default;

CResources::~CResources() { Free(); }

void CResources::Free() { bundle_.reset(); }

std::string CResources::ModulePath(const void* address)
{
    Dl_info info{};
    if (!address || dladdr(address, &info) == 0 || !info.dli_fname || !*info.dli_fname)
        return {};
    std::string path = info.dli_fname;
    // The program itself is reported by the name it was started with.
    if (path.find('/') == std::string::npos) {
        std::error_code ec;
        path = fs::read_symlink("/proc/self/exe", ec).string();
        if (ec)
            return {};
    }
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    return ec ? std::string{} : absolute.string();
}

int CResources::GetLanguageCode(unsigned long locale, char* buffer, int size)
{
    if (!buffer || size < 7)
        return 0;
    const char* code = platform::LanguageCode(static_cast<platform::LCID>(locale));
    std::strcpy(buffer, code);
    return static_cast<int>(std::strlen(code));
}

std::string CResources::SatellitePath(const std::string& modulePath, unsigned long locale)
{
    fs::path path(modulePath);
    path.replace_filename(path.stem().string() + platform::LanguageCode(static_cast<platform::LCID>(locale)) + ".rcc");
    return path.string();
}

const platform::SatelliteBundle* CResources::Load(unsigned long locale, const void* ownerModule)
{
    Free();
    if (!ownerModule)
        throw ExResources(E_GEN_MODULE_NAME_FAILED);
    const std::string modulePath = ModulePath(ownerModule);
    if (modulePath.empty())
        throw ExResources(E_GEN_MODULE_NAME_FAILED);
    std::error_code ec;
    if (!fs::exists(modulePath, ec))
        throw ExResources(E_GEN_MODULE_NOT_FOUND);
    bundle_ = platform::SatelliteBundle::Load(SatellitePath(modulePath, locale));
    if (!bundle_)
        throw ExResources(E_GEN_RESOURCE_LOAD_FAILED);
    return bundle_.get();
}
