/*
 * Keeps one process-wide set of texts: the first Load that succeeds fixes the language for every
 * later one.
 */
#include "reports/standin/CStandInTexts.h"

#include "VelUtilities/ExResources.h"
#include "VelUtilities/GenErrors.h"

#include <exception>

CStandInTexts& CStandInTexts::Module()
{
    static CStandInTexts texts;
    return texts;
}

HRESULT CStandInTexts::Load(unsigned long locale)
{
    if (IsLoaded()) return S_OK;
    try {
        resources_.Load(locale, platform::sys::ThisModule());
    } catch (const ExResources& e) {
        return e.GetCode();
    } catch (const std::exception&) {
        return E_GEN_RESOURCE_LOAD_FAILED; // a file-system failure while looking
    }
    return S_OK;
}

std::string CStandInTexts::String(std::uint32_t id) const
{
    const platform::locale::SatelliteBundle* bundle = resources_.Get();
    // An id the bundle lacks and a call before any successful Load both give an empty string, so
    // callers cannot tell them apart.
    return bundle ? bundle->FindString(id).value_or(std::string()) : std::string();
}
