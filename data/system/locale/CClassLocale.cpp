/*
 * Fixes a language on first use, loads its text bundle and hands out lookups into it.
 */
#include "locale/CClassLocale.h"

#include "VelUtilities/ExResources.h"
#include "platform/locale/Locale.h"
#include "platform/sys/Library.h"
#include "server/ComHelpers.h"

namespace OrviaData {

HRESULT CClassLocale::SetLocale(std::uint32_t locale)
{
    if (locale_ != 0) return locale == locale_ ? S_OK : VELORVIADATALib::E_ODT_LOCALE_MISMATCH;
    try {
        // A bundle kept from an earlier language serves again only for the same locale.
        resources_.Load(locale, platform::sys::ThisModule());
        // Set only after Load has returned, so a failed load leaves no language in force and
        // SetLocale can be tried again.
        locale_ = locale;
        return S_OK;
    } catch (const ExResources& e) {
        WriteLogLine(failure_.code ? failure_.code : HexCode(e.GetCode()), failure_.message);
        return failure_.result != S_OK ? failure_.result : e.GetCode();
    }
}

void CClassLocale::Reset(bool freeSatellite)
{
    locale_ = 0;
    if (freeSatellite) resources_.Free();
}

TextLookup CClassLocale::Texts() const
{
    const platform::locale::SatelliteBundle* bundle = resources_.Get();
    if (!bundle) return {};
    // The lookup keeps a bare pointer to the bundle and must not be used after Reset(true) has
    // unloaded it.
    return [bundle](std::uint32_t id) { return bundle->FindString(id); };
}

std::string UserDecimalSeparator()
{
    std::string separator = platform::locale::GetLocaleInfo(platform::locale::UserDefaultLocale(),
                                                            platform::locale::LocaleItem::DecimalSeparator);
    // An empty answer falls back to a point, so number texts always get a separator.
    return separator.empty() ? "." : separator;
}

} // namespace OrviaData
