#include "PieLabel.h"

#include "VelReport/VelReport.h"
#include "VelUtilities/CEnumText.h"
#include "VelUtilities/CPrintfFormat.h"
#include "platform/locale/Locale.h"

namespace VelReport {

std::string PieLabel(const std::string& name, int count, int total)
{
    constexpr std::uint32_t kOneReadingId = 187;
    constexpr std::uint32_t kReadingsId = 148;
    constexpr int kPatternChars = 1023;  // read into 1024 characters
    constexpr int kSeparatorChars = 10; // as the locale item is read
    if (count <= 0) return {};
    const std::string pattern = CutToChars(LoadString(count == 1 ? kOneReadingId : kReadingsId), kPatternChars);
    // A slice of no total has no share to speak of.
    const double percentage = total > 0 ? static_cast<double>(count) / total * 100.0 : 0.0;
    const std::string separator = CutToChars(
        platform::locale::GetLocaleInfo(platform::locale::LOCALE_USER_DEFAULT,
                                        platform::locale::LocaleItem::DecimalSeparator),
        kSeparatorChars);
    // Rounded as the statistics table beside the pie rounds the same share.
    return CPrintfFormat::Format(pattern, {name, percentage, count}, separator.empty() ? "." : separator,
                                 CPrintfFormat::Halves::AwayFromZero);
}

} // namespace VelReport
