// The simulated Tessera's unlock, linked into test builds in place of the
// shipped empty unit. Made up for the simulator: real meters know nothing of it.
#include "drivers/serial/VelTSR32/TsrUnlock.h"
#include "drivers/serial/VelTSR32/tests/sim/TsrSimUnlock.h"

namespace beacon::tessera {

namespace {

class StandInUnlock : public TsrUnlockUnit {
public:
    std::string PasswordCommand(const std::string& serialNumber) const override
    {
        return std::string(1, sim::kSimPasswordCode) + static_cast<char>(sim::SimPassword(serialNumber));
    }
    std::string ConfirmCommand() const override { return sim::kSimConfirm; }
};

} // namespace

const TsrUnlockUnit* TsrUnlock()
{
    static const StandInUnlock unit;
    return &unit;
}

} // namespace beacon::tessera
