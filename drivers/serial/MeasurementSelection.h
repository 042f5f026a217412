#pragma once
// What the drivers of this framework do with a download before the caller
// sees it: the sequence check, then the final selection (sorting, the
// caller's count, the last days) into the caller's buffer.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "drivers/api/JxDriverApi.h"

namespace beacon::serialdrv {

// Marks FI_MODIFIED on each record (in meter order, newest first) whose date
// and time lie before those of a later-listed valid record; records that are
// no valid moment take no part. A date or time with other than digits is a
// conversion error.
void SequenceCheck(std::vector<MEASUREMENTREC>& records);

// The sequence check, then: with FF_SORTMEAS a stable sort by date and time
// text; the last `count` records when count is below both capacity and the
// number of records; with days not -1 only the records of the last `days`
// dates. The buffer is zeroed and filled only within bufferSize records (the
// caller's count) and capacity, whichever is smaller; count becomes the
// number of records delivered.
void FinalSelection(std::vector<MEASUREMENTREC> records, int16_t& count, int16_t days, int32_t flags, size_t capacity,
                    size_t bufferSize, MEASUREMENTREC* buffer);

} // namespace beacon::serialdrv
