#pragma once
// The merge of parameter records (ketones, HbA1c): a record equal to a
// stored one of its minute is not stored again; any other takes the first
// free second of its minute. Parameter records never overlap.
#include "CMergeRun.h"
#include "data/patient/parameters/CParameterDataRs.h"

namespace MetaPatient {

class CMergeParamData
    : public CMergeRun<CMergeParamData, VELMETAPATIENTLib::_S_PARAM_DATA, CParameterDataRs> {
public:
    ~CMergeParamData() override;

    bool IsSameMeas(const VELMETAPATIENTLib::_S_PARAM_DATA& record, const CParameterDataRs& row) const;
    bool IsConflictingMeas(const CParameterDataRs&, const VELMETAPATIENTLib::_S_PARAM_DATA&) const { return false; }
    static bool Skipped(const CParameterDataRs& row) { return (row.MeterFlags & c_skippedMeterFlags) != 0; }
    static const char* MergeContext() { return "in CMergeParamData::MergeRecordset()."; }
    static const char* RulesContext() { return "in CMergeParamData::ApplyMergeRules()."; }
};

} // namespace MetaPatient
