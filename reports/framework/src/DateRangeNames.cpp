#include "DateRangeNames.h"

#include "VelReport/VelReport.h"
#include "VelUtilities/CEnumText.h"

namespace VelReport {

std::optional<std::string> DateRangeName(VELORVIADATALib::_E_DATE_RANGE range)
{
    constexpr std::uint32_t kFirstNameId = 109; // DATERANGE_PAST_24_HR; the ids follow the range values
    constexpr int kMaxChars = 99;               // names are read into 100 characters
    if (range < VELORVIADATALib::DATERANGE_PAST_24_HR || range > VELORVIADATALib::DATERANGE_ALL) return std::nullopt;
    return CutToChars(LoadString(kFirstNameId + static_cast<std::uint32_t>(range - 1)), kMaxChars);
}

} // namespace VelReport
