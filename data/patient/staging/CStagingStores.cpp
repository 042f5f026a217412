/*
 * Sets up the diary and parameter stores as a pair, so both are bound to the same patient and
 * place records against that patient's pending rows. The diary store also gets a callback that
 * looks up the patient's insulins when asked.
 */
#include "CStagingStores.h"

#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;

CStagingStores::CStagingStores()
    : diary_(CCommonDatabase::kClientSide, CCommonDatabase::kClientSide),
      params_(CCommonDatabase::kClientSide, CCommonDatabase::kClientSide)
{
}

CStagingStores::~CStagingStores() = default;

HRESULT CStagingStores::InitializeStores(std::uint32_t patientId, CTimeBlocks* timeBlocks,
                                         const CPatientInsulins* insulins)
{
    patientId_ = patientId;
    if (insulins) {
        // The callback keeps the pointer, not a copy, so the insulins object must outlive its use.
        diary_.SetInsulinList([insulins](std::array<VELORVIADATALib::_E_INSULIN, 3>& listed) {
            std::int32_t uses = 0;
            _S_PATIENT_INSULIN* slots = nullptr;
            std::int16_t count = 0;
            const HRESULT hr = insulins->GetInsulinsInfo(&uses, &slots, &count);
            // Checked before the fill, so a failed query leaves the list untouched.
            if (FAILED(hr)) return hr;
            listed.fill(VELORVIADATALib::INSULIN_NONE);
            for (std::int16_t i = 0; i < count; ++i) {
                // Numbers start at 1, slots at 0: number 3 fills slot 2, while 0 and 4 are
                // skipped.
                const int slot = slots[i].nInsNumber - 1;
                if (slot >= 0 && slot < static_cast<int>(listed.size()))
                    listed[static_cast<std::size_t>(slot)] = slots[i].eInsulin;
                // Freed for skipped entries too, and before the array that holds the pointers.
                SysFreeString(slots[i].pszInsAbbr);
            }
            CoTaskMemFree(slots);
            return S_OK;
        });
    }
    HRESULT hr = diary_.Initialize(patientId, timeBlocks, nullptr, CCommonMeas::kSortNone);
    if (SUCCEEDED(hr)) hr = params_.Initialize(patientId, nullptr, CCommonMeas::kSortNone);
    return hr;
}

void CStagingStores::SharePendingRows(const CDiaryData& diary, const CParamData& params)
{
    diary_.SharePendingRows(diary.PendingRows());
    params_.SharePendingRows(params.PendingRows());
}

void CStagingStores::SetStoresPatientId(std::uint32_t patientId)
{
    patientId_ = patientId;
    diary_.SetPatientId(patientId);
    params_.SetPatientId(patientId);
}

} // namespace MetaPatient
