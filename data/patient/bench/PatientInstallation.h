#pragma once
// A test installation for the patient store's benchmarks: both stores
// registered, one patient stored through the patient object as the program
// stores one, his long diary (30,000 readings, eight a day) and, unless told
// otherwise, a first meter download's half.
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
#include "platform/sys/Library.h"
#include "testing/TempBeaconDatabase.h"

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

// An installation with both stores registered, one patient, his diary of
// `storedRows` readings and, with `firstDownload`, the first download's half.
class Installation {
public:
    explicit Installation(int storedRows = c_storedRows, bool firstDownload = true)
    {
        const std::string bin = std::getenv("BEACON_BIN_DIR");
        for (auto* library : {&server_, &system_}) {
            const std::string name = library == &server_ ? "/VelMetaPatient.so" : "/VelOrviaData.so";
            if (library->Load(bin + name) != ERROR_SUCCESS) {
                std::fprintf(stderr, "%s: %s\n", name.c_str(), library->ErrorText().c_str());
                std::abort();
            }
            const HRESULT hr = library->Function<DllRegisterServerFn>("DllRegisterServer")();
            if (hr != S_OK) {
                std::fprintf(stderr, "%s: registering gave 0x%08X\n", name.c_str(), static_cast<unsigned>(hr));
                std::abort();
            }
        }
        const DWORD key = install_.OpenBroker();
        startUp_.CreateInstance(CLSID_CoMetaPatient);
        systemStore_.CreateInstance(VELORVIADATALib::CLSID_CoOrviaData);
        Require(startUp_ && startUp_->Initialize(key) == S_OK, "the patient store did not start");
        Require(systemStore_ && systemStore_->Initialize(key) == S_OK, "the system store did not start");
        // The patient as the program stores one, then his long diary.
        platform::com::ComPtr<IPatient> personal;
        patient_.CreateInstance(CLSID_CoMetaPatient);
        Require(patient_ != nullptr && patient_->OpenNew() == S_OK && patient_.As(personal) == S_OK, "no patient");
        platform::com::Bstr first("Ann"), last("Meter");
        _S_PATIENT_INFO info{};
        info.pszFirstName = first.Get();
        info.pszLastName = last.Get();
        Require(personal->PutPatientInfo(&info) == S_OK && patient_->Save() == S_OK, "the patient was not stored");
        database_ = platform::db::Connection::create();
        database_->open(install_.DatabasePath());
        database_->execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                           std::to_string(storedRows) +
                           ") INSERT INTO DIARY_DATA (InternalPatientID, DateTime, DayOfWeek, BgValue, MealTag, "
                           "MeterRange) SELECT (SELECT MAX(InternalPatientID) FROM PATIENT), 40000.0 + i / 8.0, "
                           "i % 7 + 1, 80 + i % 150, i % 4 + 1, 1 FROM n");
        if (firstDownload) Require(MergeAndSave(patient_.Get(), Download(false)), "the first download was not merged");
        kept_ = Rows();
    }
    IMetaPatient* Patient() { return patient_.Get(); }
    std::uint32_t PatientId()
    {
        auto set = platform::db::Recordset::create();
        set->open("SELECT MAX(InternalPatientID) FROM PATIENT", database_, platform::db::CursorType::Static,
                  platform::db::LockType::ReadOnly, platform::db::CommandType::Text);
        return static_cast<std::uint32_t>(set->value(0).toInt64());
    }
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
    static void Require(bool done, const char* failure)
    {
        if (done) return;
        std::fprintf(stderr, "%s\n", failure);
        std::abort();
    }

    beacon::testing::TempBeaconDatabase install_;
    platform::sys::Library server_, system_;
    platform::com::ComPtr<IMetaPatientInit> startUp_;
    platform::com::ComPtr<VELORVIADATALib::IOrvDataInit> systemStore_;
    std::shared_ptr<platform::db::Connection> database_;
    platform::com::ComPtr<IMetaPatient> patient_;
    std::int64_t kept_ = 0; // the rows every run starts from
};

} // namespace patient_bench
