#include "platform/locale/DialogTable.h"

#include "platform/locale/SatelliteBundle.h"

namespace platform::locale {

std::optional<std::map<std::uint32_t, std::string>> ReadDialogTable(const SatelliteBundle* bundle,
                                                                    unsigned templateId)
{
    if (!bundle) return std::nullopt;
    const auto source = bundle->ReadFile("dialogs/" + std::to_string(templateId) + ".txt");
    if (!source) return std::nullopt;
    return ParseResourceTable(*source);
}

} // namespace platform::locale
