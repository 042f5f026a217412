#pragma once
// The list settings' exchanges with the meter behind the exports: time
// blocks written, diary defaults read and written, basal profiles read and
// written. Each checks the caller's records and room before anything is
// sent, so bad input changes nothing on the meter; a failure with the meter
// stops the list where it happened.

#include <cstdint>

#include "drivers/api/JxDriverApi.h"

namespace beacon::tessera {

class TVelComPort;

// Blocks 1..count: each block's current setting is read and written back
// with the entry's start. More than eight blocks is the range error.
void PutTimeBlocks(TVelComPort& com, const TIMEBLOCKREC* blocks, int16_t count);

// Entries 1..count (none for a count of 0 or less); more than eight is the
// range error.
void GetDiaryDefaults(TVelComPort& com, int16_t count, DIARYDEFAULTREC* entries);
// Always the eight entries: room for fewer is the range error.
void PutDiaryDefaults(TVelComPort& com, int16_t count, const DIARYDEFAULTREC* entries);

// Always the twelve segments: room for fewer is the range error. A meter
// without the profile's records refuses with 4/532, which stands.
void GetBasalProfiles(TVelComPort& com, int16_t profile, int16_t count, BASALPROFILEREC* entries);
// count entries, at most twelve; the meter's command names no profile.
void PutBasalProfiles(TVelComPort& com, int16_t count, const BASALPROFILEREC* entries);

} // namespace beacon::tessera
