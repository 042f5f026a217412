#pragma once
// Order and day selection of downloaded records, by their date and time texts,
// as every driver framework applies them before the caller sees a download.

#include <vector>

#include "drivers/api/JxDriverApi.h"

namespace beacon::drivers {

// Whether a comes before b by date text, then time text.
bool recordBefore(const MEASUREMENTREC& a, const MEASUREMENTREC& b);
// Keeps the records of the last `days` distinct date texts, walking from the
// end of the list (days -1: all; 0: none).
void keepLastDays(std::vector<MEASUREMENTREC>& records, int days);

} // namespace beacon::drivers
