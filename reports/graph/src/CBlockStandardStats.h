#pragma once
// The standard statistics table on the printed page: five text lines with
// their spacing.
#include "reports/graph/src/CBlockStats.h"

class CBlockStandardStats : public CBlockStats {
public:
    using CBlockStats::CBlockStats;
    int Height(platform::gdi::CDC* dc) override;
};
