#pragma once
// A patient worked out by hand for the report tests and benchmarks, stored
// through the real patient and system stores on a temporary database
// installation (both stores registered from the build):
//
// - personal data with every address field, targets 180 / 70 / 50 mg/dL,
//   Monday to Friday as workdays, time blocks starting 6:00 (before
//   breakfast) to 22:00 (night), three insulins, three events, two
//   physicians (the first with a title, the second without), two meters, the
//   pump on with three basal profiles (the second active), two tip messages,
//   meter options and language, a regimen for every time block (doses 2.0
//   and 2.05 among them);
// - a diary repeating one week (FixtureWeek(): eight readings a day, one in
//   each time block) from Monday 1 January 2024: a year (365 days), the
//   long variant of 30,000 readings (3,750 days, a little over ten years),
//   or ten years of 40,000 readings (3,637 days of eleven: the week's eight
//   and a second reading 40 minutes after each before-meal one, 15 mg/dL
//   higher, without doses or carbohydrates).
//
// The week holds, per day, readings on and beside the band edges (180 and
// 181, 70 and 69, 50 and 49 mg/dL), a meter HI and a meter LO reading,
// doses of the three insulins, carbohydrates, exercise and events.
#include "VelMetaPatient/VelMetaPatient.h"
#include "VelOrviaData/VelOrviaData.h"
#include "platform/com/ComPtr.h"
#include "platform/sys/Library.h"
#include "testing/TempBeaconDatabase.h"

#include <cstdint>
#include <vector>

namespace beacon::testing {

// One reading of the fixture week: the day from Monday (0 to 6) and the
// minute of the day, the rest as the diary stores it.
struct FixtureReading {
    int day;
    int minute;
    VELMETAPATIENTLib::_S_DIARY_DATA record;
};

// The hand-made week, in time order.
const std::vector<FixtureReading>& FixtureWeek();

class FixturePatient {
public:
    // The diary made: none (the profile only), a year, 30,000 readings, or
    // 40,000 readings in ten years.
    enum class Diary { None, Year, Long, TenYears };
    static constexpr double kFirstDay = 45292.0; // Monday 1 January 2024
    static constexpr int kYearDays = 365;
    static constexpr int kLongReadings = 30000;
    static constexpr int kTenYearReadings = 40000;
    static constexpr int kTenYearDays = 3637;
    static constexpr int kTenYearReadingsADay = 11;
    // The last day holding one of the ten-year diary's first `readings`
    // readings: a range from kFirstDay to it holds those readings (the
    // rest of that day's with them, fewer than a day's eleven).
    static constexpr double TenYearDayOfReading(int readings)
    {
        return kFirstDay + (readings + kTenYearReadingsADay - 1) / kTenYearReadingsADay - 1;
    }
    static constexpr double kHighTarget = 180, kLowTarget = 70, kHypoTarget = 50;

    // Throws std::runtime_error naming the step that failed.
    explicit FixturePatient(Diary diary = Diary::Year);
    ~FixturePatient();
    FixturePatient(const FixturePatient&) = delete;
    FixturePatient& operator=(const FixturePatient&) = delete;

    // The open patient object (saved).
    VELMETAPATIENTLib::IMetaPatient* Patient() const { return patient_.Get(); }
    // The initialised system data store.
    IUnknown* SystemData() const { return systemData_.Get(); }
    // The patient's stored id and his two physicians' ids.
    std::uint32_t PatientId() const { return patientId_; }
    const std::vector<std::uint32_t>& PhysicianIds() const { return physicians_; }
    // Puts the fixture patient's profile (all but the diary: the same
    // personal data, settings, physicians and tips) into `patient`, which
    // the caller saves; another patient takes a patient id and last name
    // of its own, since two patients never share them.
    void PutProfile(VELMETAPATIENTLib::IMetaPatient* patient, const char* patientId = "FX-2024-01",
                    const char* lastName = "Fixture") const;
    // The number of diary readings stored.
    int Readings() const { return readings_; }
    TempBeaconDatabase& Installation() { return install_; }

private:
    void StoreProfile();
    void StoreDiary(Diary diary);

    TempBeaconDatabase install_;
    platform::sys::Library patientServer_, systemServer_;
    platform::com::ComPtr<VELMETAPATIENTLib::IMetaPatientInit> startUp_;
    platform::com::ComPtr<IUnknown> systemData_;
    platform::com::ComPtr<VELMETAPATIENTLib::IMetaPatient> patient_;
    std::vector<std::uint32_t> physicians_;
    std::vector<std::uint32_t> tips_; // the tip messages added to the system data
    std::uint32_t patientId_ = 0;
    int readings_ = 0;
};

} // namespace beacon::testing
