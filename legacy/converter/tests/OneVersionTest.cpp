// A commit that falls between the reads of a run's tables: the tables are
// read again, so that the run sees versions that stood together.
#include <gtest/gtest.h>

#include "OneVersion.h"
#include "legacy/testing/ConverterInputFixture.h"
#include "platform/legacydb/EngineCodes.h"
#include "testing/TempDir.h"

namespace VelKjfConv {
namespace {

using platform::legacydb::LegacyDatabase;
using platform::legacydb::kOk;

std::int64_t First(LegacyDatabase& database, const char* sql, const char* table) {
    std::unique_ptr<platform::legacydb::Answer> answer;
    EXPECT_EQ(database.Query(sql, {table}, {}, answer), kOk) << database.LastMessage();
    platform::legacydb::Row row;
    return answer && answer->NextRow(row) == kOk ? platform::legacydb::AsInteger(row.at(0)) : -1;
}

TEST(OneVersionTest, ACommitBetweenTheReadsOfTwoTablesReadsThemAgain) {
    beacon::testing::TempDir dir;
    legacy::testing::WriteSingleTableLayout(dir.Path(), {{1, "Jane Doe", 50, 70, 100, {}}},
                                            {{1, "2025-05-05", 480, 100, std::nullopt, std::nullopt, 0}});
    std::unique_ptr<LegacyDatabase> writer, reader;
    ASSERT_EQ(LegacyDatabase::Open(dir.Path(), writer), kOk);
    ASSERT_EQ(LegacyDatabase::Open(dir.Path(), reader, LegacyDatabase::Access::ReadOnly), kOk);
    const char* high = "SELECT CAST(HIGH AS INTEGER) FROM {0}";
    const char* bg = "SELECT BG FROM {0}";

    // The first pass reads PATIENT, then both tables are committed to, then
    // it reads LOGBOOK: a mix no moment of the folder held.
    int passes = 0;
    std::string message;
    ASSERT_EQ(ReadOneVersion(
                  *reader,
                  [&] {
                      First(*reader, high, "PATIENT");
                      if (++passes == 1) {
                          EXPECT_EQ(writer->Execute("UPDATE {0} SET HIGH = 101", {"PATIENT"}, {}), kOk);
                          EXPECT_EQ(writer->Execute("UPDATE {0} SET BG = 101", {"LOGBOOK"}, {}), kOk);
                      }
                      First(*reader, bg, "LOGBOOK");
                      return kOk;
                  },
                  message),
              kOk)
        << message;
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(First(*reader, high, "PATIENT"), 101);
    EXPECT_EQ(First(*reader, bg, "LOGBOOK"), 101);

    // Later commits do not reach the run: it keeps the versions it read.
    ASSERT_EQ(writer->Execute("UPDATE {0} SET BG = 102", {"LOGBOOK"}, {}), kOk);
    EXPECT_EQ(First(*reader, bg, "LOGBOOK"), 101);
}

} // namespace
} // namespace VelKjfConv
