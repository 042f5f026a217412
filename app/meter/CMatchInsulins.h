#pragma once
// The match step of the insulins: the meter's three insulin types against
// the patient's insulins 1 to 3 (for a patient who uses insulin), and the
// meter's insulin status against the patient's uses-insulin flag (both as
// yes or no). A meter that refuses the patient's types asks, on the worker,
// whether to go on without them.
#include "app/meter/CMatchOperation.h"

#include <array>
#include <cstdint>
#include <vector>

class CMatchInsulins : public CMatchOperation {
public:
    static constexpr std::uint32_t MSG_INSULIN_MISMATCH = 0x4F2F0047;

    explicit CMatchInsulins(S_APP_CONTEXT* context) : CMatchOperation(context) {}

    HRESULT Check(VELMETERLib::ISetup* meter) override;
    HRESULT Apply(VELMETERLib::ISetup* meter) override;
    bool Run(IUnknown* patient, CMeterConnection* connection, QWidget* parent) override;

private:
    std::vector<std::int32_t> meterTypes_; // as the meter lists them; after a 4, the patient's three
    std::int32_t usesInsulin_ = 0;         // the patient's flag
    std::int32_t meterStatus_ = 0;
    bool typesUnchanged_ = true;
};
