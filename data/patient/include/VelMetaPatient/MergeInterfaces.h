#pragma once
// The merge rules' interface, used only inside the patient store: the
// diary, parameter and pump stores hand in their record sets (as IUnknown),
// the row buffers bound to them and the stored set's binding. Methods are
// in slot order from slot 3.
#include <cstdint>

#include "VelMetaPatient/MeasurementRecords.h"
#include "platform/com/Unknown.h"

namespace MetaPatient {
struct CDiaryDataRs;
struct CParameterDataRs;
struct CPumpDataRs;
} // namespace MetaPatient

namespace platform::db {
class RecordBinding;
}

namespace VELMETAPATIENTLib {

struct IMerge : IUnknown {
    BEACON_INTERFACE_ID("{7CA82416-15F9-11D4-828B-0000C0445AE9}")
    virtual HRESULT MergeDiaryDataRs(std::uint32_t orvyPatientID, IUnknown* pNewDataRst,
                                     MetaPatient::CDiaryDataRs* pNewDataRec,
                                     platform::db::RecordBinding* pNewDataBinding, IUnknown* pSpanningDataRst,
                                     MetaPatient::CDiaryDataRs* pSpanningDataRec,
                                     platform::db::RecordBinding* pSpanningDataBinding, _E_MERGE eDataToUse,
                                     std::int32_t* pbRecsPerMinuteExceeded) = 0;
    virtual HRESULT MergeSingleDiaryDataMeas(_S_DIARY_DATA* pMeas, IUnknown* pTempOrviaData,
                                             MetaPatient::CDiaryDataRs* pTempOrviaRec, _E_MERGE eDataToUse,
                                             std::int32_t* pbIsMergeable, std::int32_t* pbRecsPerMinuteExceeded) = 0;
    virtual HRESULT MergeParamDataRs(std::uint32_t orvyPatientID, IUnknown* pRsNewData,
                                     MetaPatient::CParameterDataRs* pNewDataRec,
                                     platform::db::RecordBinding* pNewDataBinding, IUnknown* pSpanningDataRst,
                                     MetaPatient::CParameterDataRs* pSpanningDataRec,
                                     platform::db::RecordBinding* pSpanningDataBinding, _E_MERGE eDataToUse,
                                     std::int32_t* pbRecsPerMinuteExceeded) = 0;
    virtual HRESULT MergeSingleParamDataMeas(_S_PARAM_DATA* pMeas, IUnknown* pTempOrviaData,
                                             MetaPatient::CParameterDataRs* pTempOrviaRec, _E_MERGE eDataToUse,
                                             std::int32_t* pbIsMergeable, std::int32_t* pbRecsPerMinuteExceeded) = 0;
    virtual HRESULT MergePumpDataRs(std::uint32_t orvyPatientID, IUnknown* pRsNewData,
                                    MetaPatient::CPumpDataRs* pNewDataRec, platform::db::RecordBinding* pNewDataBinding,
                                    IUnknown* pSpanningDataRst, MetaPatient::CPumpDataRs* pSpanningDataRec,
                                    platform::db::RecordBinding* pSpanningDataBinding, _E_MERGE eDataToUse,
                                    std::int32_t* pbRecsPerMinuteExceeded) = 0;
    virtual HRESULT MergeSinglePumpDataMeas(_S_PUMP_DATA* pMeas, IUnknown* pTempOrviaData,
                                            MetaPatient::CPumpDataRs* pTempOrviaRec, _E_MERGE eDataToUse,
                                            std::int32_t* pbIsMergeable, std::int32_t* pbRecsPerMinuteExceeded) = 0;
    // MergeDiaryDataRs for records read from an exchange file, which holds
    // no time block and no fourth dose: the block is no detail, and a stored
    // row the file's record overwrites keeps its block and its fourth dose.
    virtual HRESULT MergeImportedDiaryDataRs(std::uint32_t orvyPatientID, IUnknown* pNewDataRst,
                                             MetaPatient::CDiaryDataRs* pNewDataRec,
                                             platform::db::RecordBinding* pNewDataBinding, IUnknown* pSpanningDataRst,
                                             MetaPatient::CDiaryDataRs* pSpanningDataRec,
                                             platform::db::RecordBinding* pSpanningDataBinding, _E_MERGE eDataToUse,
                                             std::int32_t* pbRecsPerMinuteExceeded) = 0;

protected:
    ~IMerge() = default;
};

} // namespace VELMETAPATIENTLib
