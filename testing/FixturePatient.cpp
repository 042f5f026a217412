/*
 * Builds a patient with a full profile and, if asked, a diary of repeated weeks, through the COM
 * interfaces of the two store libraries. The constructor loads and registers the libraries, opens
 * the broker for the key that starts both stores, then writes and saves the profile before the
 * diary. StoreProfile first adds physicians and tips to the system store and keeps their ids,
 * which PutProfile then assigns to the patient. The diary repeats one fixed week of 56 readings,
 * moved on by seven days each time, so its contents can be worked out from FixtureWeek. A step
 * that does not give S_OK throws with the step's name.
 */
#include "testing/FixturePatient.h"

#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace beacon::testing {

using namespace VELMETAPATIENTLib;
using namespace VELORVIADATALib;
using platform::com::Bstr;
using platform::com::ComPtr;

namespace {

// Only S_OK passes: a success code such as S_FALSE throws too, with "gave 0x00000001" in the
// message.
void Require(HRESULT hr, const char* step)
{
    if (hr != S_OK) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
        throw std::runtime_error(std::string("fixture patient: ") + step + " gave " + code);
    }
}

// Asks `object` for the interface I; the reference QueryInterface adds is owned by the pointer
// returned. `step` only names the request in the error.
template <class I>
ComPtr<I> As(IUnknown* object, const char* step)
{
    ComPtr<I> itf;
    Require(object->QueryInterface(I::Iid, itf.ReleaseAndGetVoidAddress()), step);
    return itf;
}

// Times are doubles counted in days, so a minute is 1/1440: 6 * 60 * kMinute is 0.25, six in the
// morning.
constexpr double kMinute = 1.0 / 1440.0;

// A diary record; the store sets the weekday.
_S_DIARY_DATA Reading(double bg, _E_TIME_BLOCK tag, _E_METER_RANGE range = MTRANGE_IN_RANGE)
{
    // Fields not set here stay zero. The With... helpers below take a record by value and return
    // the changed copy, so they can be nested.
    _S_DIARY_DATA r{};
    r.bGValue = bg;
    r.eMealTag = tag;
    r.eMeterRange = range;
    return r;
}

_S_DIARY_DATA WithDoses(_S_DIARY_DATA r, double regular, double nph)
{
    // Each insulin has its fixed slot, and a dose of 0 leaves its slot zeroed: the evening record,
    // with doses 0 and 12, has an empty slot 0 and NPH in slot 1.
    if (regular > 0) r.insDoses[0] = {INSULIN_REGULAR, regular};
    if (nph > 0) r.insDoses[1] = {INSULIN_NPH, nph};
    return r;
}

_S_DIARY_DATA WithCarbs(_S_DIARY_DATA r, double grams)
{
    r.dCarbValue = grams;
    return r;
}

_S_DIARY_DATA WithEvents(_S_DIARY_DATA r, _E_EVENT a, _E_EVENT b = EVNT_NONE)
{
    // Both slots are written each time, so a second call on the same record replaces the events of
    // the first, and a single event puts EVNT_NONE in the other slot.
    r.eEvents[0] = a;
    r.eEvents[1] = b;
    return r;
}

_S_DIARY_DATA WithExercise(_S_DIARY_DATA r, _E_EXERCISE kind, std::int16_t minutes)
{
    r.eExercise = kind;
    r.nExerMinutes = minutes;
    return r;
}

// Gives seven days of eight readings in time order, so a reading's index is day * 8 + block. The
// changes made after each day rely on that order, as does StoreDiary when it dates the records.
std::vector<FixtureReading> MakeWeek()
{
    // Minutes of the day of the eight time blocks' readings.
    constexpr int kBB = 6 * 60 + 30, kAB = 8 * 60 + 30, kBL = 12 * 60, kAL = 14 * 60, kBD = 18 * 60,
                  kAD = 20 * 60, kEV = 21 * 60 + 30, kNI = 23 * 60;
    std::vector<FixtureReading> week;
    // Doses and carbohydrates are the same every day; only the glucose values differ. The readings
    // after meals and at night carry neither.
    const auto day = [&](int d, double bb, double ab, double bl, double al, double bd, double ad, double ev, double ni) {
        week.push_back({d, kBB, WithCarbs(WithDoses(Reading(bb, TMBLK_BEFORE_BFAST), 4, 10), 45)});
        week.push_back({d, kAB, Reading(ab, TMBLK_AFTER_BFAST)});
        week.push_back({d, kBL, WithCarbs(WithDoses(Reading(bl, TMBLK_BEFORE_LUNCH), 6, 0), 60)});
        week.push_back({d, kAL, Reading(al, TMBLK_AFTER_LUNCH)});
        week.push_back({d, kBD, WithCarbs(WithDoses(Reading(bd, TMBLK_BEFORE_DINNER), 8, 0), 75)});
        week.push_back({d, kAD, Reading(ad, TMBLK_AFTER_DINNER)});
        week.push_back({d, kEV, WithDoses(Reading(ev, TMBLK_EVENING), 0, 12)});
        week.push_back({d, kNI, Reading(ni, TMBLK_NIGHT)});
    };
    // Monday: the band edges, each on its value and one beside it.
    day(0, 69, 70, 180, 181, 50, 49, 120, 110);
    // Tuesday: a meter LO and a meter HI reading, otherwise in range.
    day(1, 95, 140, 20, 160, 600, 150, 130, 100);
    // Index 8 + 2 is Tuesday before lunch, the value 20, and 8 + 4 is before dinner, the value
    // 600. Reading marks a record as in range unless told otherwise, so the meter's LO and HI are
    // set here.
    week[8 + 2].record.eMeterRange = MTRANGE_LOW_RANGE;
    week[8 + 4].record.eMeterRange = MTRANGE_HIGH_RANGE;
    // Wednesday: high after meals, exercise before dinner.
    day(2, 110, 210, 105, 230, 90, 190, 140, 115);
    // Works on the record already in the week, so the dose of 8 and the 75 grams it carries before
    // dinner stay.
    week[16 + 4].record = WithExercise(week[16 + 4].record, EXERCISE_MEDIUM, 45);
    // Thursday: a hypo at night with its event.
    day(3, 100, 150, 98, 145, 102, 160, 125, 45);
    week[24 + 7].record = WithEvents(week[24 + 7].record, EVNT_FEEL_HYPO, EVNT_NIGHT_TIME);
    // Friday: stress and an illness day.
    day(4, 130, 190, 140, 200, 135, 185, 150, 140);
    week[32 + 0].record = WithEvents(week[32 + 0].record, EVNT_STRESS);
    week[32 + 3].record = WithEvents(week[32 + 3].record, EVNT_ILLNESS, EVNT_SKIPPED_MEAL);
    // Saturday: in range all day, hard exercise after lunch.
    day(5, 90, 120, 85, 125, 88, 130, 100, 95);
    week[40 + 3].record = WithExercise(week[40 + 3].record, EXERCISE_HARD, 90);
    // Sunday: low before meals.
    day(6, 65, 115, 60, 118, 72, 122, 80, 75);
    return week;
}

// A text the record borrows; the fixture keeps every text it hands to a store.
struct Texts {
    std::vector<Bstr> kept;
    BSTR operator()(const char* text) { return kept.emplace_back(text).Get(); }
};

} // namespace

// Built on the first call and kept until the process ends, so the reference stays valid and each
// fixture works from the same values.
const std::vector<FixtureReading>& FixtureWeek()
{
    static const std::vector<FixtureReading> week = MakeWeek();
    return week;
}

// Needs BEACON_BIN_DIR to name the folder of the two store libraries. The order matters: a class
// is registered before an object of it is created, and both stores are started with the broker's
// key before the patient is opened.
FixturePatient::FixturePatient(Diary diary)
{
    const char* bin = std::getenv("BEACON_BIN_DIR");
    if (!bin) throw std::runtime_error("fixture patient: BEACON_BIN_DIR is not set");
    for (auto [library, name] : {std::pair{&patientServer_, "/VelMetaPatient.so"}, {&systemServer_, "/VelOrviaData.so"}}) {
        if (library->Load(std::string(bin) + name) != ERROR_SUCCESS)
            throw std::runtime_error("fixture patient: " + std::string(name) + ": " + library->ErrorText());
        auto registerServer = library->Function<DllRegisterServerFn>("DllRegisterServer");
        if (!registerServer) throw std::runtime_error("fixture patient: no DllRegisterServer");
        Require(registerServer(), "registering a store");
    }
    const DWORD key = install_.OpenBroker();
    if (!key) throw std::runtime_error("fixture patient: the database broker did not open");
    Require(startUp_.CreateInstance(CLSID_CoMetaPatient), "creating the patient store");
    Require(startUp_->Initialize(key), "starting the patient store");
    ComPtr<IOrvDataInit> system;
    Require(system.CreateInstance(CLSID_CoOrviaData), "creating the system store");
    Require(system->Initialize(key), "starting the system store");
    // `system` goes out of scope with the constructor; this second reference keeps the system
    // store for StoreProfile and for the life of the fixture.
    systemData_ = As<IUnknown>(system.Get(), "the system store");
    Require(patient_.CreateInstance(CLSID_CoMetaPatient), "creating the patient");
    Require(patient_->OpenNew(), "opening a new patient");
    StoreProfile();
    Require(patient_->Save(), "saving the profile");
    // Without a diary the patient still has the whole saved profile. With one, StoreDiary saves
    // along the way and the save here takes what is left.
    if (diary != Diary::None) {
        StoreDiary(diary);
        Require(patient_->Save(), "saving the diary");
    }
    // OpenNew hands back no id, so the patient's number is read from the store.
    _S_PATIENT_INFO info{};
    Require(As<IPatient>(patient_.Get(), "IPatient")->GetPatientInfo(&info), "reading the patient back");
    patientId_ = info.orvyPatientID;
    // The texts of a record filled by a COM call belong to the caller, who must free them;
    // SysFreeString accepts a null one.
    for (BSTR* text : {&info.pszPatientID, &info.pszFirstName, &info.pszLastName, &info.pszMiddleInitial,
                       &info.pszAddrLine1, &info.pszAddrLine2, &info.pszCity, &info.pszStateOrProv, &info.pszCountry,
                       &info.pszPostalCode, &info.pszPhone})
        SysFreeString(*text);
}

FixturePatient::~FixturePatient() = default;

void FixturePatient::StoreProfile()
{
    // The records below hold bare pointers to these texts, so this object has to outlive the calls
    // that take them.
    Texts text;
    // Two physicians of the system data, the second without a title.
    ComPtr<IPhysicians> physicians = As<IPhysicians>(systemData_.Get(), "IPhysicians");
    _S_PHYSICIAN_INFO first{0,
                            text("Dr."),
                            text("Helen"),
                            text("Marsh"),
                            text("Leeds General Infirmary"),
                            text("Great George Street"),
                            text("Leeds"),
                            text(""),
                            text("LS1 3EX"),
                            text("0113 243 2799"),
                            text("0113 243 2800"),
                            text("0113 243 2801"),
                            text("h.marsh@example.org")};
    _S_PHYSICIAN_INFO second{0,        text(""),      text("Omar"), text("Reed"),     text("Kirkgate Practice"),
                             text(""), text("Otley"), text(""),     text("LS21 3HN"), text(""),
                             text(""), text(""),      text("")};
    for (_S_PHYSICIAN_INFO* physician : {&first, &second}) {
        Require(physicians->AddNewPhysician(physician), "adding a physician");
        // The id starts as 0 and is read back from the record after the call; PutProfile assigns
        // the physicians in this order.
        physicians_.push_back(physician->orvyPhysicianID);
    }
    // The meter's ten tip messages, added to the system data's own.
    ComPtr<VELORVIADATALib::ITips> systemTips = As<VELORVIADATALib::ITips>(systemData_.Get(), "the system's ITips");
    for (const char* tip :
         {"Carry glucose tablets.", "Check your feet every day.", "Drink water when high.", "Test before driving.",
          "Rotate injection sites.", "Eat regular meals.", "Keep insulin cool.", "Log your exercise.",
          "Test when you feel low.", "See your clinician yearly."}) {
        _S_TIP_MSG added{0, TIPMSGS_CUSTOM, text(tip)};
        Require(systemTips->AddTip(&added), "adding a tip");
        tips_.push_back(static_cast<std::uint32_t>(added.nTipMsgID));
    }
    PutProfile(patient_.Get());
}

// Writes the profile into any patient given, not just the fixture's own, so a second one can share
// it under another id and last name. It assigns the physicians and tips StoreProfile has gathered,
// and leaves the saving to the caller.
void FixturePatient::PutProfile(IMetaPatient* patient, const char* patientId, const char* lastName) const
{
    Texts text;

    _S_PATIENT_INFO info{};
    info.pszPatientID = text(patientId);
    info.pszFirstName = text("Ann");
    info.pszLastName = text(lastName);
    info.pszMiddleInitial = text("B");
    // Day 25569 of this count is 1 January 1970; six years with one leap day add 2191.
    info.dtDateOfBirth = 27760.0; // 1 January 1976
    info.pszAddrLine1 = text("12 Harbour Road");
    info.pszAddrLine2 = text("Flat 3");
    info.pszCity = text("Leeds");
    info.pszStateOrProv = text("West Yorkshire");
    info.pszCountry = text("United Kingdom");
    info.pszPostalCode = text("LS1 4AB");
    info.pszPhone = text("0113 496 0000");
    Require(As<IPatient>(patient, "IPatient")->PutPatientInfo(&info), "the personal data");

    _S_TARGET_INFO target{PARAM_BG, kHighTarget, kLowTarget, kHypoTarget};
    Require(As<IPersonalGoals>(patient, "IPersonalGoals")->PutTarget(&target), "the targets");

    _S_WORKDAYS workdays{0, 1, 1, 1, 1, 1, 0};
    Require(As<IWorkdays>(patient, "IWorkdays")->PutWorkdays(&workdays), "the workdays");

    // Each block starts before the week's reading that carries its tag: 6:00 for the one at 6:30,
    // 11:00 for the one at 12:00. The second readings of the ten-year diary, 40 minutes later,
    // still fall in the same block, so tag and time agree throughout.
    _S_TIME_BLOCK blocks[] = {{TMBLK_BEFORE_BFAST, 6 * 60 * kMinute},   {TMBLK_AFTER_BFAST, 8 * 60 * kMinute},
                              {TMBLK_BEFORE_LUNCH, 11 * 60 * kMinute},  {TMBLK_AFTER_LUNCH, 13 * 60 * kMinute},
                              {TMBLK_BEFORE_DINNER, 17 * 60 * kMinute}, {TMBLK_AFTER_DINNER, 19 * 60 * kMinute},
                              {TMBLK_EVENING, 21 * 60 * kMinute},       {TMBLK_NIGHT, 22 * 60 * kMinute}};
    Require(As<VELMETAPATIENTLib::ITimeBlocks>(patient, "ITimeBlocks")->PutTimeBlocks(blocks, 8), "the time blocks");

    _S_PATIENT_INSULIN insulins[] = {
        {1, INSULIN_REGULAR, text("R")}, {2, INSULIN_NPH, text("N")}, {3, INSULIN_70_30, text("M")}};
    Require(As<IPatientInsulins>(patient, "IPatientInsulins")->PutInsulinsInfo(1, insulins, 3), "the insulins");

    _E_EVENT events[] = {EVNT_BEFORE_EXERCISE, EVNT_STRESS, EVNT_ILLNESS};
    Require(As<IPatientEvents>(patient, "IPatientEvents")->PutEvents(events, 3), "the events");

    ComPtr<IPatientPhysicians> assigned = As<IPatientPhysicians>(patient, "IPatientPhysicians");
    for (std::uint32_t id : physicians_) Require(assigned->AssignPhysician(id), "assigning a physician");

    ComPtr<IPatientMeters> meters = As<IPatientMeters>(patient, "IPatientMeters");
    _S_METER_INFO kitchen{text("Kitchen meter"), text("TS25"), text("0042117")};
    _S_METER_INFO travel{text("Travel meter"), text("TS25"), text("0042398")};
    Require(meters->AddMeter(&kitchen), "the first meter");
    Require(meters->AddMeter(&travel), "the second meter");

    // The pump on with three basal profiles, the second active.
    ComPtr<IPump> pump = As<IPump>(patient, "IPump");
    _S_BASAL_PROFILE profiles[3]{};
    // A row is a profile and a column a segment. The third profile has one segment, so only the
    // first rate of its row is used.
    const double rates[3][3] = {{0.8, 1.05, 0.9}, {0.7, 1.2, 0.85}, {1.0, 1.0, 1.0}};
    for (int p = 0; p < 3; ++p) {
        profiles[p].nProfileNumber = static_cast<std::int16_t>(p + 1);
        // The profiles are dated a day apart, at 10:00, before the diary begins: the second, with
        // p = 1, lies 29 days before kFirstDay.
        profiles[p].dtDateTime = kFirstDay - 30 + p + 10 * 60 * kMinute;
        profiles[p].eInsulin = INSULIN_REGULAR;
        profiles[p].nNumSegments = p == 2 ? 1 : 3; // the third: one segment from 0:00, all day
        const int starts[3] = {0, 6 * 60, 22 * 60};
        for (int s = 0; s < profiles[p].nNumSegments; ++s)
            profiles[p].basalSegments[s] = {starts[s] * kMinute, rates[p][s]};
    }
    Require(pump->PutBasalProfiles(profiles, 3), "the basal profiles");
    // This is the profile's number, not its index: 2 means profiles[1], with the rates 0.7, 1.2
    // and 0.85.
    Require(pump->PutActiveProfileNumber(2), "the active basal profile");
    Require(pump->PutPumpStatus(1), "the pump status");

    ComPtr<VELMETAPATIENTLib::ITips> tips = As<VELMETAPATIENTLib::ITips>(patient, "the patient's ITips");
    // PutTips takes a pointer it could write through, while tips_ is const in this method, so it
    // gets a copy.
    std::vector<std::uint32_t> tipIds = tips_;
    Require(tips->PutTipMsgsStatus(1), "the tip status");
    Require(tips->PutTips(tipIds.data(), static_cast<std::int16_t>(tipIds.size())), "the tips");

    ComPtr<IMeterSetup> setup = As<IMeterSetup>(patient, "IMeterSetup");
    Require(setup->PutMeterLanguage(MTRLANG_ENGLISH), "the meter language");
    _S_METER_OPTIONS options{UNIT_MGDL, DATFMT_EURO, TIMFMT_24HR, DECFMT_PERIOD, 1, 0, INSINC_HALF_UNIT, 1};
    Require(setup->PutMeterOptions(&options), "the meter options");

    // A regimen for every time block, in time-block order.
    _S_REGIMEN regimen[8]{};
    for (int b = 0; b < 8; ++b) {
        _S_REGIMEN& r = regimen[b];
        // The loop counts from 0 and the time blocks from 1, so b = 0 is before breakfast and b =
        // 6 the evening.
        r.eTimeBlock = static_cast<_E_TIME_BLOCK>(b + 1);
        r.dIns1Dose = b % 2 == 0 ? 2.0 : 2.05;
        r.dIns2Dose = b == 0 ? 10 : 0;
        r.dIns3Dose = b == 6 ? 1.5 : 0;
        // Only every other block has carbohydrates: 45, 55, 65 and 75 grams for b = 0, 2, 4 and 6,
        // and 0 for the rest.
        r.gCarbohydrates = static_cast<std::int16_t>(b % 2 == 0 ? 45 + 5 * b : 0);
        r.eExerciseType = b == 4 ? EXERCISE_MEDIUM : EXERCISE_NONE;
        r.nExerciseDuration = static_cast<std::int16_t>(b == 4 ? 30 : 0);
        // The event fields not named here stay zero, so this record has its events in A and C
        // alone.
        if (b == 2) {
            r.eEventA = EVNT_STRESS;
            r.eEventC = EVNT_ILLNESS;
        }
    }
    Require(As<IRegimen>(patient, "IRegimen")->PutAllRegimenDefaults(regimen, 8), "the regimen");
}

// Adds readings until the count for `diary` is met, which may be in the middle of a week. The
// caller must save afterwards, since the saves in here come only at multiples of 2000.
void FixturePatient::StoreDiary(Diary diary)
{
    ComPtr<IDiaryData> store = As<IDiaryData>(patient_.Get(), "IDiaryData");
    const std::vector<FixtureReading>& week = FixtureWeek();
    // A day of the week has eight readings, so a year is a whole number of days; the other two
    // sizes are given directly as readings.
    const int wanted = diary == Diary::Year ? kYearDays * 8 : diary == Diary::Long ? kLongReadings : kTenYearReadings;
    const auto add = [&](_S_DIARY_DATA record) {
        // The store wants somewhere to put both answers, though the fixture has no use for them.
        std::int32_t index = 0, exceeded = 0;
        Require(store->AddNewMeas(&record, &index, MERGE_UNKNOWN, &exceeded), "adding a diary reading");
        ++readings_;
        // Save now and then, so the pending rows stay few.
        if (readings_ % 2000 == 0) Require(patient_->Save(), "saving part of the diary");
    };
    // `n` counts steps through the week and sets the dates, while readings_ also counts the second
    // readings `add` stores. Dating by readings_ would leave gaps in the ten-year diary.
    for (int n = 0; readings_ < wanted; ++n) {
        const FixtureReading& reading = week[static_cast<std::size_t>(n) % week.size()];
        const int weekNumber = n / static_cast<int>(week.size());
        _S_DIARY_DATA record = reading.record;
        // With n = 60 the week number is 1 and the index 4, Monday before dinner at 18:00, which
        // gives kFirstDay + 7 + 0 + 0.75.
        record.dtDateTime = kFirstDay + weekNumber * 7 + reading.day + reading.minute * kMinute;
        add(record);
        const _E_TIME_BLOCK block = reading.record.eMealTag;
        const bool beforeMeal = block == TMBLK_BEFORE_BFAST || block == TMBLK_BEFORE_LUNCH || block == TMBLK_BEFORE_DINNER;
        // The count is checked again because the first reading may have met it; without that the
        // diary could end one reading too long.
        if (diary != Diary::TenYears || !beforeMeal || readings_ >= wanted) continue;
        // Only the ten-year diary has these: a second reading in each block before a meal, without
        // doses or carbohydrates, which makes eleven a day. Monday's 69 at 6:30 is followed by 84
        // at 7:10.
        _S_DIARY_DATA second{};
        second.dtDateTime = record.dtDateTime + 40 * kMinute;
        second.bGValue = record.bGValue + 15;
        // Set outright rather than taken from the first reading, so the one that follows a meter
        // HI is still marked as in range.
        second.eMeterRange = MTRANGE_IN_RANGE;
        second.eMealTag = block;
        add(second);
    }
}

} // namespace beacon::testing
