/*
 * Keeps one main recordset of measurements open and works on it by row position: opening and
 * binding it, finding a row by its time, moving to a row and deleting rows. OpenMainRecordset has
 * to come first; until then the row methods answer with E_POINTER, -1, 0 or false. These methods
 * share the recordset's cursor, so each may leave it on another row. The static helpers for dates,
 * minutes and index sorting do not touch the recordset.
 */
#include "CCommonMeas.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "AreaWork.h"
#include "platform/sys/MinuteSplit.h"
#include "platform/sys/OleDate.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;
using platform::db::DbError;


CCommonMeas::~CCommonMeas()
{
    if (mainSet_) mainSet_->unbind();
    CloseMainRecordset();
}

void CCommonMeas::CloseMainRecordset() noexcept { CloseRecordset(mainSet_); }

HRESULT CCommonMeas::DeleteRecords(std::uint32_t* indexes, std::int16_t count)
{
    if (!mainSet_ || !mainSet_->isOpen()) return E_POINTER;
    if (!indexes) return E_POINTER;
    return AreaWork("in CCommonMea::DeleteRecords().", [&]() -> HRESULT {
        const long rows = mainSet_->recordCount();
        if (count < 1 || count > rows) return E_MPT_INVALID_ARG;
        // Sorts the caller's own array. Going from the highest index down, a delete does not shift
        // the rows still to come: for 1 and 3, row 3 goes first and row 1 keeps its place.
        SortIndexes(indexes, count, kSortDescending);
        // Checked before any delete: an index past the rows, or one given
        // twice (which would delete the row after it), changes nothing.
        if (indexes[0] >= static_cast<std::uint64_t>(rows)) return E_MPT_INVALID_ARG;
        if (std::adjacent_find(indexes, indexes + count) != indexes + count) return E_MPT_INVALID_ARG;
        mainSet_->moveFirst();
        const platform::db::Bookmark first = mainSet_->bookmark();
        for (std::int16_t i = 0; i < count; ++i) {
            // Each move counts from the first row, which stays in place until the end because
            // index 0, if given, is deleted last.
            mainSet_->move(static_cast<long>(indexes[i]), first);
            NoteDeletion();
            mainSet_->deleteCurrent();
        }
        return S_OK;
    });
}

void CCommonMeas::SetSortOrder(int sortMode, platform::db::Recordset& set)
{
    set.setSort(sortMode == kSortAscending ? "DateTime ASC" : sortMode == kSortDescending ? "DateTime DESC" : "");
}

_E_DAY_OF_WEEK CCommonMeas::GetDayOfWeek(DATE date)
{
    if (!std::isfinite(date)) return DAY_UNKNOWN;
    SYSTEMTIME calendar{};
    // The time of day is cut off so that it cannot affect the day. 45000.9 becomes 45000, a
    // Wednesday: wDayOfWeek is 3 with Sunday as 0, so the result is 4.
    if (!VariantTimeToSystemTime(std::trunc(date), &calendar)) return DAY_UNKNOWN;
    return static_cast<_E_DAY_OF_WEEK>(calendar.wDayOfWeek + 1);
}

void CCommonMeas::GetMinuteRange(DATE date, DATE* start, DATE* end)
{
    // 8:30:25 gives 8:30:00 and 8:30:59; either pointer may be null.
    if (start) *start = platform::sys::AtSecondOfMinute(date, 0);
    if (end) *end = platform::sys::AtSecondOfMinute(date, 59);
}

void CCommonMeas::GetMinuteBounds(DATE date, DATE* low, DATE* high)
{
    const platform::sys::MinuteBounds bounds = platform::sys::BoundsOfMinute(date);
    if (low) *low = bounds.low;
    if (high) *high = bounds.high;
}

int CCommonMeas::SecondOfMinute(DATE date) { return platform::sys::SplitMinute(date).second; }

DATE CCommonMeas::AtSecond(DATE date, int second) { return platform::sys::AtSecondOfMinute(date, second); }

void CCommonMeas::SortIndexes(std::uint32_t* indexes, std::int16_t count, int direction)
{
    if (!indexes || count < 2) return;
    if (direction == kSortDescending)
        std::sort(indexes, indexes + count, std::greater<>());
    else
        std::sort(indexes, indexes + count);
}

std::int32_t CCommonMeas::FindRecordIndex(DATE when)
{
    if (!mainSet_ || !mainSet_->isOpen()) return -1;
    if (mainSet_->recordCount() == 0) return -1;
    const int column = mainSet_->fieldIndex("DateTime");
    mainSet_->moveFirst();
    // Matches only the identical double. On a hit the cursor stays on the found row.
    for (std::int32_t index = 0; !mainSet_->eof(); ++index, mainSet_->moveNext())
        if (mainSet_->value(column).toDouble() == when) return index;
    return -1;
}

long CCommonMeas::RecordCount() const { return mainSet_ && mainSet_->isOpen() ? mainSet_->recordCount() : 0; }

void CCommonMeas::OpenMainRecordset(const Statement& statement, bool writable, int cursor,
                                    platform::db::RecordBinding binding)
{
    // The old set lets go of mainBinding_ before that member is overwritten below.
    if (mainSet_) mainSet_->unbind();
    CloseMainRecordset();
    mainBinding_ = std::move(binding);
    OpenRecordset(mainSet_, statement.sql, true, writable, cursor, statement.parameters);
    mainSet_->bind(mainBinding_);
}

bool CCommonMeas::MoveToRecord(long index)
{
    // RecordCount is 0 without an open set, so this test also keeps the lines below from using a
    // null mainSet_.
    if (index < 0 || index >= RecordCount()) return false;
    mainSet_->moveFirst();
    mainSet_->move(index);
    return !mainSet_->eof();
}

} // namespace MetaPatient
