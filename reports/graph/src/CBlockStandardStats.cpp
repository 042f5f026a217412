/*
 * Allows five text lines: height 40, Log32ndY 5 give 250.
 */
#include "reports/graph/src/CBlockStandardStats.h"

#include "VelReport/CConversions.h"

int CBlockStandardStats::Height(platform::gdi::CDC* dc) { return 5 * TextHeight() + 10 * CConversions(dc).Log32ndY(); }
