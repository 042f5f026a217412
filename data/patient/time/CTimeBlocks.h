#pragma once
// The patient's eight time blocks (ITimeBlocks), in the order they follow one
// another through the day: checked before they are taken, loaded when the
// patient is opened and written back (all eight rows anew) by the patient's
// save inside its transaction. The stores tag meals by them.
#include <array>
#include <cstdint>

#include "CPatientArea.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/HResult.h"

namespace MetaPatient {

class CTimeBlocks : public CPatientArea {
public:
    static constexpr std::int16_t c_blockCount = 8;
    using Blocks = std::array<VELMETAPATIENTLib::_S_TIME_BLOCK, c_blockCount>;

    // A new patient's blocks: before breakfast at 05:30 round to night at 00:00.
    static Blocks GetDefaultTimeBlocks();

    // A copy of the blocks from the task allocator (the caller frees it);
    // null and 0 before the first load.
    HRESULT GetTimeBlocks(VELMETAPATIENTLib::_S_TIME_BLOCK** ppTimeBlocks, std::int16_t* nNumBlks) const;
    // Validates, then takes all eight; on failure nothing changes.
    HRESULT PutTimeBlocks(const VELMETAPATIENTLib::_S_TIME_BLOCK* pTimeBlocks, std::int16_t nNumBlks);
    // Field, uniqueness and order checks block by block; the first block that
    // fails ends the scan (later entries of pValid stay as they were).
    HRESULT ValidateTimeBlocks(const VELMETAPATIENTLib::_S_TIME_BLOCK* pTimeBlocks,
                               VELMETAPATIENTLib::_S_TIME_BLOCK_VALIDATION* pValid, std::int16_t nNumBlks) const;
    HRESULT GetValidationCriteria(VELMETAPATIENTLib::_S_TIME_BLOCK_CRITERIA* pValidCrit) const;

    // The block a time of day falls in; E_MPT_INVALID_DATE_TIME for 0.0.
    HRESULT GetTimeBlockForTime(DATE time, VELMETAPATIENTLib::_E_TIME_BLOCK* pBlock) const;

    // The patient's stored blocks, or the defaults for 0. On failure the
    // blocks and their count stay as they were.
    HRESULT Load(std::uint32_t patientId);
    // Replaces the patient's rows with the eight blocks; the caller runs the transaction.
    HRESULT Save(std::uint32_t patientId);

private:
    Blocks blocks_{};
    std::int16_t count_ = 0; // 8 once loaded
};

} // namespace MetaPatient
