#pragma once
// The steps after a download that shape what the caller receives: the order
// check, sorting, the caller's capacity and the last-days selection.

#include <cstddef>
#include <vector>

#include "drivers/api/JxDriverApi.h"

namespace beacon::framedtext {

// Marks FI_MODIFIED on every record (in meter order) that is earlier than the
// one after it; sorts by date and time when asked (equal ones keep their
// order); keeps the last `keep` records; then keeps the records of the last
// `days` dates that have results (-1: all).
void selectMeasurements(std::vector<MEASUREMENTREC>& list, bool sort, size_t keep, int days);

} // namespace beacon::framedtext
