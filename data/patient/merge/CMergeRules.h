#pragma once
// The base of the three merges: the date helpers, the tolerances, and the
// index of the stored rows by time that one merge run keeps for itself (the
// positions of a run belong to that run's merge object, never to the process).
#include <cstdint>
#include <map>
#include <memory>

#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/db/Recordset.h"

namespace MetaPatient {

class CMergeRules {
public:
    virtual ~CMergeRules();

    // Half a second in days: two times closer than this are the same time.
    static constexpr double c_halfSecond = 0.5 / 86400.0;
    static constexpr double c_bgTolerance = 0.5;
    static constexpr double c_doseTolerance = 0.05;
    static constexpr double c_carbTolerance = 0.5;
    static constexpr double c_hba1cTolerance = 0.05;
    static constexpr double c_paramTolerance = 0.5;
    // 29.5 seconds, for durations of basal rates and square-wave boluses.
    static constexpr double c_durationTolerance = 29.5 / 86400.0;
    // Meter flags of rows a bulk merge leaves out: no valid date and time
    // (0x04, 0x40) and rows marked to be skipped (0x80).
    static constexpr std::uint32_t c_skippedMeterFlags = 0xC4;

    // False for 0.0, a value that is no date, or a year outside 100 to 9999.
    static bool IsValidMeasDate(DATE date);
    // Within `tolerance`, allowing for the binary form of decimal values: a
    // dose of 0.15 rounded to 0.2 differs from it by 0.05 and a little more.
    static bool Near(double a, double b, double tolerance)
    {
        const double allowed = tolerance * (1.0 + 1e-9);
        return a - b <= allowed && b - a <= allowed;
    }

    // What the rules answer for one new record.
    struct Outcome {
        HRESULT code = S_OK;     // S_OK, E_MPT_DUPLICATE_MEAS or E_MPT_MERGE_OVERLAP
        bool store = false;      // the caller is to write the record (added, or over the overlapped row)
        bool minuteFull = false; // no second of the record's minute is left for it
    };

protected:
    // The stored rows of one record set by time, with their bookmarks:
    // built when a run starts and extended by the rows the run adds, so a
    // minute's rows are found wherever the set holds them (added rows go to
    // the set's end, out of time order).
    class StoredIndex {
    public:
        void Build(platform::db::Recordset& stored);
        bool Serves(const platform::db::Recordset& stored) const { return set_ == &stored; }
        void Add(DATE when, platform::db::Bookmark mark) { rows_.emplace(when, mark); }
        void Clear() { rows_.clear(); set_ = nullptr; }
        // The rows from `from` up to (not including) `to`, in time order.
        auto Range(DATE from, DATE to) const
        {
            return std::make_pair(rows_.lower_bound(from), rows_.lower_bound(to));
        }

    private:
        const platform::db::Recordset* set_ = nullptr;
        std::multimap<DATE, platform::db::Bookmark> rows_;
    };
};

} // namespace MetaPatient
