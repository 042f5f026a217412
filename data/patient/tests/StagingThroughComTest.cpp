// Downloads and imports through the patient object: one table of merge
// scenarios, each a stored set, a new set and the decision after an overlap
// question, with the rows stored afterwards field by field, run once through
// IMeterData and once through IImportData. Merging the same records again
// changes nothing; a failed save keeps everything for the next one.
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PatientServerFixture.h"
#include "VelOrviaData/VelOrviaData.h"
#include "data/common/MptErrors.h"
#include "platform/db/DbInterfaces.h"
#include "platform/sys/OleDate.h"

using namespace VELMETAPATIENTLib;
using platform::com::ComPtr;
namespace v = VELORVIADATALib;

namespace {

// Masks for the value PendingChanges returns: the bit is expected to be set between a merge that
// took over records and the next successful save. Runner::Bit picks the one that belongs to the
// way under test.
constexpr std::uint32_t c_downloadBit = 0x20000;
constexpr std::uint32_t c_importBit = 0x40000;

// 14 March 2024 at 10:00 plus `seconds`.
DATE At(long seconds)
{
    // A DATE counts days, so a second is 1/86400 of one. Negative values work too: At(-120) is
    // 09:58. Rows() turns the stored time back into these seconds.
    return platform::sys::MakeDate(2024, 3, 14, 10, 0, 0) + static_cast<double>(seconds) / 86400.0;
}

_S_DIARY_DATA Reading(long second, double bg, int event = 0, std::uint32_t flags = 0, double dose4 = 0)
{
    // Zero initialisation matters: the fields not set below, among them doses 1 to 3, are then
    // equal in all readings and cannot cause an overlap by chance.
    _S_DIARY_DATA r{};
    r.dtDateTime = At(second);
    r.bGValue = bg;
    r.eMeterRange = v::MTRANGE_IN_RANGE;
    r.eEvents[0] = static_cast<v::_E_EVENT>(event);
    r.dwMeterFlags = flags;
    // An insulin is named only together with a positive dose; index 3 is the fourth dose, the
    // "dose4" of the expected rows.
    r.insDoses[3].eInsulin = static_cast<v::_E_INSULIN>(dose4 > 0 ? 2 : 0);
    r.insDoses[3].dDose = dose4;
    return r;
}

_S_PARAM_DATA Param(long second, int category, double value, std::uint32_t flags = 0)
{
    _S_PARAM_DATA r{};
    r.dtDateTime = At(second);
    r.eMeasCategory = static_cast<v::_E_MEAS_PARAM>(category);
    r.dValue = value;
    r.eMeterRange = v::MTRANGE_IN_RANGE;
    r.dwMeterFlags = flags;
    return r;
}

_S_PUMP_DATA Pump(long second, int kind, double dose, double flow = 0, double durationMinutes = 0)
{
    _S_PUMP_DATA r{};
    r.dtDateTime = At(second);
    r.ePumpData = static_cast<_E_PUMP_DATA>(kind);
    r.eInsulin = static_cast<v::_E_INSULIN>(1);
    r.dDose = dose;
    r.dFlowRate = flow;
    // The duration is kept in days like a DATE, so 60 minutes become 60 / 1440 = 0.0417.
    // PumpRows() multiplies by 1440 again.
    r.dtDuration = durationMinutes / 1440.0;
    return r;
}

// One set of records for a patient: what a download or an import brings.
struct Records {
    // The empty initialisers let a scenario leave out the sets it does not need: {{stored120}}
    // fills the diary and leaves parameters and pump empty.
    std::vector<_S_DIARY_DATA> diary{};
    std::vector<_S_PARAM_DATA> params{};
    std::vector<_S_PUMP_DATA> pump{}; // downloads only: an import has no pump records
};

// One row of the table. `stored` is merged and saved first, then `fresh` is merged over it with
// `decision`, and the tables are compared with the three lists of text rows.
struct Scenario {
    const char* name;
    Records stored;
    Records fresh;
    // Used only when the first call answers E_MPT_MERGE_OVERLAP; the first call itself is made
    // with MERGE_UNKNOWN.
    _E_MERGE decision; // the user's answer when the first call asks
    // Not looked at when `leavesSomeOut` is set, because the answer then depends on the way the
    // records came; see Runner::LeftOut.
    HRESULT firstCall; // the first merge call's answer
    // The patient's rows afterwards, in time order, as "second bg event dose4 range flags",
    // "second category value" and "second kind dose flow minutes".
    std::vector<std::string> diary{};
    std::vector<std::string> params{};
    std::vector<std::string> pump{};
    // Some new records are not stored (no valid time, skipped, a full minute): the import tells it.
    bool leavesSomeOut = false;
};

// 61 different readings in the minute from 10:20.
std::vector<_S_DIARY_DATA> SixtyOneInAMinute()
{
    std::vector<_S_DIARY_DATA> records;
    // All of them carry the same second, 1200, with values from 100 to 160. As no two are equal,
    // none is dropped as a repeat, and each needs a second of its own in a minute that has 60.
    for (int i = 0; i < 61; ++i) records.push_back(Reading(1200, 100 + i));
    return records;
}
std::vector<std::string> SixtyStoredOfThem()
{
    std::vector<std::string> rows;
    // The readings take the seconds 1200 to 1259 in the order they were put, so the values 100 to
    // 159 are stored and 160 finds no place. The first row reads "1200 100 0 0 1 0".
    for (int i = 0; i < 60; ++i) rows.push_back(std::to_string(1200 + i) + " " + std::to_string(100 + i) + " 0 0 1 0");
    return rows;
}

// Builds the table anew on each call. When adding a scenario, work out the expected rows by hand
// from the rules the other entries show; the rows go through "%g", so write 120 and not 120.0.
std::vector<Scenario> Scenarios()
{
    const _S_DIARY_DATA stored120 = Reading(0, 120);
    // The same reading 40 seconds on, with the event "before meal": an overlap.
    const _S_DIARY_DATA before120 = Reading(40, 120.3, 1);
    // How a row is worked out: in OtherReadingSameMinute the new reading has second 10, but second
    // 0 of its minute is taken and it is stored at the next one, giving "1 121 0 0 1 0". In
    // OverlapUseNew the reading 120.3 at second 40 counts as the stored 120 with another event;
    // the new data overwrite the event, while the row stays at second 0 and shows 120: "0 120 1 0
    // 1 0". In ParameterRecords the HbA1c value 6.54 is stored as 6.5.
    return {
        {"IdenticalDropped", {{stored120}}, {{stored120, Reading(300, 130)}}, MERGE_UNKNOWN, S_OK,
         {"0 120 0 0 1 0", "300 130 0 0 1 0"}},
        {"OtherReadingSameMinute", {{stored120}}, {{Reading(10, 121)}}, MERGE_UNKNOWN, S_OK,
         {"0 120 0 0 1 0", "1 121 0 0 1 0"}},
        // Doses 1 to 3 are compared; the fourth is not.
        {"FourthDoseIsNotCompared", {{stored120}}, {{Reading(0, 120, 0, 0, 2)}}, MERGE_USE_NEW_DATA, S_OK,
         {"0 120 0 0 1 0"}},
        {"OverlapKeepStored", {{stored120}}, {{before120, Reading(600, 140)}}, MERGE_USE_ORVIA_DATA,
         E_MPT_MERGE_OVERLAP, {"0 120 0 0 1 0", "600 140 0 0 1 0"}},
        {"OverlapUseNew", {{stored120}}, {{before120, Reading(600, 140)}}, MERGE_USE_NEW_DATA, E_MPT_MERGE_OVERLAP,
         {"0 120 1 0 1 0", "600 140 0 0 1 0"}},
        {"OverlapDoNotMerge", {{stored120}}, {{before120, Reading(600, 140)}}, MERGE_DO_NOT_MERGE,
         E_MPT_MERGE_OVERLAP, {"0 120 0 0 1 0", "600 140 0 0 1 0"}},
        // The staged reading two minutes before the overlap holds the same
        // reading with other details: it is a record of its own and stays.
        {"OverlapAfterAConflictingStagedRecord", {{stored120}}, {{Reading(-120, 120), before120}}, MERGE_USE_NEW_DATA,
         E_MPT_MERGE_OVERLAP, {"-120 120 0 0 1 0", "0 120 1 0 1 0"}},
        {"OverlapUseNewOverwritesTwoStoredRows",
         {{stored120, Reading(600, 140)}},
         {{before120, Reading(610, 140, 1)}},
         MERGE_USE_NEW_DATA,
         E_MPT_MERGE_OVERLAP,
         {"0 120 1 0 1 0", "600 140 1 0 1 0"}},
        {"SixtyOneInOneMinute", {}, {SixtyOneInAMinute()}, MERGE_UNKNOWN, S_OK, SixtyStoredOfThem(), {}, {}, true},
        {"NoValidTimeAndSkipped",
         {},
         {{Reading(1800, 100, 0, 0x04), Reading(1860, 101, 0, 0x40), Reading(1920, 102), Reading(1980, 103, 0, 0x80)},
          {Param(1800, v::PARAM_KETONES, 1, 0x40), Param(1860, v::PARAM_KETONES, 2, 0x80),
           Param(1920, v::PARAM_KETONES, 3)}},
         MERGE_UNKNOWN,
         S_OK,
         {"1920 102 0 0 1 0"},
         {"1920 2 3"},
         {},
         true},
        {"ParameterRecords",
         {{}, {Param(0, v::PARAM_KETONES, 1), Param(59, v::PARAM_HBA1C, 7)}},
         {{},
          {Param(0, v::PARAM_KETONES, 1.4), Param(0, v::PARAM_HBA1C, 6.54), Param(30, v::PARAM_KETONES, 3),
           Param(59, v::PARAM_HBA1C, 7.04)}},
         MERGE_UNKNOWN,
         S_OK,
         {},
         // The stored HbA1c took second 1 when it was merged; 1.4 and 7.04 repeat stored readings.
         {"0 2 1", "1 3 7", "2 3 6.5", "3 2 3"}},
        {"PumpRecords",
         {{}, {}, {Pump(0, PUMP_BOLUS, 2), Pump(3600, PUMP_TEMP_BASAL, 0, 1.5, 60)}},
         {{},
          {},
          {Pump(0, PUMP_BOLUS, 2), Pump(20, PUMP_BOLUS, 3), Pump(3600, PUMP_TEMP_BASAL, 0, 1.5, 61),
           Pump(3600, PUMP_SQ_WAVE_BOLUS, 0, 0.5, 30)}},
         MERGE_UNKNOWN,
         S_OK,
         {},
         {},
         {"0 1 2 0 0", "1 1 3 0 0", "3600 2 0 1.5 60", "3601 2 0 1.5 61", "3602 3 0 0.5 30"}},
        {"OverlapBesideParameterAndPumpRecords",
         {{stored120}},
         {{Reading(-60, 90), before120, Reading(600, 140)}, {Param(0, v::PARAM_KETONES, 2)}, {Pump(0, PUMP_BOLUS, 4)}},
         MERGE_USE_NEW_DATA,
         E_MPT_MERGE_OVERLAP,
         {"-60 90 0 0 1 0", "0 120 1 0 1 0", "600 140 0 0 1 0"},
         {"0 2 2"},
         {"0 1 4 0 0"}},
    };
}

// "%g" keeps six significant digits and drops trailing zeros, so 120.0 becomes "120", and the tiny
// error of a duration converted to days and back disappears from the text.
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Feeds records to the patient object one way and merges them (asking the
// decision after an overlap); answers the first merge call's result.
class Runner {
public:
    // Needed because the parameterized fixture deletes its runner through a std::unique_ptr to
    // this base.
    virtual ~Runner() = default;
    virtual const char* Name() const = 0;
    // Also serves as the question whether this is the download way, for instance where a test
    // picks the expected records-per-minute flag.
    virtual bool CarriesPump() const = 0;
    virtual std::uint32_t Bit() const = 0;
    // Puts the records into the staging of the patient object without merging them. The reference
    // is not const because the interface methods take pointers to records that may be changed.
    virtual HRESULT Put(IUnknown* patient, Records& records) = 0;
    // One merge call; `exceeded` gets the records-per-minute answer where there is one.
    virtual HRESULT Merge(IUnknown* patient, _E_MERGE decision, std::int32_t* exceeded) = 0;
    // What a merge that stores every record it can answers when it leaves some out.
    virtual HRESULT LeftOut() const = 0;
};

// Hands over each kind of record as one array. The runner keeps no state and asks for the
// interface in each call, so what is staged between Put and Merge lives in the patient object;
// that is why a test can put with one runner and merge through another pointer.
class DownloadRunner : public Runner {
public:
    const char* Name() const override { return "IMeterData"; }
    bool CarriesPump() const override { return true; }
    std::uint32_t Bit() const override { return c_downloadBit; }
    HRESULT LeftOut() const override { return S_OK; } // told by the records-per-minute flag
    HRESULT Put(IUnknown* patient, Records& r) override
    {
        ComPtr<IMeterData> meter;
        HRESULT hr = patient->QueryInterface(IMeterData::Iid, reinterpret_cast<void**>(&meter));
        // The second part is evaluated only if the interface was obtained, so `meter` is not used
        // while null. The new download is begun before any record is put.
        if (FAILED(hr) || FAILED(hr = meter->InitMeterDownload())) return hr;
        // The count is a 16-bit signed number, so one set can hold at most 32767 records. An empty
        // set is skipped, since data() of an empty vector may be null.
        if (!r.diary.empty()) hr = meter->PutMeterBGMeas(r.diary.data(), static_cast<std::int16_t>(r.diary.size()));
        // `hr` is carried from step to step: after a failure the remaining kinds are skipped and
        // the first error is the one returned.
        if (SUCCEEDED(hr) && !r.params.empty())
            hr = meter->PutMeterParamMeas(r.params.data(), static_cast<std::int16_t>(r.params.size()));
        if (SUCCEEDED(hr) && !r.pump.empty())
            hr = meter->PutMeterPumpMeas(r.pump.data(), static_cast<std::int16_t>(r.pump.size()));
        return hr;
    }
    HRESULT Merge(IUnknown* patient, _E_MERGE decision, std::int32_t* exceeded) override
    {
        ComPtr<IMeterData> meter;
        const HRESULT hr = patient->QueryInterface(IMeterData::Iid, reinterpret_cast<void**>(&meter));
        return FAILED(hr) ? hr : meter->MergeMeterData(decision, exceeded);
    }
};

// Hands over the records one by one. It ignores records.pump, so a caller who needs pump rows has
// to bring them with a DownloadRunner.
class ImportRunner : public Runner {
public:
    const char* Name() const override { return "IImportData"; }
    bool CarriesPump() const override { return false; }
    std::uint32_t Bit() const override { return c_importBit; }
    HRESULT LeftOut() const override { return E_MPT_RECORDS_NOT_STORED; }
    HRESULT Put(IUnknown* patient, Records& r) override
    {
        ComPtr<IImportData> import;
        HRESULT hr = patient->QueryInterface(IImportData::Iid, reinterpret_cast<void**>(&import));
        if (FAILED(hr)) return hr;
        // Stops at the first refused record; the ones before it have been put already and are not
        // taken back.
        for (_S_DIARY_DATA& d : r.diary)
            if (FAILED(hr = import->PutImportBGMeas(&d))) return hr;
        for (_S_PARAM_DATA& p : r.params)
            if (FAILED(hr = import->PutImportParamMeas(&p))) return hr;
        return hr;
    }
    // MergeImportedData has no output for the records-per-minute answer, so 0 is written for it.
    // Unlike the result, this says nothing about records left out. `exceeded` must not be null.
    HRESULT Merge(IUnknown* patient, _E_MERGE decision, std::int32_t* exceeded) override
    {
        *exceeded = 0;
        ComPtr<IImportData> import;
        const HRESULT hr = patient->QueryInterface(IImportData::Iid, reinterpret_cast<void**>(&import));
        return FAILED(hr) ? hr : import->MergeImportedData(decision);
    }
};

// A stored patient opened in a patient object, with the system data store
// whose insulin catalogue the diary merge compares insulins through.
class StagingFixture : public MetaPatient::testing::PatientServerFixture {
protected:
    void SetUp() override
    {
        PatientServerFixture::SetUp();
        // A failed ASSERT in the base only leaves that function, not this one; without the check
        // the set-up would go on with a server that may not be there. The same holds after
        // StartSystemStore.
        if (HasFatalFailure()) return;
        StartSystemStore();
        if (HasFatalFailure()) return;
        id = StoredPatientId();
        ASSERT_NE(id, 0u);
        patient = NewPatient<IMetaPatient>();
        // The patient stays open for the whole test, so records that were merged but not saved are
        // carried from one step to the next.
        ASSERT_EQ(patient->Open(id), S_OK);
    }

    std::uint32_t id = 0;
    ComPtr<IMetaPatient> patient;
};

class StagingThroughComTest : public StagingFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        StagingFixture::SetUp();
        if (HasFatalFailure()) return;
        // 0 stands for the download and any other value for the import. The name generator of the
        // suite makes the same choice and has to be changed along with it.
        if (GetParam() == 0) {
            runner = std::make_unique<DownloadRunner>();
        } else {
            runner = std::make_unique<ImportRunner>();
        }
    }

    // Puts the records and merges them; after an overlap the second call
    // brings `decision`. Answers the first call's result.
    HRESULT PutAndMerge(Records records, _E_MERGE decision, std::int32_t* exceeded = nullptr)
    {
        // `records` is a copy, so clearing the pump records here leaves the caller's set, often a
        // shared scenario, as it was.
        if (!runner->CarriesPump()) records.pump.clear();
        HRESULT hr = runner->Put(patient.Get(), records);
        if (FAILED(hr)) return hr;
        std::int32_t full = 0;
        const HRESULT first = runner->Merge(patient.Get(), MERGE_UNKNOWN, &full);
        // Copied before a possible second call, because that call writes its own answer into
        // `full`. The caller thus gets the flag that belongs to the returned result.
        if (exceeded) *exceeded = full;
        // The records are not put again: the second call goes on with what is still staged. The
        // result of this call is checked here, as the caller sees only the first one.
        if (first == E_MPT_MERGE_OVERLAP) {
            hr = runner->Merge(patient.Get(), decision, &full);
            EXPECT_EQ(hr, S_OK) << "the call with the decision";
        }
        return first;
    }
    // Merges and saves; the first call's result.
    HRESULT MergeAndSave(const Records& records, _E_MERGE decision)
    {
        const HRESULT first = PutAndMerge(records, decision);
        // Saves whatever the merge answered, since a merge that left records out still has others
        // to store. EXPECT rather than ASSERT, so that the first result can be returned.
        EXPECT_EQ(patient->Save(), S_OK);
        return first;
    }

    std::vector<std::string> Rows(const std::string& sql)
    {
        auto set = platform::db::Recordset::create();
        // `id` is bound to the single question mark, so the queries passed in must have exactly
        // one. The first column has to be the time and the others numbers.
        set->open(sql, Database(), platform::db::CursorType::Static, platform::db::LockType::ReadOnly,
                  platform::db::CommandType::Text, {id});
        std::vector<std::string> rows;
        for (; !set->eof(); set->moveNext()) {
            // The difference of two DATEs is in days and not exact in binary. Rounding is needed:
            // cutting off could turn second 1 into 0.
            std::string row = std::to_string(std::lround((set->value(0).toDouble() - At(0)) * 86400.0));
            for (int i = 1; i < set->fieldCount(); ++i) row += " " + Number(set->value(i).toDouble());
            rows.push_back(row);
        }
        return rows;
    }
    std::vector<std::string> DiaryRows()
    {
        // The order of the columns is the order of the numbers in Scenario::diary; changing one
        // means changing both. In "0 120 1 0 1 0" the third number is the event and the fifth the
        // range.
        return Rows("SELECT DateTime, BgValue, EventA, Dose4, MeterRange, MeterFlags FROM DIARY_DATA WHERE "
                    "InternalPatientID=? ORDER BY DateTime");
    }
    std::vector<std::string> ParamRows()
    {
        return Rows("SELECT DateTime, MeasCategory, ParamValue FROM PARAMETER_DATA WHERE InternalPatientID=? "
                    "ORDER BY DateTime");
    }
    std::vector<std::string> PumpRows()
    {
        return Rows("SELECT DateTime, PumpDataType, Dose, FlowRate, Duration * 1440 FROM PUMP_DATA WHERE "
                    "InternalPatientID=? ORDER BY DateTime");
    }
    // One text for all three tables, taken before and after a step to show that the step wrote
    // nothing.
    std::string AllTables() { return TableRows("DIARY_DATA") + TableRows("PARAMETER_DATA") + TableRows("PUMP_DATA"); }

    std::unique_ptr<Runner> runner;
};

TEST_P(StagingThroughComTest, EveryScenarioStoresTheExpectedRowsAndASecondMergeChangesNothing)
{
    // All scenarios share one patient object and only the tables are emptied between them. This
    // works because each part ends with a save; a record still pending would turn up in the next
    // scenario.
    for (const Scenario& s : Scenarios()) {
        SCOPED_TRACE(std::string(s.name) + " through " + runner->Name());
        for (const char* table : {"DIARY_DATA", "PARAMETER_DATA", "PUMP_DATA"}) Execute(std::string("DELETE FROM ") + table);
        Records stored = s.stored;
        if (!runner->CarriesPump()) {
            // The import has no pump records: they are stored as a download brings them.
            DownloadRunner download;
            std::int32_t full = 0;
            Records pumpOnly{{}, {}, stored.pump};
            // Merged but not saved here: the save in MergeAndSave just below writes these pump
            // rows together with the stored diary and parameter records.
            if (!pumpOnly.pump.empty()) {
                ASSERT_EQ(download.Put(patient.Get(), pumpOnly), S_OK);
                ASSERT_EQ(download.Merge(patient.Get(), MERGE_UNKNOWN, &full), S_OK);
            }
        }
        // The stored set goes through the same merge as the new one, so its rows already follow
        // the rule for seconds: the HbA1c reading put at second 59 is found at second 1.
        ASSERT_EQ(MergeAndSave(stored, MERGE_UNKNOWN), S_OK);
        EXPECT_EQ(PendingChanges(patient.Get()), 0u);

        // For a scenario that leaves records out, the download answers S_OK and the import
        // E_MPT_RECORDS_NOT_STORED, so the expected value comes from the runner.
        EXPECT_EQ(MergeAndSave(s.fresh, s.decision), s.leavesSomeOut ? runner->LeftOut() : s.firstCall);
        EXPECT_EQ(DiaryRows(), s.diary);
        EXPECT_EQ(ParamRows(), s.params);
        // Pump records arrive only with a download.
        if (runner->CarriesPump() || s.fresh.pump.empty()) {
            // Skipped when an import meets a scenario with new pump records: PutAndMerge has
            // removed them, so PumpRecords would show the two stored rows instead of the five
            // listed.
            EXPECT_EQ(PumpRows(), s.pump);
        }

        // The same records merged again find everything stored already.
        const std::string before = AllTables();
        // The result is not compared, because it depends on the decision: after "keep stored" the
        // difference is still there and the overlap can be asked about again. What counts is that
        // the tables stay the same.
        MergeAndSave(s.fresh, s.decision);
        EXPECT_EQ(AllTables(), before);
    }
}

TEST_P(StagingThroughComTest, AFailedSaveKeepsTheMergedRecordsForTheNextSave)
{
    ASSERT_EQ(MergeAndSave({{Reading(0, 120)}, {Param(0, v::PARAM_KETONES, 1)}}, MERGE_UNKNOWN), S_OK);
    // Covers three fates at once: the first reading overlaps through its event, the next two are
    // new, the ketone value repeats a stored one and is dropped, and the HbA1c value is new.
    const Records fresh{{Reading(0, 120, 1), Reading(300, 130), Reading(600, 140)},
                        {Param(0, v::PARAM_KETONES, 1), Param(300, v::PARAM_HBA1C, 6.5)}};
    ASSERT_EQ(PutAndMerge(fresh, MERGE_USE_NEW_DATA), E_MPT_MERGE_OVERLAP);
    // The merge alone changes the object and not the tables; the bit shows that a save is due.
    EXPECT_EQ(PendingChanges(patient.Get()) & runner->Bit(), runner->Bit());

    const std::string before = AllTables();
    // The parameter table refuses and not the diary table, so the save fails although its diary
    // rows could be written. Only then does the comparison below say something about the rollback.
    RefuseInsertsInto("PARAMETER_DATA", 1);
    EXPECT_EQ(patient->Save(), E_MPT_DATABASE_ERR);
    EXPECT_EQ(AllTables(), before); // the overwritten and the added diary rows are rolled back
    EXPECT_EQ(PendingChanges(patient.Get()) & runner->Bit(), runner->Bit());
    // A second failure shows that the first one did not use up or damage the pending records.
    EXPECT_EQ(patient->Save(), E_MPT_DATABASE_ERR); // and again
    EXPECT_EQ(AllTables(), before);

    AllowInserts();
    ASSERT_EQ(patient->Save(), S_OK);
    // The first row has taken over event 1 from the new data, as MERGE_USE_NEW_DATA was answered
    // before the failed saves: the decision is kept along with the records.
    EXPECT_EQ(DiaryRows(), (std::vector<std::string>{"0 120 1 0 1 0", "300 130 0 0 1 0", "600 140 0 0 1 0"}));
    EXPECT_EQ(ParamRows(), (std::vector<std::string>{"0 2 1", "300 3 6.5"}));
    EXPECT_EQ(PendingChanges(patient.Get()), 0u);
    // Nothing left to write twice.
    const std::string saved = AllTables();
    ASSERT_EQ(patient->Save(), S_OK);
    EXPECT_EQ(AllTables(), saved);
}

TEST_P(StagingThroughComTest, RecordsPerMinuteRefusalsAreToldByTheFlagOfTheDownloadAndTheResultOfTheImport)
{
    Records fresh{SixtyOneInAMinute()};
    // PutAndMerge writes the flag after the first merge call, so -1 remains only if putting the
    // records failed.
    std::int32_t exceeded = -1;
    ASSERT_EQ(PutAndMerge(fresh, MERGE_UNKNOWN, &exceeded), runner->LeftOut()) << ErrorLog();
    // For the import the 0 comes from ImportRunner::Merge itself; there the refusal is seen in the
    // result checked above.
    EXPECT_EQ(exceeded, runner->CarriesPump() ? 1 : 0);
    ASSERT_EQ(patient->Save(), S_OK);
    EXPECT_EQ(DiaryRows(), SixtyStoredOfThem());
}

TEST_P(StagingThroughComTest, AnUnknownDecisionIsRefused)
{
    std::int32_t exceeded = 0;
    // Nothing was put before, so the refusal has to come from the check of the argument and not
    // from a record. The line after it makes sure that the refused call left nothing pending.
    EXPECT_EQ(runner->Merge(patient.Get(), static_cast<_E_MERGE>(3), &exceeded), E_MPT_INVALID_ARG);
    EXPECT_EQ(PendingChanges(patient.Get()) & runner->Bit(), 0u);
}

INSTANTIATE_TEST_SUITE_P(BothWays, StagingThroughComTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("MeterData") : std::string("ImportData");
                         });

// The three ways a reading reaches a patient before a save: typed, downloaded, imported.
enum class Way { kTyped, kDownloaded, kImported };

const char* NameOf(Way way)
{
    return way == Way::kTyped ? "typed" : way == Way::kDownloaded ? "downloaded" : "imported";
}

// Brings `reading` into the open patient one way; an overlap question is
// answered "keep what is there". Answers the last call's result.
HRESULT Bring(IUnknown* patient, Way way, _S_DIARY_DATA reading)
{
    // A typed reading goes straight into the diary through AddNewMeas, without the staging and the
    // separate merge call of the other two ways. The overlap question is the same and is asked by
    // the same result.
    if (way == Way::kTyped) {
        ComPtr<IDiaryData> diary;
        HRESULT hr = patient->QueryInterface(IDiaryData::Iid, reinterpret_cast<void**>(&diary));
        if (FAILED(hr)) return hr;
        std::int32_t index = 0, full = 0;
        hr = diary->AddNewMeas(&reading, &index, MERGE_UNKNOWN, &full);
        if (hr == E_MPT_MERGE_OVERLAP) hr = diary->AddNewMeas(&reading, &index, MERGE_USE_ORVIA_DATA, &full);
        return hr;
    }
    DownloadRunner download;
    ImportRunner import;
    // The cast gives both branches the common type Runner; the two derived classes are unrelated,
    // and without it the expression would not compile. Both objects exist, but only the chosen one
    // is used.
    Runner& runner = way == Way::kDownloaded ? static_cast<Runner&>(download) : import;
    Records records{{reading}};
    HRESULT hr = runner.Put(patient, records);
    if (FAILED(hr)) return hr;
    std::int32_t full = 0;
    hr = runner.Merge(patient, MERGE_UNKNOWN, &full);
    // Keeping what is there makes the second call safe to compare: a reading that was brought in
    // earlier is not changed by a later one.
    if (hr == E_MPT_MERGE_OVERLAP) hr = runner.Merge(patient, MERGE_USE_ORVIA_DATA, &full);
    return hr;
}

// Readings brought in two ways before one successful save: the same
// reading is stored once, two readings both, at seconds of their own,
// whether or not a save failed (a full disk) between them.
class PendingRowsThroughComTest : public StagingFixture {
protected:
    // Shorter rows than those of the scenarios, just "second bg", because these tests ask how many
    // readings were stored and when, not with which details.
    std::vector<std::string> DiaryRows()
    {
        auto set = platform::db::Recordset::create();
        set->open("SELECT DateTime, BgValue FROM DIARY_DATA WHERE InternalPatientID=? ORDER BY DateTime", Database(),
                  platform::db::CursorType::Static, platform::db::LockType::ReadOnly,
                  platform::db::CommandType::Text, {id});
        std::vector<std::string> rows;
        for (; !set->eof(); set->moveNext())
            rows.push_back(std::to_string(std::lround((set->value(0).toDouble() - At(0)) * 86400.0)) + " " +
                           Number(set->value(1).toDouble()));
        return rows;
    }
};

TEST_F(PendingRowsThroughComTest, NoReadingIsLostOrDoubledWhateverTwoWaysBringItBeforeTheSave)
{
    const Way ways[] = {Way::kTyped, Way::kDownloaded, Way::kImported};
    // Three first ways, three second ways, with and without a failed save, same or different
    // reading: 36 combinations in all.
    for (const Way first : ways)
        for (const Way second : ways)
            for (const bool failedSaveBetween : {false, true})
                for (const bool sameReading : {true, false}) {
                    SCOPED_TRACE(std::string(NameOf(first)) + " then " + NameOf(second) +
                                 (failedSaveBetween ? ", a failed save between" : "") +
                                 (sameReading ? ", the same reading" : ", two readings"));
                    Execute("DELETE FROM DIARY_DATA");
                    // A new object for each combination, so that nothing merged or remembered in
                    // the one before can hide a lost or doubled reading.
                    patient = NewPatient<IMetaPatient>();
                    ASSERT_EQ(patient->Open(id), S_OK);

                    ASSERT_EQ(Bring(patient.Get(), first, Reading(0, 101)), S_OK);
                    if (failedSaveBetween) {
                        RefuseInsertsInto("DIARY_DATA");
                        // The save must fail and the table stay empty, so that the first reading
                        // exists only as a pending one when the second arrives. The second way
                        // then has to compare against pending rows, not stored ones.
                        EXPECT_EQ(patient->Save(), E_MPT_DATABASE_ERR);
                        AllowInserts();
                        EXPECT_TRUE(DiaryRows().empty());
                    }
                    // Both readings ask for second 0. The value 202 is a different reading, so it
                    // moves to second 1; the value 101 is a repeat and adds no row.
                    ASSERT_EQ(Bring(patient.Get(), second, Reading(0, sameReading ? 101 : 202)), S_OK);
                    ASSERT_EQ(patient->Save(), S_OK);
                    const std::vector<std::string> expected =
                        sameReading ? std::vector<std::string>{"0 101"} : std::vector<std::string>{"0 101", "1 202"};
                    EXPECT_EQ(DiaryRows(), expected);
                    // Nothing is left to be written a second time.
                    ASSERT_EQ(patient->Save(), S_OK);
                    // Only the number is compared here, as the content was checked before the
                    // second save.
                    EXPECT_EQ(DiaryRows().size(), sameReading ? 1u : 2u);
                }
}

TEST_F(PendingRowsThroughComTest, AReadingBeforeTheEpochIsStoredOnceHoweverOftenItComes)
{
    // In a DATE before 30 December 1899 the days are negative while the time of day is still added
    // in size: 29 December at 08:00 is -1.3333. A later time on such a day is therefore a smaller
    // number, which breaks code that simply adds seconds.
    const DATE dates[] = {platform::sys::MakeDate(1899, 12, 29, 8, 0, 0), platform::sys::MakeDate(1850, 6, 1, 12, 30, 0)};
    for (const DATE when : dates)
        for (const Way way : {Way::kTyped, Way::kDownloaded, Way::kImported}) {
            SCOPED_TRACE(std::to_string(when) + " " + NameOf(way));
            Execute("DELETE FROM DIARY_DATA");
            _S_DIARY_DATA reading = Reading(0, 130);
            reading.dtDateTime = when;
            ASSERT_EQ(Bring(patient.Get(), way, reading), S_OK);
            ASSERT_EQ(patient->Save(), S_OK);
            // The first copy was saved in between, so this one meets a stored row; the test before
            // this one covers the meeting with a pending row.
            ASSERT_EQ(Bring(patient.Get(), way, reading), S_OK);
            ASSERT_EQ(patient->Save(), S_OK);
            EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DIARY_DATA"), "1");
            // A second reading of that minute takes its next second, below it in number.
            _S_DIARY_DATA other = reading;
            other.bGValue = 140;
            ASSERT_EQ(Bring(patient.Get(), way, other), S_OK);
            ASSERT_EQ(patient->Save(), S_OK);
            EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT DateTime) FROM DIARY_DATA"), "2");
            char between[128];
            // "%.17g" writes a double so that it reads back as exactly the same number. The window
            // reaches from the first reading, itself excluded, to 1.5 seconds below it, so a row
            // one second later in time is the one that fits.
            std::snprintf(between, sizeof between,
                          "SELECT COUNT(*) FROM DIARY_DATA WHERE DateTime < %.17g AND DateTime > %.17g", when,
                          when - 1.5 / 86400.0);
            EXPECT_EQ(Scalar(between), "1");
        }
}

TEST_F(PendingRowsThroughComTest, AnImportTellsTheRecordsItCouldNotStoreAndStoresTheOthersWithTheSave)
{
    ComPtr<IImportData> import;
    ASSERT_EQ(patient.As(import), S_OK);
    // The first and the third reading carry flags that keep them out of the merge; the one at
    // second 60 has none and is the only row expected.
    std::vector<_S_DIARY_DATA> readings = {Reading(0, 100, 0, 0x40), Reading(60, 110), Reading(120, 120, 0, 0x04)};
    for (_S_DIARY_DATA& r : readings) ASSERT_EQ(import->PutImportBGMeas(&r), S_OK);
    // This result does not mean that nothing happened: the remaining reading has been merged, as
    // the pending bit shows, and is stored by the save. A caller must not take it as a reason to
    // skip saving.
    EXPECT_EQ(import->MergeImportedData(MERGE_UNKNOWN), E_MPT_RECORDS_NOT_STORED);
    EXPECT_EQ(PendingChanges(patient.Get()) & c_importBit, c_importBit);
    ASSERT_EQ(patient->Save(), S_OK);
    EXPECT_EQ(DiaryRows(), (std::vector<std::string>{"60 110"}));
}

// The download's own edge cases.
class DownloadThroughComTest : public StagingFixture {
protected:
    void SetUp() override
    {
        StagingFixture::SetUp();
        if (HasFatalFailure()) return;
        // Obtained from the same object as `patient`, so records put through a DownloadRunner and
        // merges called on `meter` work on one staging.
        ASSERT_EQ(patient.As(meter), S_OK);
    }
    ComPtr<IMeterData> meter;
};

TEST_F(DownloadThroughComTest, ARecordsPerMinuteRefusalIsToldAlsoWhenAnOverlapCutsTheCallShort)
{
    DownloadRunner download;
    Records stored{{Reading(0, 120)}};
    std::int32_t exceeded = 0;
    ASSERT_EQ(download.Put(patient.Get(), stored), S_OK);
    ASSERT_EQ(download.Merge(patient.Get(), MERGE_UNKNOWN, &exceeded), S_OK);
    ASSERT_EQ(patient->Save(), S_OK);

    // Brings both conditions into one call: the reading overlaps the stored one through its event,
    // and 61 different ketone values fall into the minute from second 600, one more than fits.
    Records fresh{{Reading(40, 120, 1)}};
    for (int i = 0; i < 61; ++i) fresh.params.push_back(Param(600, v::PARAM_KETONES, i));
    ASSERT_EQ(download.Put(patient.Get(), fresh), S_OK);
    // The result can carry only one answer, and the overlap takes it. The flag therefore has to be
    // set in this call as well, or the caller would not learn of the refused parameter record.
    EXPECT_EQ(meter->MergeMeterData(MERGE_UNKNOWN, &exceeded), E_MPT_MERGE_OVERLAP);
    EXPECT_EQ(exceeded, 1);
    EXPECT_EQ(meter->MergeMeterData(MERGE_USE_ORVIA_DATA, &exceeded), S_OK);
    ASSERT_EQ(patient->Save(), S_OK);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PARAMETER_DATA"), "60");
}

TEST_F(DownloadThroughComTest, StagedSetsAreHandedOutAndCorrectedRecordsMerge)
{
    // The flag on the first record makes it invalid; the second is valid. After the correction the
    // test expects both to be stored.
    _S_DIARY_DATA readings[] = {Reading(0, 100, 0, 0x40), Reading(60, 110)};
    ASSERT_EQ(meter->InitMeterDownload(), S_OK);
    ASSERT_EQ(meter->PutMeterBGMeas(readings, 2), S_OK);
    std::int32_t invalid = 0;
    ASSERT_EQ(meter->AnyInvalidRecords(&invalid), S_OK);
    EXPECT_EQ(invalid, 1);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(meter->GetBGRecordset(&unknown), S_OK);
    auto rs = platform::db::recordsetOf(unknown);
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->recordCount(), 2);
    // GetBGRecordset hands over a reference that belongs to the caller, so every test that asks
    // for a set has to release it.
    unknown->Release();

    // Copies the whole first record, its flags included; only the time is new, and with it the
    // record is expected to count as valid.
    _S_DIARY_DATA corrected = readings[0];
    corrected.dtDateTime = At(120);
    // The 0 is the position in the staging, here the order in which the readings were put, as no
    // merge has sorted them yet.
    ASSERT_EQ(meter->UpdateMeterBGRecord(0, &corrected), S_OK);
    ASSERT_EQ(meter->AnyInvalidRecords(&invalid), S_OK);
    EXPECT_EQ(invalid, 0);
    std::int32_t exceeded = 0;
    ASSERT_EQ(meter->MergeMeterData(MERGE_UNKNOWN, &exceeded), S_OK);
    ASSERT_EQ(patient->Save(), S_OK);
    // The corrected reading moved from second 0 to second 120 and so comes after the one at second
    // 60: 110 first, then 100.
    EXPECT_EQ(Scalar("SELECT group_concat(BgValue, ',') FROM (SELECT BgValue FROM DIARY_DATA ORDER BY DateTime)"),
              "110.0,100.0");
}

TEST_F(DownloadThroughComTest, TheStagedRecordsStayStagedThroughBothMergeCalls)
{
    // The reading before the overlap conflicts with the overlapping one: both stay staged and stored.
    _S_DIARY_DATA stored = Reading(0, 120);
    _S_DIARY_DATA readings[] = {Reading(-120, 120), Reading(40, 120, 1), Reading(600, 140)};
    std::int32_t exceeded = 0;
    ASSERT_EQ(meter->PutMeterBGMeas(&stored, 1), S_OK);
    ASSERT_EQ(meter->MergeMeterData(MERGE_UNKNOWN, &exceeded), S_OK);
    ASSERT_EQ(patient->Save(), S_OK);
    // Begins a new download, so the reading saved before is not part of the three records the
    // statistics are expected to count.
    ASSERT_EQ(meter->InitMeterDownload(), S_OK);
    ASSERT_EQ(meter->PutMeterBGMeas(readings, 3), S_OK);
    ASSERT_EQ(meter->MergeMeterData(MERGE_UNKNOWN, &exceeded), E_MPT_MERGE_OVERLAP);
    ASSERT_EQ(meter->MergeMeterData(MERGE_USE_NEW_DATA, &exceeded), S_OK);
    std::int32_t s[6] = {};
    ASSERT_EQ(meter->GetDownloadStats(&s[0], &s[1], &s[2], &s[3], &s[4], &s[5]), S_OK);
    // Only the first number is checked. It is still 3 after both merge calls: neither the overlap
    // question nor the decision took a record out of the staging.
    EXPECT_EQ(s[0], 3);
    ASSERT_EQ(patient->Save(), S_OK);
    // The reading at -120, the stored one overwritten by its overlap, and the one at 600: four
    // readings were brought in and one shares a row.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DIARY_DATA"), "3");
}

TEST_F(DownloadThroughComTest, AHandedOutSetKeepsTheRecordIndexesOfTheStagingAfterAMerge)
{
    // The merge orders the staged records by time; the indexes a caller
    // reads from the handed-out set must name the same records.
    _S_DIARY_DATA readings[] = {Reading(600, 140), Reading(0, 100), Reading(300, 120)};
    std::int32_t exceeded = 0;
    ASSERT_EQ(meter->PutMeterBGMeas(readings, 3), S_OK);
    ASSERT_EQ(meter->MergeMeterData(MERGE_UNKNOWN, &exceeded), S_OK);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(meter->GetBGRecordset(&unknown), S_OK);
    auto rs = platform::db::recordsetOf(unknown);
    ASSERT_TRUE(rs);
    std::vector<double> shown;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) shown.push_back(rs->value("BgValue").toDouble());
    unknown->Release();
    ASSERT_EQ(shown, (std::vector<double>{100, 120, 140}));
    // After the merge, index 0 must name the value 100, which was put second. Had the old order
    // been used, 140 would be deleted and 100 would still be shown first.
    std::uint32_t first[] = {0};
    ASSERT_EQ(meter->DeleteMeterBGMeas(first, 1), S_OK);
    ASSERT_EQ(meter->GetBGRecordset(&unknown), S_OK);
    rs = platform::db::recordsetOf(unknown);
    rs->moveFirst();
    EXPECT_EQ(rs->value("BgValue").toDouble(), 120); // the record shown first was deleted
    unknown->Release();
}

} // namespace
