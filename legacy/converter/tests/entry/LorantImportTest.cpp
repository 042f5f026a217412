// LorantImport into new legacy patient objects: files the converter and the
// filter write, and hostile files built stream by stream.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "EntryPointFixture.h"
#include "LegacyCodecRecords.h"
#include "LorantImport.h"
#include "PatientPart.h"
#include "RecordingPatient.h"
#include "VelKjfFile/KjfFileWriter.h"
#include "VelKjfFormat/StreamEntries.h"
#include "VelKjfFormat/StreamNames.h"
#include "platform/storage/CompoundFileWriter.h"
#include "platform/storage/ReadFaults.h"

namespace VelKjfConv::testing {
namespace {

namespace JX = JXCOMOBJLib;
namespace KF = VelKjfFormat;
using Bytes = std::vector<std::uint8_t>;

// Collects what the codec writes in memory. Write reports success each time, so an entry is always
// encoded to its end.
struct VectorSink : KF::ByteSink {
    bool Write(std::span<const std::uint8_t> data) override
    {
        bytes.insert(bytes.end(), data.begin(), data.end());
        return true;
    }
    Bytes bytes;
};

// Encodes an entry with the codec itself, so the hostile streams below start from well-formed
// bytes and differ only in the damage done to them.
template <class Entry>
Bytes EntryBytes(const Entry& entry)
{
    VectorSink sink;
    KF::WriteEntry(sink, entry);
    return sink.bytes;
}

// Meant for shortening only: a size beyond the end would pad the bytes with zeros instead.
Bytes Cut(Bytes bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

// Entries lie in a stream one after another without a count in front, so repeating the bytes of
// one entry gives a valid stream of several.
Bytes Repeat(const Bytes& bytes, int times)
{
    Bytes out;
    for (int i = 0; i < times; ++i) out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

KF::PatientRecords Records(const std::string& pid)
{
    KF::PatientRecords records;
    records.data1.m_szPID = pid;
    records.data1.m_szLastName = "Hostile";
    return records;
}

// Gives each hour its own time and value, so readings can be told apart: hour 8 becomes "080000"
// and 108.0. Hours are expected from 0 to 23.
KF::tagLOGBOOKENTRYX Reading(int hour)
{
    KF::tagLOGBOOKENTRYX entry;
    entry.m_szDate = "20240301";
    entry.m_szTime = (hour < 10 ? "0" : "") + std::to_string(hour) + "0000";
    entry.m_fBG = 100.0F + static_cast<float>(hour);
    return entry;
}

KF::tagNOTE Note()
{
    KF::tagNOTE note;
    note.m_szDate = "20240301";
    note.m_szTime = "120000";
    note.m_szText = "kept";
    return note;
}

using Storage = std::map<std::string, Bytes>;

// A compound file written element by element, whatever its streams hold.
void WriteRaw(const std::string& path, const std::vector<std::pair<std::string, Storage>>& storages)
{
    // Each stream is closed before its storage and each storage before the file. A failed
    // assertion only leaves this helper; the test that called it is marked as failed but runs on.
    platform::storage::CompoundFileWriter file;
    ASSERT_EQ(file.Create(path), S_OK);
    for (const auto& [name, streams] : storages) {
        platform::storage::StorageWriter storage;
        ASSERT_EQ(file.Root().CreateStorage(name, storage), S_OK);
        for (const auto& [streamName, bytes] : streams) {
            platform::storage::StreamWriter stream;
            ASSERT_EQ(storage.CreateStream(streamName, stream), S_OK);
            ASSERT_EQ(stream.Write(bytes.data(), bytes.size()), S_OK);
            ASSERT_EQ(stream.Close(), S_OK);
        }
        ASSERT_EQ(storage.Close(), S_OK);
    }
    ASSERT_EQ(file.Close(), S_OK);
}

class LorantImportTest : public EntryPointFixture {
protected:
    // Reads the records of one section through its interface I. The structs are copied but the
    // texts they point to are not, so the result may be used only while the patient object lives.
    template <class I, class R>
    static std::vector<R> Entries(JX::IPatient* patient)
    {
        std::vector<R> out;
        auto part = PatientPart<I>(patient);
        INT count = 0;
        if constexpr (std::is_same_v<I, JX::IMeasure>)
            part->GetCount(&count, nullptr, 0);
        else if constexpr (requires { part->GetCount(&count, nullptr); })
            part->GetCount(&count, nullptr);
        else
            part->GetCount(&count);
        for (INT i = 0; i < count; ++i) {
            R* r = nullptr;
            part->GetAt(i, &r);
            if (r != nullptr) out.push_back(*r);
        }
        return out;
    }

    // The block as it stood when patient storage n's import was over.
    std::vector<std::int32_t> BlockAfterPatient(int n) const
    {
        // Step 22 starts a patient and 36 follows the last one. For n = 1 the first 22 is passed
        // over, and the block just before the next 22 or 36 is returned. This needs steps and
        // blocks to line up, so do not use it after clearing only steps. Without such a boundary
        // the result is empty.
        int started = 0;
        for (std::size_t i = 0; i < steps.size(); ++i)
            if ((steps[i] == "22" || steps[i] == "36") && started++ == n) return blocks[i - 1];
        return {};
    }

    // Counted before and after an import to show that no reading was stored in the database.
    std::string LogbookRows() { return Value(TableFile("LOGBOOK"), "SELECT COUNT(*) FROM LOGBOOK"); }
};

TEST_F(LorantImportTest, ExportedPatientsComeBackEqualButForTheirNewNumbers)
{
    ListPatients();
    const std::string file = dir.File("round.kjf");
    ASSERT_EQ(Export(file, kAllSections), 0);
    // The export reported through the same procedure; its steps must not mix with those of the
    // import.
    steps.clear();
    const std::string rowsBefore = LogbookRows();
    Imported in;
    Import(file, in);
    ASSERT_EQ(in.result, 0);
    ASSERT_EQ(in.patientCount, 3);
    EXPECT_GT(in.codingCount, 0);
    EXPECT_EQ(in.unitCount, 4);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(patients[i].lastName);
        JX::IPatient* imported = in.At(i);
        ASSERT_NE(imported, nullptr);
        auto original = PatientObject(patients[i].id);
        JX::tagPATIENTDATA1 *a1 = nullptr, *b1 = nullptr;
        original->GetPatientData1(&a1);
        imported->GetPatientData1(&b1);
        EXPECT_GT(b1->m_lID, patients.back().id) << "a new patient number";
        auto expected1 = ToCodec(*a1);
        // The new patient number cannot be predicted, so it is taken from the imported object. The
        // two fields set to -1 are not carried over either; the remaining fields have to match the
        // original.
        expected1.m_lID = b1->m_lID;
        expected1.m_lGPID = expected1.m_lHPID = -1;
        EXPECT_EQ(ToCodec(*b1), expected1);
        JX::tagPATIENTDATA2 *a2 = nullptr, *b2 = nullptr;
        original->GetPatientData2(&a2), imported->GetPatientData2(&b2);
        EXPECT_EQ(ToCodec(*b2), ToCodec(*a2));
        JX::tagPATIENTDATA5 *a5 = nullptr, *b5 = nullptr;
        original->GetPatientData5(&a5), imported->GetPatientData5(&b5);
        EXPECT_EQ(ToCodec(*b5), ToCodec(*a5));
        JX::tagPATIENTDATA6 *a6 = nullptr, *b6 = nullptr;
        original->GetPatientData6(&a6), imported->GetPatientData6(&b6);
        EXPECT_EQ(ToCodec(*b6), ToCodec(*a6));

        auto logbook = PatientPart<JX::ILogbook>(original.Get());
        // The original's logbook is loaded from the database for the full date range first. The
        // imported patient gets no such call, because its entries are already in the object.
        logbook->Init(patients[i].id, gateway.Get(), const_cast<char*>("19000101"), const_cast<char*>("20991231"),
                      FALSE, 0);
        const auto before = Entries<JX::ILogbook, JX::tagLOGBOOKENTRYX>(original.Get());
        const auto after = Entries<JX::ILogbook, JX::tagLOGBOOKENTRYX>(imported);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t k = 0; k < before.size(); ++k) {
            auto expected = ToCodec(before[k]);
            // Each reading carries the number of its patient, so the imported ones must show the
            // new number.
            expected.m_lID = b1->m_lID;
            EXPECT_EQ(ToCodec(after[k]), expected);
        }

        const auto measurements = Entries<JX::IMeasure, JX::tagMEASENTRY>(imported);
        ASSERT_EQ(measurements.size(), 1U);
        ASSERT_NE(measurements[0].m_pszComment, nullptr);
        EXPECT_STREQ(measurements[0].m_pszComment, "Waage");
        // The unique number is 0 on imported measurements, as it is on the therapies and visits
        // below.
        EXPECT_EQ(measurements[0].m_lUID, 0);

        const auto complications = Entries<JX::IComplic, JX::tagCOMPLIC>(imported);
        ASSERT_EQ(complications.size(), 1U);
        // 1000 plus the patient's number is the entry number the original has, so the imported
        // entry must not have kept it.
        EXPECT_NE(complications[0].m_lEID, 1000 + patients[i].id) << "a new entry number";
        ASSERT_EQ(complications[0].m_nDataCount, 1);
        EXPECT_EQ(complications[0].m_pComplicData[0].m_dwCID, 160U);
        EXPECT_STREQ(complications[0].m_pszComment, "Retina");

        const auto therapies = Entries<JX::ITherapy, JX::tagTHERAPYENTRY>(imported);
        ASSERT_EQ(therapies.size(), 1U);
        EXPECT_STREQ(therapies[0].m_pszInsDesc[1], "NPH");
        EXPECT_STREQ(therapies[0].m_pszInjection[0], "Bauch");
        EXPECT_EQ(therapies[0].m_lUID, 0);

        const auto educations = Entries<JX::IEducation, JX::tagEDUCATN>(imported);
        ASSERT_EQ(educations.size(), 1U);
        EXPECT_STREQ(educations[0].m_pszOrganizer, "Klinik");
        EXPECT_STREQ(educations[0].m_pszDuration, "2h");

        JX::tagVISIT* visits = nullptr;
        SHORT visitCount = 0;
        imported->GetVisits(&visits, &visitCount);
        ASSERT_EQ(visitCount, 1);
        EXPECT_EQ(visits[0].m_lUID, 0);
    }
    EXPECT_EQ(LogbookRows(), rowsBefore) << "the import stores nothing";
}

TEST_F(LorantImportTest, ProgressStepsFollowTheRun)
{
    ListPatients();
    const std::string file = dir.File("progress.kjf");
    ASSERT_EQ(Export(file, kAllSections), 0);
    steps.clear();
    Imported in;
    Import(file, in);
    // Steps 21 and 40 come once for the file, then one group from 22 to 33 for each patient, in
    // which only step 23 carries the patient object, then the closing steps 36 to 39.
    EXPECT_EQ(Steps(), "21 40 "
                       "22 24 23:P 25 28 27 26 35 34 29 30 31 32 33 "
                       "22 24 23:P 25 28 27 26 35 34 29 30 31 32 33 "
                       "22 24 23:P 25 28 27 26 35 34 29 30 31 32 33 "
                       "36 37 38 39");
    EXPECT_EQ(lastBlock[kPatientsDone], 3);
    EXPECT_EQ(lastBlock[kSeveralPatients], 1);
    // Counted for each patient anew: three patients with 30 readings each end at 30, not 90.
    EXPECT_EQ(lastBlock[kLogbookDone], 30);
    EXPECT_EQ(lastBlock[kRefusedOrSkipped], 0);
}

TEST_F(LorantImportTest, AFilterWrittenFileBringsNoComments)
{
    // The measurement has a comment text, but its record's m_pszComment is not set to 1 as the
    // converter's own export does. The import goes by that mark, so the text must not reach the
    // patient.
    VelKjfFile::KjfPatient patient;
    patient.patient = Records("F1");
    KF::MeasurementEntry measurement;
    measurement.record.m_dwMID = 1013;
    measurement.record.m_szDate = "20240301";
    measurement.comment = "not marked";
    patient.measurements->push_back(measurement);
    const std::string file = dir.File("filter.kjf");
    VelKjfFile::KjfFile content;
    content.patients.push_back(patient);
    VelKjfFile::WriteKjfFile(file, content);

    Imported in;
    Import(file, in);
    ASSERT_EQ(in.patientCount, 1);
    const auto measurements = Entries<JX::IMeasure, JX::tagMEASENTRY>(in.At(0));
    ASSERT_EQ(measurements.size(), 1U);
    EXPECT_EQ(measurements[0].m_pszComment, nullptr);
}

// A gap in the patient storages is a damaged name: the file is not opened
// rather than read without the patients after the gap.
TEST_F(LorantImportTest, AFileWithAGapInItsPatientStoragesIsNotOpened)
{
    const Storage good{{KF::kStreamPatient, EntryBytes(Records("G"))}};
    const std::string file = dir.File("gap.kjf");
    WriteRaw(file, {{"1", good}, {"2", good}, {"4", good}});
    Imported in;
    Import(file, in);
    EXPECT_EQ(in.result, 10);
    // The patients ahead of the gap are not handed out either.
    EXPECT_EQ(in.patients, nullptr);
}

TEST_F(LorantImportTest, ALongLogbookReachesTheCollectionWhole)
{
    Bytes readings;
    for (int i = 0; i < 250; ++i) {
        KF::tagLOGBOOKENTRYX reading = Reading(i % 24);
        // Spreads the readings over days of 24 hours with a two-digit day. Reading 0 falls on
        // 20240101, and the last one, 249, on day 249 / 24 + 1 = 11, which is the 20240111
        // expected below.
        reading.m_szDate = "2024" + std::string(i / 24 < 9 ? "010" : "01") + std::to_string(i / 24 + 1);
        const Bytes bytes = EntryBytes(reading);
        readings.insert(readings.end(), bytes.begin(), bytes.end());
    }
    const std::string file = dir.File("long.kjf");
    WriteRaw(file, {{"1", {{KF::kStreamPatient, EntryBytes(Records("L"))}, {KF::kStreamLogbook, readings}}}});
    Imported in;
    Import(file, in);
    ASSERT_NE(in.At(0), nullptr);
    const auto entries = Entries<JX::ILogbook, JX::tagLOGBOOKENTRYX>(in.At(0));
    ASSERT_EQ(entries.size(), 250U);
    EXPECT_STREQ(entries.back().m_szDate, "20240111");
    EXPECT_EQ(lastBlock[kLogbookDone], 250);

    // The same file through a patient whose logbook records its Add calls.
    std::vector<INT> adds;
    // This run bypasses LorantImport so that the test can supply its own way of creating patients;
    // progress is reported to nobody.
    ProgressBlock progress(nullptr, nullptr);
    Imported again;
    const ImportOutputs outputs{&again.patientCount, &again.coding,    &again.codingCount,
                                &again.units,        &again.unitCount, &again.patients};
    EXPECT_EQ(RunLorantImport(progress, &caller, file, outputs,
                              [&](JX::IPatient** patient) {
                                  // A real patient object does the work behind the recording one.
                                  // If it cannot be created, the error goes back to the run and no
                                  // patient is handed over.
                                  platform::com::ComPtr<JX::IPatient> real;
                                  if (const HRESULT hr = real.CreateInstance(JX::CLSID_Patient); FAILED(hr)) return hr;
                                  *patient = new RecordingPatient(real, adds);
                                  return S_OK;
                              }),
              0);
    // The 250 readings arrive in blocks of at most 100, with the remainder of 50 in the last call.
    EXPECT_EQ(adds, (std::vector<INT>{100, 100, 50}));
}

TEST_F(LorantImportTest, ADatabaseObjectWithoutTheGatewayGetsNothingDone)
{
    ListPatients();
    const std::string file = dir.File("any.kjf");
    ASSERT_EQ(Export(file, kAllSections), 0);
    steps.clear();
    // The caller's object now answers E_NOINTERFACE when it is asked for the database interface.
    caller.gateway = nullptr;
    Imported in;
    Import(file, in);
    // The result is 0 although nothing was imported; the outputs keep the values Imported started
    // with, such as the count of -1.
    EXPECT_EQ(in.result, 0);
    EXPECT_EQ(in.patientCount, -1) << "untouched";
    EXPECT_EQ(in.patients, nullptr);
    EXPECT_TRUE(steps.empty());
}

TEST_F(LorantImportTest, AFileThatCannotBeOpenedGives10)
{
    Imported in;
    Import(dir.File("missing.kjf"), in);
    EXPECT_EQ(in.result, 10);
    // Step 21 is reported before the file is opened, so it appears even when the file is missing.
    EXPECT_EQ(Steps(), "21");
}

// Without a new number from the gateway (a series without its row, or a
// number table the engine cannot write back) the import stops: no patient
// goes out numbered 0, and the one being read when it happened goes out
// not at all.
TEST_F(LorantImportTest, ANumberTheGatewayCannotGiveStopsTheImport)
{
    KF::ComplicationEntry complication;
    complication.record.m_szDate = "20240301";
    complication.items.push_back(KF::tagCOMPLICDATA{1, 160, 0});
    KF::MedicationEntry medication;
    medication.record.m_szDate = "20240302";
    // Reading this patient needs a new number from three series: one for the patient, one for the
    // complication and one for the medication. The second patient needs only the first of these.
    const Storage first{{KF::kStreamPatient, EntryBytes(Records("N1"))},
                        {KF::kStreamComplication, EntryBytes(complication)},
                        {KF::kStreamMedication, EntryBytes(medication)}};
    const Storage second{{KF::kStreamPatient, EntryBytes(Records("N2"))}};
    const std::string file = dir.File("numbers.kjf");
    WriteRaw(file, {{"1", first}, {"2", second}});
    const std::string numbers = TableFile("GIDTAB", true);
    auto bytesOf = [&] {
        std::ifstream in(numbers, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    auto put = [&](const std::string& bytes) { std::ofstream(numbers, std::ios::binary | std::ios::trunc) << bytes; };
    const std::string original = bytesOf();
    const struct {
        const char* name;
        std::function<void()> damage;
        // Losing the complication or medication series gives 0, not 1: the second patient needs
        // neither, but the import has already stopped at the first.
        int handedOut;
    } cases[] = {
        {"every_series", [] {}, 2},
        {"no_patient_series", [&] { Exec(numbers, "DELETE FROM GIDTAB WHERE Name = 'Patient'"); }, 0},
        {"no_complication_series", [&] { Exec(numbers, "DELETE FROM GIDTAB WHERE Name = 'Complic'"); }, 0},
        {"no_medication_series", [&] { Exec(numbers, "DELETE FROM GIDTAB WHERE Name = 'Medicatn'"); }, 0},
        {"a_sort_order_the_engine_does_not_write",
         [&] {
             std::string bytes = bytesOf();
             bytes[0x29] = 0x4C; // the header's sort order
             put(bytes);
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the undamaged table, so only its own damage counts and the series
        // begin at the same numbers again.
        put(original);
        c.damage();
        steps.clear();
        Imported in;
        Import(file, in);
        EXPECT_EQ(in.result, 0);
        // The count is that of the storages in the file, not of the patients handed out, so the
        // array can hold null entries that a caller has to expect.
        EXPECT_EQ(in.patientCount, 2);
        int handedOut = 0;
        for (int i = 0; i < 2; ++i) handedOut += in.At(i) != nullptr ? 1 : 0;
        EXPECT_EQ(handedOut, c.handedOut);
        // The last eleven characters are the four closing steps, which are reported even when the
        // import stopped early.
        EXPECT_EQ(Steps().substr(Steps().size() - 11), "36 37 38 39");
        for (int i = 0; i < handedOut; ++i) {
            LONG id = 0;
            in.At(i)->GetID(&id);
            EXPECT_NE(id, 0);
        }
        if (handedOut > 0) {
            const auto complications = Entries<JX::IComplic, JX::tagCOMPLIC>(in.At(0));
            ASSERT_EQ(complications.size(), 1U);
            // 1000 and 2000 are the first numbers the two series give out in the fixture's table;
            // they are drawn separately.
            EXPECT_EQ(complications[0].m_lEID, 1000);
            const auto medications = Entries<JX::IMedica, JX::tagMEDICATN>(in.At(0));
            ASSERT_EQ(medications.size(), 1U);
            EXPECT_EQ(medications[0].m_lEID, 2000);
        }
    }
    put(original);
}

// Storage "1" holds one hostile element next to a good note; storage "2" is
// a good patient with three readings.
struct HostileCase {
    const char* name;
    // Builds the streams when the test runs, not while the table of cases is initialised.
    std::function<Storage()> firstStorage;
    int importedPatients;             // patient objects handed out
    int logbookTaken, logbookRefused; // of storage "1"
    int complicationsTaken;
    // Refusals over both storages, while the counters above are those of storage "1" alone.
    int refusedTotal;
    std::vector<std::string> messages;
    HRESULT reopenFailure = S_OK; // answered when storage "1" is opened again after the count
};

// Joins the import fixture with the case table, so each hostile file runs as a test of its own.
class HostileFileTest : public LorantImportTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileFileTest, IsRefusedAndTheRestImported)
{
    const HostileCase& c = GetParam();
    const Storage second{{KF::kStreamPatient, EntryBytes(Records("P2"))},
                         {KF::kStreamLogbook, Repeat(EntryBytes(Reading(8)), 3)}};
    const std::string file = dir.File("hostile.kjf");
    WriteRaw(file, {{"1", c.firstStorage()}, {"2", second}});
    const std::string rowsBefore = LogbookRows();

    int opens = 0;
    // Storage "1" is opened once while the patients are counted and again when it is read. The
    // counter rises only for that storage, and from its second opening on the case's failure is
    // answered. Most cases leave this at S_OK, which changes nothing.
    platform::storage::ScopedOpenFault fault([&](platform::storage::ElementKind kind, const std::string& name) {
        const bool again = kind == platform::storage::ElementKind::Storage && name == "1" && ++opens > 1;
        return again ? c.reopenFailure : S_OK;
    });
    Imported in;
    Import(file, in);
    ASSERT_EQ(in.result, 0);
    EXPECT_EQ(in.patientCount, 2);
    EXPECT_EQ(messages, c.messages);
    int handedOut = 0;
    // patientCount stays 2 even when a patient is refused, so the objects have to be counted by
    // their non-null entries.
    for (int i = 0; i < 2; ++i) handedOut += in.At(i) != nullptr ? 1 : 0;
    EXPECT_EQ(handedOut, c.importedPatients);
    // The good patient always arrives whole, as the last one handed out.
    JX::IPatient* good = in.At(c.importedPatients - 1);
    // Handed out patients fill the array from the front: if the first storage is refused, the good
    // patient moves from index 1 to index 0.
    ASSERT_NE(good, nullptr);
    JX::tagPATIENTDATA1* d1 = nullptr;
    good->GetPatientData1(&d1);
    EXPECT_STREQ(d1->m_szPID, "P2");
    EXPECT_EQ((Entries<JX::ILogbook, JX::tagLOGBOOKENTRYX>(good).size()), 3U);

    // The counters and the note of storage "1" can be checked only if its patient was handed out.
    // The block is taken before the second patient starts, because the counters then begin again.
    if (c.importedPatients == 2) {
        const auto first = BlockAfterPatient(1);
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(first[kLogbookDone], c.logbookTaken);
        // The refused count lies directly after the taken count in the block.
        EXPECT_EQ(first[kLogbookDone + 1], c.logbookRefused);
        EXPECT_EQ(first[kComplicationsDone], c.complicationsTaken);
        EXPECT_EQ(first[kNotesDone], 1) << "the good section after the hostile one";
        EXPECT_EQ((Entries<JX::INote, JX::tagNOTE>(in.At(0)).size()), 1U);
    }
    EXPECT_EQ(lastBlock[kRefusedOrSkipped], c.refusedTotal) << "refusals of the whole file";
    EXPECT_EQ(LogbookRows(), rowsBefore);
}

Storage WithNote(Storage storage)
{
    storage.emplace(KF::kStreamNote, EntryBytes(Note()));
    // A case that brings its own patient stream, such as a damaged one, keeps it; the others get a
    // good one.
    if (!storage.count(KF::kStreamPatient)) storage.emplace(KF::kStreamPatient, EntryBytes(Records("P1")));
    return storage;
}

KF::ComplicationEntry Complication()
{
    KF::ComplicationEntry entry;
    entry.record.m_szDate = "20240301";
    entry.items.push_back(KF::tagCOMPLICDATA{1, 160, 0});
    return entry;
}

// The numbers in a case follow the order of the struct: patients handed out, readings taken,
// readings refused, complications taken, refusals in total.
const HostileCase kHostileCases[] = {
    {"TruncatedLogbook",
     [] {
         // 2 * 88 + 40 bytes leave two whole readings and a piece of a third. None is taken, and
         // the two whole ones count as refused: a stream that does not end on an entry is refused
         // altogether.
         const Bytes reading = EntryBytes(Reading(9));
         return WithNote({{KF::kStreamLogbook, Cut(Repeat(reading, 3), 2 * 88 + 40)}});
     },
     2,
     0,
     2,
     0,
     2,
     {}},
    {"DataCountPastTheEnd",
     [] {
         // The entry is written with a count of 1 and one item; only the count is then raised, so
         // the reader is told of items beyond the end of the stream.
         Bytes bytes = EntryBytes(Complication());
         bytes[32] = 5; // m_nDataCount: five items, one present
         return WithNote({{KF::kStreamComplication, bytes}});
     },
     2,
     0,
     0,
     0,
     1,
     {}},
    {"CommentBlockCutShort",
     [] {
         KF::MeasurementEntry measurement;
         measurement.record.m_szDate = "20240301";
         // Marks the comment as present, so the reader expects its block after the record. The cut
         // keeps the 68 bytes of the record but only 40 of the block, and the measurement is
         // refused.
         measurement.record.m_pszComment = 1;
         measurement.comment = "cut";
         return WithNote({{KF::kStreamMeasurement, Cut(EntryBytes(measurement), 68 + 40)}});
     },
     2,
     0,
     0,
     0,
     1,
     {}},
    {"ShortPatientStream",
     [] {
         // Without a complete patient stream there is no patient to attach the note to, so the
         // whole storage is dropped. This is told by a message and not added to the refusal
         // counters.
         return WithNote({{KF::kStreamPatient, Cut(EntryBytes(Records("P1")), 100)}});
     },
     1,
     0,
     0,
     0,
     0,
     {"DocFile corrupt"}},
    {"UnopenableStorage",
     [] { return WithNote({}); },
     1,
     0,
     0,
     0,
     0,
     {"staMesgInsufficient permissions to create storage object."},
     STG_E_ACCESSDENIED},
    {"UnopenableStorageOtherError", [] { return WithNote({}); }, 1, 0, 0, 0, 0, {""}, E_FAIL},
    {"GoodFile",
     [] {
         // The control case: the same complication without damage is taken and nothing is refused,
         // so the refusals above come from the damage alone.
         return WithNote({{KF::kStreamComplication, EntryBytes(Complication())}});
     },
     2,
     0,
     0,
     1,
     0,
     {}},
};

// The case names become part of the test names, so they must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Cases, HostileFileTest, ::testing::ValuesIn(kHostileCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace VelKjfConv::testing
