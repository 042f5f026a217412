// The shipped build: no unlock rule is known, so none is carried.
#include "drivers/serial/VelTSR32/TsrUnlock.h"

namespace beacon::tessera {

const TsrUnlockUnit* TsrUnlock()
{
    return nullptr;
}

} // namespace beacon::tessera
