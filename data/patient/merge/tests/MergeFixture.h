#pragma once
// Two patients on a fresh database: one whose stored rows a merge folds new
// rows into, one whose rows stand for a download. The stored set and the new
// set are client-side sets of their rows, ordered by time, each bound to its
// row buffer, as the stores hand them to the merge.
#include <algorithm>
#include <clocale>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "PatientDatabase.h"
#include "data/patient/diary/CDiaryDataRs.h"
#include "data/patient/parameters/CParameterDataRs.h"
#include "data/patient/pumpdata/CPumpDataRs.h"
#include "data/common/MptErrors.h"
#include "platform/db/Criteria.h"

namespace MetaPatient::testing {

using namespace VELMETAPATIENTLib;

// 14 March 2024 at hh:mm:ss.
inline DATE At(int hour, int minute, int second = 0)
{
    return platform::db::makeOleDate(2024, 3, 14, hour, minute, second);
}

// Seconds since 14 March 2024 10:00:00, rounded: how the tables show times.
inline long SecondsFrom10(DATE when) { return std::lround((when - At(10, 0)) * 86400.0); }

// Sets the process locale for a scope, as a German user's session would.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* name) : previous_(std::setlocale(LC_ALL, nullptr))
    {
        active_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    bool Active() const { return active_; }

private:
    std::string previous_;
    bool active_ = false;
};

inline std::string TableOf(const CDiaryDataRs*) { return "DIARY_DATA"; }
inline std::string TableOf(const CParameterDataRs*) { return "PARAMETER_DATA"; }
inline std::string TableOf(const CPumpDataRs*) { return "PUMP_DATA"; }

template <class Row>
class MergeFixture : public PatientDatabase {
protected:
    void SetUp() override
    {
        PatientDatabase::SetUp();
        patient = AddPatient("Ann", "Merge");
        source = AddPatient("Dan", "Download");
        ASSERT_NE(patient, 0u);
        ASSERT_NE(source, 0u);
    }
    void TearDown() override
    {
        if (stored) stored->unbind();
        if (fresh) fresh->unbind();
        PatientDatabase::TearDown();
    }

    // Writes `row` for `owner` straight into the table.
    void Put(std::uint32_t owner, Row row)
    {
        std::shared_ptr<platform::db::Recordset> set;
        CCommonDatabase::OpenRecordset(set, "SELECT * FROM " + Table(), true, true, CCommonDatabase::kServerSide);
        row.InternalPatientID = owner;
        platform::db::RecordBinding binding = row.Binding();
        set->addNew(binding);
        CCommonDatabase::CloseRecordset(set);
    }
    // Opens the stored set of the patient and the new set of the download.
    void OpenSets(bool storedWritable = true)
    {
        Open(stored, storedRow, storedBinding, patient, storedWritable);
        Open(fresh, freshRow, freshBinding, source, true);
    }
    // Puts the stored and the new rows, opens the sets and runs a first
    // pass of `merge` that is expected to succeed; the records-per-minute flag.
    template <class Merge>
    std::int32_t MergeRows(Merge& merge, const std::vector<Row>& storedRows, const std::vector<Row>& freshRows)
    {
        for (const Row& row : storedRows) Put(patient, row);
        for (const Row& row : freshRows) Put(source, row);
        OpenSets();
        std::int32_t exceeded = -1;
        EXPECT_EQ(merge.MergeRecordset(patient, *fresh, freshRow, *stored, storedRow, storedBinding,
                                       VELMETAPATIENTLib::MERGE_UNKNOWN, &exceeded),
                  S_OK);
        return exceeded;
    }
    // The rows the stored set holds now (read and added), by time.
    std::vector<Row> StoredRows()
    {
        std::vector<Row> rows;
        for (stored->moveFirst(); !stored->eof(); stored->moveNext()) rows.push_back(storedRow);
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.DateTime < b.DateTime; });
        return rows;
    }

    std::uint32_t patient = 0;
    std::uint32_t source = 0;
    std::shared_ptr<platform::db::Recordset> stored, fresh;
    Row storedRow, freshRow;
    platform::db::RecordBinding storedBinding, freshBinding;

private:
    static std::string Table() { return TableOf(static_cast<const Row*>(nullptr)); }
    void Open(std::shared_ptr<platform::db::Recordset>& set, Row& row, platform::db::RecordBinding& binding,
              std::uint32_t owner, bool writable)
    {
        CCommonDatabase::OpenRecordset(set,
                                       "SELECT * FROM " + Table() + " WHERE InternalPatientID = ? ORDER BY DateTime",
                                       true, writable, CCommonDatabase::kClientSide,
                                       {platform::db::Value(static_cast<std::int64_t>(owner))});
        binding = row.Binding();
        set->bind(binding);
    }
};

} // namespace MetaPatient::testing
