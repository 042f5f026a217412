// The logbook rows read straight from the table's records are the rows the
// gateway's query gives: the patient's only, the window's dates only (no
// row without a date then), ordered by date and time with blanks first,
// every value as the query reads it. Each case reads a table both ways.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <ostream>

#include "FieldMap.h"
#include "LogbookRecords.h"
#include "LogbookTables.h"
#include "platform/legacydb/EngineCodes.h"
#include "platform/legacydb/ParadoxFile.h"
#include "platform/legacydb/tests/RowsText.h"
#include "testing/TempDir.h"

namespace JXComObj {
namespace {

namespace fs = std::filesystem;
using namespace platform::legacydb;

// The engine names the table by folder and name with a backslash and no extension. The test writes
// the same table as DB000001/LOGBOOK.DB under its temporary folder, so the two spellings have to
// change together.
const char* const kTable = "DB000001\\LOGBOOK";

// A logbook table with the fields of the gateway's map.
ParadoxTable LogbookShape(bool keyed)
{
    ParadoxTable t;
    // The columns come from the gateway's own map, so their order is the order in which a row's
    // values must be given. A column not named in this chain becomes a Short.
    for (const std::string& column : ColumnsOf(LogbookMap())) {
        ParadoxType type = ParadoxType::Long;
        if (column == "Dat") type = ParadoxType::Date;
        else if (column == "Tim") type = ParadoxType::Time;
        else if (column == "BG" || column == "I1" || column == "I2" || column == "I3") type = ParadoxType::Number;
        else if (column != "ID") type = ParadoxType::Short;
        t.fields.push_back(MakeField(column, type));
    }
    // The keyed shape has its first three columns as key. The cases with blank dates or blank
    // times use the unkeyed shape.
    t.keyFields = keyed ? 3 : 0;
    t.fileType = keyed ? 0 : 2;
    return t;
}

// The eight values stand in the order of the map's columns, so a column added to or moved in the
// map needs the same change here. The fixed tail holds one blank, so that a blank field is also
// compared between the two ways of reading.
Row Stored(std::int64_t id, FieldValue date, FieldValue time, double bg)
{
    return {id, std::move(date), std::move(time), bg, std::int64_t{1}, FieldValue{}, std::int64_t{0}, 2.5};
}

// Takes plain literals for complete rows. A row with a blank date or time uses the overload above
// and wraps its other text in std::string.
Row Stored(std::int64_t id, const char* date, const char* time, double bg)
{
    return Stored(id, std::string(date), std::string(time), bg);
}

// With bounded false the whole logbook is asked for and from and to stay blank. With bounded true
// a blank end leaves that side of the window open.
struct Case {
    const char* name;
    bool keyed;
    std::vector<Row> rows;
    bool bounded;
    FieldValue from = {}, to = {};
};

// GoogleTest finds this function through the namespace of Case, so it must stay beside the type.
// Failures then show the case's name instead of its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Patient 5 is the one read, and rows of other patients must not appear. Within a case the BG
// values of patient 5 differ, so the compared text shows which row came at which place. The
// unordered case, for example, must give BG 3, 2, 4, 1, and the unbounded case with blanks 3, 2,
// 4, 1 as well.
const Case kCases[] = {
    {"the patient's rows among others",
     true,
     {Stored(4, "1999-01-01", "08:00:00", 1), Stored(5, "1999-01-01", "08:00:00", 2),
      Stored(5, "1999-01-01", "09:00:00", 3), Stored(6, "1998-01-01", "08:00:00", 4),
      Stored(5, "2000-02-29", "23:59:59", 5)},
     false},
    {"a window takes its dates only, bounds included",
     true,
     {Stored(5, "1999-01-01", "08:00:00", 1), Stored(5, "1999-01-02", "08:00:00", 2),
      Stored(5, "1999-01-03", "08:00:00", 3), Stored(5, "1999-01-04", "08:00:00", 4)},
     true, std::string("1999-01-02"), std::string("1999-01-03")},
    {"a window open at one end",
     true,
     {Stored(5, "1999-01-01", "08:00:00", 1), Stored(5, "1999-01-02", "08:00:00", 2)},
     true, FieldValue{}, std::string("1999-01-01")},
    {"rows without a date come first in the whole logbook and never in a window",
     false,
     {Stored(5, "1999-01-01", "08:00:00", 1), Stored(5, FieldValue{}, std::string("07:00:00"), 2),
      Stored(5, FieldValue{}, std::string("06:00:00"), 3), Stored(5, std::string("1999-01-01"), FieldValue{}, 4)},
     false},
    {"rows without a date are outside every window",
     false,
     {Stored(5, "1999-01-01", "08:00:00", 1), Stored(5, FieldValue{}, std::string("07:00:00"), 2)},
     true, std::string("1900-01-01"), std::string("2100-01-01")},
    {"rows stored out of order come ordered by date and time",
     false,
     {Stored(5, "1999-03-01", "08:00:00", 1), Stored(5, "1999-01-01", "09:00:00", 2),
      Stored(7, "1990-01-01", "09:00:00", 9), Stored(5, "1999-01-01", "08:00:00", 3),
      Stored(5, "1999-02-01", "00:00:00", 4)},
     false},
    {"a negative zero reads as zero",
     true,
     {Stored(5, "1999-01-01", "08:00:00", -0.0)},
     false},
};

using platform::legacydb::testing::RowsText;

class LogbookRecordsTest : public ::testing::TestWithParam<Case> {};

// The table is read directly first and by query second. That order matters, because the direct
// read is refused once a statement has run on the same database object.
TEST_P(LogbookRecordsTest, RowsAreTheQuerysRows)
{
    const Case& c = GetParam();
    beacon::testing::TempDir dir;
    ParadoxTable t = LogbookShape(c.keyed);
    t.rows = c.rows;
    const std::string file = dir.File("DB000001/LOGBOOK.DB");
    fs::create_directories(fs::path(file).parent_path());
    std::string message;
    ASSERT_EQ(WriteParadoxTable(file, t, message, Flush::No), kOk) << message;
    std::unique_ptr<LegacyDatabase> db;
    ASSERT_EQ(LegacyDatabase::Open(dir.Path(), db), kOk);

    LogbookWindow window;
    window.patient = 5;
    window.bounded = c.bounded;
    window.from = c.from;
    window.to = c.to;
    std::vector<Row> direct;
    // Stays 0 if the callback is never called, which would then disagree with the rows collected.
    std::size_t reserved = 0;
    ASSERT_EQ(ReadLogbookRecords(
                  *db, kTable, ColumnsOf(LogbookMap()), window, 2, [&](std::size_t n) { reserved = n; },
                  [&](const std::vector<Row>& block) { direct.insert(direct.end(), block.begin(), block.end()); }),
              kOk);
    // The announced count must be of the rows that pass the patient and date tests, not of all
    // rows in the table. In the first case that is 3 of 5.
    EXPECT_EQ(reserved, direct.size());

    std::string sql = "SELECT " + SelectList(LogbookMap()) + " FROM {0} WHERE ID = ?1";
    Row values{std::int64_t{5}};
    if (c.bounded) {
        // A blank bound switches off its own half of the condition. A row without a date fails a
        // comparison with a given bound, since comparing with NULL is not true, and so drops out
        // of the window.
        sql += " AND (?2 IS NULL OR Dat >= ?2) AND (?3 IS NULL OR Dat <= ?3)";
        // The bounds are added only together with the condition that uses them, so the values
        // match the statement's parameters in number and order.
        values.push_back(c.from);
        values.push_back(c.to);
    }
    std::vector<Row> queried;
    ASSERT_EQ(db->QueryBlocks(sql + " ORDER BY Dat, Tim", {kTable}, values, 2,
                              [&](const std::vector<Row>& block) { queried.insert(queried.end(), block.begin(), block.end()); }),
              kOk);
    // Comparing the text of the whole lists checks order as well as values. It also checks the
    // sign of a zero, as far as the text shows it.
    EXPECT_EQ(RowsText(direct), RowsText(queried));
    // Once a statement made the working copy, the rows are the query's to read.
    EXPECT_EQ(ReadLogbookRecords(*db, kTable, ColumnsOf(LogbookMap()), window, 2, [](std::size_t) {},
                                 [](const std::vector<Row>&) {}),
              kErrNotSupported);
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique, so
// the sentences used as case names go through CaseName.
INSTANTIATE_TEST_SUITE_P(Cases, LogbookRecordsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return platform::legacydb::testing::CaseName(info.param.name); });

} // namespace
} // namespace JXComObj
