#pragma once
// The column statistics table on the printed page: two text lines with
// their spacing.
#include "reports/graph/src/CBlockStats.h"

class CBlockColumnStats : public CBlockStats {
public:
    using CBlockStats::CBlockStats;
    int Height(platform::gdi::CDC* dc) override;
};
