#include <gtest/gtest.h>

#include <filesystem>

#include "LogbookEntryBuilder.h"
#include "PatientHeader.h"
#include "SingleTableLayout.h"
#include "VelKjfFile/KjfFileReader.h"
#include "VelKjfFile/KjfFileWriter.h"
#include "legacy/testing/ConverterInputFixture.h"
#include "platform/legacydb/EngineCodes.h"
#include "testing/TempDir.h"

namespace VelKjfConv {
namespace {

using legacy::testing::SingleTableLogbookRow;
using legacy::testing::SingleTablePatient;
using testing::Entry;

VelKjfFile::KjfPatient Expected(std::int32_t id, const char* last, const char* first, float hypo, float low, float high) {
    VelKjfFile::KjfPatient p = ConverterPatient(false);
    p.patient.data1.m_lID = id;
    p.patient.data1.m_szLastName = last;
    p.patient.data1.m_szFirstName = first;
    p.patient.data1.m_fHypo = hypo;
    p.patient.data1.m_fLow = low;
    p.patient.data1.m_fHigh = high;
    return p;
}

// The folder of three patients: a comma name with non-ASCII letters, a
// blank-separated name, a one-word name; control readings, every code digit,
// an impossible date (which a date field holds as blank) and a time of 1440
// minutes among the rows.
struct Folder {
    beacon::testing::TempDir dir;
    Folder() {
        legacy::testing::WriteSingleTableLayout(
            dir.Path(),
            {{3, "Müller, Jürgen", 50, 70, 160, {"2025-01-10", std::nullopt, "2025-02-30", "2025-03-01"}},
             {1, "Jane Doe", 55, 80, 180, {}},
             {2, "  Cher ", 60, 90, 200, {}}},
            {{3, "2025-01-02", 485, 120, 4.0, 2.5, 1120},   // meal 1, 1 unit, event 3024, hypo digit 0 -> "S"
             {3, "2025-01-01", 0, 0, std::nullopt, std::nullopt, 18120}, // control, 1 unit, 3024, "H"
             {3, "2025-02-30", 60, 99, 1.0, 1.0, 0},          // impossible date: passed over
             {3, "2025-01-03", 1440, 99, 1.0, 1.0, 0},        // 1440 minutes: passed over
             {3, "2025-01-03", 1439, 250, 1.0, std::nullopt, 3993}, // meal 3, 9 units, 3052 + 3056
             {1, "2025-05-05", 720, 101, std::nullopt, 6.0, 23456}, // "3456S": meal 3, 4 units, 3048, 3059
             {9, "2025-05-05", 720, 101, std::nullopt, 6.0, 0}});   // no such patient
    }
};

TEST(SingleTableLayoutTest, EveryPatientWithItsLogbookAndVisitsRoundTripsThroughTheFile) {
    Folder folder;
    std::unique_ptr<platform::legacydb::LegacyDatabase> database;
    ASSERT_EQ(platform::legacydb::LegacyDatabase::Open(folder.dir.Path(), database), platform::legacydb::kOk);
    int patientFields = 0, logbookFields = 0;
    std::string message;
    ASSERT_EQ(SingleTableFieldCounts(*database, patientFields, logbookFields, message), platform::legacydb::kOk) << message;
    EXPECT_EQ(patientFields, 30);
    EXPECT_EQ(logbookFields, 8);

    std::string path = folder.dir.File("Dec_12.KJF");
    VelKjfFile::KjfFileWriter writer;
    writer.Create(path);
    std::vector<PassedOver> passedOver;
    ASSERT_EQ(ReadSingleTablePatients(*database, 12,
                                      [&](LayoutPatient& p) {
                                          writer.WritePatient(p.patient);
                                          passedOver.insert(passedOver.end(), p.passedOver.begin(), p.passedOver.end());
                                          return true;
                                      },
                                      message),
              platform::legacydb::kOk)
        << message;
    writer.Close();

    VelKjfFile::KjfPatient muller = Expected(3, "Müller", "Jürgen", 50, 70, 160);
    *muller.logbook = {Entry(3, "20250101", "000000", 0, 3, {0, 0, 0}, 1, 0, 12, {3024, 0, 0, 0}, 1),
                       Entry(3, "20250102", "080500", 120, 1, {4.0F, 2.5F, 0}, 0, 1, 12, {3024, 0, 0, 0}, 0),
                       Entry(3, "20250103", "235900", 250, 1, {1.0F, 0, 0}, 0, 3, 108, {3052, 3056, 0, 0}, 0)};
    *muller.visits = {{"20250110", -1}, {"20250301", -1}};
    VelKjfFile::KjfPatient doe = Expected(1, "Doe", "Jane", 55, 80, 180);
    *doe.logbook = {Entry(1, "20250505", "120000", 101, 1, {0, 6.0F, 0}, 0, 3, 48, {3048, 3059, 0, 0}, 0)};
    VelKjfFile::KjfPatient cher = Expected(2, "Cher", "-", 60, 90, 200);

    VelKjfFile::KjfFileReader reader;
    reader.Open(path);
    ASSERT_EQ(reader.PatientCount(), 3);
    EXPECT_EQ(reader.ReadPatient(1), muller);
    EXPECT_EQ(reader.ReadPatient(2), doe);
    EXPECT_EQ(reader.ReadPatient(3), cher);

    struct Skip {
        const char* where;
        const char* why;
    } skips[] = {{"LOGBOOK.DB patient 3 date blank time 60", "no valid date"},
                 {"LOGBOOK.DB patient 3 date 2025-01-03 time 1440", "no valid time"}};
    ASSERT_EQ(passedOver.size(), std::size(skips));
    for (std::size_t i = 0; i < passedOver.size(); ++i) {
        EXPECT_EQ(passedOver[i].where, skips[i].where);
        EXPECT_EQ(passedOver[i].why, skips[i].why);
    }
}

TEST(SingleTableLayoutTest, AFalseSinkEndsThePass) {
    Folder folder;
    std::unique_ptr<platform::legacydb::LegacyDatabase> database;
    ASSERT_EQ(platform::legacydb::LegacyDatabase::Open(folder.dir.Path(), database), platform::legacydb::kOk);
    std::vector<std::int32_t> seen;
    std::string message;
    ReadSingleTablePatients(*database, 12, [&](LayoutPatient& p) {
        seen.push_back(p.patient.patient.data1.m_lID);
        return false;
    }, message);
    EXPECT_EQ(seen, std::vector<std::int32_t>{3});
}

TEST(SingleTableLayoutTest, AMissingLogbookTableIsReportedWithItsName) {
    beacon::testing::TempDir dir;
    legacy::testing::WriteSingleTableLayout(dir.Path(), {{1, "A B", 0, 0, 0, {}}}, {});
    std::filesystem::remove(dir.File("LOGBOOK.DB"));
    std::unique_ptr<platform::legacydb::LegacyDatabase> database;
    ASSERT_EQ(platform::legacydb::LegacyDatabase::Open(dir.Path(), database), platform::legacydb::kOk);
    std::string message;
    int rc = ReadSingleTablePatients(*database, 12, [](LayoutPatient&) { return true; }, message);
    EXPECT_NE(rc, platform::legacydb::kOk);
    EXPECT_NE(message.find("[LOGBOOK.DB]"), std::string::npos) << message;
}

} // namespace
} // namespace VelKjfConv
