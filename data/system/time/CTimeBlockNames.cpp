/*
 * Maps a time block to its two text ids and loads both texts through the caller's lookup. Find
 * holds the range check, and GetTimeBlockName refuses a value for which it returns nothing.
 */
#include "time/CTimeBlockNames.h"

namespace OrviaData {

std::optional<CTimeBlockNames::TextIds> CTimeBlockNames::Find(std::int32_t timeBlock)
{
    if (timeBlock < VELORVIADATALib::TMBLK_BEFORE_BFAST || timeBlock > VELORVIADATALib::TMBLK_NIGHT)
        return std::nullopt;
    // The first block gives 210 and 218, the last 217 and 225, so both runs of texts must stay in
    // block order.
    const auto offset = static_cast<std::uint32_t>(timeBlock - VELORVIADATALib::TMBLK_BEFORE_BFAST);
    return TextIds{210 + offset, 218 + offset};
}

HRESULT CTimeBlockNames::GetTimeBlockName(const TextLookup& texts, std::int32_t timeBlock, std::string& name,
                                          std::string& abbr)
{
    // Names and abbreviations of up to 80 characters are shown whole.
    constexpr std::size_t c_bufferChars = 81;
    name.clear();
    abbr.clear();
    const auto ids = Find(timeBlock);
    if (!ids) return VELORVIADATALib::E_ODT_INVALID_ARG;
    auto loadedName = LoadText(texts, ids->nameId, c_bufferChars);
    auto loadedAbbr = LoadText(texts, ids->abbrId, c_bufferChars);
    if (!loadedName || loadedName->empty() || !loadedAbbr || loadedAbbr->empty())
        return VELORVIADATALib::E_ODT_LOAD_STRING_ERR;
    // Handed over only once both texts have passed, so a name never comes without its
    // abbreviation.
    name = std::move(*loadedName);
    abbr = std::move(*loadedAbbr);
    return S_OK;
}

} // namespace OrviaData
