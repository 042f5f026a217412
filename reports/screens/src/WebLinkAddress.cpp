/*
 * Reads one link's address from the machine-wide registry: first the numbered subkey, then its
 * value.
 */
#include "reports/screens/src/WebLinkAddress.h"

#include "VelUtilities/GenErrors.h"
#include "platform/registry/RegKey.h"

namespace {

constexpr const char* kWebLinksKey = "Software\\Corvane\\Beacon\\CurrentVersion\\WebLinks";
constexpr const char* kUrlValue = "URL";

} // namespace

HRESULT ReadWebLinkAddress(int n, std::string& address)
{
    platform::registry::RegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, std::string(kWebLinksKey) + "\\" + std::to_string(n), KEY_READ) != ERROR_SUCCESS)
        return E_GEN_KEY_FAILED_OPEN;
    // The value is read into a local first, so a failing query leaves the caller's address as it
    // was.
    std::string value;
    if (key.QueryString(kUrlValue, value) != ERROR_SUCCESS) return E_GEN_VALUE_QUERY_FAILED;
    address = std::move(value);
    return S_OK;
}
