/*
 * Keeps the report's name and title in the module's language. InitializeReport sets the strings
 * before the library's own objects, and the title is put together at each call, so it follows a
 * later change of name.
 */
#include "reports/screens/src/printed/CReportCommonBlockList.h"

#include "reports/common/COrvControlModuleExt.h"

#include "VelReport/VelReport.h"
#include "VelUtilities/COrvMessageText.h"

#include <QString>

namespace {

// Module string `id`, as read into a buffer of 100 characters.
std::string ModuleString(std::uint32_t id)
{
    const platform::locale::SatelliteBundle* satellite = ThisControlModule().GetResourceInstance();
    const std::string text = satellite ? satellite->FindString(id).value_or(std::string()) : std::string();
    // Counts UTF-16 units, not bytes, so an accented letter counts as one; 99 leaves room for a
    // terminator.
    return QString::fromStdString(text).left(99).toStdString();
}

} // namespace

void CReportCommonBlockList::InitializeReport()
{
    InitializeLocaleStrings();
    Initialize();
}

void CReportCommonBlockList::InitializeLocaleStrings()
{
    VelReport::SetLocale(ThisControlModule().GetLocale());
    PutName(ModuleString(nameId_).c_str());
}

std::optional<std::string> CReportCommonBlockList::GetTitle() const
{
    const char* name = GetName();
    return COrvMessageText::ExpandInserts(ModuleString(105), {name ? name : "", ModuleString(104)});
}
