// VelTLN32 against a simulated Meridel behind the Tellin key: the shared cases
// (its own answers are in their tables).
#include "drivers/framedtext/tests/FramedDriverCases.h"

namespace beacon::framedtext {
namespace {

BEACON_FRAMED_DRIVER_CASES(VelTLN32, kTellin);

} // namespace
} // namespace beacon::framedtext
