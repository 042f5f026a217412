#pragma once
// What the download and the import staging share: the patient, a diary and a
// parameter store in staging mode (cursor mode 0 for both record sets), and
// the order in which their merges run: the diary first; after its overlap
// question on a first pass the other stores are merged all the same, so that
// the call with the user's decision only finishes the diary records.
#include <cstdint>
#include <initializer_list>

#include "CDiaryData.h"
#include "CParamData.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "CPatientInsulins.h"
#include "CTimeBlocks.h"

namespace MetaPatient {

class CStagingStores {
public:
    CStagingStores();
    virtual ~CStagingStores();
    CStagingStores(const CStagingStores&) = delete;
    CStagingStores& operator=(const CStagingStores&) = delete;

    std::uint32_t PatientId() const { return patientId_; }
    // The patient's pending diary and parameter rows, which the merges place
    // against and add to (the patient's own stores write them when it saves).
    void SharePendingRows(const CDiaryData& diary, const CParamData& params);

protected:
    // Binds the stores to a patient and empties them; the diary store takes
    // its meal tags from `timeBlocks` and the insulins of dose slots without
    // a type from `insulins` (either may be null).
    HRESULT InitializeStores(std::uint32_t patientId, CTimeBlocks* timeBlocks, const CPatientInsulins* insulins);
    void SetStoresPatientId(std::uint32_t patientId);

    // One store's merge: its result, its records-per-minute answer added to
    // `exceeded`, and the records it refused for a full minute to `refused`.
    template <class Store>
    static HRESULT MergeInto(Store& store, VELMETAPATIENTLib::_E_MERGE decision, std::int32_t* exceeded,
                             std::int32_t* refused = nullptr)
    {
        std::int32_t full = 0;
        const HRESULT hr = store.MergeRecordset(decision, &full);
        if (full) *exceeded = 1;
        if (refused) *refused += full;
        return hr;
    }
    // After an overlap in the store before them: with a decision the overlap
    // is the answer at once; on a first pass `rest` are merged too, and the
    // overlap is the answer unless one of them fails.
    template <class... Stores>
    static HRESULT AfterOverlap(VELMETAPATIENTLib::_E_MERGE decision, std::int32_t* exceeded, std::int32_t* refused,
                                Stores&... rest)
    {
        if (decision != VELMETAPATIENTLib::MERGE_UNKNOWN) return E_MPT_MERGE_OVERLAP;
        HRESULT hr = S_OK;
        ((hr = SUCCEEDED(hr) ? MergeInto(rest, VELMETAPATIENTLib::MERGE_UNKNOWN, exceeded, refused) : hr), ...);
        return FAILED(hr) && hr != E_MPT_MERGE_OVERLAP ? hr : E_MPT_MERGE_OVERLAP;
    }

    std::uint32_t patientId_ = 0;
    CDiaryData diary_;
    CParamData params_;
};

} // namespace MetaPatient
