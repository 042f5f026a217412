#pragma once
// How the logbook entry meets the columns of LOGBOOK, and the unit
// conversions callers ask for with ConversionFlags.
#include <vector>

#include "FieldMap.h"

namespace JXComObj {

const std::vector<FieldMap>& LogbookMap(); // ID, Dat, Tim, BG ... Flags

// Grams per carbohydrate unit the flags ask for (only their low byte
// counts), 0 for grams.
int CarbohydrateDivisor(long flags);
// Grams as units, rounded half up.
short GramsToUnits(short grams, int divisor);

} // namespace JXComObj
