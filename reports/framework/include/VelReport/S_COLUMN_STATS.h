#pragma once
// The per-block statistics a block chart hands to the column statistics
// table: one entry per block in task memory (the receiver frees `data` with
// CoTaskMemFree) and their count.
#include "VelStatistics/ColumnStatsData.h"

#include <cstdint>

struct S_COLUMN_STATS {
    _S_COLUMN_STATS_DATA* data = nullptr;
    std::int32_t count = 0;
};
