// Module-wide definitions of VelUtilities.
#include "VelUtilities/Module.h"

namespace VelUtilities {
const char* ModuleName() { return "VelUtilities"; }
} // namespace VelUtilities
