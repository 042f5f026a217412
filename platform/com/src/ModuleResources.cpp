/*
 * Finds a resource by type and id in the table a module exports; `data` becomes a view of the
 * table's bytes, not a copy.
 */
#include "platform/com/ModuleResources.h"

#include <cstring>
#include <strings.h>

namespace platform::com {

HRESULT FindModuleResource(HMODULE module, std::string_view type, unsigned id, std::string_view& data)
{
    sys::Library library;
    if (!library.Attach(module ? module : sys::ExecutableModule()))
        return HRESULT_FROM_WIN32(ERROR_RESOURCE_DATA_NOT_FOUND);
    auto table = library.Function<BeaconModuleResourcesFn>("BeaconModuleResources");
    if (!table) return HRESULT_FROM_WIN32(ERROR_RESOURCE_DATA_NOT_FOUND);
    bool typeSeen = false;
    for (const BeaconResource* r = table(); r && r->type; ++r) {
        // The length is compared first because `type` need not be null-terminated and strncasecmp
        // alone would accept a prefix.
        if (type.size() != std::strlen(r->type) || ::strncasecmp(r->type, type.data(), type.size()) != 0) continue;
        // Lets the error tell a missing id from a missing type.
        typeSeen = true;
        if (r->id == id) {
            data = std::string_view(r->data, r->size);
            return S_OK;
        }
    }
    return HRESULT_FROM_WIN32(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
}

} // namespace platform::com
