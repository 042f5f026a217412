/*
 * Holds the module's one locale and its resources in a function-local static, made at first use
 * and shared by all callers.
 */
#include "server/CModuleLocale.h"

#include "VelUtilities/CResources.h"
#include "VelUtilities/ExResources.h"
#include "data/common/MptErrors.h"
#include "platform/sys/Library.h"

namespace MetaPatient {

namespace {

struct ModuleLanguage {
    std::uint32_t locale = 0;
    CResources resources; // kept until the module unloads
};

ModuleLanguage& Language()
{
    static ModuleLanguage language;
    return language;
}

} // namespace

HRESULT CModuleLocale::SetLocale(std::uint32_t locale)
{
    ModuleLanguage& language = Language();
    if (language.locale != 0) return locale == language.locale ? S_OK : E_MPT_LOCALE_MISMATCH;
    // Set before the load, so a failed load keeps the locale; the same locale given again then
    // returns S_OK without another load.
    language.locale = locale;
    try {
        language.resources.Load(locale, platform::sys::ThisModule());
        return S_OK;
    } catch (const ExResources& e) {
        return e.GetCode();
    }
}

// Points into the static itself, so an address fetched before SetLocale shows the locale once it
// is set.
const std::uint32_t* CModuleLocale::Locale() { return &Language().locale; }

} // namespace MetaPatient
