// A table read and written without statements keeps its rows as records,
// without a working copy: every step must end as it ends when a statement
// made the copy first. Each case runs both ways on the same files, and the
// written files, the counts and codes, and the rows read back must agree;
// the files must also be what pxlib reads as a keyed table in key order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/legacydb/EngineCodes.h"
#include "platform/legacydb/LegacyDatabase.h"
#include "platform/legacydb/ParadoxFile.h"
#include "platform/legacydb/tests/RowsText.h"
#include "platform/legacydb/tests/KeyedLogbook.h"
#include "testing/TempDir.h"

namespace platform::legacydb {
namespace {

namespace fs = std::filesystem;

// The tables a case runs on: the logbook, keyed on patient, date and time,
// and a table of marks keyed on a text and a logical (its 12 key bytes
// where the logbook has its own).
enum class Table { Logbook, Marks };

struct Shape {
    const char* name;
    const char* file;
    std::vector<std::string> columns;
    const char* order; // the rows' order for comparing them
};

const Shape& ShapeOf(Table table)
{
    static const Shape logbook{
        "DB000007\\LOGBOOK", "DB000007/LOGBOOK.DB", {"ID", "Dat", "Tim", "BG", "Note", "Name"}, "ID, Dat, Tim, BG"};
    static const Shape marks{"DB000007\\MARKS", "DB000007/MARKS.DB", {"Code", "Done", "Val"}, "Code, Done, Val"};
    return table == Table::Logbook ? logbook : marks;
}

ParadoxTable Marks()
{
    ParadoxTable t;
    t.fields = {MakeField("Code", ParadoxType::Alpha, 11), MakeField("Done", ParadoxType::Logical),
                MakeField("Val", ParadoxType::Long)};
    t.keyFields = 2;
    t.fileType = 0;
    return t;
}

Row Mark(FieldValue code, FieldValue done, std::int64_t value) { return {std::move(code), std::move(done), value}; }

Row Mark(const char* code, std::int64_t done, std::int64_t value)
{
    return Mark(std::string(code), std::int64_t{done}, value);
}

Row Entry(std::int64_t id, FieldValue date, FieldValue time, FieldValue bg, FieldValue note = {})
{
    return {std::int64_t{id}, std::move(date), std::move(time), std::move(bg), std::move(note),
            std::string("Ann")};
}

Row Entry(std::int64_t id, const char* date, const char* time, double bg)
{
    return Entry(id, std::string(date), std::string(time), bg);
}

enum class Do { Insert, Begin, Commit, Rollback, Query };

struct Step {
    Do what;
    std::vector<Row> rows = {};
};

struct Case {
    const char* name;
    bool keyed; // else a file without key, keyed in the copy by the row identity
    std::vector<Row> stored;
    std::vector<Step> steps;
    // A stored row whose date is changed in the file to one the engine does
    // not write (a day of the year 50); -1 for none.
    int damagedDate = -1;
    Table table = Table::Logbook;
    // A stored row whose number the file holds as a zero with its sign
    // (which the engine's writer does not write); -1 for none.
    int negativeZero = -1;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"new rows between and after the stored ones",
     true,
     {Entry(1, "1999-01-01", "08:00:00", 120), Entry(1, "1999-01-02", "08:00:00", 130),
      Entry(2, "1999-01-01", "08:00:00", 99)},
     {{Do::Insert,
       {Entry(1, "1999-01-01", "08:30:00", 121), Entry(1, "1999-01-03", "09:00:00", 5.5),
        Entry(1, "1998-12-31", "23:59:59", 0.1)}}}},
    {"a row repeating a stored key is left out, the rows after it are written",
     true,
     {Entry(1, "1999-01-01", "08:00:00", 120), Entry(1, "1999-01-02", "08:00:00", 130)},
     {{Do::Insert,
       {Entry(1, "1999-01-02", "08:00:00", 999), Entry(1, "1999-01-02", "08:00:01", 131),
        Entry(1, "1999-01-01", "08:00:00", 1)}}}},
    {"a block repeating its own key keeps the first of them",
     true,
     {},
     {{Do::Insert, {Entry(3, "2001-05-05", "10:10:10", 1), Entry(3, "2001-05-05", "10:10:10", 2)}},
      {Do::Insert, {Entry(3, "2001-05-05", "10:10:10", 3), Entry(3, "2001-05-05", "10:10:11", 4)}}}},
    {"rows without a date never repeat a key",
     false,
     {Entry(1, FieldValue{}, std::string("08:00:00"), 1.0)},
     {{Do::Insert,
       {Entry(1, FieldValue{}, std::string("08:00:00"), 2.0), Entry(1, FieldValue{}, std::string("08:00:00"), 3.0),
        Entry(1, std::string("1999-01-01"), FieldValue{}, 4.0)}}}},
    {"a whole number for a floating field is converted as the copy converts it",
     true,
     {Entry(1, "1999-01-01", "08:00:00", 120)},
     {{Do::Insert,
       {Entry(1, "1999-01-01", "09:00:00", 1.5), Entry(1, std::string("1999-01-01"), std::string("10:00:00"),
                                                      std::int64_t{7}),
        Entry(1, "1999-01-01", "11:00:00", 2.5)}}}},
    {"a negative zero is kept as zero",
     true,
     {Entry(1, "1999-01-01", "08:00:00", -0.0)},
     {{Do::Insert, {Entry(1, "1999-01-01", "09:00:00", -0.0)}}}},
    {"a stored row whose text lies in the memo file",
     true,
     {Entry(1, "1999-01-01", "08:00:00", 1.0), Entry(1, std::string("1999-01-02"), std::string("08:00:00"), 2.0,
                                                     std::string("a note longer than its field's leader")),
      Entry(1, "1999-01-03", "08:00:00", 3.0)},
     {{Do::Insert, {Entry(1, "1999-01-02", "09:00:00", 4), Entry(1, "1999-01-02", "08:00:00", 5)}}}},
    {"a new row's text goes to the memo file",
     true,
     {Entry(1, "1999-01-01", "08:00:00", 1.0)},
     {{Do::Insert,
       {Entry(1, "1999-01-02", "08:00:00", 4.0),
        Entry(1, std::string("1999-01-03"), std::string("08:00:00"), 5.0, std::string("long enough for the memo file")),
        Entry(1, "1999-01-04", "08:00:00", 6.0)}}}},
    {"rows of a savepoint undone are gone, those before stay",
     true,
     {Entry(1, "1999-01-01", "08:00:00", 1.0)},
     {{Do::Begin},
      {Do::Insert, {Entry(1, "1999-01-02", "08:00:00", 2.0)}},
      {Do::Begin},
      {Do::Insert, {Entry(1, "1999-01-03", "08:00:00", 3.0)}},
      {Do::Rollback},
      {Do::Insert, {Entry(1, "1999-01-04", "08:00:00", 4.0), Entry(1, "1999-01-03", "08:00:00", 5.0)}},
      {Do::Commit}}},
    {"a copy made inside a savepoint undone goes with it",
     true,
     {Entry(1, "1999-01-01", "08:00:00", 1.0)},
     {{Do::Begin},
      {Do::Insert, {Entry(1, "1999-01-02", "08:00:00", 2.0)}},
      {Do::Begin},
      {Do::Query},
      {Do::Insert, {Entry(1, "1999-01-03", "08:00:00", 3.0)}},
      {Do::Rollback},
      {Do::Insert, {Entry(1, "1999-01-05", "08:00:00", 4.0), Entry(1, "1999-01-02", "08:00:00", 9.0)}},
      {Do::Query},
      {Do::Commit}}},
    {"a transaction undone leaves the table as it was, and the next insert goes on from it",
     true,
     {Entry(1, "1999-01-01", "08:00:00", 1.0)},
     {{Do::Begin},
      {Do::Insert, {Entry(1, "1999-01-02", "08:00:00", 2.0)}},
      {Do::Rollback},
      {Do::Insert, {Entry(1, "1999-01-02", "08:00:00", 3.0)}},
      {Do::Insert, {Entry(1, "1999-01-02", "08:00:00", 4.0), Entry(1, "1999-01-06", "08:00:00", 4.0)}}}},
    {"a stored row with a date the engine does not write",
     true,
     {Entry(1, "1999-01-01", "08:00:00", 1.0), Entry(1, "1999-01-02", "08:00:00", 2.0),
      Entry(1, "1999-01-03", "08:00:00", 3.0)},
     {{Do::Insert, {Entry(1, "1999-01-04", "08:00:00", 4.0)}}},
     1},
    {"a stored row with a date the engine does not write, inserts undone",
     true,
     {Entry(1, "1999-01-01", "08:00:00", 1.0), Entry(1, "1999-01-02", "08:00:00", 2.0)},
     {{Do::Begin}, {Do::Insert, {Entry(1, "1999-01-04", "08:00:00", 4.0)}}, {Do::Query}, {Do::Rollback}},
     0},
    {"rows repeating a key in a file without key are damage",
     false,
     {Entry(1, "1999-01-01", "08:00:00", 1.0), Entry(1, "1999-01-01", "08:00:00", 2.0)},
     {{Do::Insert, {Entry(1, "1999-01-02", "08:00:00", 2.0)}}}},
    // Keys are compared as the file stores them, not as they were given.
    {"a time without seconds repeats the time stored with them",
     true,
     {Entry(1, "1999-01-01", "08:00:00", 1.0)},
     {{Do::Insert,
       {Entry(1, "1999-01-01", "08:00", 2.0), Entry(1, "1999-01-01", "09:00", 3.0),
        Entry(1, "1999-01-01", "09:00:00", 4.0)}},
      {Do::Insert, {Entry(1, "1999-01-01", "09:00", 5.0), Entry(1, "1999-01-01", "10:00", 6.0)}}}},
    {"a time without seconds in a file without key",
     false,
     {Entry(1, "1999-01-01", "08:00:00", 1.0)},
     {{Do::Insert, {Entry(1, "1999-01-01", "08:00", 2.0), Entry(1, "1999-01-01", "08:01", 3.0)}}}},
    {"a logical other than 0 and 1 is the 1 it is stored as",
     true,
     {Mark("a", 1, 1)},
     {{Do::Insert, {Mark("a", 2, 2), Mark("b", -1, 3), Mark("b", 1, 4), Mark("b", 0, 5)}}},
     -1,
     Table::Marks},
    {"a logical given as a floating number or a text",
     true,
     {},
     {{Do::Insert,
       {Mark(std::string("a"), 1.0, 1), Mark(std::string("a"), std::int64_t{1}, 2),
        Mark(std::string("b"), std::string("7"), 3), Mark(std::string("b"), std::int64_t{1}, 4)}}},
     -1,
     Table::Marks},
    {"a text ends before its first zero character",
     true,
     {Mark("ab", 1, 1)},
     {{Do::Insert,
       {Mark(std::string("ab\0", 3), std::int64_t{1}, 2), Mark(std::string("cd\0x", 4), std::int64_t{1}, 3),
        Mark("cd", 1, 4), Mark(std::string("\0cd", 3), std::int64_t{1}, 5)}}},
     -1,
     Table::Marks},
    {"an empty text key is one key",
     true,
     {Mark("a", 1, 1)},
     {{Do::Insert,
       {Mark(std::string(), std::int64_t{1}, 2), Mark(std::string(), std::int64_t{1}, 3),
        Mark(std::string("\0x", 2), std::int64_t{1}, 4), Mark(std::string(), std::int64_t{0}, 5)}},
      {Do::Insert, {Mark(std::string(), std::int64_t{1}, 6), Mark("b", 1, 7)}}},
     -1,
     Table::Marks},
    {"an empty text in a field outside the key is a blank",
     true,
     {Entry(1, "1999-01-01", "08:00:00", 1.0)},
     {{Do::Insert,
       {Entry(1, std::string("1999-01-02"), std::string("08:00:00"), 2.0, std::string()),
        Entry(1, std::string("1999-01-03"), std::string("08:00:00"), 3.0, std::string("kurz"))}}}},
    {"a zero stored with its sign is written without it",
     true,
     {Entry(1, "1999-01-01", "08:00:00", 1.0), Entry(1, "1999-01-02", "08:00:00", 2.0),
      Entry(1, "1999-01-03", "08:00:00", 3.0)},
     {{Do::Insert, {Entry(1, "1999-01-04", "08:00:00", 4.0)}}},
     -1,
     Table::Logbook,
     1},
};

// What a run of a case left.
struct Outcome {
    std::vector<int> codes;
    std::vector<std::size_t> written;
    std::string table, index, memo; // the files' bytes
    std::vector<Row> rows;          // read back in the copy's order by a new connection
    bool operator==(const Outcome&) const = default;
};

std::string Bytes(const std::string& path) { return fs::exists(path) ? beacon::testing::ReadFile(path) : "-"; }

using platform::legacydb::testing::RowsText;

class RecordsOnlyTableTest : public ::testing::TestWithParam<Case> {
protected:
    // The case's stored rows as the logbook of a data folder of its own.
    std::string WriteStored(const std::string& folder)
    {
        const Case& c = GetParam();
        ParadoxTable t = c.table == Table::Logbook ? keyed::Logbook(4, 12, 0) : Marks();
        if (!c.keyed) {
            t.fileType = 2;
            t.keyFields = 0;
        }
        t.rows = c.stored;
        const std::string file = dir.File(folder + "/" + ShapeOf(c.table).file);
        fs::create_directories(fs::path(file).parent_path());
        std::string message;
        EXPECT_EQ(WriteParadoxTable(file, t, message, Flush::No), kOk) << message;
        // The date field follows the row's 4-byte ID in its record, the
        // number its 4-byte date and time.
        if (c.damagedDate >= 0) Patch(file, c.damagedDate, 4, std::string("\x80\x00\x46\x50", 4));
        if (c.negativeZero >= 0) Patch(file, c.negativeZero, 12, std::string("\x7F") + std::string(7, '\xFF'));
        return file;
    }

    // Puts `bytes` at `offset` of stored record `row` (the records begin 6
    // bytes into the first block, after the header).
    static void Patch(const std::string& file, int row, std::size_t offset, const std::string& bytes)
    {
        std::string table = beacon::testing::ReadFile(file);
        const std::size_t header = static_cast<unsigned char>(table[2]) | static_cast<unsigned char>(table[3]) << 8;
        const std::size_t recordSize = static_cast<unsigned char>(table[0]) | static_cast<unsigned char>(table[1]) << 8;
        table.replace(header + 6 + static_cast<std::size_t>(row) * recordSize + offset, bytes.size(), bytes);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << table;
    }

    // Runs the case in a folder of its own; `copyFirst`: a statement reads
    // the table before the steps, so that its copy is made.
    Outcome Run(const std::string& folder, bool copyFirst)
    {
        const Case& c = GetParam();
        const Shape& shape = ShapeOf(c.table);
        const std::string file = WriteStored(folder);
        Outcome out;
        {
            std::unique_ptr<LegacyDatabase> db;
            EXPECT_EQ(LegacyDatabase::Open(dir.File(folder), db), kOk);
            std::unique_ptr<Answer> answer;
            auto query = [&] { return db->Query("SELECT count(*) FROM {0}", {shape.name}, {}, answer); };
            if (copyFirst) out.codes.push_back(query());
            for (const Step& step : c.steps) {
                std::size_t written = 0;
                switch (step.what) {
                case Do::Insert:
                    out.codes.push_back(db->InsertBlock(shape.name, shape.columns, step.rows, written));
                    break;
                case Do::Begin: out.codes.push_back(db->BeginTransaction({shape.name})); break;
                case Do::Commit: out.codes.push_back(db->Commit()); break;
                case Do::Rollback: out.codes.push_back(db->Rollback()); break;
                case Do::Query: out.codes.push_back(query()); break;
                }
                out.written.push_back(written);
            }
            // The rows the connection holds, as its statements read them
            // (after a write-back the rows kept as records are in the order
            // of the file written, as a connection reading it again has them).
            std::unique_ptr<Answer> rows;
            if (db->Query(std::string("SELECT * FROM {0} ORDER BY ") + shape.order, {shape.name}, {}, rows) == kOk) {
                Row row;
                while (rows->NextRow(row) == kOk) out.rows.push_back(row);
            }
        }
        out.table = Bytes(file);
        out.index = Bytes(fs::path(file).replace_extension(".PX").string());
        out.memo = Bytes(fs::path(file).replace_extension(".MB").string());
        // A new connection reads what was committed.
        std::unique_ptr<LegacyDatabase> db;
        EXPECT_EQ(LegacyDatabase::Open(dir.File(folder), db), kOk);
        std::unique_ptr<Answer> answer;
        if (db->Query("SELECT * FROM {0} ORDER BY rowid", {shape.name}, {}, answer) == kOk) {
            out.rows.push_back({std::string("committed")});
            Row row;
            while (answer->NextRow(row) == kOk) out.rows.push_back(row);
        }
        return out;
    }

    beacon::testing::TempDir dir;
};

TEST_P(RecordsOnlyTableTest, EndsAsWithTheWorkingCopy)
{
    const Outcome records = Run("records", false);
    const Outcome copy = Run("copy", true);
    EXPECT_EQ(records.codes, std::vector<int>(copy.codes.begin() + 1, copy.codes.end()));
    EXPECT_EQ(records.written, copy.written);
    // A row repeating a key is left out: no step ends in a key violation
    // (as a write-back of two rows that the file stores with one key would).
    EXPECT_TRUE(std::find(copy.codes.begin(), copy.codes.end(), kErrKeyViolation) == copy.codes.end());
    // A stored date the engine does not write is read as its text, and a
    // write-back of the table is refused.
    if (GetParam().damagedDate >= 0) {
        EXPECT_NE(RowsText(records.rows).find("0050-"), std::string::npos);
        if (GetParam().steps.size() == 1) {
            EXPECT_EQ(records.codes.back(), kErrInvalidValue);
        }
    }
    EXPECT_EQ(RowsText(records.rows), RowsText(copy.rows));
    EXPECT_TRUE(records.table == copy.table) << "table files differ";
    EXPECT_TRUE(records.index == copy.index) << "index files differ";
    EXPECT_TRUE(records.memo == copy.memo) << "memo files differ";
    // A keyed table written is one pxlib reads in key order.
    const std::string file = dir.File(std::string("records/") + ShapeOf(GetParam().table).file);
    const bool done = records.codes == std::vector<int>(records.codes.size(), kOk);
    if (GetParam().keyed && done) {
        std::vector<std::string> keys;
        keyed::BlocksByPxlib(file, keys);
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
        EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
    }
    // A zero is written without its sign, as pxlib writes one.
    if (GetParam().table == Table::Logbook && done) {
        std::vector<std::string> keys;
        std::vector<double> numbers;
        keyed::BlocksByPxlib(file, keys, &numbers);
        for (double number : numbers) EXPECT_FALSE(number == 0 && std::signbit(number));
    }
}

// The rows handed straight from the records are those a statement reads.
TEST_P(RecordsOnlyTableTest, RowsReadFromRecordsAreTheStatementsRows)
{
    const Case& c = GetParam();
    const Shape& shape = ShapeOf(c.table);
    WriteStored("direct");
    std::unique_ptr<LegacyDatabase> db;
    ASSERT_EQ(LegacyDatabase::Open(dir.File("direct"), db), kOk);
    for (const Step& step : c.steps) {
        std::size_t written = 0;
        if (step.what == Do::Insert) db->InsertBlock(shape.name, shape.columns, step.rows, written);
    }
    std::vector<Row> direct;
    const int rc = db->ReadRows(shape.name, [&](TableRows& rows) {
        for (std::size_t r = 0; r < rows.Count(); ++r) rows.Get(r, direct.emplace_back());
        return kOk;
    });
    std::vector<Row> queried;
    std::unique_ptr<Answer> answer;
    const int queryRc = db->Query("SELECT * FROM {0} ORDER BY rowid", {shape.name}, {}, answer);
    if (queryRc == kOk) {
        Row row;
        while (answer->NextRow(row) == kOk) queried.push_back(row);
    }
    if (rc == kErrNotSupported) return; // the rows are the copy's only
    EXPECT_EQ(rc, queryRc);
    EXPECT_EQ(RowsText(direct), RowsText(queried));
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordsOnlyTableTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return platform::legacydb::testing::CaseName(info.param.name); });

} // namespace
} // namespace platform::legacydb

namespace platform::legacydb {
namespace {

// Another connection's commit between the read and the insert: the insert
// goes on from the table as committed, never from the records read before.
TEST(RecordsOnlyTable, AnotherWritersCommitIsWhatTheInsertGoesOnFrom)
{
    const char* const table = ShapeOf(Table::Logbook).name;
    const std::vector<std::string>& columns = ShapeOf(Table::Logbook).columns;
    beacon::testing::TempDir dir;
    ParadoxTable t = keyed::Logbook(4, 12, 0);
    t.rows = {Entry(1, "1999-01-01", "08:00:00", 1.0)};
    const std::string file = dir.File("DB000007/LOGBOOK.DB");
    fs::create_directories(fs::path(file).parent_path());
    std::string message;
    ASSERT_EQ(WriteParadoxTable(file, t, message, Flush::No), kOk) << message;
    std::unique_ptr<LegacyDatabase> first, second;
    ASSERT_EQ(LegacyDatabase::Open(dir.Path(), first), kOk);
    ASSERT_EQ(LegacyDatabase::Open(dir.Path(), second), kOk);
    ASSERT_EQ(first->ReadRows(table, [](TableRows& rows) { return rows.Count() == 1 ? kOk : kErrStatement; }), kOk);
    std::size_t written = 0;
    ASSERT_EQ(second->InsertBlock(table, columns, {Entry(1, "1999-01-02", "08:00:00", 2.0)}, written), kOk);
    ASSERT_EQ(written, 1u);
    // The second connection's row is there: its key is left out, the other row written.
    ASSERT_EQ(first->InsertBlock(table, columns,
                                 {Entry(1, "1999-01-02", "08:00:00", 9.0), Entry(1, "1999-01-03", "08:00:00", 3.0)},
                                 written),
              kOk);
    EXPECT_EQ(written, 1u);
    std::vector<Row> rows;
    ASSERT_EQ(first->ReadRows(table,
                              [&](TableRows& held) {
                                  for (std::size_t r = 0; r < held.Count(); ++r) held.Get(r, rows.emplace_back());
                                  return kOk;
                              }),
              kOk);
    EXPECT_EQ(RowsText(rows), RowsText({Entry(1, "1999-01-01", "08:00:00", 1.0), Entry(1, "1999-01-02", "08:00:00", 2.0),
                                        Entry(1, "1999-01-03", "08:00:00", 3.0)}));
}

} // namespace
} // namespace platform::legacydb
