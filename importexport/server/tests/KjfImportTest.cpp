// The exchange-file import into a recording patient object: what a new and
// an existing patient receive, the edge files of the format as a table, and
// damaged files that give their code before anything is stored.
#include <functional>
#include <set>

#include "ExchangeFixture.h"
#include "FakePatient.h"
#include "VelKjfFile/KjfFileWriter.h"
#include "VelKjfFormat/CodeTables.h"
#include "importexport/file/tests/KjfFileFixture.h"

using namespace ImportExport::testing;
using namespace VelKjfFormat;
using VELIMPORTEXPORTLib::IOrvSnapImport;
using VelKjfFile::KjfPatient;

namespace {

// A patient of the file with one entry in each stream the import reads.
KjfPatient FilePatient()
{
    // The tables below change a copy of this patient, and their checks rely on its values, so a
    // new value here has to be followed there.
    KjfPatient p;
    p.patient.data1.m_szPID = "P-1";
    p.patient.data1.m_szDOB = "19700517";
    p.patient.data1.m_szFirstName = "J\u00fcrgen";
    p.patient.data1.m_szLastName = "M\u00fcller";
    p.patient.data1.m_fHigh = 180;
    p.patient.data1.m_fLow = 70;
    p.patient.data1.m_fHypo = 55;
    p.patient.data2.m_szCity = "K\u00f6ln";
    p.patient.data2.m_szPostal = "50667";
    // Gives the eight blocks starts of 01:30, 02:30 and so on to 08:30: k = 3 makes "033000". They
    // rise through the day, as the patient data store demands.
    for (int k = 1; k <= 8; ++k) TimeBlockFrom(p.patient.data5, k) = "0" + std::to_string(k) + "3000";
    p.patient.data6.m_fHbA1c = 7.5F;
    tagLOGBOOKENTRYX entry;
    entry.m_szDate = "20260110";
    entry.m_szTime = "081500";
    entry.m_fBG = 123.4F;
    entry.m_fInsulin = {4, 2.5F, 0};
    // Dose and type pair up by index; type 0 marks the third slot as unused.
    entry.m_lInsType = {2010, 2024, 0};
    entry.m_sMT = kMealBefore;
    entry.m_sBE = 42;
    entry.m_sSportIntensity = 2;
    entry.m_sSportDuration = 90;
    entry.m_lEvent = {3012, 0, 0, 0};
    entry.m_lFlags = 0x01;
    // Each stream is an optional list: cleared, it is written as an empty stream; reset, it is
    // absent from the file. For the logbook the import accepts the first and refuses the second.
    p.logbook = {entry};
    MeasurementEntry ketones;
    ketones.record.m_dwMID = kMidKetones;
    ketones.record.m_szDate = "20260110";
    ketones.record.m_szTime = "081500";
    ketones.record.m_fValue = 2;
    p.measurements = {ketones};
    TherapyEntry therapy;
    therapy.record.m_szDate = "20260101";
    therapy.record.m_lInsType = {2010, 2011, 2024};
    p.therapies = {therapy};
    TherapyPlanEntry plan;
    plan.record.m_szDate = "20260101";
    // The first index is the insulin and the second the time block, so the 6 is the dose of
    // insulin 1 in block 3 and arrives as regimen[2].dIns1Dose.
    plan.record.m_fInsulin[0] = {4, 0, 6, 0, 8, 0, 0, 0};
    plan.record.m_fInsulin[2][7] = 12.5F;
    p.therapyPlans = {plan};
    return p;
}

class KjfImportTest : public ExchangeFixture {
protected:
    // Two calls with the same name write to the same path, so a test that needs two files at once
    // has to name them.
    std::string WriteFile(const std::vector<KjfPatient>& patients, const std::string& name = "import.kjf")
    {
        VelKjfFile::KjfFile file;
        file.patients = patients;
        const std::string path = dir.File(name);
        VelKjfFile::WriteKjfFile(path, file);
        return path;
    }
    // Expects Open to succeed and hands back the importer with the file still open; a test of a
    // refused Open has to create its filter itself.
    ComPtr<IOrvSnapImport> Opened(const std::string& path)
    {
        auto importer = Filter<IOrvSnapImport>(VELIMPORTEXPORTLib::CLSID_CoKJFFile);
        Bstr name(path);
        EXPECT_EQ(importer->Open(name.Get()), S_OK);
        return importer;
    }
    // Imports patient 1 of `path` into `fake`; the result of Import.
    HRESULT Import(const std::string& path, FakePatient& fake)
    {
        auto importer = Opened(path);
        // Patients are numbered from 1. The cast picks the IPatient base of the fake as the
        // pointer to hand over.
        return importer->Import(1, static_cast<IPatient*>(&fake));
    }
};

TEST_F(KjfImportTest, ANewPatientReceivesEverythingTheFileHolds)
{
    auto fake = NewFakePatient();
    ASSERT_EQ(Import(WriteFile({FilePatient()}), *fake.Get()), S_OK);
    // The order counts as well as the set: the patient comes first, the settings next and the
    // readings last. PutTarget is called twice, for blood glucose and then for HbA1c.
    EXPECT_EQ(fake->Stores(),
              (std::vector<std::string>{"PutPatientInfo", "PutTimeBlocks", "PutTarget", "PutTarget", "PutInsulinsInfo",
                                        "PutAllRegimenDefaults", "PutImportBGMeas", "PutImportParamMeas"}));
    EXPECT_EQ(fake->infoTexts,
              (std::vector<std::string>{"J\u00fcrgen", "M\u00fcller", "", "P-1", "K\u00f6ln", "50667"}));
    EXPECT_EQ(fake->born, MakeDate(1970, 5, 17));
    ASSERT_EQ(fake->timeBlocks.size(), 8u);
    EXPECT_EQ(fake->timeBlocks[7].eTimeBlk, 8);
    // Times are fractions of a day: 08:30 is 8.5 hours, so 8.5 / 24.
    EXPECT_DOUBLE_EQ(fake->timeBlocks[7].dtStartTime, 8.5 / 24);
    ASSERT_EQ(fake->targets.size(), 2u);
    EXPECT_EQ(fake->targets[0].dHighLevel, 180);
    EXPECT_EQ(fake->targets[0].dHypoLevel, 55);
    EXPECT_EQ(fake->targets[1].eMeasParam, VELORVIADATALib::PARAM_HBA1C);
    EXPECT_EQ(fake->targets[1].dHighLevel, 7.5);
    EXPECT_EQ(fake->usesInsulin, 1);
    // The file has three insulins and the patient four slots, so the last is filled with
    // INSULIN_NONE.
    ASSERT_EQ(fake->insulins.size(), 4u);
    EXPECT_EQ(fake->insulins[0].first, VELORVIADATALib::INSULIN_REGULAR);
    EXPECT_FALSE(fake->insulins[0].second.empty()); // the system's abbreviation
    EXPECT_EQ(fake->insulins[2].first, VELORVIADATALib::INSULIN_UNK_THREE);
    EXPECT_EQ(fake->insulins[3].first, VELORVIADATALib::INSULIN_NONE);
    ASSERT_EQ(fake->regimen.size(), 8u);
    EXPECT_EQ(fake->regimen[2].dIns1Dose, 6);
    EXPECT_EQ(fake->regimen[7].dIns3Dose, 12.5);
    EXPECT_EQ(fake->regimen[7].eTimeBlock, 8);

    ASSERT_EQ(fake->readings.size(), 1u);
    const _S_DIARY_DATA& r = fake->readings[0];
    EXPECT_EQ(r.dtDateTime, MakeDate(2026, 1, 10, 8, 15, 0));
    EXPECT_EQ(r.eDayOfWeek, SATURDAY);
    // Plain widening of 123.4F would give about 123.4000015 and fail this comparison.
    EXPECT_EQ(r.bGValue, 123.4); // the file's single precision read back with its decimals
    // The entry carries kMealBefore, which does not reach the reading's meal tag.
    EXPECT_EQ(r.eMealTag, VELORVIADATALib::TMBLK_NONE);
    EXPECT_EQ(r.insDoses[0].eInsulin, VELORVIADATALib::INSULIN_REGULAR);
    EXPECT_EQ(r.insDoses[1].dDose, 2.5);
    EXPECT_EQ(r.insDoses[3].eInsulin, VELORVIADATALib::INSULIN_NONE);
    EXPECT_EQ(r.dCarbValue, 42);
    EXPECT_EQ(r.eExercise, EXERCISE_MEDIUM);
    EXPECT_EQ(r.nExerMinutes, 90);
    EXPECT_EQ(r.eEvents[0], VELORVIADATALib::EVNT_BEFORE_LUNCH);
    EXPECT_EQ(r.dwMeterFlags, 1u);
    ASSERT_EQ(fake->parameters.size(), 1u);
    EXPECT_EQ(fake->parameters[0].eMeasCategory, VELORVIADATALib::PARAM_KETONES);
    EXPECT_EQ(fake->parameters[0].dValue, 2);
}

TEST_F(KjfImportTest, AnExistingPatientReceivesOnlyTheReadings)
{
    auto fake = NewFakePatient();
    // The fake counts as new unless told otherwise; clearing this is all that separates the setup
    // from that of the test above.
    fake->isNew = false;
    ASSERT_EQ(Import(WriteFile({FilePatient()}), *fake.Get()), S_OK);
    EXPECT_EQ(fake->Stores(), (std::vector<std::string>{"PutImportBGMeas", "PutImportParamMeas"}));
}

// One edge of the format: the file patient's change, and what the fake holds.
struct EdgeCase {
    const char* name;
    std::function<void(KjfPatient&)> change;
    HRESULT expected;
    // Runs after a refused import too, where it shows that no store call was made before the
    // error.
    std::function<void(const FakePatient&)> check;
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

TherapyEntry Therapy(const char* date, std::int32_t firstInsulin)
{
    TherapyEntry t;
    t.record.m_szDate = date;
    t.record.m_lInsType = {firstInsulin, 0, 0};
    return t;
}

tagLOGBOOKENTRYX Logbook(std::int32_t flags, std::int16_t hypo, std::array<std::int32_t, 4> events)
{
    tagLOGBOOKENTRYX e;
    e.m_szDate = "20260110";
    e.m_szTime = "120000";
    e.m_lFlags = flags;
    e.m_sHypo = hypo;
    e.m_lEvent = events;
    return e;
}

const EdgeCase c_edges[] = {
    {"LaterTherapyWins",
     [](KjfPatient& p) {
         // The therapy with the latest date supplies the insulins: 2000 beats 1999, and file code
         // 2002 arrives as insulin 2. The next case shows that the date decides and not the
         // position.
         p.therapies = {Therapy("19990101", 2001), Therapy("20000101", 2002)};
     },
     S_OK, [](const FakePatient& f) { EXPECT_EQ(f.insulins[0].first, 2); }},
    {"EqualDatesFirstWins",
     [](KjfPatient& p) {
         // A later record has to be strictly newer to take over; on a tie the first one stays,
         // here 2001, which arrives as insulin 1.
         p.therapies = {Therapy("20000101", 2001), Therapy("20000101", 2002)};
     },
     S_OK, [](const FakePatient& f) { EXPECT_EQ(f.insulins[0].first, 1); }},
    {"TherapiesWithoutDatesGiveNoInsulin", [](KjfPatient& p) { p.therapies = {Therapy("", 2001)}; }, S_OK,
     [](const FakePatient& f) {
         // A record without a date is not picked, even when it is the only one, so the slots stay
         // at 0.
         EXPECT_EQ(f.usesInsulin, 0);
         for (const auto& slot : f.insulins) EXPECT_EQ(slot.first, 0);
     }},
    {"UnknownInsulinDoesNotMeanUsesInsulin", [](KjfPatient& p) { p.therapies = {Therapy("20000101", 2017)}; }, S_OK,
     [](const FakePatient& f) {
         // File code 2017 still fills the slot, with 16, but it does not count as using insulin.
         EXPECT_EQ(f.usesInsulin, 0);
         EXPECT_EQ(f.insulins[0].first, 16);
     }},
    {"EmptyStreams",
     [](KjfPatient& p) {
         // Cleared, not reset: the streams are in the file without entries. The import skips the
         // store calls that would carry nothing, leaving those fed by the patient stream.
         p.logbook->clear();
         p.measurements->clear();
         p.therapies->clear();
         p.therapyPlans->clear();
     },
     S_OK,
     [](const FakePatient& f) {
         EXPECT_EQ(f.Stores(), (std::vector<std::string>{"PutPatientInfo", "PutTimeBlocks", "PutTarget", "PutTarget"}));
     }},
    {"Flag80SkippedFlag04Cleared",
     [](KjfPatient& p) {
         // 0x84 holds bit 0x80, which drops the whole entry. 0x05 is 0x04 plus 0x01; 0x04 is
         // cleared and the reading keeps 0x01.
         p.logbook = {Logbook(0x84, 0, {}), Logbook(0x05, 0, {})};
     },
     S_OK,
     [](const FakePatient& f) {
         ASSERT_EQ(f.readings.size(), 1u);
         EXPECT_EQ(f.readings[0].dwMeterFlags, 1u);
     }},
    {"EventOutsideTheTableIsDropped",
     [](KjfPatient& p) {
         // 3999 leaves an empty slot behind: the events after it do not move up, so 3012 stays in
         // the second slot.
         p.logbook = {Logbook(0, 0, {3999, 3012, 0, 0})};
     },
     S_OK,
     [](const FakePatient& f) {
         EXPECT_EQ(f.readings[0].eEvents[0], 0);
         EXPECT_EQ(f.readings[0].eEvents[1], VELORVIADATALib::EVNT_BEFORE_LUNCH);
     }},
    {"HypoMarkTakesTheFirstFreeSlot",
     [](KjfPatient& p) {
         // 3012 holds the first slot, so the hypo mark becomes an event of its own in the second.
         p.logbook = {Logbook(0, 1, {3012, 0, 0, 0})};
     },
     S_OK,
     [](const FakePatient& f) {
         EXPECT_EQ(f.readings[0].eEvents[0], VELORVIADATALib::EVNT_BEFORE_LUNCH);
         EXPECT_EQ(f.readings[0].eEvents[1], VELORVIADATALib::EVNT_FEEL_HYPO);
     }},
    {"HypoMarkWithoutFreeSlotIsDropped",
     [](KjfPatient& p) {
         // All four slots are taken, and the events of the file win over the mark.
         p.logbook = {Logbook(0, 1, {3001, 3002, 3003, 3004})};
     },
     S_OK,
     [](const FakePatient& f) {
         for (auto event : f.readings[0].eEvents) EXPECT_NE(event, VELORVIADATALib::EVNT_FEEL_HYPO);
     }},
    {"BloodGlucoseMeasurementHandsOnItsMealCode",
     [](KjfPatient& p) {
         MeasurementEntry bg;
         bg.record.m_dwMID = kMidBloodGlucose;
         bg.record.m_szDate = "20260111";
         bg.record.m_fValue = 99;
         bg.record.m_sMT = kMealAfter; // the staging reads it as the meal marker
         p.measurements = {bg};
     },
     S_OK,
     [](const FakePatient& f) {
         ASSERT_EQ(f.readings.size(), 2u);
         EXPECT_EQ(f.readings[0].eMealTag, VELORVIADATALib::TMBLK_NONE); // the logbook's meal code is not passed
         EXPECT_EQ(f.readings[1].bGValue, 99);
         EXPECT_EQ(f.readings[1].eMealTag, kMealAfter);
     }},
    {"PrivateKetoneCodeIsKetones", [](KjfPatient& p) { (*p.measurements)[0].record.m_dwMID = kMidPrivateKetones; },
     S_OK, [](const FakePatient& f) { EXPECT_EQ(f.parameters[0].eMeasCategory, VELORVIADATALib::PARAM_KETONES); }},
    {"TinyHbA1cTargetIsNoTarget", [](KjfPatient& p) { p.patient.data6.m_fHbA1c = 0.0005F; }, S_OK,
     [](const FakePatient& f) { EXPECT_EQ(f.targets.size(), 1u); }},
    {"EmptyFirstNameGetsAPlaceholder", [](KjfPatient& p) { p.patient.data1.m_szFirstName.clear(); }, S_OK,
     [](const FakePatient& f) { EXPECT_EQ(f.infoTexts[0], "NoFirstName"); }},
    {"BadLogbookDate",
     [](KjfPatient& p) {
         // Month 13 and day 41 do not exist. The entry is converted before the first store call,
         // so even the patient record is not written.
         p.logbook = {Logbook(0, 0, {})};
         (*p.logbook)[0].m_szDate = "20261341";
     },
     E_IMX_FORMAT, [](const FakePatient& f) { EXPECT_TRUE(f.Stores().empty()); }},
    {"LogbookWithoutDate", [](KjfPatient& p) { (*p.logbook)[0].m_szDate.clear(); }, E_IMX_FORMAT,
     [](const FakePatient& f) { EXPECT_TRUE(f.Stores().empty()); }},
    {"BadBirthDate", [](KjfPatient& p) { p.patient.data1.m_szDOB = "1970AB17"; }, E_IMX_FORMAT,
     [](const FakePatient& f) { EXPECT_TRUE(f.Stores().empty()); }},
    // An empty From is a start not given: the patient's own start stays
    // (the fake holds 06:00 for the first block only).
    {"EmptyFromKeepsThePatientsStart", [](KjfPatient& p) { p.patient.data5.m_szBBFrom.clear(); }, S_OK,
     [](const FakePatient& f) {
         // One gap is filled from the patient and the list is still stored whole; block 2 keeps
         // the file's 02:30.
         ASSERT_EQ(f.timeBlocks.size(), 8u);
         EXPECT_EQ(f.timeBlocks[0].eTimeBlk, VELORVIADATALib::TMBLK_BEFORE_BFAST);
         EXPECT_DOUBLE_EQ(f.timeBlocks[0].dtStartTime, 0.25);
         EXPECT_DOUBLE_EQ(f.timeBlocks[1].dtStartTime, 2.5 / 24);
         EXPECT_EQ(f.readings.size(), 1u);
     }},
    {"EmptyFromOfABlockThePatientLacksLeavesItsBlocks", [](KjfPatient& p) { p.patient.data5.m_szBLFrom.clear(); },
     S_OK,
     [](const FakePatient& f) {
         // Without a start from either side the list would be incomplete, so PutTimeBlocks is not
         // called, while the other settings and the readings go in as usual.
         EXPECT_TRUE(f.timeBlocks.empty());
         EXPECT_EQ(f.Stores(), (std::vector<std::string>{"PutPatientInfo", "PutTarget", "PutTarget", "PutInsulinsInfo",
                                                         "PutAllRegimenDefaults", "PutImportBGMeas",
                                                         "PutImportParamMeas"}));
     }},
    {"AllFromsEmptyLeaveThePatientsBlocks",
     [](KjfPatient& p) {
         for (int k = 1; k <= 8; ++k) TimeBlockFrom(p.patient.data5, k).clear();
     },
     S_OK, [](const FakePatient& f) { EXPECT_TRUE(f.timeBlocks.empty()); }},
    {"BadMealTime", [](KjfPatient& p) { p.patient.data5.m_szABFrom = "256100"; }, E_IMX_FORMAT,
     [](const FakePatient& f) { EXPECT_TRUE(f.Stores().empty()); }},
    {"BadTherapyDate", [](KjfPatient& p) { p.therapies = {Therapy("2000-1-1", 2001)}; }, E_IMX_FORMAT,
     [](const FakePatient& f) { EXPECT_TRUE(f.Stores().empty()); }},
    {"NoLogbookStream", [](KjfPatient& p) { p.logbook.reset(); }, E_IMX_FORMAT,
     [](const FakePatient& f) { EXPECT_TRUE(f.Stores().empty()); }},
    // The legacy converter's files hold neither measurements nor therapy:
    // the patient and its readings are imported all the same.
    {"NoMeasurementTherapyOrPlanStreams",
     [](KjfPatient& p) {
         // Reset takes the streams out of the file. These three may be absent, unlike the logbook
         // in the NoLogbookStream case above.
         p.measurements.reset();
         p.therapies.reset();
         p.therapyPlans.reset();
     },
     S_OK,
     [](const FakePatient& f) {
         EXPECT_EQ(f.readings.size(), 1u);
         EXPECT_TRUE(f.parameters.empty());
         ASSERT_FALSE(f.Stores().empty());
         EXPECT_EQ(f.Stores().front(), "PutPatientInfo");
     }},
};

class KjfImportEdgeTest : public KjfImportTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(KjfImportEdgeTest, StoresTheResultOrNothing)
{
    // Each case starts from a fresh patient, file and fake; check then looks at the fake whatever
    // Import returned.
    KjfPatient p = FilePatient();
    GetParam().change(p);
    auto fake = NewFakePatient();
    EXPECT_EQ(Import(WriteFile({p}), *fake.Get()), GetParam().expected);
    GetParam().check(*fake.Get());
}

INSTANTIATE_TEST_SUITE_P(Files, KjfImportEdgeTest, ::testing::ValuesIn(c_edges),
                         [](const auto& info) { return std::string(info.param.name); });

// A damaged file: the streams as raw bytes.
struct DamagedCase {
    const char* name;
    std::function<std::vector<VelKjfFile::testing::RawStream>()> streams;
    HRESULT expected;
};

void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

std::vector<VelKjfFile::testing::RawStream> Raw(const KjfPatient& p)
{
    // p must hold therapyPlans, since they are dereferenced below to be encoded as a stream of
    // their own.
    auto streams = VelKjfFile::testing::RawPatient("1", p);
    streams.push_back({"1/Therapyplan", VelKjfFile::testing::Encode(*p.therapyPlans)});
    return streams;
}

std::vector<VelKjfFile::testing::RawStream> CutStream(const char* path, std::size_t keep)
{
    KjfPatient p = FilePatient();
    // The logbook gets a second entry a minute after the first, so that a cut can fall behind a
    // complete entry.
    p.logbook->push_back((*p.logbook)[0]);
    (*p.logbook)[1].m_szTime = "081600";
    auto streams = Raw(p);
    // A path that matches no stream leaves the file whole, so the names in the table must be
    // spelled as the raw streams spell them.
    for (auto& s : streams)
        if (s.path == path) s.bytes = VelKjfFile::testing::Cut(s.bytes, keep);
    return streams;
}

// The first case is the control: uncut, the raw streams import without error, so the others fail
// by their damage alone. A logbook entry takes 88 bytes, so keeping 128 ends inside the second.
// The patient stream's six records end at 2149 and the first is 524 long, so 300 cuts the first
// and 2100 the last, which starts at 1989.
const DamagedCase c_damaged[] = {
    {"Whole", [] { return Raw(FilePatient()); }, S_OK},
    {"LogbookCutInItsSecondEntry", [] { return CutStream("1/Logbook", 88 + 40); }, E_IMX_FORMAT},
    {"MeasurementCutInItsComment", [] { return CutStream("1/Measurement", 68 + 10); }, E_IMX_FORMAT},
    {"PatientCutInItsFirstRecord", [] { return CutStream("1/Patient", 300); }, E_IMX_PATIENT_RECORD},
    {"PatientCutInItsLastRecord", [] { return CutStream("1/Patient", 2100); }, E_IMX_PATIENT_RECORD},
    {"MedicationWithWrongItemCount",
     [] {
         KjfPatient p = FilePatient();
         MedicationEntry m;
         m.items.resize(1);
         p.medications = {m};
         auto streams = Raw(p);
         // Index 4 depends on the order in which RawPatient lists the streams, and byte 32 on the
         // layout of the medication record; both have to move along with a change there.
         auto& bytes = streams[4].bytes; // the item count says two, one follows
         bytes[32] = 2;
         return streams;
     },
     E_IMX_FORMAT},
};

class KjfImportDamagedTest : public KjfImportTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(KjfImportDamagedTest, GivesItsCodeAndStoresNothing)
{
    const std::string path = dir.File("damaged.kjf");
    VelKjfFile::testing::WriteRawFile(path, GetParam().streams());
    auto fake = NewFakePatient();
    EXPECT_EQ(Import(path, *fake.Get()), GetParam().expected);
    if (GetParam().expected != S_OK) {
        EXPECT_TRUE(fake->Stores().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Files, KjfImportDamagedTest, ::testing::ValuesIn(c_damaged),
                         [](const auto& info) { return std::string(info.param.name); });

// A failing part of the import is the import's result, so the caller does not save.
class KjfImportFailureTest : public KjfImportTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(KjfImportFailureTest, IsReturnedByImport)
{
    auto fake = NewFakePatient();
    // The fake answers the named call with this code, which Import has to return as it is.
    // PutPatientInfo is the exception: its failure is reported as E_IMX_PATIENT_RECORD.
    fake->failures[GetParam()] = static_cast<HRESULT>(0xCFCF0010U);
    const HRESULT hr = Import(WriteFile({FilePatient()}), *fake.Get());
    EXPECT_EQ(hr,
              std::string(GetParam()) == "PutPatientInfo" ? E_IMX_PATIENT_RECORD : static_cast<HRESULT>(0xCFCF0010U));
}

// These are the store calls of a new patient's import; PutTarget, made twice, is named once. A new
// store call needs its name added here.
INSTANTIATE_TEST_SUITE_P(Calls, KjfImportFailureTest,
                         ::testing::Values("PutPatientInfo", "PutTimeBlocks", "PutTarget", "PutInsulinsInfo",
                                           "PutAllRegimenDefaults", "PutImportBGMeas", "PutImportParamMeas"));

// Settings of the file that the patient data store refuses: a new patient
// is imported with her readings and without them, each named with the
// file's values and why, the settings she has in their place those of any
// new patient; an existing patient takes no settings of a file, refused or
// not, and keeps her own.
struct RefusedCase {
    const char* name;
    std::function<void(KjfPatient&)> change;
    std::set<std::string> refused; // the settings (ExchangeFixture::SettingsOf) passed over
    std::string lines;             // the filter's lines naming them
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// The hypo limit of 70 equals the low target of 70; the rule wants the low one strictly above.
const char kBgLine[] = "the blood glucose target of the file (high 180, low 70, hypoglycemia level 70): "
                       "the lower target must be above the hypo limit";
// m_szABFrom is the second block, so setting it to 01:30 repeats the first start.
const char kSameStartLine[] = "the meal times of the file (01:30, 01:30, 03:30, 04:30, 05:30, 06:30, 07:30, 08:30): "
                              "two meal times start at 01:30";

const RefusedCase c_refused[] = {
    {"LowTargetAtTheHypoLevel", [](KjfPatient& p) { p.patient.data1.m_fHypo = 70; }, {"bg"}, kBgLine},
    {"HighTargetNotAboveTheLow", [](KjfPatient& p) { p.patient.data1.m_fHigh = 70; }, {"bg"},
     "the blood glucose target of the file (high 70, low 70, hypoglycemia level 55): "
     "the upper target must be above the lower target"},
    {"TargetAboveTheStoresRange", [](KjfPatient& p) { p.patient.data1.m_fHigh = 1800; }, {"bg"},
     "the blood glucose target of the file (high 1800, low 70, hypoglycemia level 55): a value must be from 0 to 999"},
    {"NegativeHypoLevel", [](KjfPatient& p) { p.patient.data1.m_fHypo = -3; }, {"bg"},
     "the blood glucose target of the file (high 180, low 70, hypoglycemia level -3): a value must be from 0 to 999"},
    {"HbA1cTargetAboveTwenty", [](KjfPatient& p) { p.patient.data6.m_fHbA1c = 25; }, {"hba1c"},
     "the HbA1c target of the file (25): a value must be from 0 to 20"},
    {"TwoMealTimesAtOneTime", [](KjfPatient& p) { p.patient.data5.m_szABFrom = "013000"; }, {"blocks"},
     kSameStartLine},
    {"MealTimesOutOfOrder",
     [](KjfPatient& p) {
         // The times stay distinct, but block 3 now starts an hour after block 4, which breaks the
         // order and not the uniqueness.
         TimeBlockFrom(p.patient.data5, 3) = "043000";
         TimeBlockFrom(p.patient.data5, 4) = "033000";
     },
     {"blocks"},
     "the meal times of the file (01:30, 02:30, 04:30, 03:30, 05:30, 06:30, 07:30, 08:30): "
     "the meal times must follow each other through the day"},
    {"DoseAboveTheStoresRange", [](KjfPatient& p) { (*p.therapyPlans)[0].record.m_fInsulin[1][4] = 200; },
     {"regimen"}, "the insulin regimen of the file: a dose of 200 must be from 0 to 127.9"},
    {"NegativeDose", [](KjfPatient& p) { (*p.therapyPlans)[0].record.m_fInsulin[0][0] = -4; }, {"regimen"},
     "the insulin regimen of the file: a dose of -4 must be from 0 to 127.9"},
    {"EverySettingAtOnce",
     [](KjfPatient& p) {
         // The lines come in the order in which the import stores the settings: meal times, blood
         // glucose, HbA1c, regimen. One refusal does not stop the next check. The dose of 128 lies
         // just above the limit of 127.9.
         p.patient.data1.m_fHypo = 70;
         p.patient.data6.m_fHbA1c = 25;
         p.patient.data5.m_szABFrom = "013000";
         (*p.therapyPlans)[0].record.m_fInsulin[2][7] = 128;
     },
     {"bg", "hba1c", "blocks", "regimen"},
     std::string(kSameStartLine) + "\n" + kBgLine +
         "\nthe HbA1c target of the file (25): a value must be from 0 to 20"
         "\nthe insulin regimen of the file: a dose of 128 must be from 0 to 127.9"},
};

// Works on real patient objects and not on FakePatient: what counts is which settings the database
// holds after the import.
class KjfRefusedSettingTest : public KjfImportTest, public ::testing::WithParamInterface<RefusedCase> {
protected:
    // Imports patient 1 of `path` into `patient` (new or stored) the way the
    // program does; the filter's lines of what it passed over.
    std::string ImportInto(IMetaPatient& patient, const std::string& path)
    {
        auto importer = Opened(path);
        ComPtr<IUnknown> unknown;
        EXPECT_EQ(patient.QueryInterface(IUnknown::Iid, reinterpret_cast<void**>(&unknown)), S_OK);
        EXPECT_EQ(importer->Import(1, unknown.Get()), S_OK);
        // The patient is saved before the merge and again after it: Import hands the readings over
        // for merging, and MergeImportedData followed by the second Save brings them into the
        // database, where the tests count them.
        EXPECT_EQ(patient.Save(), S_OK);
        EXPECT_EQ(As<IImportData>(unknown.Get())->MergeImportedData(MERGE_UNKNOWN), S_OK);
        EXPECT_EQ(patient.Save(), S_OK);
        ComPtr<VELIMPORTEXPORTLib::IImportPassedOver> passed;
        // A text no case expects, so an importer without the interface cannot pass for one that
        // had nothing to report.
        if (FAILED(importer.As(passed))) return "(none)";
        BSTR lines = nullptr;
        EXPECT_EQ(passed->GetImportPassedOver(&lines), S_OK);
        const std::string text = platform::com::BstrToUtf8(lines);
        SysFreeString(lines);
        return text;
    }
    std::uint32_t IdOf(IMetaPatient& patient) { return Info(As<IPatient>(&patient).Get()).orvyPatientID; }
    std::size_t StoredParameters(std::uint32_t id)
    {
        return static_cast<std::size_t>(std::stoul(
            Scalar("SELECT COUNT(*) FROM PARAMETER_DATA WHERE InternalPatientID = " + std::to_string(id))));
    }
};

TEST_P(KjfRefusedSettingTest, ANewPatientIsImportedWithoutItAndTold)
{
    // What a new patient has, and what the unchanged file gives her.
    auto fresh = NewPatient<IMetaPatient>();
    ASSERT_EQ(fresh->OpenNew(), S_OK);
    // The settings of a patient just opened as new, before any import: a refused setting has to
    // end up like these.
    const Settings defaults = SettingsOf(As<IUnknown>(fresh.Get()).Get());
    auto reference = NewPatient<IMetaPatient>();
    ASSERT_EQ(reference->OpenNew(), S_OK);
    // The unchanged file, imported whole, gives the values expected for settings that were taken;
    // nothing of it may be passed over.
    EXPECT_EQ(ImportInto(*reference.Get(), WriteFile({FilePatient()}, "whole.kjf")), "");
    const Settings whole = StoredSettings(IdOf(*reference.Get()));

    KjfPatient p = FilePatient();
    // A name of her own keeps this patient apart from the reference patient stored above.
    p.patient.data1.m_szFirstName = "Ida";
    p.patient.data1.m_szLastName = "Hypo";
    GetParam().change(p);
    auto created = NewPatient<IMetaPatient>();
    ASSERT_EQ(created->OpenNew(), S_OK);
    EXPECT_EQ(ImportInto(*created.Get(), WriteFile({p})), GetParam().lines);
    const std::uint32_t id = IdOf(*created.Get());
    ASSERT_NE(id, 0u);
    EXPECT_EQ(Info(OpenPatient<IPatient>(id).Get()).texts[1], "Ida");
    EXPECT_EQ(StoredReadings(id).size(), 1u);
    EXPECT_EQ(StoredParameters(id), 1u);
    const Settings stored = StoredSettings(id);
    for (const auto& [name, text] : stored) {
        // Each setting is judged on its own: with LowTargetAtTheHypoLevel, bg must match a new
        // patient's default, while the others must match the import of the unchanged file.
        const bool refused = GetParam().refused.count(name) > 0;
        EXPECT_EQ(text, refused ? defaults.at(name) : whole.at(name)) << name << (refused ? " refused" : " taken");
    }
}

TEST_P(KjfRefusedSettingTest, AnExistingPatientKeepsHerSettings)
{
    const std::uint32_t id = FullPatient();
    const Settings before = StoredSettings(id);
    KjfPatient p = FilePatient();
    GetParam().change(p);
    auto stored = NewPatient<IMetaPatient>();
    ASSERT_EQ(stored->Open(id), S_OK);
    // No lines are expected, since settings of the file that an existing patient does not take are
    // not reported as refused either.
    EXPECT_EQ(ImportInto(*stored.Get(), WriteFile({p})), "");
    EXPECT_EQ(StoredSettings(id), before);
    // FullPatient comes without readings, so the one counted is the file's.
    EXPECT_EQ(StoredReadings(id).size(), 1u);
    EXPECT_EQ(StoredParameters(id), 1u);
}

INSTANTIATE_TEST_SUITE_P(Files, KjfRefusedSettingTest, ::testing::ValuesIn(c_refused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KjfImportTest, TheFileTellsItsPatientsAndTheirIdentity)
{
    KjfPatient second = FilePatient();
    second.patient.data1.m_szFirstName.clear();
    // Quotes, semicolons and dashes have to come back as they went in, as part of the name.
    second.patient.data1.m_szLastName = "O'Brien\"; DROP TABLE PATIENT; --";
    auto importer = Opened(WriteFile({FilePatient(), second}));
    std::int16_t count = 0;
    ASSERT_EQ(importer->GetNumPatients(&count), S_OK);
    EXPECT_EQ(count, 2);
    _S_PATIENT_IDENT ident{};
    ASSERT_EQ(importer->GetPatientIdent(2, &ident), S_OK);
    // The identity tells the name as the file has it; the placeholder NoFirstName appears only in
    // what Import stores.
    EXPECT_EQ(platform::com::BstrToUtf8(ident.pszFirstName), "");
    EXPECT_EQ(platform::com::BstrToUtf8(ident.pszLastName), "O'Brien\"; DROP TABLE PATIENT; --");
    EXPECT_EQ(platform::com::BstrToUtf8(ident.pszMiddleInitial), "");
    EXPECT_EQ(ident.dtDateOfBirth, MakeDate(1970, 5, 17));
    // GetPatientIdent leaves these strings to the caller to free.
    for (BSTR text : {ident.pszFirstName, ident.pszLastName, ident.pszMiddleInitial}) SysFreeString(text);
    // The file holds two patients. Asking for a third also resets pszFirstName, which until then
    // still points at the string freed above.
    EXPECT_EQ(importer->GetPatientIdent(3, &ident), E_IMX_NO_PATIENT);
    EXPECT_EQ(ident.pszFirstName, nullptr);
    EXPECT_EQ(importer->Close(), S_OK);
    EXPECT_EQ(importer->GetNumPatients(&count), E_UNEXPECTED);
}

// Files of numbered patient storages: numbered without a gap they are
// counted; numbered in steps of 50, then one by one (up to the count the
// interface can tell, one more, and a hostile file of 705 empty storages
// numbered up to 32849), the storages missing between them are damage and
// the file is refused when it is opened.
struct PatientCountCase {
    const char* name;
    int lastStep;  // storages 50, 100, ... up to this one (none for 0)
    int lastOne;   // then one by one up to this one
    HRESULT expected;
    std::int16_t count; // -1: the file was refused when it was opened
};

void PrintTo(const PatientCountCase& c, std::ostream* os) { *os << c.name; }

// The count is a signed 16-bit number, 32767 at most. In the last three cases storages 1 to 49 are
// already missing, so Open refuses the file whatever its size; the last one has 656 storages in
// steps of 50 and 49 single ones.
const PatientCountCase c_patientCounts[] = {
    {"OneToOneHundredTwenty", 0, 120, S_OK, 120},
    {"AsManyAsTheCountHolds", 32750, 32767, E_IMX_FORMAT, -1},
    {"OneMore", 32750, 32768, E_IMX_FORMAT, -1},
    {"HostileFile", 32800, 32849, E_IMX_FORMAT, -1},
};

class KjfPatientCountTest : public KjfImportTest, public ::testing::WithParamInterface<PatientCountCase> {};

TEST_P(KjfPatientCountTest, IsToldOnlyWhenTheCountHoldsIt)
{
    std::vector<std::string> storages;
    for (int n = 50; n <= GetParam().lastStep; n += 50) storages.push_back(std::to_string(n));
    // With lastStep 0 the first loop adds nothing and this one counts from 1; with 32750 it goes
    // on at 32751.
    for (int n = GetParam().lastStep + 1; n <= GetParam().lastOne; ++n) storages.push_back(std::to_string(n));
    const std::string path = dir.File("numbered.kjf");
    VelKjfFile::testing::WriteRawFile(path, {}, storages);
    // Opened would record a failure for a refused file, so the filter is made here and the result
    // of Open is kept.
    auto importer = Filter<VELIMPORTEXPORTLib::IOrvSnapImport>(VELIMPORTEXPORTLib::CLSID_CoKJFFile);
    Bstr name(path);
    const HRESULT opened = importer->Open(name.Get());
    std::int16_t count = -1;
    if (SUCCEEDED(opened))
        EXPECT_EQ(importer->GetNumPatients(&count), GetParam().expected);
    else
        EXPECT_EQ(opened, GetParam().expected);
    EXPECT_EQ(count, GetParam().count);
}

INSTANTIATE_TEST_SUITE_P(Files, KjfPatientCountTest, ::testing::ValuesIn(c_patientCounts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KjfImportTest, ASecondOpenReleasesTheFirstFile)
{
    const std::string first = WriteFile({FilePatient()}, "first.kjf");
    const std::string second = WriteFile({FilePatient(), FilePatient()}, "second.kjf");
    auto importer = Opened(first);
    Bstr secondName(second);
    // No Close in between: the second Open on the same importer has to let go of the first file
    // itself.
    ASSERT_EQ(importer->Open(secondName.Get()), S_OK);
    std::int16_t count = 0;
    ASSERT_EQ(importer->GetNumPatients(&count), S_OK);
    EXPECT_EQ(count, 2);
    // The first file is free again for another reader.
    auto other = Filter<IOrvSnapImport>(VELIMPORTEXPORTLib::CLSID_CoKJFFile);
    Bstr firstName(first);
    EXPECT_EQ(other->Open(firstName.Get()), S_OK);
}

} // namespace
