#pragma once
// The merge of pump records (boluses, temporary basal rates, square-wave
// boluses): a record equal to a stored one of its minute is not stored
// again; any other takes the first free second of its minute. Pump records
// never overlap and carry no meter flags.
#include "CMergeRun.h"
#include "data/patient/pumpdata/CPumpDataRs.h"

namespace MetaPatient {

class CMergePumpData : public CMergeRun<CMergePumpData, VELMETAPATIENTLib::_S_PUMP_DATA, CPumpDataRs> {
public:
    ~CMergePumpData() override;

    bool IsSameMeas(const VELMETAPATIENTLib::_S_PUMP_DATA& record, const CPumpDataRs& row) const;
    bool IsConflictingMeas(const CPumpDataRs&, const VELMETAPATIENTLib::_S_PUMP_DATA&) const { return false; }
    static bool Skipped(const CPumpDataRs&) { return false; }
    static const char* MergeContext() { return "in CMergePumpData::MergeRecordset()."; }
    static const char* RulesContext() { return "in CMergePumpData::ApplyMergeRules()."; }
};

} // namespace MetaPatient
