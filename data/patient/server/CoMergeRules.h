#pragma once
// The merge rules object: one diary, parameter and pump merge each, whose
// run state belongs to this object. The record sets handed in must be the
// platform's record-set components; the diary merge needs the system
// store's insulin catalogue, asked for at its first use.
#include <optional>

#include "CMergeDiaryData.h"
#include "CMergeParamData.h"
#include "CMergePumpData.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/ComObject.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;

class CoMergeRules : public platform::com::ComObjectRoot, public IMerge {
public:
    static constexpr CLSID Clsid = VELMETAPATIENTLib::CLSID_CoMergeRules;
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CoMergeRules, IMerge>();
    }
    static HRESULT UpdateRegistry(bool registering);

    HRESULT MergeDiaryDataRs(std::uint32_t patientId, IUnknown* newSet, CDiaryDataRs* newRow,
                             platform::db::RecordBinding* newBinding, IUnknown* storedSet, CDiaryDataRs* storedRow,
                             platform::db::RecordBinding* storedBinding, _E_MERGE decision,
                             std::int32_t* exceeded) override;
    HRESULT MergeSingleDiaryDataMeas(_S_DIARY_DATA* meas, IUnknown* aroundSet, CDiaryDataRs* aroundRow,
                                     _E_MERGE decision, std::int32_t* mergeable, std::int32_t* exceeded) override;
    HRESULT MergeParamDataRs(std::uint32_t patientId, IUnknown* newSet, CParameterDataRs* newRow,
                             platform::db::RecordBinding* newBinding, IUnknown* storedSet,
                             CParameterDataRs* storedRow, platform::db::RecordBinding* storedBinding,
                             _E_MERGE decision, std::int32_t* exceeded) override;
    HRESULT MergeSingleParamDataMeas(_S_PARAM_DATA* meas, IUnknown* aroundSet, CParameterDataRs* aroundRow,
                                     _E_MERGE decision, std::int32_t* mergeable, std::int32_t* exceeded) override;
    HRESULT MergePumpDataRs(std::uint32_t patientId, IUnknown* newSet, CPumpDataRs* newRow,
                            platform::db::RecordBinding* newBinding, IUnknown* storedSet, CPumpDataRs* storedRow,
                            platform::db::RecordBinding* storedBinding, _E_MERGE decision,
                            std::int32_t* exceeded) override;
    HRESULT MergeSinglePumpDataMeas(_S_PUMP_DATA* meas, IUnknown* aroundSet, CPumpDataRs* aroundRow,
                                    _E_MERGE decision, std::int32_t* mergeable, std::int32_t* exceeded) override;
    HRESULT MergeImportedDiaryDataRs(std::uint32_t patientId, IUnknown* newSet, CDiaryDataRs* newRow,
                                     platform::db::RecordBinding* newBinding, IUnknown* storedSet,
                                     CDiaryDataRs* storedRow, platform::db::RecordBinding* storedBinding,
                                     _E_MERGE decision, std::int32_t* exceeded) override;

private:
    // The diary merge, made with the insulin catalogue on first use; null
    // (logged) when the catalogue cannot be created.
    CMergeDiaryData* Diary();
    // The bulk diary merge, its new records from an exchange file or not.
    HRESULT DiaryBulk(bool fromFile, std::uint32_t patientId, IUnknown* newSet, CDiaryDataRs* newRow,
                      platform::db::RecordBinding* newBinding, IUnknown* storedSet, CDiaryDataRs* storedRow,
                      platform::db::RecordBinding* storedBinding, _E_MERGE decision, std::int32_t* exceeded);

    std::optional<CMergeDiaryData> diary_;
    CMergeParamData param_;
    CMergePumpData pump_;
};

} // namespace MetaPatient
