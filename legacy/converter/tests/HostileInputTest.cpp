// Input folders as a damaged or hostile older installation could leave them:
// each run must refuse or pass over what it cannot take, say so, and never
// write one patient's data under another or a value it could not read.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "ConversionRun.h"
#include "KjfDump.h"
#include "QuietSinks.h"
#include "VelKjfFile/KjfFileReader.h"
#include "legacy/testing/ConverterInputFixture.h"
#include "legacy/testing/TableFileSql.h"
#include "platform/legacydb/EngineCodes.h"
#include "platform/legacydb/ParadoxFile.h"
#include "platform/storage/WriteFaults.h"
#include "platform/sys/Clock.h"
#include "testing/TempDir.h"

namespace VelKjfConv::testing {
namespace {

using beacon::testing::TempDir;
using legacy::testing::SplitRow;

void Sql(const std::string& file, const std::string& sql) { legacy::testing::ExecTableFile(file, sql); }

// Rewrites a table with its description changed by `change`.
void Reshape(const std::string& file, const std::function<void(platform::legacydb::ParadoxTable&)>& change) {
    platform::legacydb::ParadoxTable table;
    std::string message;
    ASSERT_EQ(platform::legacydb::ReadParadoxTable(file, table, message), platform::legacydb::kOk) << message;
    change(table);
    ASSERT_EQ(platform::legacydb::WriteParadoxTable(file, table, message), platform::legacydb::kOk) << message;
}

// Drops the field `name` with its values.
void DropField(const std::string& file, const std::string& name) {
    Reshape(file, [&](platform::legacydb::ParadoxTable& table) {
        for (std::size_t i = 0; i < table.fields.size(); ++i) {
            if (table.fields[i].name != name) continue;
            table.fields.erase(table.fields.begin() + static_cast<std::ptrdiff_t>(i));
            for (auto& row : table.rows) row.erase(row.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    });
}

// Replaces the one place of `from` in `file` by `to`.
void Patch(const std::string& file, const std::string& from, const std::string& to) {
    std::string bytes = beacon::testing::ReadFile(file);
    const std::size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(bytes.find(from, at + 1), std::string::npos);
    bytes.replace(at, from.size(), to);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The bytes of a date field holding `day` (0001-01-01 is day 1).
std::string DayBytes(std::uint32_t day) {
    const std::uint32_t raw = day ^ 0x80000000u;
    return {static_cast<char>(raw >> 24), static_cast<char>(raw >> 16), static_cast<char>(raw >> 8),
            static_cast<char>(raw)};
}
constexpr std::uint32_t kDay20111111 = 734452;
constexpr std::uint32_t kDay00500301 = 17957;

// The bytes of a number field holding `value`.
std::string NumberBytes(double value) {
    std::uint64_t raw = 0;
    std::memcpy(&raw, &value, sizeof raw);
    raw = raw >> 63 ? ~raw : raw | (1ULL << 63);
    std::string bytes(8, '\0');
    for (int i = 7; i >= 0; --i, raw >>= 8) bytes[static_cast<std::size_t>(i)] = static_cast<char>(raw);
    return bytes;
}

// The LOGBOOK.DB row dated 2011-11-11 moved to 0050-03-01, a day the table
// engine does not write.
void DateBeforeTheYear100(const std::string& input) {
    Patch(input + "/LOGBOOK.DB", DayBytes(kDay20111111), DayBytes(kDay00500301));
}

// The blood glucose of LOGBOOK.DB (field 3) made a number field, and its
// reading 777 one that holds no number (NaN).
void ReadingThatIsNoNumber(const std::string& input) {
    Reshape(input + "/LOGBOOK.DB",
            [](platform::legacydb::ParadoxTable& table) {
                table.fields[3] = platform::legacydb::MakeField("BG", platform::legacydb::ParadoxType::Number);
            });
    Patch(input + "/LOGBOOK.DB", NumberBytes(777), std::string("\xFF\xF8\0\0\0\0\0\0", 8));
}

// LOGBOOK.DB given a memo field (field 4) whose first text lies in the memo file.
void LogbookWithMemo(const std::string& input) {
    Reshape(input + "/LOGBOOK.DB", [](platform::legacydb::ParadoxTable& table) {
        table.fields[4] = platform::legacydb::MakeField("NOTE", platform::legacydb::ParadoxType::Memo, 15);
        table.rows[0][4] = std::string("a note longer than its leader");
    });
}

void OneLogbookRow(const std::string& input) {
    legacy::testing::WriteSingleTableLayout(input, {{1, "Jane Doe", 55, 80, 180, {}}},
                                            {{1, "2025-05-05", 720, 101, std::nullopt, 6.0, 0}});
}

std::string PatLine(std::map<int, std::string> tokens) {
    std::string line;
    for (int n = 1; n <= tokens.rbegin()->first; ++n) line += (n > 1 ? "\t" : "") + (tokens.count(n) ? tokens[n] : "");
    return line;
}

struct HostileCase {
    const char* name;
    std::function<void(const std::string& input)> make;
    RunOutcome outcome;
    std::vector<std::string> messages; // starts of the messages shown
    std::vector<std::string> inLog;    // starts of lines the log must hold
    std::vector<std::string> inFile;   // parts of the file's dump
    std::vector<std::string> notInFile;
};

class HostileInputTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileInputTest, RefusesOrPassesOverAndSaysSo) {
    const HostileCase& c = GetParam();
    TempDir dir;
    const std::string input = dir.File("in"), output = dir.File("out");
    std::filesystem::create_directories(input);
    std::filesystem::create_directories(output);
    c.make(input);
    SYSTEMTIME day{};
    day.wYear = 2026, day.wMonth = 12, day.wDay = 12, day.wHour = 10;
    platform::sys::ScopedClock clock(day);
    std::vector<std::string> messages, log;
    ConversionRun run(QuietSinks([&](const std::string& m) { messages.push_back(m); },
                                 [&](const std::string& line) { log.push_back(line); }));
    EXPECT_EQ(run.Run(input, output, 12, 0x0409), c.outcome);
    ASSERT_EQ(messages.size(), c.messages.size()) << (messages.empty() ? "" : messages[0]);
    for (std::size_t i = 0; i < messages.size(); ++i) EXPECT_EQ(messages[i].rfind(c.messages[i], 0), 0u) << messages[i];
    for (const std::string& wanted : c.inLog) {
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(wanted, 0) == 0; }))
            << "no log line " << wanted;
    }
    const std::string file = output + "/Dec_12.KJF";
    if (c.inFile.empty() && c.notInFile.empty()) {
        // Neither the file nor a temporary one.
        EXPECT_TRUE(std::filesystem::is_empty(output));
        return;
    }
    const std::string dump = DumpExchangeFile(file);
    for (const std::string& part : c.inFile) EXPECT_NE(dump.find(part), std::string::npos) << part << "\n" << dump;
    for (const std::string& part : c.notInFile) EXPECT_EQ(dump.find(part), std::string::npos) << part << "\n" << dump;
}

// Copies of a good logbook table cut short or with one field of its header
// or block chain changed: each run refuses the folder with text 21, names
// the table in its log and writes no exchange file.
TEST(DamagedTableTest, EachDamagedLogbookIsRefusedAndNamed) {
    TempDir good;
    std::vector<legacy::testing::SingleTableLogbookRow> rows;
    for (int i = 0; i < 200; ++i) rows.push_back({1, "2025-05-05", i, 101, std::nullopt, 6.0, 0});
    legacy::testing::WriteSingleTableLayout(good.Path(), {{1, "Jane Doe", 55, 80, 180, {}}}, rows);
    const std::string table = beacon::testing::ReadFile(good.File("LOGBOOK.DB"));
    const std::size_t block1 = 0x800, block2 = 0x800 + 4096;
    auto put = [](std::size_t at, std::string bytes) {
        return [at, bytes](std::string& t) { t.replace(at, bytes.size(), bytes); };
    };
    auto cut = [](std::size_t size) { return [size](std::string& t) { t.resize(size); }; };
    const std::vector<std::function<void(std::string&)>> damages = {
        cut(0), cut(50), cut(100), cut(0x78), cut(0x200), cut(block1 + 10), cut(block2 + 100), cut(table.size() - 1),
        put(0, std::string("\0\0", 2)), // record size zero
        put(0, "\xFF\x7F"), // record size beyond a block
        put(0, std::string("\x2F\x00", 2)), // record size not the fields'
        put(2, std::string("\x00\xF0", 2)), // header size past the end
        put(4, "\x09"), // no data table
        put(5, std::string("\0", 1)), // block size zero
        put(6, "\xFF"), // record count
        put(0x0C, "\xFF\xFF"), // more blocks than the file
        put(0x0E, std::string("\x09\x00", 2)), // first block past the end
        put(0x21, std::string("\x07\x00", 2)), // one field less
        put(0x21, std::string("\x09\x00", 2)), // one field more
        put(0x39, "\x63"), // unknown version
        put(0x78, "\x42"), // a field type no table has
        put(block1, std::string("\x01\x00", 2)), // the first block links to itself
        put(block2, std::string("\x01\x00", 2)), // the second links back
        put(block1, std::string("\x00\x40", 2)), // a link past the end
        put(block1 + 2, std::string("\x05\x00", 2)), // a back link that disagrees
        put(block1 + 4, "\xF0\x7F"), // more records than the block holds
    };
    ASSERT_GE(damages.size(), 20u);
    for (std::size_t i = 0; i < damages.size(); ++i) {
        SCOPED_TRACE("damage " + std::to_string(i));
        TempDir dir;
        const std::string input = dir.File("in"), output = dir.File("out");
        std::filesystem::create_directories(output);
        std::filesystem::copy(good.Path(), input);
        std::string damaged = table;
        damages[i](damaged);
        dir.WriteFile("in/LOGBOOK.DB", damaged);
        std::vector<std::string> messages, log;
        ConversionRun run(QuietSinks([&](const std::string& m) { messages.push_back(m); },
                                     [&](const std::string& line) { log.push_back(line); }));
        EXPECT_EQ(run.Run(input, output, 12, 0x0409), RunOutcome::Failed);
        EXPECT_EQ(messages, std::vector<std::string>{"text 21"});
        EXPECT_TRUE(std::find(log.begin(), log.end(),
                              "table check: LOGBOOK.DB failed (text 21: file is not a database [LOGBOOK.DB])") != log.end());
        EXPECT_TRUE(std::filesystem::is_empty(output));
        EXPECT_EQ(beacon::testing::ReadFile(dir.File("in/LOGBOOK.DB")), damaged);
    }
}

void TwoPatients(const std::string& input, long long secondId) {
    legacy::testing::WriteSingleTableLayout(input, {{1, "Jane Doe", 55, 80, 180, {}}, {1, "Eve Hostile", 1, 2, 3, {}}},
                                            {{1, "2025-05-05", 720, 101, std::nullopt, 6.0, 0}});
    // A four-byte field cannot hold every ID: the hostile table keeps its IDs in a number field.
    Reshape(input + "/PATIENT.DB", [&](platform::legacydb::ParadoxTable& table) {
        table.fields[0] = platform::legacydb::MakeField("ID", platform::legacydb::ParadoxType::Number);
        table.rows[1][0] = static_cast<double>(secondId);
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileInputTest, ::testing::Values(
    // An ID beyond 32 bits must not take patient 1's logbook as its own.
    HostileCase{"patient_id_beyond_32_bits", [](const std::string& in) { TwoPatients(in, 4294967297LL); },
                RunOutcome::Written, {}, {"passed over: PATIENT.DB patient 4294967297: the patient ID does not fit the exchange file"},
                {"patients 1\n", "last \"Doe\""}, {"Hostile"}},
    HostileCase{"negative_patient_id_is_a_patient_of_its_own", [](const std::string& in) { TwoPatients(in, -5); },
                RunOutcome::Written, {}, {}, {"patients 2\n", "id -5 pid"}, {}},
    HostileCase{"logbook_with_seven_fields",
                [](const std::string& in) {
                    legacy::testing::WriteSingleTableLayout(in, {{1, "Jane Doe", 55, 80, 180, {}}}, {});
                    DropField(in + "/LOGBOOK.DB", "CODE");
                },
                RunOutcome::Failed, {"text 53"}, {"run: ended, the tables are neither"}, {}, {}},
    // A table the check passes but the engine cannot open (rows repeating
    // the patient ID the table promises): its message with the table's
    // name, and a log that says so rather than blaming the layout.
    HostileCase{"patient_ids_repeated", [](const std::string& in) { TwoPatients(in, 1); }, RunOutcome::Failed,
                {"file is not a database [PATIENT.DB]"},
                {"run: a table cannot be opened: file is not a database [PATIENT.DB]",
                 "run: ended, a table cannot be opened, nothing written"},
                {}, {}},
    HostileCase{"targets_table_with_too_few_fields",
                [](const std::string& in) {
                    legacy::testing::WriteSplitLayout(in, {SplitRow{"1", "P", "Doe", "Jane", {}, {}}}, {},
                                                      std::vector<SplitRow>{}, std::nullopt);
                    DropField(in + "/PAT_CA.DB", "F29");
                },
                RunOutcome::Failed, {"text 53"}, {}, {}, {}},
    HostileCase{"empty_patient_file",
                [](const std::string& in) {
                    legacy::testing::WriteSingleTableLayout(in, {}, {});
                    std::filesystem::resize_file(in + "/PATIENT.DB", 0);
                },
                RunOutcome::Failed, {"text 21"}, {}, {}, {}},
    HostileCase{"garbage_patient_file",
                [](const std::string& in) {
                    legacy::testing::WriteSingleTableLayout(in, {}, {});
                    std::filesystem::resize_file(in + "/PATIENT.DB", 0);
                    std::ofstream(in + "/PATIENT.DB", std::ios::binary) << std::string(5000, '\x7f');
                },
                RunOutcome::Failed, {"text 21"}, {"run: ended, table check failed"}, {}, {}},
    // The rows are read from the table's own blocks: a primary index that
    // lost sight of rows added behind its back does not hide them.
    HostileCase{"stale_index_does_not_hide_rows",
                [](const std::string& in) {
                    legacy::testing::WriteSingleTableLayout(in, {{1, "Jane Doe", 55, 80, 180, {}}},
                                                            {{1, "2025-05-05", 720, 101, std::nullopt, 6.0, 0}});
                    std::ofstream(in + "/LOGBOOK.PX", std::ios::binary) << std::string(2048, '\x01');
                    Sql(in + "/LOGBOOK.DB", "INSERT INTO LOGBOOK VALUES (1, '2025-05-06', 60, 102, NULL, 1.0, 1.0, 0)");
                },
                RunOutcome::Written, {}, {}, {"patients 1\n", "bg 101", "bg 102"}, {}},
    HostileCase{"code_and_years_out_of_range",
                [](const std::string& in) {
                    legacy::testing::WriteSingleTableLayout(
                        in, {{1, "Jane Doe", 55, 80, 180, {}}},
                        {{1, "2025-05-05", 720, 101, std::nullopt, 6.0, 123456},
                         {1, "2025-05-06", 720, 102, std::nullopt, 6.0, -1},
                         {1, "2025-05-07", 720, 103, std::nullopt, 6.0, 1120}});
                },
                RunOutcome::Written, {},
                {"passed over: LOGBOOK.DB patient 1 date 2025-05-05 time 720: no valid code",
                 "passed over: LOGBOOK.DB patient 1 date 2025-05-06 time 720: no valid code"},
                {"bg 103"}, {"bg 101", "bg 102"}},
    HostileCase{"split_years_beyond_16_bits",
                [](const std::string& in) {
                    legacy::testing::WriteSplitLayout(
                        in, {SplitRow{"1", "P", "Doe", "Jane", {}, "19700101"}}, {}, std::nullopt,
                        std::vector<SplitRow>{SplitRow{"1", "1", "1", {}, {}, {}, {}, {}, {}, "1", "99999", "70000"}});
                },
                RunOutcome::Written, {}, {"passed over: PAT_DC.DB patient 1 field 10"},
                {"since -1 insulin since -1"}, {"since -31"}},
    // Codes and years that are no number (texts, or number fields holding
    // NaN) stay unknown and are logged, never read as the list's first code
    // (248, male) or as the year 0.
    HostileCase{"split_details_that_are_no_numbers",
                [](const std::string& in) {
                    legacy::testing::WriteSplitLayout(
                        in, {SplitRow{"1", "P", "Doe", "Jane", {}, "19700101"}}, {}, std::nullopt,
                        std::vector<SplitRow>{SplitRow{"1", "abc", "1", {}, {}, {}, {}, {}, {}, "NaN", "x", "1990"}});
                },
                RunOutcome::Written, {},
                {"passed over: PAT_DC.DB patient 1 field 1: the code abc is no number, 0 written",
                 "passed over: PAT_DC.DB patient 1 field 9: the code NaN is no number, 0 written",
                 "passed over: PAT_DC.DB patient 1 field 10: the year x is no number"},
                {"gender 0 ethnic 211 type 0 since -1 insulin since 1990"}, {}},
    // A device number wider than 32 bits wrapped to another meter's (4294967297 became 1).
    HostileCase{"split_device_numbers_that_cannot_be_stored",
                [](const std::string& in) {
                    SplitRow wide{"1", "55", "70", "160"}, word{"2", "55", "70", "160"};
                    wide.resize(30);
                    word.resize(30);
                    wide[29] = "4294967297";
                    word[29] = "abc";
                    legacy::testing::WriteSplitLayout(
                        in,
                        {SplitRow{"1", "P", "Doe", "Jane", {}, "19700101"},
                         SplitRow{"2", "Q", "Roe", "Rita", {}, "19700101"}},
                        {}, std::vector<SplitRow>{wide, word}, std::nullopt);
                },
                RunOutcome::Written, {},
                {"passed over: PAT_CA.DB patient 1 field 29: the device number 4294967297 does not fit the exchange file",
                 "passed over: PAT_CA.DB patient 2 field 29: the device number abc is no number"},
                {"patients 2\n", "meters 0/-1/-1"}, {"meters 1/"}},
    HostileCase{"text_file_values_that_are_no_numbers",
                [](const std::string& in) {
                    legacy::testing::WritePatname(in, 1, {{"A", "Eve"}});
                    legacy::testing::WritePatFile(
                        in + "/Data/A/A.pat", {},
                        {PatLine({{1, "1"}, {2, "03/15/2025"}, {3, "8:05"}, {4, "0"}, {6, "nan"}}),
                         PatLine({{1, "1"}, {2, "03/15/2025"}, {3, "8:06"}, {4, "6"}, {20, "inf"}}),
                         PatLine({{1, "1"}, {2, "03/15/2025"}, {3, "8:07"}, {4, "4"}, {25, "2147483647"}, {26, "-4000"}}),
                         PatLine({{1, "1"}, {2, "03/15/2025"}, {3, "8:08"}, {4, "0"}, {6, "97"}})});
                },
                RunOutcome::Written, {},
                {"passed over: Data/A/A.pat line 8: the blood glucose nan is no number",
                 "passed over: Data/A/A.pat line 9: the HbA1c inf is no number",
                 "passed over: Data/A/A.pat line 10: no valid event"},
                {"bg 97", "measurements 0"}, {"nan", "inf", "events 21"}},
    // Values no 4-byte float holds, and readings that are no number: passed
    // over and logged by table, patient ID, date and time, never written as
    // infinity or as a zero reading.
    HostileCase{"split_values_that_cannot_be_stored",
                [](const std::string& in) {
                    legacy::testing::WriteSplitLayout(
                        in, {SplitRow{"1", "P", "Doe", "Jane", {}, "19700101"}},
                        {SplitRow{"1", "20250505", "080000", "abc", {}, {}, {}, "00000"},
                         SplitRow{"1", "20250505", "090000", "1e39", {}, {}, {}, "00000"},
                         SplitRow{"1", "20250505", "100000", "98", "1e39", {}, {}, "00000"},
                         SplitRow{"1", "20250505", "110000", "97", "2", {}, {}, "00000"}},
                        std::vector<SplitRow>{SplitRow{"1", "1e39", "70", "160"}}, std::nullopt);
                },
                RunOutcome::Written, {},
                {"passed over: LOGBOOK.DB patient 1 date 20250505 time 080000: the blood glucose abc is no number",
                 "passed over: LOGBOOK.DB patient 1 date 20250505 time 090000: the blood glucose 1e39 does not fit",
                 "passed over: LOGBOOK.DB patient 1 date 20250505 time 100000: the dose 1 1e39 does not fit",
                 "passed over: PAT_CA.DB patient 1 field 1: the target 1e39 does not fit a 4-byte float, 0 written"},
                {"logbook 1\n", "bg 97", "hypo 0 low 70 high 160"}, {"inf", "bg 0", "bg 98"}},
    HostileCase{"single_table_values_beyond_a_float",
                [](const std::string& in) {
                    legacy::testing::WriteSingleTableLayout(
                        in, {{1, "Jane Doe", 55, 1e39, 180, {}}},
                        {{1, "2025-05-05", 480, 101, 1e39, std::nullopt, 0},
                         {1, "2025-05-05", 540, 102, 1.0, -1e300, 0},
                         {1, "2025-05-05", 600, 103, 1.0, 2.0, 0}});
                },
                RunOutcome::Written, {},
                {"passed over: LOGBOOK.DB patient 1 date 2025-05-05 time 480: the dose 1 1e+39 does not fit",
                 "passed over: LOGBOOK.DB patient 1 date 2025-05-05 time 540: the dose 2 -1e+300 does not fit",
                 "passed over: PATIENT.DB patient 1 field 3: the target 1e+39 does not fit a 4-byte float, 0 written"},
                {"logbook 1\n", "bg 103", "hypo 55 low 0 high 180"}, {"inf", "bg 101", "bg 102"}},
    HostileCase{"text_file_values_beyond_a_float",
                [](const std::string& in) {
                    legacy::testing::WritePatname(in, 1, {{"A", "Eve"}});
                    legacy::testing::PatFileHeader header;
                    header.high = "1e39";
                    legacy::testing::WritePatFile(
                        in + "/Data/A/A.pat", header,
                        {PatLine({{1, "1"}, {2, "03/15/2025"}, {3, "8:05"}, {4, "0"}, {6, "1e39"}}),
                         PatLine({{1, "1"}, {2, "03/15/2025"}, {3, "8:06"}, {4, "1"}, {12, "1e39"}}),
                         PatLine({{1, "1"}, {2, "03/15/2025"}, {3, "8:07"}, {4, "6"}, {20, "1e39"}}),
                         PatLine({{1, "1"}, {2, "03/15/2025"}, {3, "8:08"}, {4, "0"}, {6, "97"}})});
                },
                RunOutcome::Written, {},
                {"passed over: Data/A/A.pat line 4: the target 1e39 does not fit a 4-byte float, 0 written",
                 "passed over: Data/A/A.pat line 8: the blood glucose 1e39 does not fit",
                 "passed over: Data/A/A.pat line 9: the dose 1 1e39 does not fit",
                 "passed over: Data/A/A.pat line 10: the HbA1c 1e39 does not fit"},
                {"logbook 1\n", "bg 97", "high 0", "measurements 0"}, {"inf", "080500", "080600"}},
    // A value the table engine does not write makes only its own row
    // unreadable: the row is passed over and logged, the rest converted.
    HostileCase{"single_table_date_before_the_year_100",
                [](const std::string& in) {
                    legacy::testing::WriteSingleTableLayout(in, {{1, "Jane Doe", 55, 80, 180, {}}},
                                                            {{1, "2025-05-05", 480, 101, std::nullopt, 6.0, 0},
                                                             {1, "2011-11-11", 540, 102, std::nullopt, 6.0, 0},
                                                             {1, "2025-05-06", 600, 103, std::nullopt, 6.0, 0}});
                    DateBeforeTheYear100(in);
                },
                RunOutcome::Written, {}, {"passed over: LOGBOOK.DB patient 1 date 0050-03-01 time 540: no valid date"},
                {"logbook 2\n", "bg 101", "bg 103"}, {"bg 102"}},
    HostileCase{"split_date_before_the_year_100",
                [](const std::string& in) {
                    legacy::testing::WriteSplitLayout(in, {SplitRow{"1", "P", "Doe", "Jane", {}, "00991231"}},
                                                      {SplitRow{"1", "00500301", "080000", "102", {}, {}, {}, "00000"},
                                                       SplitRow{"1", "20250505", "090000", "103", {}, {}, {}, "00000"}},
                                                      std::nullopt, std::nullopt);
                },
                RunOutcome::Written, {},
                {"passed over: PATIENT.DB patient 1 birth date: no valid date, 19000101 written",
                 "passed over: LOGBOOK.DB patient 1 date 00500301 time 080000: no valid date"},
                {"logbook 1\n", "born 19000101", "bg 103"}, {"bg 102"}},
    // A reading stored as NaN is no reading of 0.
    HostileCase{"single_table_reading_that_is_no_number",
                [](const std::string& in) {
                    legacy::testing::WriteSingleTableLayout(in, {{1, "Jane Doe", 55, 80, 180, {}}},
                                                            {{1, "2025-05-05", 480, 101, std::nullopt, 6.0, 0},
                                                             {1, "2025-05-05", 540, 777, std::nullopt, 6.0, 0}});
                    ReadingThatIsNoNumber(in);
                },
                RunOutcome::Written, {},
                {"passed over: LOGBOOK.DB patient 1 date 2025-05-05 time 540: the blood glucose NaN is no number"},
                {"logbook 1\n", "bg 101"}, {"bg 0", "bg 777"}},
    // Damage the table check must find, so that the run refuses the folder
    // with text 21 naming the table, writes no file and leaves no
    // temporary one: two fields of one name, a damaged memo block, a memo
    // file larger than its pointers reach (a sparse file).
    HostileCase{"logbook_with_two_fields_of_one_name",
                [](const std::string& in) {
                    OneLogbookRow(in);
                    Patch(in + "/LOGBOOK.DB", std::string("F4\0", 3), std::string("BG\0", 3));
                },
                RunOutcome::Failed, {"text 21"}, {"table check: LOGBOOK.DB failed (text 21: file is not a database [LOGBOOK.DB])"}, {},
                {}},
    HostileCase{"logbook_with_a_damaged_memo_block",
                [](const std::string& in) {
                    OneLogbookRow(in);
                    LogbookWithMemo(in);
                    std::string memo = beacon::testing::ReadFile(in + "/LOGBOOK.MB");
                    memo[4096] = 9;
                    std::ofstream(in + "/LOGBOOK.MB", std::ios::binary | std::ios::trunc) << memo;
                },
                RunOutcome::Failed, {"text 21"}, {"table check: LOGBOOK.DB failed (text 21: file is not a database [LOGBOOK.DB])"}, {},
                {}},
    // Bytes after the blocks the header counts (a sparse tail of 3 GiB) are
    // left unread: the rows convert.
    HostileCase{"logbook_stretched_to_3_GiB",
                [](const std::string& in) {
                    OneLogbookRow(in);
                    std::filesystem::resize_file(in + "/LOGBOOK.DB", 3ULL << 30);
                },
                RunOutcome::Written, {}, {}, {"patients 1\n", "bg 101"}, {}},
    HostileCase{"logbook_memo_stretched_to_5_GiB",
                [](const std::string& in) {
                    OneLogbookRow(in);
                    LogbookWithMemo(in);
                    std::filesystem::resize_file(in + "/LOGBOOK.MB", 5ULL << 30);
                },
                RunOutcome::Failed, {"text 21"}, {"table check: LOGBOOK.DB failed (text 21: file is not a database [LOGBOOK.DB])"}, {},
                {}},
    // A file name cannot add a line of its own to the log.
    HostileCase{"file_name_with_a_line_break",
                [](const std::string& in) {
                    legacy::testing::WritePatname(in, 1, {{"A", "Eve"}});
                    legacy::testing::WritePatFile(in + "/Data/A/B\nrun: end, 9 patients written.pat", {},
                                                  {PatLine({{1, "1"}, {2, "02/30/2025"}, {3, "8:05"}, {4, "0"}})});
                },
                RunOutcome::Written, {},
                {"passed over: Data/A/B\\x0arun: end, 9 patients written.pat line 8: no valid date"},
                {"patients 1\n"}, {}}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// Every file of `folder` and below with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        files[entry.path().string()] = entry.is_regular_file() ? beacon::testing::ReadFile(entry.path().string()) : "";
    return files;
}

// A folder of each database layout holding a row dated before the year 100,
// a reading that is no number, a protected table and a logbook in a sort
// order other than the engine's: every other row converts, the two rows
// are logged, and the folder stays byte for byte as it was.
TEST(HostileInputTest, BadRowsOfAReadOnlyFolderArePassedOverAndLogged) {
    const struct {
        const char* name;
        std::function<void(const std::string& input)> make;
        std::vector<std::string> inLog;
    } cases[] = {
        {"single_table",
         [](const std::string& in) {
             legacy::testing::WriteSingleTableLayout(in, {{1, "Jane Doe", 55, 80, 180, {}}},
                                                     {{1, "2025-05-05", 480, 101, std::nullopt, 6.0, 0},
                                                      {1, "2011-11-11", 540, 102, std::nullopt, 6.0, 0},
                                                      {1, "2025-05-05", 600, 777, std::nullopt, 6.0, 0},
                                                      {1, "2025-05-05", 660, 104, std::nullopt, 6.0, 0}});
             Reshape(in + "/PATIENT.DB", [](platform::legacydb::ParadoxTable& table) {
                 table.encryption = platform::legacydb::ParadoxPasswordWord("geheim");
             });
         },
         {"passed over: LOGBOOK.DB patient 1 date 0050-03-01 time 540: no valid date",
          "passed over: LOGBOOK.DB patient 1 date 2025-05-05 time 600: the blood glucose NaN is no number"}},
        {"split",
         [](const std::string& in) {
             legacy::testing::WriteSplitLayout(in, {SplitRow{"1", "P", "Doe", "Jane", {}, "19700101"}},
                                               {SplitRow{"1", "20250505", "080000", "101", {}, {}, {}, "00000"},
                                                SplitRow{"1", "00500301", "090000", "102", {}, {}, {}, "00000"},
                                                SplitRow{"1", "20250505", "100000", "777", {}, {}, {}, "00000"},
                                                SplitRow{"1", "20250505", "110000", "104", {}, {}, {}, "00000"}},
                                               std::vector<SplitRow>{SplitRow{"1", "55", "70", "160"}}, std::nullopt);
             Reshape(in + "/PAT_CA.DB", [](platform::legacydb::ParadoxTable& table) {
                 table.encryption = platform::legacydb::ParadoxPasswordWord("geheim");
             });
         },
         {"passed over: LOGBOOK.DB patient 1 date 00500301 time 090000: no valid date",
          "passed over: LOGBOOK.DB patient 1 date 20250505 time 100000: the blood glucose NaN is no number"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string input = dir.File("in"), output = dir.File("out");
        std::filesystem::create_directories(output);
        c.make(input);
        ReadingThatIsNoNumber(input);
        if (std::string(c.name) == "single_table") DateBeforeTheYear100(input);
        std::string logbook = beacon::testing::ReadFile(input + "/LOGBOOK.DB");
        logbook[0x29] = '\xB7'; // an international sort order
        std::ofstream(input + "/LOGBOOK.DB", std::ios::binary | std::ios::trunc) << logbook;
        const std::map<std::string, std::string> before = Snapshot(input);

        SYSTEMTIME day{};
        day.wYear = 2026, day.wMonth = 12, day.wDay = 12;
        platform::sys::ScopedClock clock(day);
        std::vector<std::string> messages, log;
        ConversionRun run(QuietSinks([&](const std::string& m) { messages.push_back(m); },
                                     [&](const std::string& line) { log.push_back(line); }));
        EXPECT_EQ(run.Run(input, output, 12, 0x0409), RunOutcome::Written);
        EXPECT_TRUE(messages.empty()) << messages.front();
        for (const std::string& wanted : c.inLog)
            EXPECT_TRUE(std::find(log.begin(), log.end(), wanted) != log.end()) << "no log line " << wanted;
        const std::string dump = DumpExchangeFile(output + "/Dec_12.KJF");
        for (const char* part : {"patients 1\n", "logbook 2\n", "bg 101", "bg 104", "hypo 55 "})
            EXPECT_NE(dump.find(part), std::string::npos) << part << "\n" << dump;
        for (const char* part : {"bg 0 ", "bg 102", "bg 777"})
            EXPECT_EQ(dump.find(part), std::string::npos) << part << "\n" << dump;
        EXPECT_EQ(Snapshot(input), before);
    }
}

// A disk that fills up at the logbook and stays full: the logbook's text,
// then the file cannot be closed, and an earlier file of the name stays.
TEST(HostileInputTest, AFullDiskKeepsTheEarlierFile) {
    TempDir dir;
    const std::string input = dir.File("in"), output = dir.File("out");
    legacy::testing::WriteSingleTableLayout(input, {{1, "Jane Doe", 55, 80, 180, {}}},
                                            {{1, "2025-05-05", 720, 101, std::nullopt, 6.0, 0}});
    std::filesystem::create_directories(output);
    { std::ofstream(output + "/Dec_12.KJF") << "old"; }
    SYSTEMTIME day{};
    day.wYear = 2026, day.wMonth = 12, day.wDay = 12;
    platform::sys::ScopedClock clock(day);
    bool full = false;
    platform::storage::ScopedWriteFault fault([&](platform::storage::WriteStep step, const std::string& element) {
        if (step == platform::storage::WriteStep::Write && element == "1/Logbook") full = true;
        return full ? STG_E_MEDIUMFULL : S_OK;
    });
    std::vector<std::string> messages;
    ConversionRun run(QuietSinks([&](const std::string& m) { messages.push_back(m); }));
    EXPECT_EQ(run.Run(input, output, 12, 0x0409), RunOutcome::Failed);
    EXPECT_EQ(messages, (std::vector<std::string>{"text 51", "text 47"}));
    EXPECT_EQ(beacon::testing::ReadFile(output + "/Dec_12.KJF"), "old");
}

} // namespace
} // namespace VelKjfConv::testing
