#pragma once
// The 80-value progress block that the entry points fill and show their
// caller after each step.
#include <array>
#include <cstdint>

#include "VelKjfConv/LorantEntryPoints.h"

namespace VelKjfConv {

class ProgressBlock {
public:
    ProgressBlock(LorantProgressProc procedure, void* context) : procedure_(procedure), context_(context) {}

    std::int32_t& operator[](int value) { return values_[static_cast<std::size_t>(value)]; }

    // Values 4 to 67, the counters of one patient.
    void ClearPatientValues();

    // Stores the code and calls the caller's procedure (none: nothing is shown).
    void Send(std::int32_t code, JXCOMOBJLib::IPatient* patient = nullptr);

private:
    LorantProgressProc procedure_;
    void* context_;
    std::array<std::int32_t, kProgressValues> values_{};
};

} // namespace VelKjfConv
