#pragma once
// The merge steps the three record kinds share, over the kind's record and
// row buffer. `Kind` (the derived merge) gives:
//   bool IsSameMeas(const Record&, const Row&)         the new record equals a stored row
//   bool IsConflictingMeas(const Row&, const Record&)  the same reading with other details
//   static bool Skipped(const Row&)                    a new row the bulk merge leaves out
//   static const char* MergeContext(), RulesContext()  error-log contexts
// and may hide KeepOnOverwrite(Record&, const Row&), what a stored row keeps
// when a new record overwrites it (nothing here).
//
// A new record is compared with every stored row of its minute: an equal row
// makes it a duplicate, a conflicting row an overlap for the caller's
// decision; otherwise it takes the lowest second of its minute no stored row
// holds, and is refused only when all 60 are taken.
#include <algorithm>
#include <iterator>

#include "CCommonMeas.h"
#include "CMergeRules.h"
#include "data/common/CCommonDatabase.h"
#include "data/common/MptErrors.h"
#include "platform/db/DbError.h"

namespace MetaPatient {

template <class Kind, class Record, class Row>
class CMergeRun : public CMergeRules {
public:
    // The per-record rules for `record` against the stored set `stored`,
    // whose bound buffer is `storedRow`, over the rows `index` holds. The
    // record's time comes back at its second; on an overlap the stored set
    // stands on the overlapped row and the record has that row's time.
    // Raises platform::db::DbError.
    Outcome ApplyMergeRules(Record& record, platform::db::Recordset& stored, const Row& storedRow,
                            const StoredIndex& index, VELMETAPATIENTLib::_E_MERGE decision)
    {
        Outcome outcome;
        DATE start = 0, low = 0, high = 0;
        CCommonMeas::GetMinuteRange(record.dtDateTime, &start, nullptr);
        CCommonMeas::GetMinuteBounds(record.dtDateTime, &low, &high);
        record.dtDateTime = start;
        bool taken[60] = {};
        bool overlap = false;
        platform::db::Bookmark overlapMark;
        DATE overlapTime = 0;
        const auto [first, last] = index.Range(low - c_halfSecond, high + c_halfSecond);
        for (auto it = first; it != last; ++it) {
            stored.setBookmark(it->second);
            if (self().IsSameMeas(record, storedRow)) {
                outcome.code = E_MPT_DUPLICATE_MEAS;
                return outcome;
            }
            if (!overlap && self().IsConflictingMeas(storedRow, record)) {
                overlap = true;
                overlapMark = it->second;
                overlapTime = it->first;
            }
            taken[CCommonMeas::SecondOfMinute(it->first)] = true;
        }
        if (overlap) {
            stored.setBookmark(overlapMark);
            record.dtDateTime = overlapTime;
            outcome.code = E_MPT_MERGE_OVERLAP;
            outcome.store = decision == VELMETAPATIENTLib::MERGE_USE_NEW_DATA;
            return outcome;
        }
        const bool* free = std::find(std::begin(taken), std::end(taken), false);
        if (free == std::end(taken)) {
            outcome.minuteFull = true;
            return outcome;
        }
        record.dtDateTime = CCommonMeas::AtSecond(start, static_cast<int>(free - std::begin(taken)));
        outcome.store = true;
        return outcome;
    }

    // Folds the rows of `fresh` (bound to `freshRow`, ordered by time) into
    // `stored` (bound to `storedRow` through `storedBinding`): new records
    // are added, with MERGE_USE_NEW_DATA an overlapped row takes the new
    // record's details. The first pass (MERGE_UNKNOWN) stops at the first
    // overlap with E_MPT_MERGE_OVERLAP, both sets standing there; the next
    // call brings the decision, starts at that row and applies the decision
    // to every later overlap of the run. A database error ends the merge with
    // E_MPT_DATABASE_ERR (logged); the rows added before it stay added.
    // `*recsPerMinuteExceeded` counts the records refused for a full minute
    // (non-zero: the minute limit was met).
    HRESULT MergeRecordset(std::uint32_t patientId, platform::db::Recordset& fresh, const Row& freshRow,
                           platform::db::Recordset& stored, Row& storedRow,
                           const platform::db::RecordBinding& storedBinding, VELMETAPATIENTLib::_E_MERGE decision,
                           std::int32_t* recsPerMinuteExceeded)
    {
        using namespace VELMETAPATIENTLib;
        *recsPerMinuteExceeded = 0;
        try {
            if (decision == MERGE_UNKNOWN || !bulk_.Serves(stored)) {
                // A decision for a set this merge never indexed starts its run here.
                bulk_.Build(stored);
                if (decision == MERGE_UNKNOWN && fresh.recordCount() > 0) fresh.moveFirst();
            }
            for (; !fresh.eof(); fresh.moveNext()) {
                if (!IsValidMeasDate(freshRow.DateTime) || Kind::Skipped(freshRow)) continue;
                Record record = freshRow.Record();
                const Outcome outcome = ApplyMergeRules(record, stored, storedRow, bulk_, decision);
                if (outcome.minuteFull) ++*recsPerMinuteExceeded;
                if (outcome.code == E_MPT_MERGE_OVERLAP && decision == MERGE_UNKNOWN) return E_MPT_MERGE_OVERLAP;
                if (!outcome.store) continue;
                if (outcome.code != S_OK) self().KeepOnOverwrite(record, storedRow);
                storedRow.From(record, patientId);
                if (outcome.code == S_OK) {
                    stored.addNew(storedBinding);
                    bulk_.Add(record.dtDateTime, stored.bookmark());
                } else {
                    stored.update(storedBinding); // the overlapped row takes the new details at its time
                }
            }
            return S_OK;
        } catch (const platform::db::DbError& e) {
            CCommonDatabase::ReportAdoError("E_MPT_DATABASE_ERR", e.code(), Kind::MergeContext());
            return E_MPT_DATABASE_ERR;
        }
    }

    // One record added or corrected by hand, against the stored rows
    // `around` (bound to `aroundRow`) of its minute or day. Nothing is
    // written: `*mergeable` tells the caller to store the record at the time
    // it comes back with.
    HRESULT MergeSingleMeas(Record* record, platform::db::Recordset& around, const Row& aroundRow,
                            VELMETAPATIENTLib::_E_MERGE decision, std::int32_t* mergeable,
                            std::int32_t* recsPerMinuteExceeded)
    {
        *mergeable = 0;
        *recsPerMinuteExceeded = 0;
        if (!IsValidMeasDate(record->dtDateTime)) return E_MPT_INVALID_DATE_TIME;
        try {
            StoredIndex index;
            index.Build(around);
            const Outcome outcome = ApplyMergeRules(*record, around, aroundRow, index, decision);
            *mergeable = outcome.store ? 1 : 0;
            *recsPerMinuteExceeded = outcome.minuteFull ? 1 : 0;
            return outcome.code;
        } catch (const platform::db::DbError& e) {
            CCommonDatabase::ReportAdoError("E_MPT_DATABASE_ERR", e.code(), Kind::RulesContext());
            return E_MPT_DATABASE_ERR;
        }
    }

    void KeepOnOverwrite(Record&, const Row&) const {}

private:
    Kind& self() { return static_cast<Kind&>(*this); }

    StoredIndex bulk_;
};

} // namespace MetaPatient
