/*
 * Maps a time block to its text identifiers by offset.
 */
#include "TimeBlockNames.h"

namespace OrviaData {

std::optional<CTimeBlockNames::TextIds> CTimeBlockNames::Find(std::int32_t timeBlock)
{
    if (timeBlock < VELORVIADATALib::TMBLK_BEFORE_BFAST || timeBlock > VELORVIADATALib::TMBLK_NIGHT)
        return std::nullopt;
    // Checked above, so the subtraction cannot wrap: block 3 gives 212 and 220.
    const auto offset = static_cast<std::uint32_t>(timeBlock - VELORVIADATALib::TMBLK_BEFORE_BFAST);
    return TextIds{210 + offset, 218 + offset};
}

} // namespace OrviaData
