/*
 * Moves the list settings between the caller's records and the meter, one block, slot or profile
 * at a time. Each function first asks for the open port, then checks count and pointer, and only
 * then exchanges texts through TVelComPort. Building and parsing those texts is left to the
 * TsrSetupRecords functions.
 */
#include "drivers/serial/VelTSR32/TsrListExchanges.h"

#include <algorithm>
#include <string>
#include <vector>

#include "drivers/serial/DriverExceptions.h"
#include "drivers/serial/VelTSR32/TVelComPort.h"
#include "drivers/serial/VelTSR32/TsrSetupRecords.h"

namespace beacon::tessera {

using serialdrv::ERangeError;
using serialdrv::kRangeErrorText;

namespace {

void RequireRecords(const void* records)
{
    if (records == nullptr)
        throw ERangeError(kRangeErrorText);
}

} // namespace

void PutTimeBlocks(TVelComPort& com, const TIMEBLOCKREC* blocks, int16_t count)
{
    com.Port();
    if (count > kTimeBlocks)
        throw ERangeError(kRangeErrorText);
    // A count of 0 or less sends nothing, so a null pointer is accepted then.
    if (count > 0)
        RequireRecords(blocks);
    // Every start is checked before the first block goes.
    for (int i = 0; i < count; ++i)
        TimeBlockSetting(i + 1, blocks[i], {});
    // The current setting is read just before block i is rewritten, so the fields the caller's
    // record lacks survive. A failure at block 5 leaves blocks 1 to 4 already written.
    for (int i = 1; i <= count; ++i)
        com.PutTimeBlocks(TimeBlockSetting(i, blocks[i - 1], com.GetTimeBlocks(i)));
}

void GetDiaryDefaults(TVelComPort& com, int16_t count, DIARYDEFAULTREC* entries)
{
    com.Port();
    if (count <= 0)
        return;
    if (count > kTimeBlocks)
        throw ERangeError(kRangeErrorText);
    RequireRecords(entries);
    for (int i = 1; i <= count; ++i)
        ReadDiaryDefault(i, com.GetSetup("E," + std::to_string(i)), entries[i - 1]);
}

void PutDiaryDefaults(TVelComPort& com, int16_t count, const DIARYDEFAULTREC* entries)
{
    com.Port();
    if (count < kTimeBlocks)
        throw ERangeError(kRangeErrorText);
    RequireRecords(entries);
    // All eight values are built first because DiaryDefaultValue can refuse an entry: a bad eighth
    // entry must stop slot 1 from being written.
    std::vector<std::string> values;
    for (int i = 0; i < kTimeBlocks; ++i)
        values.push_back(DiaryDefaultValue(entries[i]));
    for (int i = 1; i <= kTimeBlocks; ++i)
        com.PutSetup("E," + std::to_string(i), values[static_cast<size_t>(i - 1)]);
}

void GetBasalProfiles(TVelComPort& com, int16_t profile, int16_t count, BASALPROFILEREC* entries)
{
    com.Port();
    if (count < kProfileSegments)
        throw ERangeError(kRangeErrorText);
    RequireRecords(entries);
    const std::vector<std::string> segments = com.GetBasalProfile(profile);
    // Read whole before any entry changes.
    std::vector<BASALPROFILEREC> read(entries, entries + kProfileSegments);
    // The copy starts from the caller's entries because ReadBasalSegment keeps the old value
    // wherever the meter's field is empty.
    for (int i = 0; i < kProfileSegments; ++i)
        ReadBasalSegment(segments[static_cast<size_t>(i)], read[static_cast<size_t>(i)]);
    std::copy(read.begin(), read.end(), entries);
}

void PutBasalProfiles(TVelComPort& com, int16_t count, const BASALPROFILEREC* entries)
{
    com.Port();
    // Needed at any count: BasalProfileText takes the head from entries[0] even when count is 0.
    RequireRecords(entries);
    com.PutSetup("J", BasalProfileText(entries, count));
}

} // namespace beacon::tessera
