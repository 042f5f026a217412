#pragma once
// The one unit that knows how the Tessera's write access is unlocked: the
// password command for a serial number and the confirm command. The rule,
// the command code and the confirm are not known for real meters, so the
// shipped unit is empty (TsrUnlock() gives null) and no guessed byte ever
// reaches a meter; test builds link the simulated meter's stand-in instead.

#include <string>

namespace beacon::tessera {

class TsrUnlockUnit {
public:
    virtual ~TsrUnlockUnit() = default;
    // The two-byte password command (code and password byte) for a serial number.
    virtual std::string PasswordCommand(const std::string& serialNumber) const = 0;
    // The two-character confirm command.
    virtual std::string ConfirmCommand() const = 0;
};

// The unlock this build carries; null when it carries none.
const TsrUnlockUnit* TsrUnlock();

} // namespace beacon::tessera
