#pragma once
// The patient store's benchmarks' installation: the fixture patient
// (testing/FixturePatient.h) with a long diary (30,000 readings, eight a day)
// and, unless told otherwise, a first meter download's half.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "VelMetaPatient/VelMetaPatient.h"
#include "VelOrviaData/VelOrviaData.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "testing/FixturePatient.h"

namespace patient_bench {


using namespace VELMETAPATIENTLib;

inline constexpr int c_storedRows = 30000;
inline constexpr int c_downloadRows = 1680;
inline constexpr double c_firstDay = 43690.0; // the download's 60 days end where the stored history ends

// The meter's readings: every 51 minutes over 60 days, values the stored
// history never holds (so none asks the overlap question); every other one,
// or all of them.
inline std::vector<_S_DIARY_DATA> Download(bool all)
{
    std::vector<_S_DIARY_DATA> records;
    for (int k = 0; k < c_downloadRows; ++k) {
        if (!all && k % 2 != 0) continue;
        _S_DIARY_DATA r{};
        r.dtDateTime = c_firstDay + k * (60.0 / c_downloadRows);
        r.bGValue = 240 + k % 100;
        r.eMeterRange = VELORVIADATALib::MTRANGE_IN_RANGE;
        records.push_back(r);
    }
    return records;
}

inline bool MergeAndSave(IMetaPatient* patient, std::vector<_S_DIARY_DATA> records)
{
    platform::com::ComPtr<IMeterData> meter;
    std::int32_t exceeded = 0;
    return patient->QueryInterface(IMeterData::Iid, reinterpret_cast<void**>(&meter)) == S_OK &&
           meter->InitMeterDownload() == S_OK &&
           meter->PutMeterBGMeas(records.data(), static_cast<std::int16_t>(records.size())) == S_OK &&
           meter->MergeMeterData(MERGE_UNKNOWN, &exceeded) == S_OK && patient->Save() == S_OK;
}

// The fixture patient's installation (its profile, no diary of its own)
// with the benchmarks' long diary of `storedRows` readings, eight a day
// (patient readings, none a control test, so reports show them all),
// written straight into the database and, with `firstDownload`, the first
// download's half merged through the patient object.
class Installation {
public:
    explicit Installation(int storedRows = c_storedRows, bool firstDownload = true)
        : fixture_(beacon::testing::FixturePatient::Diary::None)
    {
        database_ = platform::db::Connection::create();
        database_->open(fixture_.Installation().DatabasePath());
        database_->execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                           std::to_string(storedRows) +
                           ") INSERT INTO DIARY_DATA (InternalPatientID, DateTime, DayOfWeek, BgValue, MealTag, "
                           "EventA, EventB, EventC, EventD, Control, MeterRange, MeterFlags) SELECT " +
                           std::to_string(fixture_.PatientId()) +
                           ", 40000.0 + i / 8.0, i % 7 + 1, 80 + i % 150, i % 4 + 1, 0, 0, 0, 0, 0, 1, 0 FROM n");
        if (firstDownload && !MergeAndSave(Patient(), Download(false))) {
            std::fprintf(stderr, "the first download was not merged\n");
            std::abort();
        }
        kept_ = Rows();
    }
    IMetaPatient* Patient() { return fixture_.Patient(); }
    std::uint32_t PatientId() { return fixture_.PatientId(); }
    std::int64_t Rows()
    {
        auto set = platform::db::Recordset::create();
        set->open("SELECT COUNT(*) FROM DIARY_DATA", database_, platform::db::CursorType::Static,
                  platform::db::LockType::ReadOnly, platform::db::CommandType::Text);
        return set->value(0).toInt64();
    }
    // Removes what the last merge added, so that every run finds the same rows.
    void DropLastMerge()
    {
        database_->execute("DELETE FROM DIARY_DATA WHERE DiaryRecordID > " + std::to_string(kept_));
    }

private:
    beacon::testing::FixturePatient fixture_;
    std::shared_ptr<platform::db::Connection> database_;
    std::int64_t kept_ = 0; // the rows every run starts from
};

} // namespace patient_bench
