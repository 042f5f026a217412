/*
 * Reads a dialog's table of texts from the resource module once, at construction, and answers
 * lookups by control id from that map.
 */
#include "ReportDialogTexts.h"

#include "VelReport/VelReport.h"
#include "platform/locale/DialogTable.h"

namespace VelReport {

ReportDialogTexts::ReportDialogTexts(unsigned templateId)
{
    if (auto table = platform::locale::ReadDialogTable(GetResourceModule(), templateId)) texts_ = std::move(*table);
}

std::string ReportDialogTexts::Text(unsigned controlId) const
{
    const auto it = texts_.find(controlId);
    return it == texts_.end() ? std::string() : it->second;
}

} // namespace VelReport
