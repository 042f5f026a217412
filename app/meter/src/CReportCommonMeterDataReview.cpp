#include "app/meter/CReportCommonMeterDataReview.h"

#include "app/meter/DialogControls.h"
#include "VelUtilities/COrvMessageText.h"

std::optional<std::string> CReportCommonMeterDataReview::GetTitle() const
{
    using meter_dialogs::ProgramString;
    return COrvMessageText::ExpandInserts(ProgramString(context_, IDS_TITLE_PATTERN),
                                          {ProgramString(context_, IDS_TITLE_FIRST),
                                           ProgramString(context_, IDS_TITLE_SECOND)});
}
