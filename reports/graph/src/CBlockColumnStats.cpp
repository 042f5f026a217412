/*
 * Allows two text lines: height 40, Log32ndY 5 give 100.
 */
#include "reports/graph/src/CBlockColumnStats.h"

#include "VelReport/CConversions.h"

int CBlockColumnStats::Height(platform::gdi::CDC* dc) { return 2 * (TextHeight() + 2 * CConversions(dc).Log32ndY()); }
