/*
 * Names a date range by finding its string id in a table and handing it to CEnumText. Only exact
 * values match: 32 gives 146, while a combination such as 96 gets kOtherRange.
 */
#include "VelUtilities/CStrDateRange.h"

#include "VelUtilities/CEnumText.h"

namespace {

struct RangeText {
    std::int32_t range;
    std::uint32_t stringId;
};

constexpr RangeText kRanges[] = {
    {7, 145},                                                                // DATERANGE_ALL
    {16, 152},                                                               // DATERANGE_SUNDAY
    {32, 146},   {64, 147}, {128, 148}, {256, 149}, {512, 150}, {1024, 151}, // Monday .. Saturday
    {2048, 153},                                                             // DATERANGE_WORKDAYS
    {4096, 154},                                                             // DATERANGE_NONWORKDAYS
};
constexpr std::uint32_t kOtherRange = 155;

} // namespace

int CStrDateRange::GetDateRangeName(std::int32_t range, char* buffer, int size)
{
    static CEnumText texts;
    std::uint32_t id = kOtherRange;
    for (const RangeText& r : kRanges) {
        // The search runs on after a match, which is harmless while each range appears once; with
        // duplicates the last row would win.
        if (r.range == range) id = r.stringId;
    }
    return texts.GetText(range, id, buffer, size);
}
