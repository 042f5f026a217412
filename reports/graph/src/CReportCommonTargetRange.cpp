#include "reports/graph/src/CReportCommonTargetRange.h"

#include "reports/graph/src/GraphResources.h"

#include "platform/com/ComError.h"

const GraphReportKind CReportCommonTargetRange::kKind{
    "CReportCommonTargetRange", kTargetRangeName, 138088, VELGRIDREPORTSLib::SDT_INDIVIDUAL, false, false, true, 0, kSixRanges};

void CReportCommonTargetRange::Build()
{
    if (!GetMetaPatient() || !ControlWindow()) return;
    platform::com::ThrowComError(E_NOTIMPL, "the chart set is not built yet");
}
