// LorantExport over the legacy object model on a fixture-generator database,
// read back through the exchange-file reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "EntryPointFixture.h"
#include "LegacyCodecRecords.h"
#include "VelKjfFile/KjfFileReader.h"
#include "VelKjfFormat/StreamNames.h"
#include "platform/registry/RegKey.h"
#include "platform/storage/WriteFaults.h"

namespace VelKjfConv::testing {
namespace {

using VelKjfFile::KjfFile;

class LorantExportTest : public EntryPointFixture {};

TEST_F(LorantExportTest, EveryPatientWithEverySectionReadsBackEqualToTheLegacyObjects)
{
    // With no states given, each patient is listed with state 0, so the whole fixture list is
    // exported and read.patients[i] can be compared with patients[i] by position.
    ListPatients();
    const std::string file = dir.File("all.kjf");
    ASSERT_EQ(Export(file, kAllSections), 0);
    const KjfFile read = VelKjfFile::ReadKjfFile(file);

    ASSERT_EQ(read.patients.size(), patients.size());
    // The coding and unit tables belong to the file and not to a patient, so they are checked
    // once, before the loop. Both must be present before they are dereferenced below.
    ASSERT_TRUE(read.coding && read.units);
    EXPECT_EQ(std::to_string(read.coding->size()), Value(TableFile("CODING", true), "SELECT COUNT(*) FROM CODING"))
        << "every code of the tree";
    EXPECT_EQ(read.units->size(), 4U) << "one unit record per measurement kind under code 163";
    for (std::size_t i = 0; i < patients.size(); ++i) {
        SCOPED_TRACE(patients[i].lastName);
        const VelKjfFile::KjfPatient& p = read.patients[i];
        // Identification as the generator wrote it (UTF-8 after the file's Windows-1252).
        EXPECT_EQ(p.patient.data1.m_lID, patients[i].id);
        EXPECT_EQ(p.patient.data1.m_szPID, patients[i].pid);
        EXPECT_EQ(p.patient.data1.m_szLastName, patients[i].lastName);
        EXPECT_EQ(p.patient.data1.m_szFirstName, patients[i].firstName);
        EXPECT_EQ(p.patient.data2.m_szCity, "Köln");
        EXPECT_EQ(p.patient.data6.m_szPubertyState, "Tanner 5");

        // Every record equals the legacy object's own, field by field.
        auto object = PatientObject(patients[i].id);
        // ToCodec turns the legacy structs into the codec's record types, so one comparison covers
        // a whole record, including the fields that the checks above do not name.
        JXCOMOBJLib::tagPATIENTDATA2* d2 = nullptr;
        JXCOMOBJLib::tagPATIENTDATA3* d3 = nullptr;
        JXCOMOBJLib::tagPATIENTDATA6* d6 = nullptr;
        object->GetPatientData2(&d2), object->GetPatientData3(&d3), object->GetPatientData6(&d6);
        EXPECT_EQ(p.patient.data2, ToCodec(*d2));
        EXPECT_EQ(p.patient.data3, ToCodec(*d3));
        EXPECT_EQ(p.patient.data6, ToCodec(*d6));

        // A section without a stream reads as an empty optional, so the test has to stop here
        // before the sections are dereferenced.
        ASSERT_TRUE(p.logbook && p.notes && p.visits && p.measurements && p.therapies && p.therapyPlans &&
                    p.basalRates && p.educations && p.medications && p.complications && p.qualityOfLife);
        EXPECT_EQ(p.logbook->size(), 30U);
        ASSERT_EQ(p.notes->size(), 1U);
        EXPECT_EQ(p.notes->front().m_szText, "Grüße an " + patients[i].firstName);
        ASSERT_EQ(p.visits->size(), 1U);
        EXPECT_EQ(p.visits->front().m_szDate, "19990105");
        ASSERT_EQ(p.measurements->size(), 1U);
        EXPECT_EQ(p.measurements->front().comment, "Waage");
        // A present text is marked 1, never with the address it had in memory.
        EXPECT_EQ(p.measurements->front().record.m_pszComment, 1U);
        ASSERT_EQ(p.therapies->size(), 1U);
        const auto& therapy = p.therapies->front();
        EXPECT_EQ(therapy.insulinDescriptions[0], "Normal");
        EXPECT_EQ(therapy.record.m_pszInsDesc[0], 1U);
        EXPECT_EQ(therapy.comment, "Start");
        ASSERT_EQ(p.complications->size(), 1U);
        ASSERT_EQ(p.complications->front().items.size(), 1U);
        EXPECT_EQ(p.complications->front().items[0].m_dwCID, 160U);
        ASSERT_EQ(p.medications->size(), 1U);
        ASSERT_EQ(p.medications->front().items.size(), 1U);
        EXPECT_EQ(p.medications->front().items[0].m_szUnit, "mg");
        ASSERT_EQ(p.educations->size(), 1U);
        EXPECT_EQ(p.educations->front().organizer, "Klinik");
        EXPECT_EQ(p.qualityOfLife->size(), 1U);
        EXPECT_EQ(p.therapyPlans->size(), 1U);
        ASSERT_EQ(p.basalRates->size(), 1U);
        EXPECT_EQ(p.basalRates->front().comment, "Rate");
    }
}

TEST_F(LorantExportTest, ALockedPatientIsSkippedAndTheStoragesHaveNoGap)
{
    // State 1 on the middle patient makes the export leave it out; the two with state 0 are
    // written.
    ListPatients({0, 1, 0});
    const std::string file = dir.File("locked.kjf");
    ASSERT_EQ(Export(file, kAllSections), 0);
    const KjfFile read = VelKjfFile::ReadKjfFile(file);
    ASSERT_EQ(read.patients.size(), 2U);
    EXPECT_EQ(read.patients[0].patient.data1.m_szPID, patients[0].pid);
    // The third listed patient is the second one in the file: storages are numbered by patients
    // written, not by position in the caller's list.
    EXPECT_EQ(read.patients[1].patient.data1.m_szPID, patients[2].pid);
    EXPECT_EQ(lastBlock[kPatientsSkipped], 1);
    EXPECT_EQ(lastBlock[kRefusedOrSkipped], 1);
    ASSERT_GE(steps.size(), 3U);
    // The closing steps still come after the last patient when one was skipped. Only the end is
    // compared, since the patients' own steps are the subject of ProgressStepsFollowTheRun.
    EXPECT_EQ(std::vector<std::string>(steps.end() - 3, steps.end()), (std::vector<std::string>{"18", "41", "17"}));
}

TEST_F(LorantExportTest, SectionFlagsChooseTheStreams)
{
    struct Case {
        std::int32_t flags;
        std::vector<const char*> present;
    };
    using namespace VelKjfFormat;
    const char* all[] = {kStreamLogbook,       kStreamVisits,      kStreamNote,         kStreamMeasurement,
                         kStreamQualityOfLife, kStreamEducation,   kStreamComplication, kStreamMedication,
                         kStreamTherapy,       kStreamTherapyPlan, kStreamBasalRate};
    // Each case sets a single bit, and the five bits together make kAllSections: 4 + 8 + 0x10 +
    // 0x20 + 0x40 = 0x7C. Between them the cases name each of the eleven streams exactly once.
    const Case cases[] = {
        {4, {kStreamLogbook, kStreamNote}},
        {8, {kStreamVisits}},
        {0x20, {kStreamMeasurement}},
        {0x40, {kStreamQualityOfLife, kStreamEducation, kStreamComplication}},
        {0x10, {kStreamMedication, kStreamTherapy, kStreamTherapyPlan, kStreamBasalRate}},
    };
    ListPatients();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const std::string file = dir.File("flags" + std::to_string(c.flags) + ".kjf");
        ASSERT_EQ(Export(file, c.flags), 0);
        VelKjfFile::KjfFileReader reader;
        reader.Open(file);
        ASSERT_EQ(reader.PatientCount(), 3);
        // Patient storages are numbered from 1, unlike the zero-based patients vector.
        for (int n = 1; n <= 3; ++n) {
            EXPECT_NO_THROW(reader.ReadPatientRecords(n));
            for (const char* stream : all) {
                // The check works both ways: a chosen section must have its stream, and one not
                // chosen must have no stream at all, not merely an empty one.
                const bool expected = std::find(c.present.begin(), c.present.end(), stream) != c.present.end();
                EXPECT_EQ(reader.StreamSize(n, stream).has_value(), expected) << stream;
            }
        }
    }
}

TEST_F(LorantExportTest, DatedEntriesOutsideTheRangeAreLeftOut)
{
    ListPatients();
    const std::string file = dir.File("range.kjf");
    // Notes and visits lie on 1999-01-05, measurements too; medication on the 6th.
    ASSERT_EQ(Export(file, kAllSections, "19990106", "19990108"), 0);
    const KjfFile read = VelKjfFile::ReadKjfFile(file);
    const VelKjfFile::KjfPatient& p = read.patients.at(0);
    // The sections were asked for, so their streams exist and the optionals hold a value; only the
    // entries are filtered out. That is why they can be dereferenced here without a check.
    EXPECT_TRUE(p.notes->empty());
    EXPECT_TRUE(p.visits->empty());
    EXPECT_TRUE(p.measurements->empty());
    EXPECT_TRUE(p.therapies->empty()) << "1998-06-01 lies before the range";
    EXPECT_EQ(p.medications->size(), 1U);
    EXPECT_EQ(p.complications->size(), 1U);
    EXPECT_EQ(p.educations->size(), 1U);
    EXPECT_TRUE(p.qualityOfLife->empty());
}

TEST_F(LorantExportTest, ProgressStepsFollowTheRun)
{
    // State 2 leaves a patient out just as state 1 does in the test above.
    ListPatients({0, 2, 0});
    ASSERT_EQ(Export(dir.File("progress.kjf"), kAllSections), 0);
    // Steps 1, 2 and 40 come once, then one group from 3 to 14 for each written patient, in which
    // only step 4 carries the patient object. The skipped patient adds no step, so there are two
    // groups for three listed patients.
    EXPECT_EQ(Steps(), "1 2 40 "
                       "3 4:P 5 6 9 8 7 16 15 10 11 12 13 14 "
                       "3 4:P 5 6 9 8 7 16 15 10 11 12 13 14 "
                       "18 41 17");
    EXPECT_EQ(lastBlock[kPatientsDone], 2);
    EXPECT_EQ(lastBlock[kSeveralPatients], 1);
    // The counter starts again with each patient: two patients with 30 readings each end at 30,
    // not 60.
    EXPECT_EQ(lastBlock[kLogbookDone], 30) << "the last patient's counters";
    EXPECT_GT(lastBlock[kCodingDone], 0);
}

TEST_F(LorantExportTest, AFailureInsideTheRunEndsItWithoutAFile)
{
    // The first patient is skipped, the second is written, and asking for the third throws. The
    // failure therefore comes when the file already has content, which must not be left on disk.
    ListPatients({1, 0, 0});
    caller.failAt = 2;
    const std::string file = dir.File("broken.kjf");
    EXPECT_EQ(Export(file, kAllSections), 20);
    // One full patient group shows that the list is read as the run goes on and not in advance.
    // The closing steps are still reported, here with 17 ahead of 18 and 41.
    EXPECT_EQ(Steps(), "1 2 40 3 4:P 5 6 9 8 7 16 15 10 11 12 13 14 17 18 41");
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(LorantExportTest, APatientThatCannotBeWrittenDropsTheFile)
{
    ListPatients();
    const std::string file = dir.File("full.kjf");
    // Only the write of the second patient's "Patient" stream fails; the other steps answer S_OK,
    // so the first patient goes through. The fault stays in force until the end of the test.
    platform::storage::ScopedWriteFault fault([](platform::storage::WriteStep step, const std::string& element) {
        return step == platform::storage::WriteStep::Write && element == "2/Patient" ? STG_E_MEDIUMFULL : S_OK;
    });
    EXPECT_EQ(Export(file, kAllSections), 20);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "The write operation was not completed because there is no space left on the storage "
                            "device."}));
    // Unlike a failure of the caller's list, a failed write ends the run without the closing steps
    // 17, 18 and 41.
    EXPECT_EQ(Steps(), "1 2 40 3 4:P 5 6 9 8 7 16 15 10 11 12 13 14 3") << "nothing after the failed patient";
}

// A section's table cannot be read while the second patient is exported
// (it is damaged from that patient's start to the next one's): that patient
// is left out whole and named in the error log, the others are written whole.
TEST_F(LorantExportTest, APatientWithASectionThatCannotBeReadIsLeftOutAndLogged)
{
    // The section is the wording expected in the log. Two tables can share one, as COMPLIC and
    // COMPDATA do, because an entry and its items are read from separate tables.
    struct Case {
        const char* table;
        const char* section;
    };
    const Case cases[] = {
        {"LOGBOOK", "logbook"},         {"NOTE", "notes"},
        {"MEASURE", "measurements"},    {"VISIT", "visits"},
        {"COMPLIC", "complications"},   {"COMPDATA", "complications"},
        {"MEDICATN", "medications"},    {"MEDIDATA", "medications"},
        {"QOL", "quality of life"},     {"EDUCATN", "educations"},
        {"THERAPY", "therapies"},       {"THERPLAN", "therapy plans"},
        {"PUMP", "basal rates"},
    };
    // The error log is looked for in the Bin folder below the PATH value of this key, so pointing
    // the value at the test's folder keeps the log where the test can read it.
    platform::registry::RegKey target;
    ASSERT_EQ(target.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane\\Beacon\\CurrentVersion\\TargetDir"),
              ERROR_SUCCESS);
    ASSERT_EQ(target.SetString("PATH", dir.Path()), ERROR_SUCCESS);
    std::filesystem::create_directories(dir.File("Bin"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // ListPatients appends, so without clearing the second case would export six patients.
        caller.patients.clear();
        ListPatients();
        ASSERT_EQ(patients.size(), 3U);
        const std::string table = TableFile(c.table, std::string(c.table) == "PUMP");
        const std::string good = beacon::testing::ReadFile(table);
        int started = 0;
        // Step 3 opens each patient's group and the hook runs inside the progress call, so the
        // table changes before that patient's sections are read. The first patient sees the good
        // table, the second the cut one, the third the restored one.
        onStep = [&](std::int32_t code) {
            if (code != 3) return;
            ++started;
            // The temporary stream is closed at the end of the statement, so the bytes are in the
            // file before the export continues.
            if (started == 2) std::ofstream(table, std::ios::binary | std::ios::trunc) << good.substr(0, 3000);
            if (started == 3) std::ofstream(table, std::ios::binary | std::ios::trunc) << good;
        };
        // A line left by the previous case must not satisfy this one: COMPLIC and COMPDATA expect
        // the same opening words.
        std::filesystem::remove(dir.File("Bin/ErrorLog.txt"));
        const std::string file = dir.File(std::string("unread-") + c.table + ".kjf");
        ASSERT_EQ(Export(file, kAllSections), 0);
        // The hook refers to locals of this loop pass and must not outlive them.
        onStep = nullptr;
        const KjfFile read = VelKjfFile::ReadKjfFile(file);
        ASSERT_EQ(read.patients.size(), 2U);
        EXPECT_EQ(read.patients[0].patient.data1.m_lID, patients[0].id);
        EXPECT_EQ(read.patients[1].patient.data1.m_lID, patients[2].id);
        // Both remaining patients must have all sections: the one read before the damage and the
        // one read after the table was restored.
        for (const auto& p : read.patients) {
            EXPECT_EQ(p.logbook->size(), 30U);
            EXPECT_EQ(p.notes->size(), 1U);
            EXPECT_EQ(p.measurements->size(), 1U);
            EXPECT_EQ(p.visits->size(), 1U);
            EXPECT_EQ(p.complications->size(), 1U);
            EXPECT_EQ(p.complications->front().items.size(), 1U);
            EXPECT_EQ(p.medications->size(), 1U);
            EXPECT_EQ(p.medications->front().items.size(), 1U);
            EXPECT_EQ(p.qualityOfLife->size(), 1U);
            EXPECT_EQ(p.educations->size(), 1U);
            EXPECT_EQ(p.therapies->size(), 1U);
            EXPECT_EQ(p.therapyPlans->size(), 1U);
            EXPECT_EQ(p.basalRates->size(), 1U);
        }
        EXPECT_EQ(lastBlock[kPatientsSkipped], 1);
        const std::string log = beacon::testing::ReadFile(dir.File("Bin/ErrorLog.txt"));
        const std::string told = "export: patient ID " + std::to_string(patients[1].id) + " left out, its " +
                                 c.section + " cannot be read (";
        const std::size_t line = log.find(told);
        ASSERT_NE(line, std::string::npos) << log;
        // Only the rest of the matching line is searched, so the table's name elsewhere in the log
        // does not count. For QOL the line has to contain "QOL.DB".
        EXPECT_NE(log.substr(line, log.find('\n', line) - line).find(std::string(c.table) + ".DB"), std::string::npos)
            << log;
    }
}

TEST_F(LorantExportTest, AFileThatCannotBeCreatedGives20)
{
    ListPatients();
    // The missing folder makes creation fail before step 1 is reported, so the caller sees the
    // result 20 and no progress at all.
    EXPECT_EQ(Export(dir.File("no/such/folder/x.kjf"), kAllSections), 20);
    EXPECT_TRUE(steps.empty());
}

} // namespace
} // namespace VelKjfConv::testing
