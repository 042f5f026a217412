#include "reports/grid/src/CReportCommonBlankLogbook.h"

#include "reports/common/COrvControlModuleExt.h"
#include "reports/grid/src/CReportCommonLogbook.h"
#include "reports/grid/src/GridResources.h"
#include "reports/grid/src/LogbookRichText.h"

#include "VelReport/VelReport.h"
#include "VelUtilities/CLocaleDateTime.h"
#include "platform/locale/Locale.h"
#include "platform/sys/OleDate.h"

void CReportCommonBlankLogbook::Initialize()
{
    // The stores' objects speak the report library's locale: the module's.
    VelReport::SetLocale(ThisControlModule().GetLocale());
    PutName(CReportCommonLogbook::ModuleString(kLogbookName).c_str());
    CLocaleDateTime dates(platform::locale::UserDefaultLocale(), ThisControlModule().GetLocale());
    CReportCommon::Initialize();
    const logbook_rtf::CellFont font = logbook_rtf::SchemeCellFont();
    // A Monday, so every week runs from Monday to Sunday.
    const DATE first = platform::sys::MakeDate(1999, 12, 6, 0, 0, 0);
    days_.days.assign(kDays, S_LOGBOOK_DAY{});
    for (int i = 0; i < kDays; ++i) days_.days[i].dayText = logbook_rtf::DayCell(font, dates.Format(first + i, "%d"), " ", false);
}
