#pragma once
// Resources a module carries in its own code, found by type and numeric id
// (registrar scripts are resources of type "REGISTRY").
//
// A module exports one table with C linkage, BeaconModuleResources, ending
// with a null type. The build writes it: in CMake,
//   beacon_module_resources(VelDBAccess REGISTRY 101 resources/CoDatabaseAccess.rgs)
// turns the listed files into a generated source of the target. A program
// whose resources must be found by others links with ENABLE_EXPORTS.
#include "platform/com/HResult.h"
#include "platform/sys/Library.h"

#include <cstddef>
#include <string_view>

struct BeaconResource {
    const char* type;
    unsigned id;
    const char* data;
    std::size_t size;
};

extern "C" {
using BeaconModuleResourcesFn = const BeaconResource* (*)();
}

namespace platform::com {

// The resource `type`/`id` of a loaded module (null: the program). Failures:
// HRESULT_FROM_WIN32(ERROR_RESOURCE_DATA_NOT_FOUND) when the module has no
// table, ERROR_RESOURCE_TYPE_NOT_FOUND when it has no resource of that type,
// ERROR_RESOURCE_NAME_NOT_FOUND when the id is missing.
HRESULT FindModuleResource(HMODULE module, std::string_view type, unsigned id, std::string_view& data);

} // namespace platform::com
