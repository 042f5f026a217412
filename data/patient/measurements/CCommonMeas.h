#pragma once
// The base of the measurement stores (diary, parameters, pump data): the
// patient whose rows the store serves, its main record set with the binding
// of the store's row buffer, deletes by record index, ordering by date and
// time, and the date helpers every store uses. A record index is the 0-based
// place of a row in the main set's current order; the sets a store hands out
// are clones in the same order.
#include <cstdint>
#include <memory>

#include "CPatientQueries.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "data/common/CCommonDatabase.h"
#include "platform/db/RecordBinding.h"
#include "platform/db/Recordset.h"

namespace MetaPatient {

class CCommonMeas : public CCommonDatabase {
public:
    // Sort modes of the stores' queries.
    enum { kSortNone = 0, kSortAscending = 1, kSortDescending = 2 };

    CCommonMeas() = default;
    virtual ~CCommonMeas();
    CCommonMeas(const CCommonMeas&) = delete;
    CCommonMeas& operator=(const CCommonMeas&) = delete;

    // Deletes the rows at the given record indexes (sorted in place,
    // highest first, so that each delete leaves the lower indexes standing).
    // E_POINTER without a main set; E_MPT_INVALID_ARG, nothing deleted, for
    // a count below 1 or above the rows held, an index naming no row, or an
    // index given twice.
    HRESULT DeleteRecords(std::uint32_t* indexes, std::int16_t count);
    // Closes the main set when it is open; never fails.
    void CloseMainRecordset() noexcept;

    // "DateTime ASC" (1), "DateTime DESC" (2), or the order read (any other mode).
    static void SetSortOrder(int sortMode, platform::db::Recordset& set);
    // SUNDAY (1) to SATURDAY (7) of the calendar day of `date`; DAY_UNKNOWN
    // for a value that is not a date.
    static VELMETAPATIENTLib::_E_DAY_OF_WEEK GetDayOfWeek(DATE date);
    // The minute of `date`: its second 0 and its second 59, on the same day.
    static void GetMinuteRange(DATE date, DATE* start, DATE* end);
    // The lowest and the highest date number of the minute of `date`, for
    // comparing numbers (before 1899-12-30 second 59 is the lower one).
    static void GetMinuteBounds(DATE date, DATE* low, DATE* high);
    // The second (0 to 59) of its minute that `date` falls on, to the nearest second.
    static int SecondOfMinute(DATE date);
    // The minute of `date` at second `second` (0 to 59).
    static DATE AtSecond(DATE date, int second);
    // Sorts in place: descending for direction 2, ascending otherwise.
    static void SortIndexes(std::uint32_t* indexes, std::int16_t count, int direction);

    // The record index of the first row of the main set whose DateTime is
    // exactly `when`, the set left on it; -1 when no row has it.
    std::int32_t FindRecordIndex(DATE when);
    // The rows of the main set (0 without one), in full.
    long RecordCount() const;

    void SetPatientId(std::uint32_t patientId) { patientId_ = patientId; }
    std::uint32_t PatientId() const { return patientId_; }

protected:
    // Replaces the main set: the old one is unbound and closed, the new one
    // opened from `statement` and bound to `binding` (which the derived store
    // keeps). Raises platform::db::DbError.
    void OpenMainRecordset(const Statement& statement, bool writable, int cursor,
                           platform::db::RecordBinding binding);
    // Called on each row DeleteRecords is about to delete, the main set
    // standing on it and its buffer filled: a store that keeps its changes
    // until the patient's save notes the row here.
    virtual void NoteDeletion() {}
    // Moves the main set to a record index; false when no row has it.
    bool MoveToRecord(long index);
    // Half a second in days: two times closer than this are the same time.
    static constexpr double c_halfSecond = 0.5 / 86400.0;

    std::uint32_t patientId_ = 0;
    platform::db::RecordBinding mainBinding_;
    std::shared_ptr<platform::db::Recordset> mainSet_;
};

} // namespace MetaPatient
