/*
 * Registers the backup and restore object with the module's resource and sets the object's own
 * language, running the locale change inside MethodShell under the method's name.
 */
#include "CoBackupRestore.h"

#include "ComHelpers.h"
#include "VelUtilities/Registration.h"

namespace OrviaData {

HRESULT CoBackupRestore::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 263, registering);
}

CoBackupRestore::CoBackupRestore()
    : locale_({nullptr, "Resources exception error in CoBackupRestore::SetLocale()", S_OK})
{
}

HRESULT CoBackupRestore::SetLocale(std::uint32_t locale)
{
    return MethodShell("CoBackupRestore::SetLocale()", [&] { return locale_.SetLocale(locale); });
}

} // namespace OrviaData
