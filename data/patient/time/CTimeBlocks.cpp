/*
 * Holds eight time blocks in memory and moves them between callers, the TIME_BLOCKS table and
 * time-of-day lookups. The blocks form a ring: both the order check and the lookup take the eighth
 * block's neighbour to be the first, so position matters as much as start time. Load or a
 * successful PutTimeBlocks fills blocks_ and count_ together, which GetTimeBlocks copies out and
 * Save writes back. Database work runs inside AreaWork, with a message for each step.
 * GetTimeBlockForTime reads blocks_ without looking at count_, so the blocks must be filled first.
 */
#include "CTimeBlocks.h"

#include <cmath>

#include "CPatientQueries.h"
#include "AreaWork.h"
#include "PatientRecords.h"
#include "PatientRow.h"
#include "data/common/CriteriaTables.h"
#include "data/common/FieldValidators.h"
#include "data/common/MptErrors.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;
using Table = CCommonDatabase::TableIndex;
namespace rule = criteria::time_block;

namespace {

constexpr double c_secondsPerDay = 86400.0;
// A tenth of a second: times this close to a start count as that start.
constexpr double c_eps = 0.1 / c_secondsPerDay;

// Gives the time as a fraction of a day, the form a DATE holds it in: 12:30 is 45000 / 86400,
// about 0.5208.
constexpr DATE TimeOfDay(int hour, int minute, int second = 0)
{
    return (hour * 3600 + minute * 60 + second) / c_secondsPerDay;
}

// One TIME_BLOCKS row as bound by column position.
struct TimeBlockRow {
    std::uint32_t id = 0;
    std::uint32_t patientId = 0;
    std::int16_t block = 0;
    double start = 0;

    // The binding refers to this row's fields, so the row has to stay in place for as long as the
    // binding is used. Save relies on this when it changes the fields between calls to addNew.
    platform::db::RecordBinding Binding()
    {
        platform::db::RecordBinding binding;
        binding.bind(1, id, platform::db::RecordBinding::ReadOnly).bind(2, patientId).bind(3, block).bind(4, start);
        return binding;
    }
};

// Whether the start at `cur`, between `prev` and `next` round the day, keeps
// the starts rising everywhere but at one step back across midnight.
bool CheckBlockOrder(DATE prev, DATE cur, DATE next)
{
    // Equal neighbours are caught from one side only: with 11:00 twice, the first passes here
    // because cur <= next, and the second falls through to false because prev equals cur.
    if (prev < cur) return cur <= next || next <= prev; // or cur is the day's latest start
    if (prev > cur) return next >= cur && next <= prev; // cur is the first start after midnight
    return false;
}

} // namespace

// The list starts at breakfast, so its one step back in time is from the evening at 21:30 to the
// night at 00:00, which CheckBlockOrder allows.
CTimeBlocks::Blocks CTimeBlocks::GetDefaultTimeBlocks()
{
    return {{
        {VELORVIADATALib::TMBLK_BEFORE_BFAST, TimeOfDay(5, 30)},
        {VELORVIADATALib::TMBLK_AFTER_BFAST, TimeOfDay(8, 0)},
        {VELORVIADATALib::TMBLK_BEFORE_LUNCH, TimeOfDay(11, 0)},
        {VELORVIADATALib::TMBLK_AFTER_LUNCH, TimeOfDay(12, 30)},
        {VELORVIADATALib::TMBLK_BEFORE_DINNER, TimeOfDay(17, 0)},
        {VELORVIADATALib::TMBLK_AFTER_DINNER, TimeOfDay(18, 30)},
        {VELORVIADATALib::TMBLK_EVENING, TimeOfDay(21, 30)},
        {VELORVIADATALib::TMBLK_NIGHT, TimeOfDay(0, 0)},
    }};
}

HRESULT CTimeBlocks::GetTimeBlocks(_S_TIME_BLOCK** ppTimeBlocks, std::int16_t* nNumBlks) const
{
    if (!ppTimeBlocks || !nNumBlks) return E_POINTER;
    *ppTimeBlocks = nullptr;
    *nNumBlks = 0;
    // Nothing loaded is not an error: the caller gets S_OK with the null and 0 set above.
    if (count_ == 0) return S_OK;
    auto* copy = static_cast<_S_TIME_BLOCK*>(CoTaskMemAlloc(sizeof(_S_TIME_BLOCK) * count_));
    if (!copy) return LogOutOfMemory("in CTimeBlocks::GetTimeBlocks().");
    for (std::int16_t i = 0; i < count_; ++i) copy[i] = blocks_[i];
    *ppTimeBlocks = copy;
    *nNumBlks = count_;
    return S_OK;
}

HRESULT CTimeBlocks::PutTimeBlocks(const _S_TIME_BLOCK* pTimeBlocks, std::int16_t nNumBlks)
{
    if (nNumBlks != c_blockCount) return E_MPT_INVALID_ARG;
    if (!pTimeBlocks) return E_POINTER;
    // The field results are needed only for the call; the caller of PutTimeBlocks learns the
    // HRESULT alone.
    std::array<_S_TIME_BLOCK_VALIDATION, c_blockCount> scratch{};
    const HRESULT hr = ValidateTimeBlocks(pTimeBlocks, scratch.data(), nNumBlks);
    if (FAILED(hr)) return hr;
    for (std::int16_t i = 0; i < c_blockCount; ++i) blocks_[i] = pTimeBlocks[i];
    count_ = c_blockCount;
    return S_OK;
}

HRESULT CTimeBlocks::ValidateTimeBlocks(const _S_TIME_BLOCK* pTimeBlocks, _S_TIME_BLOCK_VALIDATION* pValid,
                                        std::int16_t nNumBlks) const
{
    // The count is checked before the pointers, so a wrong count gives E_MPT_INVALID_ARG even with
    // a null array, and no element past the eighth is read.
    if (nNumBlks != c_blockCount) return E_MPT_INVALID_ARG;
    if (!pTimeBlocks || !pValid) return E_POINTER;
    for (int i = 0; i < c_blockCount; ++i) {
        const _S_TIME_BLOCK& block = pTimeBlocks[i];
        const validation::Code number =
            validation::CheckNumber(block.eTimeBlk, rule::TimeBlk.bApplicable, rule::TimeBlk.dMinValue,
                                    rule::TimeBlk.dMaxValue, rule::TimeBlk.dDefaultValue);
        const validation::Code start =
            validation::CheckDateTime(block.dtStartTime, rule::StartTime.bApplicable, rule::StartTime.bHasDate);
        // Both results are stored before either is judged, so the failing block's entry is
        // complete. A repeated number or a wrong order shows only in the HRESULT, since both
        // fields of that block are then marked valid.
        pValid[i].eTimeBlk = static_cast<_E_VALIDATION>(number);
        pValid[i].dtStartTime = static_cast<_E_VALIDATION>(start);
        if (number != validation::kValid || start != validation::kValid) return E_MPT_INVALID_DATA;

        // Looking ahead is enough: a match with an earlier block would have ended the scan at that
        // one.
        for (int later = i + 1; later < c_blockCount; ++later)
            if (pTimeBlocks[later].eTimeBlk == block.eTimeBlk) return E_MPT_INVALID_DATA;

        // Adding c_blockCount keeps the index from going negative: for block 0 it gives (0 + 7) %
        // 8 = 7, the last block.
        const DATE prev = pTimeBlocks[(i + c_blockCount - 1) % c_blockCount].dtStartTime;
        const DATE next = pTimeBlocks[(i + 1) % c_blockCount].dtStartTime;
        if (!CheckBlockOrder(prev, block.dtStartTime, next)) return E_MPT_INVALID_DATA;
    }
    return S_OK;
}

HRESULT CTimeBlocks::GetValidationCriteria(_S_TIME_BLOCK_CRITERIA* pValidCrit) const
{
    if (!pValidCrit) return E_POINTER;
    pValidCrit->intTimeBlk = criteria::As<_S_NUMERIC_DESCR>(rule::TimeBlk);
    pValidCrit->timStartTime = criteria::As<_S_DATIME_DESCR>(rule::StartTime);
    return S_OK;
}

HRESULT CTimeBlocks::GetTimeBlockForTime(DATE time, _E_TIME_BLOCK* pBlock) const
{
    if (!pBlock) return E_POINTER;
    *pBlock = VELORVIADATALib::TMBLK_NONE;
    // Only exactly 0.0 is refused. Midnight with a date, such as 45000.0, goes on and is looked up
    // as 00:00.
    if (time == 0.0) return E_MPT_INVALID_DATE_TIME;
    // The tenth of a second keeps a time a hair below a whole second from
    // losing that second; then only the whole seconds of the day count.
    const double shifted = time + c_eps;
    const double dayFraction = std::fabs(shifted - std::trunc(shifted));
    // With 05:30 less 0.05 seconds, the shift gives 19800.05 seconds, which floors to 19800, so
    // the time counts as 05:30:00.
    const DATE t = std::floor(dayFraction * c_secondsPerDay) / c_secondsPerDay;

    // A start belongs to its own block, and the end is left to the next one. When `to` is earlier
    // than `from`, only the start itself can match, so the stretch over midnight is left for the
    // second loop.
    const auto within = [&](DATE from, DATE to) {
        return std::fabs(t - from) <= c_eps || (from + c_eps <= t && t <= to - c_eps);
    };
    for (int i = 0; i < c_blockCount; ++i) {
        if (within(blocks_[i].dtStartTime, blocks_[(i + 1) % c_blockCount].dtStartTime)) {
            *pBlock = blocks_[i].eTimeBlk;
            return S_OK;
        }
    }
    // The stretch across midnight belongs to the block whose start is later
    // than the next one's.
    for (int i = 0; i < c_blockCount; ++i) {
        // With the defaults, 23:00 matches no block above; 21:30 > 00:00 then picks the evening.
        // The order check leaves one such step back in the ring, so the first hit is the only one.
        if (blocks_[i].dtStartTime > blocks_[(i + 1) % c_blockCount].dtStartTime) {
            *pBlock = blocks_[i].eTimeBlk;
            break;
        }
    }
    return S_OK;
}

HRESULT CTimeBlocks::Load(std::uint32_t patientId)
{
    // The id is taken even if the read below fails; only the blocks and their count are kept from
    // before.
    patientId_ = patientId;
    if (patientId == 0) {
        blocks_ = GetDefaultTimeBlocks();
        count_ = c_blockCount;
        return S_OK;
    }
    return AreaWork("Error in CTimeBlocks::GetTimeBlocksFromDB().", [&]() -> HRESULT {
        Statement statement = CPatientQueries::SelectByPatient(Table::TIME_BLOCKS, patientId);
        statement.sql += " ORDER BY TimeBlocksID"; // the order they were written in, whatever the storage
        ServerSet set(statement, false);
        TimeBlockRow row;
        platform::db::RecordBinding binding = row.Binding();
        set->bind(binding);
        Blocks read{};
        int count = 0;
        for (; !set.Empty() && !set->eof(); set->moveNext(), ++count) {
            // A ninth row has to stop the loop here, before it would be written past the end of
            // `read`.
            if (count == c_blockCount) return E_MPT_RECORD_NOT_FOUND;
            read[count] = {static_cast<_E_TIME_BLOCK>(row.block), row.start};
        }
        if (count != c_blockCount) return E_MPT_RECORD_NOT_FOUND;
        // The blocks are replaced only now that exactly eight rows were read. They are not
        // validated again.
        blocks_ = read;
        count_ = c_blockCount;
        return S_OK;
    });
}

HRESULT CTimeBlocks::Save(std::uint32_t patientId)
{
    HRESULT hr = AreaWork("Error in CTimeBlocks::DeletAllTimeBlocks().", [&] {
        // Constructing the set runs the delete; nothing is read from it.
        ServerSet(CPatientQueries::DeleteByPatient(Table::TIME_BLOCKS, patientId), true);
        return S_OK;
    });
    if (FAILED(hr)) return hr;
    // The old rows are already deleted at this point, so the caller must not commit its
    // transaction after this failure.
    if (count_ != c_blockCount) return E_MPT_INVALID_ARG;
    return AreaWork("Error in CTimeBlocks::SaveTimeBlocks().", [&] {
        ServerSet set(Table::TIME_BLOCKS);
        TimeBlockRow row;
        platform::db::RecordBinding binding = row.Binding();
        set->bind(binding);
        // Rows are added in ring order, because Load sorts by TimeBlocksID to get the same
        // neighbours back.
        for (const _S_TIME_BLOCK& block : blocks_) {
            row.patientId = patientId;
            row.block = static_cast<std::int16_t>(block.eTimeBlk);
            row.start = block.dtStartTime;
            set->addNew(binding);
        }
        return S_OK;
    });
}

} // namespace MetaPatient
