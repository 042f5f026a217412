#include "ReportDialogTexts.h"

#include "VelReport/VelReport.h"

namespace VelReport {

ReportDialogTexts::ReportDialogTexts(unsigned templateId)
{
    const platform::locale::SatelliteBundle* bundle = GetResourceModule();
    if (!bundle) return;
    if (auto source = bundle->ReadFile("dialogs/" + std::to_string(templateId) + ".txt"))
        if (auto table = platform::locale::ParseResourceTable(*source)) texts_ = std::move(*table);
}

std::string ReportDialogTexts::Text(unsigned controlId) const
{
    const auto it = texts_.find(controlId);
    return it == texts_.end() ? std::string() : it->second;
}

} // namespace VelReport
