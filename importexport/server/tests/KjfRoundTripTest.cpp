// Export and import through the real stores: a patient with every profile
// field at its limits comes back the same except what the file cannot hold
// (patient ID cut to 16 characters, postal code to 9, no middle initial);
// an existing patient keeps its profile; names from a file are only ever
// values of the patient search. Readings take the import staging's merge;
// the meal codes of a file's readings become before- and after-meal events
// that the patient keeps through its own export and import.
#include <cmath>
#include <cstring>
#include <iterator>
#include <set>

#include "ExchangeFixture.h"
#include "VelKjfFile/KjfFileWriter.h"
#include "VelKjfFormat/CodeTables.h"
#include "data/common/MptErrors.h"

using namespace ImportExport::testing;
using VELIMPORTEXPORTLib::IOrvSnapImport;

namespace {

class KjfRoundTripTest : public ExchangeFixture {
protected:
    // Imports the file's patient into stored patient `id` the way the program
    // does, the file's data winning an overlap; the first merge call's answer.
    HRESULT ImportIntoStoredPatient(std::uint32_t id, const std::string& path)
    {
        auto patient = NewPatient<IMetaPatient>();
        EXPECT_EQ(patient->Open(id), S_OK);
        ComPtr<IUnknown> unknown;
        EXPECT_EQ(patient.As(unknown), S_OK);
        ComPtr<IImportData> staging;
        EXPECT_EQ(patient.As(staging), S_OK);
        EXPECT_EQ(Opened(path)->Import(1, unknown.Get()), S_OK);
        const HRESULT first = staging->MergeImportedData(MERGE_UNKNOWN);
        HRESULT merged = first;
        if (merged == E_MPT_MERGE_OVERLAP) merged = staging->MergeImportedData(MERGE_USE_NEW_DATA);
        EXPECT_EQ(merged, S_OK);
        EXPECT_EQ(patient->Save(), S_OK);
        return first;
    }

    // Downloads `records` into stored patient `id` as a meter's, the meter's
    // data winning an overlap; the first merge call's answer.
    HRESULT DownloadIntoStoredPatient(std::uint32_t id, std::vector<_S_DIARY_DATA> records)
    {
        auto patient = NewPatient<IMetaPatient>();
        EXPECT_EQ(patient->Open(id), S_OK);
        ComPtr<IMeterData> meter;
        EXPECT_EQ(patient.As(meter), S_OK);
        EXPECT_EQ(meter->InitMeterDownload(), S_OK);
        EXPECT_EQ(meter->PutMeterBGMeas(records.data(), static_cast<std::int16_t>(records.size())), S_OK);
        std::int32_t exceeded = 0;
        const HRESULT first = meter->MergeMeterData(MERGE_UNKNOWN, &exceeded);
        HRESULT merged = first;
        if (merged == E_MPT_MERGE_OVERLAP) merged = meter->MergeMeterData(MERGE_USE_NEW_DATA, &exceeded);
        EXPECT_EQ(merged, S_OK);
        EXPECT_EQ(patient->Save(), S_OK);
        return first;
    }

    // Everything of the profile the exchange file carries, as one text.
    std::string Profile(IUnknown* patient)
    {
        std::string out;
        ComPtr<IPersonalGoals> goals;
        ComPtr<ITimeBlocks> blocks;
        ComPtr<IPatientInsulins> insulins;
        ComPtr<IRegimen> regimen;
        EXPECT_EQ(patient->QueryInterface(IPersonalGoals::Iid, reinterpret_cast<void**>(&goals)), S_OK);
        EXPECT_EQ(patient->QueryInterface(ITimeBlocks::Iid, reinterpret_cast<void**>(&blocks)), S_OK);
        EXPECT_EQ(patient->QueryInterface(IPatientInsulins::Iid, reinterpret_cast<void**>(&insulins)), S_OK);
        EXPECT_EQ(patient->QueryInterface(IRegimen::Iid, reinterpret_cast<void**>(&regimen)), S_OK);
        for (auto param : {VELORVIADATALib::PARAM_BG, VELORVIADATALib::PARAM_HBA1C}) {
            _S_TARGET_INFO t{param, 0, 0, 0};
            if (SUCCEEDED(goals->GetTarget(&t)))
                out += "target " + std::to_string(t.dHighLevel) + "/" + std::to_string(t.dLowLevel) + "/" +
                       std::to_string(t.dHypoLevel) + "\n";
        }
        _S_TIME_BLOCK* times = nullptr;
        std::int16_t n = 0;
        EXPECT_EQ(blocks->GetTimeBlocks(&times, &n), S_OK);
        for (int i = 0; i < n; ++i)
            out += "block " + std::to_string(times[i].eTimeBlk) + " " + std::to_string(times[i].dtStartTime) + "\n";
        CoTaskMemFree(times);
        std::int32_t uses = 0;
        _S_PATIENT_INSULIN* slots = nullptr;
        EXPECT_EQ(insulins->GetInsulinsInfo(&uses, &slots, &n), S_OK);
        out += "uses insulin " + std::to_string(uses != 0) + "\n";
        for (int i = 0; i < n; ++i) {
            out += "insulin " + std::to_string(slots[i].eInsulin) + "\n";
            SysFreeString(slots[i].pszInsAbbr);
        }
        CoTaskMemFree(slots);
        _S_REGIMEN* plan = nullptr;
        EXPECT_EQ(regimen->GetAllRegimenDefaults(&plan, &n), S_OK);
        for (int i = 0; i < n; ++i)
            out += "regimen " + std::to_string(plan[i].eTimeBlock) + " " + std::to_string(plan[i].dIns1Dose) + " " +
                   std::to_string(plan[i].dIns2Dose) + " " + std::to_string(plan[i].dIns3Dose) + "\n";
        CoTaskMemFree(plan);
        return out;
    }
};

TEST_F(KjfRoundTripTest, ANewPatientGetsTheProfileBackWithTheFormatsLossesOnly)
{
    const std::uint32_t id = FullPatient();
    ASSERT_NE(id, 0u);
    const std::string path = dir.File("round.kjf");
    ASSERT_EQ(ExportKjf(id, path), S_OK);
    PatientTexts before = Info(OpenPatient<IPatient>(id).Get());
    const std::string profile = Profile(OpenPatient<IUnknown>(id).Get());
    // Into an empty database: the exported patient is gone.
    ASSERT_EQ(Create<IAllPatients>(CLSID_CoAllPatients)->DeletePatient(id), S_OK);

    auto created = NewPatient<IMetaPatient>();
    ASSERT_EQ(created->OpenNew(), S_OK);
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(created.As(unknown), S_OK);
    ASSERT_EQ(Opened(path)->Import(1, unknown.Get()), S_OK); // the file holds no readings
    ASSERT_EQ(created->Save(), S_OK);

    ComPtr<IPatient> imported;
    ASSERT_EQ(created.As(imported), S_OK);
    const PatientTexts after = Info(imported.Get());
    EXPECT_EQ(after.born, before.born);
    // The losses the format forces: ID cut to 16, no middle initial, postal code cut to 9.
    before.texts[0] = before.texts[0].substr(0, 16);
    before.texts[3].clear();
    before.texts[9] = before.texts[9].substr(0, 9);
    EXPECT_EQ(after.texts, before.texts);
    EXPECT_EQ(Profile(OpenPatient<IUnknown>(after.orvyPatientID).Get()), profile);
}

TEST_F(KjfRoundTripTest, AnExistingPatientKeepsItsProfile)
{
    const std::uint32_t exported = FullPatient();
    const std::string path = dir.File("other.kjf");
    ASSERT_EQ(ExportKjf(exported, path), S_OK);
    const std::uint32_t existing = StoredPatientId("Existing");
    auto patient = NewPatient<IMetaPatient>();
    ASSERT_EQ(patient->Open(existing), S_OK);
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(patient.As(unknown), S_OK);
    ComPtr<IPatient> personal;
    ASSERT_EQ(patient.As(personal), S_OK);
    const PatientTexts before = Info(personal.Get());
    const std::string profileBefore = Profile(unknown.Get());
    ASSERT_EQ(Opened(path)->Import(1, unknown.Get()), S_OK);
    ASSERT_EQ(patient->Save(), S_OK);
    EXPECT_EQ(Info(OpenPatient<IPatient>(existing).Get()).texts, before.texts);
    EXPECT_EQ(Profile(OpenPatient<IUnknown>(existing).Get()), profileBefore);
}

TEST_F(KjfRoundTripTest, ReadingsComeBackThroughTheImportStaging)
{
    const std::uint32_t id = FullPatient();
    std::vector<_S_DIARY_DATA> readings;
    for (int n = 0; n < 20; ++n) readings.push_back(FullReading(MakeDate(2026, 1, 1, 7, 0, 0) + n * 1.5, n));
    AddReadings(id, readings,
                {Parameter(MakeDate(2026, 1, 2, 8, 0, 0), VELORVIADATALib::PARAM_KETONES, 2),
                 Parameter(MakeDate(2026, 1, 3, 9, 0, 0), VELORVIADATALib::PARAM_HBA1C, 6.8)});
    const std::string path = dir.File("readings.kjf");
    ASSERT_EQ(ExportKjf(id, path), S_OK);
    // Into an empty database, so the file's patient is a new one there.
    ASSERT_EQ(Create<IAllPatients>(CLSID_CoAllPatients)->DeletePatient(id), S_OK);

    const std::vector<_S_DIARY_DATA> diary = StoredReadings(ImportIntoNewPatient(path));
    ASSERT_EQ(diary.size(), readings.size());
    for (std::size_t i = 0; i < diary.size(); ++i) {
        SCOPED_TRACE(i);
        const _S_DIARY_DATA& a = readings[i];
        const _S_DIARY_DATA& b = diary[i];
        EXPECT_EQ(std::llround(b.dtDateTime * 1440), std::llround(a.dtDateTime * 1440)); // seconds are not kept
        EXPECT_DOUBLE_EQ(b.bGValue, std::floor(a.bGValue + 0.5)); // the staging keeps whole readings
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(b.insDoses[k].eInsulin, a.insDoses[k].eInsulin);
            EXPECT_DOUBLE_EQ(b.insDoses[k].dDose, a.insDoses[k].dDose);
        }
        EXPECT_EQ(b.insDoses[3].dDose, 0);                 // the fourth dose is not in the file
        EXPECT_EQ(b.dCarbValue, std::trunc(a.dCarbValue)); // whole grams
        EXPECT_EQ(b.eExercise, a.eExercise);
        EXPECT_EQ(b.nExerMinutes, a.nExerMinutes);
        // The store keeps a reading's events in its own order.
        std::multiset<int> sent(std::begin(a.eEvents), std::end(a.eEvents));
        std::multiset<int> got(std::begin(b.eEvents), std::end(b.eEvents));
        EXPECT_EQ(got, sent);
        EXPECT_EQ(b.eControl != 0, a.eControl != 0);
    }
}

TEST_F(KjfRoundTripTest, ImportingTheSameFileAgainAddsNothing)
{
    const std::uint32_t id = FullPatient();
    std::vector<_S_DIARY_DATA> readings;
    for (int n = 0; n < 5; ++n) readings.push_back(FullReading(MakeDate(2026, 2, 1, 7, 0, 0) + n, n));
    AddReadings(id, readings, {Parameter(MakeDate(2026, 2, 2, 8, 0, 0), VELORVIADATALib::PARAM_KETONES, 2)});
    const std::string path = dir.File("twice.kjf");
    ASSERT_EQ(ExportKjf(id, path), S_OK);

    // The file holds less than the store (no fourth dose, whole grams); the
    // first import into the exported patient meets its own rows.
    ImportIntoStoredPatient(id, path);
    const std::string diaryRows = TableRows("DIARY_DATA");
    const std::string paramRows = TableRows("PARAMETER_DATA");

    // Now the stored rows are what the file holds: every reading is a repeat.
    EXPECT_EQ(ImportIntoStoredPatient(id, path), S_OK);
    EXPECT_EQ(TableRows("DIARY_DATA"), diaryRows);
    EXPECT_EQ(TableRows("PARAMETER_DATA"), paramRows);
}

// A meter's reading with four doses: the file cannot hold the fourth, and
// the reading meets its own export as the same reading; the stored fourth
// dose stays.
TEST_F(KjfRoundTripTest, AMeterReadingWithAFourthDoseMeetsItsOwnExport)
{
    const std::uint32_t id = FullPatient();
    _S_DIARY_DATA meter = Reading(MakeDate(2026, 4, 2, 12, 20, 0), 140);
    meter.eMealTag = static_cast<_E_TIME_BLOCK>(0); // no meal marker
    for (int k = 0; k < 4; ++k) meter.insDoses[k] = {static_cast<_E_INSULIN>(k + 1), 2.0 + k};
    ASSERT_EQ(DownloadIntoStoredPatient(id, {meter}), S_OK);
    const std::string path = dir.File("fourth.kjf");
    ASSERT_EQ(ExportKjf(id, path), S_OK);
    const std::string before = TableRows("DIARY_DATA");

    EXPECT_EQ(ImportIntoStoredPatient(id, path), S_OK);
    EXPECT_EQ(TableRows("DIARY_DATA"), before);
    const std::vector<_S_DIARY_DATA> stored = StoredReadings(id);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].insDoses[3].dDose, 5.0);
}

// A reading typed in the diary's record editor: a time block chosen (0
// leaves it to the rules), events, doses in slots 1 to 3, carbohydrates,
// exercise and a control level, as the editor hands them to the store.
struct Entered {
    std::string name;
    double hours = 12 + 20 / 60.0;
    _E_TIME_BLOCK block = static_cast<_E_TIME_BLOCK>(0);
    std::vector<_E_EVENT> events{};
    std::vector<_S_INS_DOSE> doses{};
    double bg = 140;
    double carbs = 0;
    _E_EXERCISE exercise = EXERCISE_NONE;
    std::int16_t minutes = 0;
    _E_CONTROL control = CONTROL_NONE;
};

class KjfEnteredRecordsTest : public KjfRoundTripTest {
protected:
    // The ids of the system store's catalogue as `list` (an interface I of
    // the store with the US English texts) gives them, without 0: events of
    // the patient's choice, insulins of a dose slot.
    template <class I, class Entry, class Id>
    std::vector<Id> Catalogue(HRESULT (I::*list)(Entry**, std::int16_t*), Id Entry::*id,
                              std::initializer_list<BSTR Entry::*> texts)
    {
        auto store = Create<I>(VELORVIADATALib::CLSID_CoOrviaData);
        ComPtr<::ILocale> locale;
        EXPECT_EQ(store.As(locale), S_OK);
        EXPECT_EQ(locale->SetLocale(1033), S_OK);
        Entry* entries = nullptr;
        std::int16_t count = 0;
        EXPECT_EQ((store.Get()->*list)(&entries, &count), S_OK);
        std::vector<Id> out;
        for (int i = 0; i < count; ++i) {
            if (entries[i].*id != 0) out.push_back(entries[i].*id);
            for (BSTR Entry::*text : texts) SysFreeString(entries[i].*text);
        }
        CoTaskMemFree(entries);
        return out;
    }
    std::vector<_E_EVENT> Events()
    {
        using VELORVIADATALib::_S_EVENT;
        return Catalogue(&VELORVIADATALib::IEvents::GetAllEvents, &_S_EVENT::eEvent, {&_S_EVENT::pszEventName});
    }
    std::vector<_E_INSULIN> Insulins()
    {
        using VELORVIADATALib::_S_INSULIN;
        return Catalogue(&VELORVIADATALib::IInsulins::GetAllInsulins, &_S_INSULIN::eInsulin,
                         {&_S_INSULIN::pszInsName, &_S_INSULIN::pszInsAbbr});
    }

    // Every kind of record a user can enter, one table.
    std::vector<Entered> Table()
    {
        using namespace VELORVIADATALib;
        std::vector<Entered> table;
        const _E_EVENT meals[] = {static_cast<_E_EVENT>(0), EVNT_BEFORE_MEAL, EVNT_AFTER_MEAL, EVNT_BEFORE_LUNCH,
                                  EVNT_AFTER_DINNER};
        for (int block = 0; block <= 8; ++block)
            for (_E_EVENT meal : meals)
                for (double hours : {6.0, 12 + 20 / 60.0, 22.5}) {
                    Entered e;
                    e.name = "block " + std::to_string(block) + " event " + std::to_string(meal) + " at " +
                             std::to_string(hours);
                    e.hours = hours;
                    e.block = static_cast<_E_TIME_BLOCK>(block);
                    if (meal != 0) e.events = {meal};
                    table.push_back(e);
                }
        for (_E_EVENT event : Events()) {
            // The file's event table has no code for this one (new pump
            // tubing): it is lost on export, as the table's format has it.
            if (VelKjfFormat::EventToFile(event) == 0) continue;
            Entered e;
            e.name = "event " + std::to_string(event);
            e.events = {event};
            table.push_back(e);
        }
        table.push_back(
            {"four events", 7.5, TMBLK_BEFORE_BFAST, {EVNT_FEEL_HYPO, EVNT_BEFORE_MEAL, EVNT_STRESS, EVNT_ILLNESS}});
        for (_E_INSULIN insulin : Insulins())
            for (int slot = 0; slot < 3; ++slot) {
                Entered e;
                e.name = "insulin " + std::to_string(insulin) + " in slot " + std::to_string(slot + 1);
                e.doses.assign(3, _S_INS_DOSE{});
                e.doses[slot] = {insulin, 2.5 + slot};
                table.push_back(e);
            }
        for (int slot = 0; slot < 3; ++slot) {
            Entered e;
            e.name = "insulin without a dose in slot " + std::to_string(slot + 1);
            e.doses.assign(3, _S_INS_DOSE{});
            e.doses[slot] = {INSULIN_HUMALOG, 0};
            table.push_back(e);
        }
        table.push_back({"three doses",
                         7.5,
                         static_cast<_E_TIME_BLOCK>(0),
                         {},
                         {{INSULIN_REGULAR, 127.9}, {INSULIN_NPH, 0.1}, {INSULIN_HUMALOG, 12.3}}});
        for (double carbs : {0.5, 15.6, 22.5, 120.0, 255.0}) {
            Entered e;
            e.name = "carbohydrates " + std::to_string(carbs);
            e.carbs = carbs;
            table.push_back(e);
        }
        Entered carbsOnly;
        carbsOnly.name = "carbohydrates without a reading";
        carbsOnly.bg = 0;
        carbsOnly.carbs = 48;
        table.push_back(carbsOnly);
        for (int level = 1; level <= 3; ++level)
            for (std::int16_t minutes : {5, 60, 720}) {
                Entered e;
                e.name = "exercise " + std::to_string(level) + " for " + std::to_string(minutes);
                e.exercise = static_cast<_E_EXERCISE>(level);
                e.minutes = minutes;
                table.push_back(e);
            }
        for (int level = 1; level <= 3; ++level) {
            Entered e;
            e.name = "control level " + std::to_string(level);
            e.control = static_cast<_E_CONTROL>(level);
            table.push_back(e);
        }
        for (double bg : {20.0, 999.0}) {
            Entered e;
            e.name = "reading " + std::to_string(bg);
            e.bg = bg;
            table.push_back(e);
        }
        return table;
    }

    // The record of entry `e`, on day `day` of the table.
    static _S_DIARY_DATA Record(const Entered& e, int day)
    {
        _S_DIARY_DATA r = Reading(MakeDate(2025, 1, 1, 0, 0, 0) + day + e.hours / 24.0, e.bg);
        r.eMealTag = e.block;
        for (std::size_t i = 0; i < e.events.size(); ++i) r.eEvents[i] = e.events[i];
        for (std::size_t i = 0; i < e.doses.size(); ++i) r.insDoses[i] = e.doses[i];
        r.dCarbValue = e.carbs;
        r.eExercise = e.exercise;
        r.nExerMinutes = e.minutes;
        r.eControl = e.control;
        return r;
    }
};

// The program's own export, imported back into the patient it came from,
// asks nothing and changes nothing, whatever was entered.
TEST_F(KjfEnteredRecordsTest, ItsOwnExportImportedBackAsksNothingAndChangesNothing)
{
    const std::uint32_t id = FullPatient();
    const std::vector<Entered> table = Table();
    std::vector<_S_DIARY_DATA> records;
    for (std::size_t i = 0; i < table.size(); ++i) records.push_back(Record(table[i], static_cast<int>(i)));
    AddReadings(id, records);
    const std::vector<_S_DIARY_DATA> before = StoredReadings(id);
    ASSERT_EQ(before.size(), table.size());
    const std::string rows = TableRows("DIARY_DATA");
    const std::string path = dir.File("entered.kjf");
    ASSERT_EQ(ExportKjf(id, path), S_OK);

    EXPECT_EQ(ImportIntoStoredPatient(id, path), S_OK); // no "different details"
    EXPECT_TRUE(TableRows("DIARY_DATA") == rows) << "the stored rows changed";
    const std::vector<_S_DIARY_DATA> after = StoredReadings(id);
    ASSERT_EQ(after.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(std::memcmp(&after[i], &before[i], sizeof before[i]), 0) << table[i].name;
}

// A reading imported from a file and later downloaded from the meter it
// came from is the same reading, whatever the staging put in its empty
// dose slots.
TEST_F(KjfRoundTripTest, AnImportedReadingMeetsItsDownloadFromTheMeter)
{
    const std::uint32_t exported = FullPatient();
    _S_DIARY_DATA typed = Reading(MakeDate(2026, 4, 3, 9, 0, 0), 150);
    typed.eMealTag = static_cast<_E_TIME_BLOCK>(0);
    typed.insDoses[0] = {VELORVIADATALib::INSULIN_REGULAR, 4};
    AddReadings(exported, {typed});
    const std::string path = dir.File("meter.kjf");
    ASSERT_EQ(ExportKjf(exported, path), S_OK);
    ASSERT_EQ(Create<IAllPatients>(CLSID_CoAllPatients)->DeletePatient(exported), S_OK);
    const std::uint32_t id = ImportIntoNewPatient(path);
    const std::string before = TableRows("DIARY_DATA");

    _S_DIARY_DATA meter = typed;
    meter.eMealTag = static_cast<_E_TIME_BLOCK>(0); // no meal marker
    meter.eMeterRange = VELORVIADATALib::MTRANGE_IN_RANGE;
    EXPECT_EQ(DownloadIntoStoredPatient(id, {meter}), S_OK);
    EXPECT_EQ(TableRows("DIARY_DATA"), before);
}

// A blood-glucose measurement of a file with its meal code, and the meal
// event the patient gets for it.
struct MealCase {
    std::int16_t mealCode;
    std::int32_t event; // 0: neither meal event
};

const MealCase c_mealCodes[] = {
    {VelKjfFormat::kMealNone, 0},
    {VelKjfFormat::kMealBefore, VELORVIADATALib::EVNT_BEFORE_MEAL},
    {VelKjfFormat::kMealAfter, VELORVIADATALib::EVNT_AFTER_MEAL},
};

// The meal event among a reading's events (0 when it has neither).
std::int32_t MealEvent(const _S_DIARY_DATA& r)
{
    for (auto event : r.eEvents)
        if (event == VELORVIADATALib::EVNT_BEFORE_MEAL || event == VELORVIADATALib::EVNT_AFTER_MEAL) return event;
    return 0;
}

TEST_F(KjfRoundTripTest, MealCodesOfAFileBecomeMealEventsThatSurviveExportAndImport)
{
    VelKjfFile::KjfPatient p;
    p.patient.data1.m_szFirstName = "Meal";
    p.patient.data1.m_szLastName = "Codes";
    p.patient.data1.m_szDOB = "19700101";
    p.logbook.emplace();
    p.measurements.emplace();
    p.therapies.emplace();
    p.therapyPlans.emplace();
    for (std::size_t i = 0; i < std::size(c_mealCodes); ++i) {
        VelKjfFormat::MeasurementEntry bg;
        bg.record.m_dwMID = VelKjfFormat::kMidBloodGlucose;
        bg.record.m_szDate = "2026011" + std::to_string(i);
        bg.record.m_szTime = "123000";
        bg.record.m_fValue = 140;
        bg.record.m_sMT = c_mealCodes[i].mealCode;
        p.measurements->push_back(bg);
    }
    VelKjfFile::KjfFile written;
    written.patients = {p};
    const std::string path = dir.File("meals.kjf");
    VelKjfFile::WriteKjfFile(path, written);

    const std::uint32_t first = ImportIntoNewPatient(path);
    const std::vector<_S_DIARY_DATA> imported = StoredReadings(first);
    ASSERT_EQ(imported.size(), std::size(c_mealCodes));

    // The patient's own file carries the events; a new patient gets them back.
    const std::string again = dir.File("meals-again.kjf");
    ASSERT_EQ(ExportKjf(first, again), S_OK);
    ASSERT_EQ(Create<IAllPatients>(CLSID_CoAllPatients)->DeletePatient(first), S_OK);
    const std::vector<_S_DIARY_DATA> back = StoredReadings(ImportIntoNewPatient(again));
    ASSERT_EQ(back.size(), std::size(c_mealCodes));

    for (std::size_t i = 0; i < std::size(c_mealCodes); ++i) {
        SCOPED_TRACE(c_mealCodes[i].mealCode);
        EXPECT_EQ(MealEvent(imported[i]), c_mealCodes[i].event);
        EXPECT_EQ(MealEvent(back[i]), c_mealCodes[i].event);
        EXPECT_EQ(back[i].eMealTag, imported[i].eMealTag); // the store's block for the reading
    }
}

// A file whose meal times are a new patient's own a quarter of an hour
// later, with the From text of one block empty: that block keeps the new
// patient's start, every other block takes the file's.
class KjfEmptyFromTest : public KjfRoundTripTest, public ::testing::WithParamInterface<int> {};

TEST_P(KjfEmptyFromTest, KeepsTheNewPatientsStartForThatBlockOnly)
{
    const int empty = GetParam();
    const char* fileFroms[8] = {"054500", "081500", "111500", "124500", "171500", "184500", "214500", "001500"};
    const double ownStartsHours[8] = {5.5, 8, 11, 12.5, 17, 18.5, 21.5, 0};
    VelKjfFile::KjfPatient p;
    p.patient.data1.m_szFirstName = "Empty";
    p.patient.data1.m_szLastName = "From";
    p.patient.data1.m_szDOB = "19700101";
    for (int k = 1; k <= 8; ++k) VelKjfFormat::TimeBlockFrom(p.patient.data5, k) = k == empty ? "" : fileFroms[k - 1];
    p.logbook.emplace();
    p.measurements.emplace();
    p.therapies.emplace();
    p.therapyPlans.emplace();
    VelKjfFile::KjfFile written;
    written.patients = {p};
    const std::string path = dir.File("empty-from.kjf");
    VelKjfFile::WriteKjfFile(path, written);

    const std::uint32_t id = ImportIntoNewPatient(path);
    ASSERT_NE(id, 0u);
    _S_TIME_BLOCK* blocks = nullptr;
    std::int16_t count = 0;
    ASSERT_EQ(OpenPatient<ITimeBlocks>(id)->GetTimeBlocks(&blocks, &count), S_OK);
    ASSERT_EQ(count, 8);
    for (int k = 1; k <= 8; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(blocks[k - 1].eTimeBlk, k);
        const double hours = k == empty ? ownStartsHours[k - 1] : ownStartsHours[k - 1] + 0.25;
        EXPECT_EQ(std::llround(blocks[k - 1].dtStartTime * 86400), std::llround(hours * 3600));
    }
    CoTaskMemFree(blocks);
}

INSTANTIATE_TEST_SUITE_P(Blocks, KjfEmptyFromTest, ::testing::Values(1, 4, 8),
                         [](const auto& info) { return "Block" + std::to_string(info.param); });

TEST_F(KjfRoundTripTest, ANameFromTheFileIsOnlyAValueOfThePatientSearch)
{
    Texts t;
    t.last = "x' OR '1'='1";
    const std::uint32_t id = FullPatient(t);
    const std::string path = dir.File("search.kjf");
    ASSERT_EQ(ExportKjf(id, path), S_OK);
    _S_PATIENT_IDENT ident{};
    ASSERT_EQ(Opened(path)->GetPatientIdent(1, &ident), S_OK);
    Bstr first("Nobody");
    SysFreeString(ident.pszFirstName);
    ident.pszFirstName = first.Detach();
    auto all = Create<IAllPatients>(CLSID_CoAllPatients);
    _S_PATIENT_INFO* matches = nullptr;
    std::int16_t count = -1;
    EXPECT_TRUE(SUCCEEDED(all->FindPatientMatch(&ident, &matches, &count)));
    EXPECT_EQ(count, 0); // the quote is part of the name, not of the statement
    CoTaskMemFree(matches);
    for (BSTR text : {ident.pszFirstName, ident.pszLastName, ident.pszMiddleInitial}) SysFreeString(text);
}

} // namespace

// A reading typed in the diary with a blood-glucose value in mmol/L or mg/dL,
// carbohydrates in grams and a dose, as the diary stores it.
struct TypedCase {
    const char* name;
    VELORVIADATALib::_E_UNIT_OF_MEAS unit;
    double typed; // in `unit`
    double carbs; // grams
    double dose;
    _E_CONTROL control = CONTROL_NONE;
};

const TypedCase c_typed[] = {
    {"MmolWithAFraction", VELORVIADATALib::UNIT_MMOL, 8.9, 0, 0},
    {"LowestMmol", VELORVIADATALib::UNIT_MMOL, 1.1, 0, 0},
    {"HighestMmol", VELORVIADATALib::UNIT_MMOL, 33.3, 0, 0},
    {"MgdlAtAHalf", VELORVIADATALib::UNIT_MGDL, 148.5, 0, 0},
    {"CarbsOfBreadUnits", VELORVIADATALib::UNIT_MMOL, 6.1, 15.6, 0},    // 1.3 BE of 12 g
    {"CarbsAtAHalfGram", VELORVIADATALib::UNIT_MGDL, 120, 22.5, 0},      // 1.5 CE of 15 g
    {"DoseAtAHalfTenth", VELORVIADATALib::UNIT_MMOL, 5.5, 0, 2.25},
    {"DoseRoundingUpAtAHalfTenth", VELORVIADATALib::UNIT_MMOL, 5.5, 0, 0.15},
    {"ControlSolutionLevelThree", VELORVIADATALib::UNIT_MGDL, 250, 0, 0, CONTROL_L3},
};

class KjfTypedReadingTest : public KjfRoundTripTest, public ::testing::WithParamInterface<TypedCase> {
protected:
    // A stored patient with the case's reading, as the diary record editor stores it.
    std::uint32_t PatientWithTypedReading(_S_DIARY_DATA& typed)
    {
        const TypedCase& c = GetParam();
        auto conv = Create<VELORVIADATALib::IUnitConv>(VELORVIADATALib::CLSID_CoMeasurement);
        double bg = 0;
        EXPECT_EQ(conv->ToStandard(VELORVIADATALib::PARAM_BG, c.unit, c.typed, &bg), S_OK);
        const std::uint32_t id = FullPatient();
        typed = Reading(MakeDate(2026, 3, 1, 9, 0, 0), bg);
        typed.eMealTag = static_cast<_E_TIME_BLOCK>(0); // the editor leaves the block to the rules
        typed.dCarbValue = c.carbs;
        if (c.dose > 0) typed.insDoses[0] = {static_cast<_E_INSULIN>(1), c.dose};
        typed.eControl = c.control;
        AddReadings(id, {typed});
        const std::vector<_S_DIARY_DATA> stored = StoredReadings(id);
        EXPECT_EQ(stored.size(), 1u);
        if (!stored.empty()) typed = stored[0];
        return id;
    }
};

TEST_P(KjfTypedReadingTest, ItsOwnExportIsNoOverlapAndChangesNothing)
{
    _S_DIARY_DATA typed{};
    const std::uint32_t id = PatientWithTypedReading(typed);
    const std::string path = dir.File("own.kjf");
    ASSERT_EQ(ExportKjf(id, path), S_OK);
    const std::string before = TableRows("DIARY_DATA");
    EXPECT_EQ(ImportIntoStoredPatient(id, path), S_OK); // no "different details"
    EXPECT_EQ(TableRows("DIARY_DATA"), before);
}

// A new patient gets the file's values staged as a meter's are: whole mg/dL,
// doses to a tenth, whole grams; the control level as it was.
TEST_P(KjfTypedReadingTest, ANewPatientGetsTheFilesValuesStagedAsAMetersAre)
{
    _S_DIARY_DATA typed{};
    const std::uint32_t id = PatientWithTypedReading(typed);
    const std::string path = dir.File("typed.kjf");
    ASSERT_EQ(ExportKjf(id, path), S_OK);
    ASSERT_EQ(Create<IAllPatients>(CLSID_CoAllPatients)->DeletePatient(id), S_OK);

    const std::vector<_S_DIARY_DATA> back = StoredReadings(ImportIntoNewPatient(path));
    ASSERT_EQ(back.size(), 1u);
    // The file holds single precision, which the rounding starts from.
    const double fileBg = static_cast<float>(typed.bGValue);
    const double fileDose = static_cast<float>(typed.insDoses[0].dDose);
    EXPECT_DOUBLE_EQ(back[0].bGValue, std::floor(fileBg + 0.5));
    EXPECT_NEAR(back[0].insDoses[0].dDose, std::floor(fileDose * 10 + 0.5) / 10, 1e-9);
    EXPECT_EQ(back[0].dCarbValue, std::trunc(typed.dCarbValue)); // whole grams in the file
    EXPECT_EQ(back[0].eControl, typed.eControl);
}

INSTANTIATE_TEST_SUITE_P(Typed, KjfTypedReadingTest, ::testing::ValuesIn(c_typed),
                         [](const auto& info) { return std::string(info.param.name); });
