#include "CMergePumpData.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;

CMergePumpData::~CMergePumpData() = default;

bool CMergePumpData::IsSameMeas(const _S_PUMP_DATA& record, const CPumpDataRs& row) const
{
    if (record.ePumpData != row.PumpDataType || record.eInsulin != row.Insulin) return false;
    switch (record.ePumpData) {
    case PUMP_BOLUS:
        return Near(record.dDose, row.Dose, c_doseTolerance);
    case PUMP_TEMP_BASAL:
    case PUMP_SQ_WAVE_BOLUS:
        return Near(record.dFlowRate, row.FlowRate, c_doseTolerance) &&
               Near(record.dtDuration, row.Duration, c_durationTolerance);
    default:
        return true;
    }
}

} // namespace MetaPatient
