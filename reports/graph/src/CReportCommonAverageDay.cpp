#include "reports/graph/src/CReportCommonAverageDay.h"

#include "reports/graph/src/GraphResources.h"

#include "platform/com/ComError.h"

const GraphReportKind CReportCommonAverageDay::kKind{
    "CReportCommonAverageDay", kAverageDayName, 138089, VELGRIDREPORTSLib::SDT_RANGE, true, true, false, 8, kFourRanges};

void CReportCommonAverageDay::Build()
{
    if (!GetMetaPatient() || !ControlWindow()) return;
    platform::com::ThrowComError(E_NOTIMPL, "the chart set is not built yet");
}
