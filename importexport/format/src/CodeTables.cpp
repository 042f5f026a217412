#include "VelKjfFormat/CodeTables.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace VelKjfFormat {
namespace {

// Older program's insulin codes of this system's insulins 16 to 24.
constexpr std::int32_t kUnknownInsulinCodes[] = {2017, 2018, 2024, 2025, 2026, 2021, 2022, 2023, 2024};

// The 57 event pairs (this system's value, older program's code).
std::vector<std::pair<std::int32_t, std::int32_t>> MakeEventPairs()
{
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs{{0, 0}};
    auto range = [&](std::int32_t first, std::int32_t last, std::int32_t code) {
        for (std::int32_t e = first; e <= last; ++e)
            pairs.emplace_back(e, code + (e - first));
    };
    range(1, 6, 3001);
    range(8, 15, 3008);
    range(17, 41, 3017);
    pairs.emplace_back(43, 3043);
    pairs.emplace_back(42, 3042);
    for (std::int32_t i = 1; i <= 6; ++i) // user-defined events -1 to -6
        pairs.emplace_back(-i, 3046 + i);
    for (std::int32_t i = 7; i <= 15; ++i) // -7 to -15; 3053 has no partner
        pairs.emplace_back(-i, 3047 + i);
    return pairs;
}

const std::vector<std::pair<std::int32_t, std::int32_t>>& EventPairs()
{
    static const auto pairs = MakeEventPairs();
    return pairs;
}

using TimeBlockText = std::string tagPATIENTDATA5::*;
constexpr std::pair<TimeBlockText, TimeBlockText> kTimeBlockTexts[] = {
    {&tagPATIENTDATA5::m_szBBFrom, &tagPATIENTDATA5::m_szBBTo},
    {&tagPATIENTDATA5::m_szABFrom, &tagPATIENTDATA5::m_szABTo},
    {&tagPATIENTDATA5::m_szBLFrom, &tagPATIENTDATA5::m_szBLTo},
    {&tagPATIENTDATA5::m_szALFrom, &tagPATIENTDATA5::m_szALTo},
    {&tagPATIENTDATA5::m_szBDFrom, &tagPATIENTDATA5::m_szBDTo},
    {&tagPATIENTDATA5::m_szADFrom, &tagPATIENTDATA5::m_szADTo},
    {&tagPATIENTDATA5::m_szSleepFrom, &tagPATIENTDATA5::m_szSleepTo},
    {&tagPATIENTDATA5::m_szNightFrom, &tagPATIENTDATA5::m_szNightTo}};

const std::pair<TimeBlockText, TimeBlockText>& TimeBlockTexts(int timeBlock)
{
    if (timeBlock < 1 || timeBlock > 8)
        throw std::out_of_range("time block " + std::to_string(timeBlock) + " has no meal times");
    return kTimeBlockTexts[timeBlock - 1];
}

} // namespace

std::int32_t InsulinToFile(std::int32_t insulin)
{
    if (insulin <= 0 || insulin > 24)
        return 0;
    if (insulin <= 15)
        return 2000 + insulin;
    return kUnknownInsulinCodes[insulin - 16];
}

std::int32_t InsulinFromFile(std::int32_t code)
{
    if (code >= 2001 && code <= 2015)
        return code - 2000;
    // 2024 is written for both INSULIN_UNK_THREE (18) and INSULIN_TOTAL_INS (24)
    // and read back as 18: files already written by the older program and by
    // earlier releases rely on that table, so the two stay folded together.
    auto found = std::find(std::begin(kUnknownInsulinCodes), std::end(kUnknownInsulinCodes), code);
    if (found == std::end(kUnknownInsulinCodes))
        return 0;
    return static_cast<std::int32_t>(16 + (found - std::begin(kUnknownInsulinCodes)));
}

std::int32_t EventToFile(std::int32_t event)
{
    const auto& pairs = EventPairs();
    auto found = std::find_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == event; });
    return found == pairs.end() ? 0 : found->second;
}

std::int32_t EventFromFile(std::int32_t code)
{
    const auto& pairs = EventPairs();
    auto found = std::find_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.second == code; });
    return found == pairs.end() ? 0 : found->first;
}

std::int16_t MealFromTimeBlock(std::int32_t timeBlock)
{
    switch (timeBlock) {
    case 1: // TMBLK_BEFORE_BFAST
    case 3: // TMBLK_BEFORE_LUNCH
    case 5: // TMBLK_BEFORE_DINNER
        return kMealBefore;
    case 2: // TMBLK_AFTER_BFAST
    case 4: // TMBLK_AFTER_LUNCH
    case 6: // TMBLK_AFTER_DINNER
        return kMealAfter;
    default: // TMBLK_NONE, TMBLK_EVENING, TMBLK_NIGHT
        return kMealNone;
    }
}

std::string& TimeBlockFrom(tagPATIENTDATA5& record, int timeBlock) { return record.*TimeBlockTexts(timeBlock).first; }
const std::string& TimeBlockFrom(const tagPATIENTDATA5& record, int timeBlock)
{
    return record.*TimeBlockTexts(timeBlock).first;
}
std::string& TimeBlockTo(tagPATIENTDATA5& record, int timeBlock) { return record.*TimeBlockTexts(timeBlock).second; }
const std::string& TimeBlockTo(const tagPATIENTDATA5& record, int timeBlock)
{
    return record.*TimeBlockTexts(timeBlock).second;
}

bool SkippedOnImport(std::int32_t flags) { return (flags & kFlagSkipOnImport) != 0; }

std::int32_t FlagsOnImport(std::int32_t flags) { return flags & 0xFF & ~kFlagClearedOnImport; }

} // namespace VelKjfFormat
