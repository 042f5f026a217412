#pragma once
// Turns the records of a Tessera download (newest first) into the records
// of the driver API: measurements of one parameter with several meter
// records of one moment merged, boluses, temporary basal rates and
// square-wave boluses, and the per-kind record counts.

#include <cstdint>
#include <vector>

#include "drivers/api/JxDriverApi.h"

namespace beacon::tessera {

class TsrBlockTable;

// The records of blocks 1..recordCount. A download that filled fewer blocks
// is the range error: the builders never read stale blocks.
std::vector<uint64_t> DownloadedWords(const TsrBlockTable& table, int recordCount);

// parameterId 1 blood glucose, 2 ketones, 3 HbA1c. count: in, the caller's
// room; out, the records delivered. days as the final selection takes it.
// Records with a bad check byte and kinds 8 and above are skipped; a record
// with no valid moment is the conversion error.
void CreateMeasurementRecords(const std::vector<uint64_t>& words, int16_t parameterId, int16_t& count,
                              int16_t& days, int32_t flags, MEASUREMENTREC* records);

// One output record per record of the builder's kind, in the meter's order,
// stopping at the caller's room. Returns the number written.
int16_t CreateBolusRecords(const std::vector<uint64_t>& words, int16_t room, BOLUSREC* records);
int16_t CreateTempBasalRecords(const std::vector<uint64_t>& words, int16_t room, TEMPBASALREC* records);
int16_t CreateSqWaveBolusRecords(const std::vector<uint64_t>& words, int16_t room, TEMPBASALREC* records);

// How many records read as the given kind (kind 0 includes 8 and 15..63).
uint16_t GetParamRecCount(const std::vector<uint64_t>& words, uint8_t kind);

} // namespace beacon::tessera
