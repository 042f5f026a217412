/*
 * Checks how CheckTables judges a folder of Paradox tables. Each case fills a temporary folder,
 * mostly by writing a good table with GoodTable and then damaging chosen bytes with Patch or
 * cutting the file. The one test body runs the check and compares the tables looked at, the text
 * numbers of the problems and part of the first message. A bystander file proves that the check
 * leaves other files as they were.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "TableCheck.h"
#include "platform/legacydb/EngineCodes.h"
#include "platform/legacydb/ParadoxFile.h"
#include "testing/TempDir.h"

namespace VelKjfConv {
namespace {

using beacon::testing::TempDir;
using namespace platform::legacydb;

// Two fields and two rows are enough for the cases below: they rely on the row count of 2 and on
// NAME being the second field with size 20.
void GoodTable(const TempDir& dir, const std::string& file, const std::string&) {
    ParadoxTable table;
    table.fields = {MakeField("ID", ParadoxType::Long), MakeField("NAME", ParadoxType::Alpha, 20)};
    table.rows = {{std::int64_t{1}, std::string("a")}, {std::int64_t{2}, std::string("b")}};
    std::string message;
    // A failure here ends only this helper, so the case would still run its remaining steps and
    // report further failures.
    ASSERT_EQ(WriteParadoxTable(dir.File(file), table, message), kOk) << message;
}

// Changes the bytes of a written table in place.
void Patch(const TempDir& dir, const std::string& file, std::size_t at, std::string bytes) {
    // The whole file is read, changed in memory and written back. As many bytes are replaced as
    // are put in, so the file keeps its length while the patch ends inside it; a start past the
    // end makes replace throw.
    std::string content = beacon::testing::ReadFile(dir.File(file));
    content.replace(at, bytes.size(), bytes);
    dir.WriteFile(file, content);
}

// One folder to build and the outcome expected for it. An empty texts list means that the check
// must pass.
struct CheckCase {
    const char* name;
    std::function<void(const TempDir&)> make;
    // Names in the order CheckTables reports them, PATIENT first and PAT_DC last. A table that is
    // absent from the folder is absent here too.
    std::vector<std::string> checked;
    std::vector<int> texts;        // texts of the problems, in table order
    // An empty string leaves the message unchecked.
    const char* firstMessagePart;  // part of the first problem's message
};

class TableCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(TableCheckTest, ChecksTheFourTablesOnly) {
    const CheckCase& c = GetParam();
    TempDir dir;
    // The content is no table at all, so the expected results would change if the check took in
    // more than its four names.
    dir.WriteFile("BACKUP.DB", "not touched");
    c.make(dir);
    TableCheckResult result = CheckTables(dir.Path());
    EXPECT_EQ(result.checked, c.checked);
    std::vector<int> texts;
    for (const TableProblem& problem : result.problems) texts.push_back(problem.text);
    EXPECT_EQ(texts, c.texts);
    // A folder in which no table was checked passes as well, as the case with the lower-case name
    // shows.
    EXPECT_EQ(result.Passed(), c.texts.empty());
    // front() needs at least one problem, so the list is tested before the message is looked at.
    if (!result.problems.empty() && *c.firstMessagePart) {
        EXPECT_NE(result.problems.front().message.find(c.firstMessagePart), std::string::npos)
            << result.problems.front().message;
    }
    // Nothing is deleted, other files stay as they were.
    EXPECT_TRUE(std::filesystem::exists(dir.File("BACKUP.DB")));
    EXPECT_EQ(beacon::testing::ReadFile(dir.File("BACKUP.DB")), "not touched");
}

INSTANTIATE_TEST_SUITE_P(Cases, TableCheckTest, ::testing::Values(
    CheckCase{"only_patient",
              [](const TempDir& d) { GoodTable(d, "PATIENT.DB", "PATIENT"); },
              {"PATIENT.DB"}, {}, ""},
    CheckCase{"all_four_good",
              [](const TempDir& d) {
                  GoodTable(d, "PATIENT.DB", "PATIENT");
                  GoodTable(d, "LOGBOOK.DB", "LOGBOOK");
                  GoodTable(d, "PAT_CA.DB", "PAT_CA");
                  GoodTable(d, "PAT_DC.DB", "PAT_DC");
              },
              {"PATIENT.DB", "LOGBOOK.DB", "PAT_CA.DB", "PAT_DC.DB"}, {}, ""},
    CheckCase{"lower_case_name_not_checked",
              [](const TempDir& d) { d.WriteFile("patient.db", "garbage that is no database at all............"); },
              {}, {}, ""},
    CheckCase{"damaged_file_does_not_stop_the_others",
              [](const TempDir& d) {
                  // 4096 equal bytes form no valid header. The good LOGBOOK beside it must still
                  // appear in the checked list.
                  d.WriteFile("PATIENT.DB", std::string(4096, 'x'));
                  GoodTable(d, "LOGBOOK.DB", "LOGBOOK");
              },
              {"PATIENT.DB", "LOGBOOK.DB"}, {21}, "not a database"},
    // The header's record count (bytes 6 to 9) no longer matches the blocks.
    CheckCase{"record_count_against_the_blocks",
              [](const TempDir& d) {
                  GoodTable(d, "PATIENT.DB", "PATIENT");
                  // GoodTable wrote two rows, so the low byte of the count goes from 2 to 3 and
                  // promises a row that no block holds.
                  Patch(d, "PATIENT.DB", 6, std::string("\x03", 1));
              },
              {"PATIENT.DB"}, {21}, "not a database"},
    // The first data block links to itself (bytes 0 and 1 of the block).
    CheckCase{"block_chain_that_loops",
              [](const TempDir& d) {
                  GoodTable(d, "LOGBOOK.DB", "LOGBOOK");
                  // The first block starts at 0x800 and the link is a little-endian number, so the
                  // bytes 01 00 name block 1, the block itself. The length 2 is given because the
                  // zero byte would otherwise end the string.
                  Patch(d, "LOGBOOK.DB", 0x800, std::string("\x01\x00", 2));
              },
              {"LOGBOOK.DB"}, {21}, "not a database"},
    CheckCase{"table_cut_inside_its_blocks",
              [](const TempDir& d) {
                  GoodTable(d, "PAT_CA.DB", "PAT_CA");
                  // 0x900 is 256 bytes past the start of the first block at 0x800, so the header
                  // stays whole and the block is cut.
                  std::filesystem::resize_file(d.File("PAT_CA.DB"), 0x900);
              },
              {"PAT_CA.DB"}, {21}, "not a database"},
    // A whole table whose second field is a BCD field: its fields cannot be described.
    CheckCase{"field_of_a_type_not_read",
              [](const TempDir& d) {
                  GoodTable(d, "PATIENT.DB", "PATIENT");
                  // Each field takes two bytes from 0x78 on, type and then size, so adding 2
                  // reaches NAME. Its size byte 0x14 is still 20 and only the type changes, which
                  // gives problem 53 where the damaged tables give 21.
                  Patch(d, "PATIENT.DB", 0x78 + 2, std::string("\x17\x14", 2));
              },
              {"PATIENT.DB"}, {53}, ""}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace VelKjfConv
