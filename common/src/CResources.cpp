// Satellite bundle loader.
#include "VelUtilities/CResources.h"

#include "VelUtilities/ExResources.h"
#include "VelUtilities/GenErrors.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/locale/Locale.h"

#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The locale whose bundles every module ships complete.
constexpr unsigned long c_usEnglish = 1033;

// Logs, once per process for each missing bundle, that its module runs in
// English.
void LogEnglishFallback(const std::string& missing, const std::string& english)
{
    static std::mutex mutex;
    static std::set<std::string> logged;
    {
        std::lock_guard lock(mutex);
        // The insert fails for a path already logged. The lock covers only the set and is released
        // before the log is written.
        if (!logged.insert(missing).second) return;
    }
    const std::string message = fs::path(missing).filename().string() + " not found, using " +
                                fs::path(english).filename().string();
    WriteErrorLog("Resource error", message.c_str());
}

} // namespace

CResources::CResources() = default;

CResources::~CResources() { Free(); }

void CResources::Free() { bundle_.reset(); }

// Returns the code's length without its terminator, or 0 when the buffer is null or shorter than
// 7. The size is checked before the code is known, so the copy relies on codes of at most six
// characters.
int CResources::GetLanguageCode(unsigned long locale, char* buffer, int size)
{
    if (!buffer || size < 7) return 0;
    const char* code = platform::locale::LanguageCode(static_cast<platform::locale::LCID>(locale));
    std::strcpy(buffer, code);
    return static_cast<int>(std::strlen(code));
}

// Keeps the directory and swaps the extension: with the code XX, dir/Foo.dll gives dir/FooXX.rcc.
std::string CResources::SatellitePath(const std::string& modulePath, unsigned long locale)
{
    fs::path path(modulePath);
    path.replace_filename(path.stem().string() +
                          platform::locale::LanguageCode(static_cast<platform::locale::LCID>(locale)) + ".rcc");
    return path.string();
}

// Drops the current bundle first, so a pointer from an earlier call is no longer valid and a
// failed load leaves none. The returned bundle stays owned by this object. Failures are thrown as
// ExResources, with a separate code for a module without a name, a missing module and a bundle
// that does not load.
const platform::locale::SatelliteBundle* CResources::Load(unsigned long locale, HINSTANCE owner)
{
    Free();
    if (!owner) throw ExResources(E_GEN_MODULE_NAME_FAILED);
    const std::string modulePath = platform::sys::ModuleFileName(owner);
    if (modulePath.empty()) throw ExResources(E_GEN_MODULE_NAME_FAILED);
    std::error_code ec;
    // With the error_code overload a file-system error counts as a missing module instead of
    // throwing its own exception.
    if (!fs::exists(modulePath, ec)) throw ExResources(E_GEN_MODULE_NOT_FOUND);
    bundle_ = LoadBundle(modulePath, locale);
    if (!bundle_) throw ExResources(E_GEN_RESOURCE_LOAD_FAILED);
    return bundle_.get();
}

std::unique_ptr<platform::locale::SatelliteBundle> CResources::LoadBundle(const std::string& modulePath,
                                                                          unsigned long locale)
{
    const std::string path = SatellitePath(modulePath, locale);
    const std::string english = SatellitePath(modulePath, c_usEnglish);
    std::error_code ec;
    // A bundle that is there but damaged is the load failure, not hidden behind English.
    if (path == english || fs::exists(path, ec)) return platform::locale::SatelliteBundle::Load(path);
    auto bundle = platform::locale::SatelliteBundle::Load(english);
    // The fallback is logged only if English really loaded. Otherwise the null result makes Load
    // throw.
    if (bundle) LogEnglishFallback(path, english);
    return bundle;
}
