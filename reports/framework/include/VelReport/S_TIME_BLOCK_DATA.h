#pragma once
// The patient's meal time blocks as the time-block charts receive them: the
// array and count the report model's GetTimeBlockData returns (the caller
// keeps and frees the array).
#include "VelMetaPatient/ProfileRecords.h"

#include <cstdint>

struct S_TIME_BLOCK_DATA {
    VELMETAPATIENTLib::_S_TIME_BLOCK* blocks = nullptr;
    std::int16_t count = 0;
};
