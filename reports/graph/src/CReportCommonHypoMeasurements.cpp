#include "reports/graph/src/CReportCommonHypoMeasurements.h"

#include "reports/graph/src/GraphResources.h"

#include "platform/com/ComError.h"

const GraphReportKind CReportCommonHypoMeasurements::kKind{
    "CReportCommonHypoMeasurements", kHypoMeasurementsName, 138085, VELGRIDREPORTSLib::SDT_INDIVIDUAL, false, false, true, 0, kSixRanges};

void CReportCommonHypoMeasurements::Build()
{
    if (!GetMetaPatient() || !ControlWindow()) return;
    platform::com::ThrowComError(E_NOTIMPL, "the chart set is not built yet");
}
