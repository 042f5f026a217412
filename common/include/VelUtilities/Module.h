#pragma once

namespace VelUtilities {
// The module's own name, as satellite bundles and registration use it.
const char* ModuleName();
} // namespace VelUtilities
