#include "CMergeParamData.h"

namespace MetaPatient {

CMergeParamData::~CMergeParamData() = default;

bool CMergeParamData::IsSameMeas(const VELMETAPATIENTLib::_S_PARAM_DATA& record, const CParameterDataRs& row) const
{
    const double tolerance =
        record.eMeasCategory == VELORVIADATALib::PARAM_HBA1C ? c_hba1cTolerance : c_paramTolerance;
    return record.eMeasCategory == row.MeasCategory && Near(record.dValue, row.ParamValue, tolerance) &&
           record.eMeterRange == row.MeterRange && record.dwMeterFlags == row.MeterFlags;
}

} // namespace MetaPatient
