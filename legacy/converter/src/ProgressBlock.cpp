/*
 * Zeroes one patient's counters and passes the whole value array to the caller's procedure.
 */
#include "ProgressBlock.h"

#include <algorithm>

namespace VelKjfConv {

// The end is exclusive: value 68 is kept.
void ProgressBlock::ClearPatientValues() { std::fill(values_.begin() + 4, values_.begin() + 68, 0); }

void ProgressBlock::Send(std::int32_t code, JXCOMOBJLib::IPatient* patient)
{
    values_[kProgressCode] = code;
    if (procedure_ != nullptr) procedure_(context_, kProgressMessage, patient, values_.data());
}

} // namespace VelKjfConv
