// The exchange-file export through the real patient and system data stores:
// every stream of a full patient as the file reader and an independent
// compound-file reader see it, the fixed root streams, a patient without
// readings, and failures that leave an existing target as it was.
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "ExchangeFixture.h"
#include "FakePatient.h"
#include "VelKjfFile/KjfFileReader.h"
#include "VelKjfFormat/CodeTables.h"
#include "VelKjfFormat/DateTimeText.h"
#include "platform/sys/Clock.h"
#include "testing/GsfListing.h"

using namespace ImportExport::testing;
using namespace VelKjfFormat;

namespace {

// Exports patients to exchange files and checks the records, streams or bytes that result. The
// tests on the real store build a patient with the helpers of ExchangeFixture, call the exporter
// on it and read the file back with ReadKjfFile or list it with a second reader.
// KjfExportStoreAnswerTest puts a FakePatient in place of the real store, so that single store
// calls can be made to fail. Where an export fails, the target must keep its old content or stay
// absent. The last test also uses the exporter's second interface, IExportLosses, which tells
// about the latest export of that same object.
class KjfExportTest : public ExchangeFixture {};

TEST_F(KjfExportTest, WritesThePatientsRecordsAsTheStoreHoldsThem)
{
    const std::uint32_t id = FullPatient();
    ASSERT_NE(id, 0u);
    const std::string path = dir.File("full.kjf");
    ASSERT_EQ(ExportKjf(id, path), S_OK);

    const VelKjfFile::KjfFile file = VelKjfFile::ReadKjfFile(path);
    ASSERT_EQ(file.patients.size(), 1u);
    const auto& p = file.patients[0].patient;
    const Texts t;
    EXPECT_EQ(p.data1.m_lID, -1);
    // The file field takes 16 characters of the identifier and, further down, 9 of the postal
    // code; substr leaves a shorter text whole, so the expectation holds for either length.
    EXPECT_EQ(p.data1.m_szPID, t.id.substr(0, 16));
    EXPECT_EQ(p.data1.m_szDOB, "19700517");
    EXPECT_EQ(p.data1.m_szFirstName, t.first);
    EXPECT_EQ(p.data1.m_szLastName, t.last);
    EXPECT_EQ(p.data1.m_fHigh, 180.0F);
    EXPECT_EQ(p.data1.m_fLow, 70.0F);
    EXPECT_EQ(p.data1.m_fHypo, 55.0F);
    EXPECT_EQ(p.data1.m_sSinceYear, -1);
    EXPECT_EQ(p.data2.m_szStreet1, t.addr1);
    EXPECT_EQ(p.data2.m_szStreet2, t.addr2);
    EXPECT_EQ(p.data2.m_szCity, t.city);
    EXPECT_EQ(p.data2.m_szState, t.state);
    EXPECT_EQ(p.data2.m_szCountry, t.country);
    EXPECT_EQ(p.data2.m_szPostal, t.postal.substr(0, 9));
    EXPECT_EQ(p.data2.m_szTelephone, t.phone);
    EXPECT_EQ(p.data3, tagPATIENTDATA3{});
    EXPECT_EQ(p.data4, tagPATIENTDATA4{});
    // Blocks start at 05:30 and every 2 h 15 min after; each ends a second
    // before the next, the night a second before the first.
    EXPECT_EQ(p.data5.m_szBBFrom, "053000");
    EXPECT_EQ(p.data5.m_szBBTo, "074459");
    // The night is the eighth block: seven steps of 2 h 15 min make 15 h 45 min, and 05:30 plus
    // that is 21:15.
    EXPECT_EQ(p.data5.m_szNightFrom, "211500");
    EXPECT_EQ(p.data5.m_szNightTo, "052959");
    EXPECT_EQ(p.data6.m_fHbA1c, 7.5F);
    EXPECT_EQ(p.data6.m_fWeight, -1.0F);

    const auto& therapy = file.patients[0].therapies;
    // Streams are optional in the reader's result, so presence is tested before the size, and the
    // first entry is used only after both hold.
    ASSERT_TRUE(therapy && therapy->size() == 1u);
    EXPECT_EQ((*therapy)[0].record.m_lInsType, (std::array<std::int32_t, 3>{2010, 2011, 2024}));
    // The therapy record carries the day of the export, hence the clock and not a fixed date.
    EXPECT_EQ((*therapy)[0].record.m_szDate, ToDateTimeTexts(platform::sys::Now()).date);
    const auto& plan = file.patients[0].therapyPlans;
    ASSERT_TRUE(plan && plan->size() == 1u);
    // The first index is the insulin, the second the time block. Insulin 1 rises by 1.5 per block
    // from 0 to 10.5, insulin 2 has 4 in every second block, insulin 3 only a night dose; the
    // three patterns differ, so swapped indexes or rows show.
    EXPECT_EQ((*plan)[0].record.m_fInsulin[0], (std::array<float, 8>{0, 1.5F, 3, 4.5F, 6, 7.5F, 9, 10.5F}));
    EXPECT_EQ((*plan)[0].record.m_fInsulin[1], (std::array<float, 8>{0, 4, 0, 4, 0, 4, 0, 4}));
    EXPECT_EQ((*plan)[0].record.m_fInsulin[2], (std::array<float, 8>{0, 0, 0, 0, 0, 0, 0, 12.5F}));

    EXPECT_EQ(file.coding->size(), 2u);
    EXPECT_EQ((*file.coding)[0].m_szText, "Private Ketones");
    ASSERT_EQ(file.units->size(), 2u);
    EXPECT_EQ((*file.units)[0].m_szQual[5], "Large");
    EXPECT_EQ((*file.units)[1].m_szFormat[0], "99.9");
}

TEST_F(KjfExportTest, WritesReadingsWithTheirCodesAndDistinctSeconds)
{
    const std::uint32_t id = FullPatient();
    ASSERT_NE(id, 0u);
    _S_DIARY_DATA first = FullReading(MakeDate(2026, 1, 10, 8, 15, 42), 1);
    first.insDoses[2] = {VELORVIADATALib::INSULIN_UNK_THREE, 3.25};
    // 42.9 is written as 42: the fraction is cut off, not rounded.
    first.dCarbValue = 42.9;
    // Bit 15 is the sign once the value is cut to 16 bits: 0x8004 then reads as -32764, which
    // widens to 0xFFFF8004 in the 32-bit field.
    first.dwMeterFlags = 0x8004;
    const _S_DIARY_DATA nextMinute = FullReading(MakeDate(2026, 1, 10, 8, 16, 30), 2);
    // Once seconds are dropped this differs from the first reading in the year alone; if minutes
    // were compared without the year, it would be moved to another second.
    const _S_DIARY_DATA nextYear = FullReading(MakeDate(2027, 1, 10, 8, 15, 0), 3);
    AddReadings(id, {first, nextMinute, nextYear},
                {Parameter(MakeDate(2026, 1, 10, 8, 15, 0), VELORVIADATALib::PARAM_KETONES, 2.0),
                 Parameter(MakeDate(2026, 1, 11, 9, 0, 0), VELORVIADATALib::PARAM_HBA1C, 6.8)});
    const std::string path = dir.File("readings.kjf");
    ASSERT_EQ(ExportKjf(id, path), S_OK);

    const VelKjfFile::KjfFile file = VelKjfFile::ReadKjfFile(path);
    const auto& logbook = *file.patients[0].logbook;
    ASSERT_EQ(logbook.size(), 3u);
    EXPECT_EQ(logbook[0].m_szDate, "20260110");
    EXPECT_EQ(logbook[0].m_szTime, "081500"); // the stored seconds are not kept
    EXPECT_EQ(logbook[1].m_szTime, "081600");
    // A year later, same day and minute: still a minute of its own.
    EXPECT_EQ(logbook[2].m_szDate, "20270110");
    EXPECT_EQ(logbook[2].m_szTime, "081500");
    EXPECT_EQ(logbook[0].m_fBG, 61.5F);
    EXPECT_EQ(logbook[0].m_lInsType, (std::array<std::int32_t, 3>{2002, 2003, 2024}));
    EXPECT_EQ(logbook[0].m_fInsulin, (std::array<float, 3>{1.5F, 2.0F, 3.25F}));
    EXPECT_EQ(logbook[0].m_sBE, 42);
    EXPECT_EQ(logbook[0].m_sMT, kMealAfter); // time block 2, after breakfast
    EXPECT_EQ(logbook[0].m_sSportIntensity, 1);
    EXPECT_EQ(logbook[0].m_sSportDuration, 16);
    // The events in the order the store hands them out.
    EXPECT_EQ(logbook[0].m_lEvent, (std::array<std::int32_t, 4>{3012, 3009, 0, 0}));
    EXPECT_EQ(logbook[0].m_sHypo, 1);
    EXPECT_EQ(logbook[0].m_lFlags, static_cast<std::int32_t>(0xFFFF8004U)); // low 16 bits, sign-extended
    EXPECT_EQ(logbook[1].m_sControl, 0);
    EXPECT_EQ(logbook[2].m_sControl, 1);

    const auto& measurements = *file.patients[0].measurements;
    ASSERT_EQ(measurements.size(), 2u);
    EXPECT_EQ(measurements[0].record.m_dwMID, kMidKetones);
    EXPECT_EQ(measurements[0].record.m_fValue, 2.0F);
    // The first reading sits in the same minute, yet the ketones keep second 00: logbook and
    // measurements do not share the seconds they hand out.
    EXPECT_EQ(measurements[0].record.m_szTime, "081500");
    EXPECT_EQ(measurements[1].record.m_dwMID, kMidHbA1c);
    EXPECT_EQ(measurements[1].record.m_lUID, -1);
}

TEST_F(KjfExportTest, AnIndependentReaderSeesEveryStreamOfTheFile)
{
    const std::uint32_t id = FullPatient();
    ASSERT_NE(id, 0u);
    AddReadings(id, {FullReading(MakeDate(2026, 1, 10, 8, 15, 0), 1)});
    const std::string path = dir.File("listed.kjf");
    ASSERT_EQ(ExportKjf(id, path), S_OK);
    const auto listed = beacon::testing::GsfListing(beacon::testing::GsfListOutput(path));
    // Type and size by path, d for a storage and f for a stream. Comparing whole maps makes an
    // additional stream fail as well as a missing one, and streams without entries must still
    // exist with 0 bytes. The patient's six records add up to 2149 bytes; the single reading takes
    // 88.
    const std::map<std::string, std::string> expected{
        {"1", "d 0"},
        {"1/Basalrate", "f 0"},
        {"1/Complication", "f 0"},
        {"1/Education", "f 0"},
        {"1/Logbook", "f 88"},
        {"1/Measurement", "f 0"},
        {"1/Medication", "f 0"},
        {"1/Note", "f 0"},
        {"1/Patient", "f " + std::to_string(524 + 535 + 488 + 328 + 114 + 160)},
        {"1/Quality of Life", "f 0"},
        {"1/Therapy", "f " + std::to_string(76 + 567)},
        {"1/Therapyplan", "f " + std::to_string(1044 + 81)},
        {"1/Visits", "f 0"},
        {"Coding", "f 296"},
        {"Units", "f 752"},
    };
    EXPECT_EQ(listed, expected) << beacon::testing::GsfListOutput(path);
}

TEST_F(KjfExportTest, AFailedExportLeavesAnExistingTargetAsItWas)
{
    const std::string path = dir.WriteFile("kept.kjf", "an earlier export");
    auto exporter = Filter<VELIMPORTEXPORTLib::IOrvSnapExport>(VELIMPORTEXPORTLib::CLSID_CoKJFFile);
    // An object that is no patient: the patient records cannot be read.
    auto notAPatient = Create<IUnknown>(VELIMPORTEXPORTLib::CLSID_CoCSVFile);
    Bstr file(path);
    // The CSV filter is a working object but cannot act as a patient, so the export fails on
    // reading the records, and the old file must not have been touched by then.
    EXPECT_EQ(exporter->Export(file.Get(), VELORVIADATALib::DATERANGE_ALL, 0, 0, notAPatient.Get()),
              VelKjfFormat::E_IMX_FORMAT);
    EXPECT_EQ(FileBytes(path), "an earlier export");

    const std::uint32_t id = FullPatient();
    ASSERT_EQ(ExportKjf(id, path), S_OK);
    EXPECT_EQ(VelKjfFile::ReadKjfFile(path).patients.size(), 1u);
}

TEST_F(KjfExportTest, AFullDiskFailsTheExportAndLeavesTheTargetAsItWas)
{
    const std::uint32_t id = FullPatient();
    ASSERT_NE(id, 0u);
    std::vector<_S_DIARY_DATA> many;
    // Dates count in days, so n / 24.0 sets the readings one hour apart, each in a minute of its
    // own. At 88 bytes a record, 400 of them make 35200 bytes, more than twice the 16384 allowed
    // below.
    for (int n = 0; n < 400; ++n) many.push_back(FullReading(MakeDate(2026, 1, 1, 0, 0, 0) + n / 24.0, n));
    AddReadings(id, many);
    const std::string path = dir.WriteFile("full-disk.kjf", "an earlier export");
    auto exporter = Filter<VELIMPORTEXPORTLib::IOrvSnapExport>(VELIMPORTEXPORTLib::CLSID_CoKJFFile);
    auto patient = OpenPatient<IUnknown>(id); // opened before the limit, which would bind the database too
    Bstr file(path);
    const HRESULT hr = WithFileSizeLimit(
        16384, [&] { return exporter->Export(file.Get(), VELORVIADATALib::DATERANGE_ALL, 0, 0, patient.Get()); });
    // A stream that cannot be written, or the container that cannot be completed.
    EXPECT_TRUE(hr == VelKjfFormat::E_IMX_WRITE || hr == STG_E_MEDIUMFULL) << std::hex << hr;
    EXPECT_EQ(FileBytes(path), "an earlier export");
}

// Store answers the real store does not give: each fails the export and
// leaves no file.
struct StoreAnswerCase {
    const char* name;
    // Applied to a fake that already holds eight time blocks, so a case alters only the answer it
    // is about.
    std::function<void(FakePatient&)> change;
    // Also decides whether a file may exist afterwards: S_OK demands one, another code forbids it.
    HRESULT expected;
};

void PrintTo(const StoreAnswerCase& c, std::ostream* os) { *os << c.name; }

// The cases show which answers the export puts up with. A refused GetTarget and the code
// 0xCFCF0002 from GetExportDiaryData still give a file; E_OUTOFMEMORY is passed on unchanged,
// while E_FAIL from the other calls listed turns into E_IMX_FORMAT. Of time blocks, 0 and 7 are
// refused and 8 accepted.
const StoreAnswerCase c_storeAnswers[] = {
    {"SevenTimeBlocks",
     [](FakePatient& f) {
         f.timeBlocksHeld.assign(7, {VELORVIADATALib::TMBLK_NIGHT, 0.9});
     },
     VelKjfFormat::E_IMX_FORMAT},
    {"NoTimeBlocks", [](FakePatient& f) { f.timeBlocksHeld.clear(); }, VelKjfFormat::E_IMX_FORMAT},
    {"EightTimeBlocks",
     [](FakePatient& f) {
         f.timeBlocksHeld.assign(8, {VELORVIADATALib::TMBLK_NIGHT, 0.9});
     },
     S_OK},
    {"PatientInfoRefused", [](FakePatient& f) { f.failures["GetPatientInfo"] = E_FAIL; }, VelKjfFormat::E_IMX_FORMAT},
    {"NoTargetIsNoFailure", [](FakePatient& f) { f.failures["GetTarget"] = E_FAIL; }, S_OK},
    {"LogbookOutOfMemory", [](FakePatient& f) { f.failures["GetExportDiaryData"] = E_OUTOFMEMORY; }, E_OUTOFMEMORY},
    {"LogbookNothingStored",
     [](FakePatient& f) { f.failures["GetExportDiaryData"] = static_cast<HRESULT>(0xCFCF0002U); }, S_OK},
    {"MeasurementsRefused", [](FakePatient& f) { f.failures["GetExportParamData"] = E_FAIL; },
     VelKjfFormat::E_IMX_FORMAT},
    {"InsulinsRefused", [](FakePatient& f) { f.failures["GetInsulinsInfo"] = E_FAIL; }, VelKjfFormat::E_IMX_FORMAT},
    {"RegimenRefused", [](FakePatient& f) { f.failures["GetAllRegimenDefaults"] = E_FAIL; },
     VelKjfFormat::E_IMX_FORMAT},
    {"SixtyOneReadingsInOneMinute",
     [](FakePatient& f) {
         f.timeBlocksHeld.assign(8, {VELORVIADATALib::TMBLK_NIGHT, 0.9});
         // Readings of one minute are told apart by their seconds, 00 to 59, so the sixty-first
         // finds no second left and the export fails.
         f.diaryHeld.assign(61, ExchangeFixture::FullReading(MakeDate(2026, 1, 10, 8, 15, 0), 1));
     },
     VelKjfFormat::E_IMX_FORMAT},
};

class KjfExportStoreAnswerTest : public KjfExportTest, public ::testing::WithParamInterface<StoreAnswerCase> {};

TEST_P(KjfExportStoreAnswerTest, FailsWithoutAFileOrWritesOne)
{
    auto fake = NewFakePatient();
    fake->timeBlocksHeld.assign(8, {VELORVIADATALib::TMBLK_NIGHT, 0.9});
    GetParam().change(*fake.Get());
    auto exporter = Filter<VELIMPORTEXPORTLib::IOrvSnapExport>(VELIMPORTEXPORTLib::CLSID_CoKJFFile);
    const std::string path = dir.File("answer.kjf");
    Bstr file(path);
    EXPECT_EQ(exporter->Export(file.Get(), VELORVIADATALib::DATERANGE_ALL, 0, 0, static_cast<IPatient*>(fake.Get())),
              GetParam().expected);
    // access gives 0 when the path exists, so both sides are booleans: file present and success
    // expected must agree.
    EXPECT_EQ(::access(path.c_str(), F_OK) == 0, GetParam().expected == S_OK);
}

INSTANTIATE_TEST_SUITE_P(Answers, KjfExportStoreAnswerTest, ::testing::ValuesIn(c_storeAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Events the file has no code for: the records go without them, and the
// filter says which records lost which event; an export that loses nothing
// says nothing.
TEST_F(KjfExportTest, SaysWhichRecordsLostAnEventTheFileCannotHold)
{
    const std::uint32_t id = FullPatient();
    ASSERT_NE(id, 0u);
    _S_DIARY_DATA tubing = Reading(MakeDate(2026, 1, 10, 8, 15, 0), 120);
    tubing.eEvents[0] = VELORVIADATALib::EVNT_BEFORE_MEAL;
    tubing.eEvents[1] = VELORVIADATALib::EVNT_NEW_PUMP_TUBING;
    _S_DIARY_DATA plain = Reading(MakeDate(2026, 1, 11, 9, 30, 0), 140);
    plain.eEvents[0] = VELORVIADATALib::EVNT_BEFORE_MEAL;
    _S_DIARY_DATA onlyTubing = Reading(MakeDate(2026, 2, 1, 22, 5, 0), 90);
    // The event sits in the third slot and the first two are not set here, so the search for lost
    // events may not stop at the first slot.
    onlyTubing.eEvents[2] = VELORVIADATALib::EVNT_NEW_PUMP_TUBING;
    AddReadings(id, {tubing, plain, onlyTubing}, {});

    auto exporter = Filter<VELIMPORTEXPORTLib::IOrvSnapExport>(VELIMPORTEXPORTLib::CLSID_CoKJFFile);
    ComPtr<VELIMPORTEXPORTLib::IExportLosses> losses;
    // The losses are read from the exporter itself, through a second interface of the same object,
    // so the exporter has to be kept until they are asked for.
    ASSERT_EQ(exporter.As(losses), S_OK);
    auto lossesText = [&] {
        BSTR text = nullptr;
        EXPECT_EQ(losses->GetExportLosses(&text), S_OK);
        const std::string lines = platform::com::BstrToUtf8(text);
        SysFreeString(text);
        return lines;
    };
    EXPECT_EQ(lossesText(), "");
    const std::string path = dir.File("tubing.kjf");
    Bstr file(path);
    // The temporary patient pointer lives until the whole statement ends, so the patient outlasts
    // the export.
    ASSERT_EQ(exporter->Export(file.Get(), VELORVIADATALib::DATERANGE_ALL, 0.0, 0.0, OpenPatient<IUnknown>(id).Get()),
              S_OK);
    EXPECT_EQ(lossesText(), "2026-01-10 08:15: New Pump Tubing\n2026-02-01 22:05: New Pump Tubing");
    const auto& logbook = *VelKjfFile::ReadKjfFile(path).patients[0].logbook;
    ASSERT_EQ(logbook.size(), 3u);
    // The other event stays; the one the file cannot hold is left out.
    auto events = logbook[0].m_lEvent;
    // Sorting puts the zeros of empty slots first, which makes the check independent of the slot
    // the event landed in.
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::array<std::int32_t, 4>{0, 0, 0, EventToFile(VELORVIADATALib::EVNT_BEFORE_MEAL)}));

    // The next export, of a range without such records, loses nothing.
    Texts otherTexts;
    otherTexts.first = "Other";
    const std::uint32_t other = FullPatient(otherTexts);
    AddReadings(other, {plain}, {});
    ASSERT_EQ(exporter->Export(file.Get(), VELORVIADATALib::DATERANGE_ALL, 0.0, 0.0,
                               OpenPatient<IUnknown>(other).Get()),
              S_OK);
    // A list kept from the first export would still hold the two lines above; each export starts
    // its own.
    EXPECT_EQ(lossesText(), "");
}

} // namespace
