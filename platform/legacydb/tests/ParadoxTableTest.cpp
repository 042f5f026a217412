// The engine on the older program's Paradox tables: every field type and
// blank read back by pxlib as a second reader, code pages, protected tables,
// damaged and hostile files, values that do not fit, and two processes
// writing one table.
#include <gtest/gtest.h>
extern "C" {
#include <paradox.h>
}
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/legacydb/EngineCodes.h"
#include "platform/legacydb/LegacyDatabase.h"
#include "platform/legacydb/ParadoxFile.h"
#include "platform/sys/FileFaults.h"
#include "testing/TempDir.h"

namespace platform::legacydb {
namespace {

namespace fs = std::filesystem;

FieldValue T(const char* text) { return std::string(text); }
FieldValue I(std::int64_t value) { return value; }
const FieldValue kBlank;

// A table of every field type with blanks, texts of code page 1252, dates at
// year and century bounds and memo texts in the record and in the memo file.
ParadoxTable EveryType()
{
    ParadoxTable t;
    t.fields = {MakeField("Name", ParadoxType::Alpha, 30),  MakeField("Born", ParadoxType::Date),
                MakeField("At", ParadoxType::Time),         MakeField("Level", ParadoxType::Short),
                MakeField("Count", ParadoxType::Long),      MakeField("Value", ParadoxType::Number),
                MakeField("Yes", ParadoxType::Logical),     MakeField("Note", ParadoxType::Memo, 20),
                MakeField("Nr", ParadoxType::AutoIncrement)};
    const std::string longNote = "Grüße " + std::string(5000, 'x') + " Ende";
    t.rows = {
        {T("Jäger-Groß"), T("1899-12-31"), T("00:00:00"), I(-32767), I(-2147483647), -1.5, I(0), T("kurz"), I(1)},
        {T("Öztürk, José"), T("1900-01-01"), T("23:59:59"), I(32767), I(2147483647), 0.0, I(1), T(longNote.c_str()),
         I(2)},
        {T("Zoë Ørsted"), T("1999-12-31"), T("12:00:00"), I(0), I(0), 1e300, I(1), T("zehn Bytes"), I(3)},
        {T("Émile"), T("2000-01-01"), T("08:15:30"), I(1), I(1), -2e-300, I(0), T("elf Zeichen"), I(4)},
        {kBlank, T("2000-02-29"), kBlank, kBlank, kBlank, kBlank, kBlank, kBlank, I(5)},
        {T("a"), T("0100-01-01"), kBlank, kBlank, kBlank, kBlank, kBlank, kBlank, I(6)},
        {T("z"), T("9999-12-31"), kBlank, kBlank, kBlank, kBlank, kBlank, kBlank, I(7)},
        {T("b"), kBlank, kBlank, kBlank, kBlank, kBlank, kBlank, kBlank, I(8)},
    };
    t.autoIncrement = 8;
    return t;
}

void Write(const std::string& path, const ParadoxTable& table)
{
    std::string message;
    ASSERT_EQ(WriteParadoxTable(path, table, message), kOk) << message;
}

std::string Bytes(const std::string& path)
{
    std::string content;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) content.append(buffer, n);
        std::fclose(f);
    }
    return content;
}

void Overwrite(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// pxlib's reading of a table: each field as text, dates as day numbers and
// texts as their code page's bytes; memo fields as their length.
std::vector<std::vector<std::string>> ReadWithPxlib(const std::string& path)
{
    std::vector<std::vector<std::string>> rows;
    pxdoc_t* doc = PX_new();
    if (PX_open_file(doc, path.c_str()) < 0) {
        PX_delete(doc);
        ADD_FAILURE() << "pxlib cannot open " << path;
        return rows;
    }
    const int records = PX_get_num_records(doc);
    const int fieldCount = PX_get_num_fields(doc);
    pxfield_t* fields = PX_get_fields(doc);
    std::vector<char> record(static_cast<std::size_t>(PX_get_recordsize(doc)));
    for (int r = 0; r < records; ++r) {
        if (!PX_get_record(doc, r, record.data())) {
            ADD_FAILURE() << "pxlib cannot read record " << r;
            break;
        }
        std::vector<std::string> row;
        char* data = record.data();
        for (int f = 0; f < fieldCount; ++f) {
            const pxfield_t& field = fields[f];
            std::string text = "blank";
            switch (field.px_ftype) {
            case pxfAlpha: {
                char* value = nullptr;
                if (PX_get_data_alpha(doc, data, field.px_flen, &value) > 0) {
                    text = value;
                    doc->free(doc, value);
                }
                break;
            }
            case pxfDate:
            case pxfLong:
            case pxfTime:
            case pxfAutoInc: {
                long value = 0;
                // pxlib 0.6.8 reads a blank long or time as -2147483648, a
                // value no long field holds.
                if (PX_get_data_long(doc, data, field.px_flen, &value) > 0 && value != -2147483648L)
                    text = std::to_string(value);
                break;
            }
            case pxfShort: {
                short value = 0;
                if (PX_get_data_short(doc, data, field.px_flen, &value) > 0) text = std::to_string(value);
                break;
            }
            case pxfNumber: {
                double value = 0;
                if (PX_get_data_double(doc, data, field.px_flen, &value) > 0) {
                    char buffer[64];
                    std::snprintf(buffer, sizeof buffer, "%.17g", value);
                    text = buffer;
                }
                break;
            }
            case pxfLogical: {
                char value = 0;
                if (PX_get_data_byte(doc, data, field.px_flen, &value) > 0) text = value ? "true" : "false";
                break;
            }
            case pxfMemoBLOb: {
                std::uint32_t length = 0;
                std::memcpy(&length, data + field.px_flen - 6, 4);
                text = "memo " + std::to_string(length);
                break;
            }
            }
            row.push_back(text);
            data += field.px_flen;
        }
        rows.push_back(row);
    }
    PX_close(doc);
    PX_delete(doc);
    return rows;
}

class ParadoxTableTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(LegacyDatabase::Open(dir.Path(), db), kOk); }

    std::string Query1(const std::string& sql, const std::string& table)
    {
        std::unique_ptr<Answer> answer;
        EXPECT_EQ(db->Query(sql, {table}, {}, answer), kOk) << db->LastMessage();
        Row row;
        if (!answer || answer->NextRow(row) != kOk) return "<none>";
        return IsBlank(row[0]) ? "<blank>" : AsText(row[0]);
    }

    beacon::testing::TempDir dir;
    std::unique_ptr<LegacyDatabase> db;
};

TEST_F(ParadoxTableTest, EveryTypeRoundTripsAndPxlibReadsTheSame)
{
    const ParadoxTable written = EveryType();
    Write(dir.File("EVERY.DB"), written);
    ParadoxTable read;
    std::string message;
    ASSERT_EQ(ReadParadoxTable(dir.File("EVERY.DB"), read, message), kOk) << message;
    ASSERT_EQ(read.rows.size(), written.rows.size());
    for (std::size_t r = 0; r < read.rows.size(); ++r)
        for (std::size_t f = 0; f < written.fields.size(); ++f)
            EXPECT_EQ(read.rows[r][f], written.rows[r][f]) << "row " << r << " field " << written.fields[f].name;
    EXPECT_EQ(read.codePage, 1252);

    // pxlib, reading on its own: day numbers count from 0001-01-01 as day 1,
    // times are milliseconds, texts code page 1252.
    const auto px = ReadWithPxlib(dir.File("EVERY.DB"));
    ASSERT_EQ(px.size(), 8u);
    EXPECT_EQ(px[0], (std::vector<std::string>{"J\xE4ger-Gro\xDF", "693595", "0", "-32767", "-2147483647", "-1.5",
                                               "false", "memo 4", "1"}));
    EXPECT_EQ(px[1][0], "\xD6zt\xFCrk, Jos\xE9");
    EXPECT_EQ(px[1][1], "693596");
    EXPECT_EQ(px[1][2], "86399000");
    EXPECT_EQ(px[1][7], "memo " + std::to_string(5011));
    EXPECT_EQ(px[3][1], "730120");
    EXPECT_EQ(px[5][1], "36160");
    EXPECT_EQ(px[6][1], "3652059");
    EXPECT_EQ(px[4], (std::vector<std::string>{"blank", "730179", "blank", "blank", "blank", "blank", "blank", "memo 0",
                                               "5"}));
}

TEST_F(ParadoxTableTest, StatementsChangeTheFileAndBlanksStayBlank)
{
    Write(dir.File("EVERY.DB"), EveryType());
    ASSERT_EQ(db->Execute("UPDATE {0} SET Count = NULL, Note = ? WHERE Name = ?", {"EVERY"},
                          {T("neu und länger als zehn"), T("Émile")}),
              kOk)
        << db->LastMessage();
    ASSERT_EQ(db->Execute("INSERT INTO {0} (Name, Born) VALUES ('neu', '2024-02-29')", {"EVERY"}, {}), kOk);
    const auto px = ReadWithPxlib(dir.File("EVERY.DB"));
    ASSERT_EQ(px.size(), 9u);
    EXPECT_EQ(px[3][4], "blank");
    EXPECT_EQ(px[3][7], "memo 23");
    EXPECT_EQ(px[8][8], "9"); // the next autoincrement number

    std::unique_ptr<LegacyDatabase> other;
    ASSERT_EQ(LegacyDatabase::Open(dir.Path(), other), kOk);
    std::unique_ptr<Answer> answer;
    ASSERT_EQ(other->Query("SELECT Note, Count FROM {0} WHERE Name = 'Émile'", {"EVERY"}, {}, answer), kOk);
    Row row;
    ASSERT_EQ(answer->NextRow(row), kOk);
    EXPECT_EQ(AsText(row[0]), "neu und länger als zehn");
    EXPECT_TRUE(IsBlank(row[1]));
}

// A value its field cannot take fails the statement and leaves the file as it was.
TEST_F(ParadoxTableTest, AValueThatDoesNotFitChangesNothing)
{
    Write(dir.File("EVERY.DB"), EveryType());
    const std::string before = Bytes(dir.File("EVERY.DB"));
    const struct {
        const char* sql;
        FieldValue value;
    } cases[] = {
        {"UPDATE {0} SET Name = ? WHERE Nr = 1", T("Łukasik")},    // not in code page 1252
        {"UPDATE {0} SET Note = ? WHERE Nr = 1", T("Ōno ☃")},      // nor in a memo
        {"UPDATE {0} SET Born = ? WHERE Nr = 1", T("1999-02-29")}, // no such day
        {"UPDATE {0} SET At = ? WHERE Nr = 1", T("24:00:00")},
        {"UPDATE {0} SET Level = ? WHERE Nr = 1", I(40000)},     // beyond a short
        {"UPDATE {0} SET Count = ? WHERE Nr = 1", I(1LL << 32)}, // beyond a long
        {"UPDATE {0} SET Name = ? WHERE Nr = 1", T(std::string(31, 'a').c_str())},
        {"UPDATE {0} SET Value = ? WHERE Nr = 1", T("zwölf")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(db->Execute(c.sql, {"EVERY"}, {c.value}), kErrInvalidValue) << c.sql << " " << AsText(c.value);
        EXPECT_EQ(Bytes(dir.File("EVERY.DB")), before) << c.sql;
    }
    // The copy went back with the file: the refused value is nowhere.
    EXPECT_EQ(Query1("SELECT Name FROM {0} WHERE Nr = 1", "EVERY"), "Jäger-Groß");
}

TEST_F(ParadoxTableTest, TextsFollowTheCodePageOfTheHeader)
{
    ParadoxTable t;
    t.fields = {MakeField("Name", ParadoxType::Alpha, 20)};
    t.codePage = 437;
    t.rows = {{T("Müller ½ ß")}};
    Write(dir.File("DOS.DB"), t);
    EXPECT_EQ(Bytes(dir.File("DOS.DB")).find("M\x81ller \xAB \xE1"), 0x806u); // the first record
    EXPECT_EQ(Query1("SELECT Name FROM {0}", "DOS"), "Müller ½ ß");
    EXPECT_EQ(db->Execute("UPDATE {0} SET Name = 'Ŝ'", {"DOS"}, {}), kErrInvalidValue);
    // "€" is in code page 1252 but not in 437.
    EXPECT_EQ(db->Execute("UPDATE {0} SET Name = '5 €'", {"DOS"}, {}), kErrInvalidValue);
    EXPECT_EQ(db->Execute("UPDATE {0} SET Name = 'Öl'", {"DOS"}, {}), kOk);
    EXPECT_EQ(Bytes(dir.File("DOS.DB")).find("\x99l"), 0x806u);
}

// A header naming a code page no converter knows: letters beyond ASCII
// read as U+FFFD, never as bytes that are no UTF-8, and nothing is written.
TEST_F(ParadoxTableTest, AnUnknownCodePageGivesReplacementCharacters)
{
    ParadoxTable t;
    t.fields = {MakeField("Name", ParadoxType::Alpha, 20)};
    t.rows = {{T("Müller")}};
    Write(dir.File("ODD.DB"), t);
    std::string bytes = Bytes(dir.File("ODD.DB"));
    bytes[0x6A] = '\x39';
    bytes[0x6B] = '\x30'; // code page 12345
    Overwrite(dir.File("ODD.DB"), bytes);
    EXPECT_EQ(Query1("SELECT Name FROM {0}", "ODD"), "M\xEF\xBF\xBDller");
    EXPECT_EQ(db->Execute("UPDATE {0} SET Name = 'Max'", {"ODD"}, {}), kErrStatement);
    EXPECT_EQ(Bytes(dir.File("ODD.DB")), bytes);
}

TEST_F(ParadoxTableTest, AProtectedTableIsReadAndWrittenBackProtected)
{
    ParadoxTable t = EveryType();
    t.encryption = ParadoxPasswordWord("ploxu");
    ASSERT_NE(t.encryption, 0u);
    Write(dir.File("SECRET.DB"), t);
    EXPECT_EQ(Bytes(dir.File("SECRET.DB")).find("Gro"), std::string::npos); // no text in the clear
    EXPECT_EQ(Query1("SELECT Name FROM {0} WHERE Nr = 1", "SECRET"), "Jäger-Groß");
    EXPECT_EQ(Query1("SELECT length(Note) FROM {0} WHERE Nr = 2", "SECRET"), "5011");
    ASSERT_EQ(db->Execute("UPDATE {0} SET Name = 'Weiß' WHERE Nr = 1", {"SECRET"}, {}), kOk);
    ParadoxTable back;
    std::string message;
    ASSERT_EQ(ReadParadoxTable(dir.File("SECRET.DB"), back, message), kOk) << message;
    EXPECT_EQ(back.encryption, t.encryption);
    EXPECT_EQ(back.rows[0][0], T("Weiß"));
    EXPECT_EQ(Bytes(dir.File("SECRET.DB")).find("Wei"), std::string::npos);
    // pxlib takes the protection from the header and reads the same.
    EXPECT_EQ(ReadWithPxlib(dir.File("SECRET.DB"))[0][0], "Wei\xDF");
}

// A keyed table of canonical records (as this engine writes them) for the
// write-back cases below.
ParadoxTable Keyed()
{
    ParadoxTable t;
    t.fields = {MakeField("Nr", ParadoxType::Long),         MakeField("Name", ParadoxType::Alpha, 10),
                MakeField("At", ParadoxType::Time),         MakeField("Yes", ParadoxType::Logical),
                MakeField("Value", ParadoxType::Number),    MakeField("Seq", ParadoxType::AutoIncrement),
                MakeField("Note", ParadoxType::Memo, 15)};
    t.keyFields = 1;
    t.fileType = 0;
    t.rows = {
        {I(1), T("eins"), T("08:00:00"), I(1), 1.5, I(1), T("kurz")},
        {I(2), T("zwei"), T("09:00:00"), I(0), -2.0, I(2), kBlank},
        {I(3), T("drei"), T("10:00:00"), I(1), 3.25, I(3), T("abc")},
        {I(4), T("vier"), kBlank, kBlank, kBlank, I(4), kBlank},
        {I(5), T("fünf"), T("12:00:00"), I(0), 0.0, I(5), T("Ä")},
        {I(6), T("sechs"), T("13:00:00"), I(1), 6.0, I(6), kBlank},
    };
    t.autoIncrement = 6;
    return t;
}

// A write-back takes the records it read as they are where nothing changed
// them and converts the rest: the files it writes are, byte for byte, those
// of the whole table written anew from its rows. Records that would come
// out otherwise when written anew (a time with milliseconds, bytes after a
// text's end, a logical byte, a row without its number, a memo text in
// the memo file), every kind of change and a field
// named like SQLite's rowid (whose values once ordered the rows written) are
// cases.
TEST_F(ParadoxTableTest, AWriteBackGivesTheFilesOfTheRowsWrittenAnew)
{
    // Field offsets in a record of Keyed(), and its third record.
    const std::size_t name = 4, at = 14, yes = 18, seq = 27, note = 31, recordSize = 46;
    const std::size_t third = 0x800 + 6 + 2 * recordSize;
    auto put32 = [](std::string& b, std::size_t offset, std::uint32_t raw) {
        for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<char>(raw >> (24 - 8 * i));
    };
    const Row seventh{I(7), T("sieben"), T("14:00:00"), kBlank, kBlank, I(7), kBlank};
    auto insertSeventh = [](LegacyDatabase& d) {
        return d.Execute("INSERT INTO {0} VALUES (7, 'sieben', '14:00:00', NULL, NULL, 7, NULL)", {"KEYED"}, {});
    };
    auto appendSeventh = [&](std::vector<Row>& rows) { rows.push_back(seventh); };
    // Rows for more than two insert statements of many rows: the first
    // statement's all new, the second's with a row repeating a stored key,
    // the third's with one repeating a key of the block (both marked by a
    // Seq below 100).
    auto manyRows = [] {
        std::vector<Row> rows;
        for (std::int64_t i = 0; i < 150; ++i) rows.push_back({I(7 + i), I(100 + i)});
        rows[70] = {I(2), I(70)};
        rows[140] = {I(10), I(80)};
        return rows;
    };
    using Rows = std::vector<Row>;
    const struct {
        const char* name;
        std::function<void(ParadoxTable&)> shape;   // before the table is written
        std::function<void(std::string&)> patch;     // its bytes then
        std::function<int(LegacyDatabase&)> change; // through the engine
        std::function<void(Rows&)> expect;          // the same on the rows read
    } cases[] = {
        {"an_insert", nullptr, nullptr, insertSeventh, appendSeventh},
        {"an_insert_of_a_row_without_its_number", nullptr, nullptr,
         [](LegacyDatabase& d) { return d.Execute("INSERT INTO {0} (Nr, Name) VALUES (7, 'sieben')", {"KEYED"}, {}); },
         [](Rows& rows) { rows.push_back({I(7), T("sieben"), kBlank, kBlank, kBlank, kBlank, kBlank}); }},
        {"a_time_with_milliseconds", nullptr, [&](std::string& b) { put32(b, third + at, 0x80000000u + 36000500u); },
         insertSeventh, appendSeventh},
        {"bytes_after_a_text", nullptr, [&](std::string& b) { b[third + name + 5] = 'x'; }, insertSeventh,
         appendSeventh},
        {"a_logical_byte_of_another_value", nullptr, [&](std::string& b) { b[third + yes] = '\x85'; }, insertSeventh,
         appendSeventh},
        {"a_row_without_its_number", nullptr, [&](std::string& b) { put32(b, third + seq, 0); }, insertSeventh,
         appendSeventh},
        {"bytes_after_a_memo_text_in_the_record", nullptr, [&](std::string& b) { b[third + note + 4] = 'x'; },
         insertSeventh, appendSeventh},
        {"a_memo_text_in_the_memo_file", [](ParadoxTable& t) { t.rows[2][6] = T("länger als fünf Bytes"); }, nullptr,
         insertSeventh, appendSeventh},
        {"a_field_named_like_the_rowid",
         [](ParadoxTable& t) {
             t.fields[0].name = "RowID";
             for (Row& row : t.rows) row[0] = I(AsInteger(row[0]) * 10);
         },
         nullptr, insertSeventh, appendSeventh},
        {"a_text_beyond_ascii_in_the_first_row", [](ParadoxTable& t) { t.rows[0][1] = T("Ölé€"); }, nullptr,
         insertSeventh, appendSeventh},
        {"an_update", nullptr, nullptr,
         [](LegacyDatabase& d) { return d.Execute("UPDATE {0} SET Value = 9.5 WHERE Nr = 3", {"KEYED"}, {}); },
         [](Rows& rows) { rows[2][4] = 9.5; }},
        {"an_update_of_the_last_row", nullptr, nullptr,
         [](LegacyDatabase& d) { return d.Execute("UPDATE {0} SET Name = 'x' WHERE Nr = 6", {"KEYED"}, {}); },
         [](Rows& rows) { rows[5][1] = T("x"); }},
        {"a_delete", nullptr, nullptr,
         [](LegacyDatabase& d) { return d.Execute("DELETE FROM {0} WHERE Nr = 2", {"KEYED"}, {}); },
         [](Rows& rows) { rows.erase(rows.begin() + 1); }},
        {"every_row_deleted_and_one_inserted", nullptr, nullptr,
         [&](LegacyDatabase& d) {
             if (int rc = d.BeginTransaction({"KEYED"}); rc != kOk) return rc;
             d.Execute("DELETE FROM {0}", {"KEYED"}, {});
             d.Execute("INSERT INTO {0} (Nr, Name, Seq) VALUES (1, 'neu', 1)", {"KEYED"}, {});
             return d.Commit();
         },
         [](Rows& rows) { rows = {{I(1), T("neu"), kBlank, kBlank, kBlank, I(1), kBlank}}; }},
        {"a_replacing_insert", nullptr, nullptr,
         [](LegacyDatabase& d) {
             return d.Execute("INSERT OR REPLACE INTO {0} (Nr, Name, Seq) VALUES (2, 'neu', 2)", {"KEYED"}, {});
         },
         [](Rows& rows) {
             rows.erase(rows.begin() + 1);
             rows.push_back({I(2), T("neu"), kBlank, kBlank, kBlank, I(2), kBlank});
         }},
        {"an_upsert", nullptr, nullptr,
         [](LegacyDatabase& d) {
             return d.Execute("INSERT INTO {0} (Nr, Name) VALUES (2, 'neu') ON CONFLICT (Nr) DO UPDATE SET Name = 'neu'",
                              {"KEYED"}, {});
         },
         [](Rows& rows) { rows[1][1] = T("neu"); }},
        {"a_change_undone_within_the_transaction", nullptr, nullptr,
         [&](LegacyDatabase& d) {
             if (int rc = d.BeginTransaction({"KEYED"}); rc != kOk) return rc;
             insertSeventh(d);
             d.BeginTransaction({});
             d.Execute("DELETE FROM {0} WHERE Nr < 4", {"KEYED"}, {});
             d.Rollback();
             return d.Commit();
         },
         appendSeventh},
        {"block_inserts", nullptr, nullptr,
         [&](LegacyDatabase& d) {
             std::size_t written = 0;
             int rc = d.InsertBlock("KEYED", {"Nr", "Name", "At", "Yes", "Value", "Seq", "Note"},
                                    {seventh, {I(2), T("doppelt"), kBlank, kBlank, kBlank, I(2), kBlank},
                                     {I(8), T("acht"), T("15:00:00"), I(0), 8.25, I(8), T("Ü")}},
                                    written);
             if (rc == kOk) rc = d.InsertBlock("KEYED", {"Seq", "Nr"}, {{I(9), I(9)}}, written);
             return rc;
         },
         [&](Rows& rows) {
             rows.push_back(seventh);
             rows.push_back({I(8), T("acht"), T("15:00:00"), I(0), 8.25, I(8), T("Ü")});
             rows.push_back({I(9), kBlank, kBlank, kBlank, kBlank, I(9), kBlank});
         }},
        {"block_inserts_of_more_rows_than_one_statement_takes_with_repeated_keys", nullptr, nullptr,
         [&](LegacyDatabase& d) {
             std::size_t written = 0;
             int rc = d.InsertBlock("KEYED", {"Nr", "Seq"}, manyRows(), written);
             if (rc == kOk && written != manyRows().size() - 2) rc = kErrStatement;
             return rc == kOk ? d.InsertBlock("KEYED", {"Nr", "Seq"}, {{I(500), I(500)}}, written) : rc;
         },
         [&](Rows& rows) {
             for (const Row& row : manyRows())
                 if (AsInteger(row[1]) >= 100) rows.push_back({row[0], kBlank, kBlank, kBlank, kBlank, row[1], kBlank});
             rows.push_back({I(500), kBlank, kBlank, kBlank, kBlank, I(500), kBlank});
         }},
        {"block_inserts_of_values_the_copy_keeps_otherwise", nullptr, nullptr,
         [&](LegacyDatabase& d) {
             std::size_t written = 0;
             return d.InsertBlock("KEYED", {"Nr", "Name", "Value", "Seq"},
                                  {{I(7), T("minus null"), -0.0, I(7)},
                                   {T("8"), T("acht"), I(8), I(8)},
                                   {I(9), T("keine Zahl"), std::nan(""), I(9)},
                                   {I(10), T("zehn"), 10.0, I(10)}},
                                  written);
         },
         [&](Rows& rows) {
             rows.push_back({I(7), T("minus null"), kBlank, kBlank, 0.0, I(7), kBlank});
             rows.push_back({I(8), T("acht"), kBlank, kBlank, 8.0, I(8), kBlank});
             rows.push_back({I(9), T("keine Zahl"), kBlank, kBlank, kBlank, I(9), kBlank});
             rows.push_back({I(10), T("zehn"), kBlank, kBlank, 10.0, I(10), kBlank});
         }},
        {"block_inserts_without_a_number", nullptr, nullptr,
         [&](LegacyDatabase& d) {
             std::size_t written = 0;
             return d.InsertBlock("KEYED", {"Nr", "Note"}, {{I(7), kBlank}, {I(8), kBlank}}, written);
         },
         [&](Rows& rows) {
             rows.push_back({I(7), kBlank, kBlank, kBlank, kBlank, kBlank, kBlank});
             rows.push_back({I(8), kBlank, kBlank, kBlank, kBlank, kBlank, kBlank});
         }},
        {"block_inserts_with_a_memo_file_text", nullptr, nullptr,
         [&](LegacyDatabase& d) {
             std::size_t written = 0;
             return d.InsertBlock("KEYED", {"Nr", "Seq", "Note"},
                                  {{I(9), I(20), T("länger als fünf Bytes")}, {I(10), I(21), T("kurz")}}, written);
         },
         [&](Rows& rows) {
             rows.push_back({I(9), kBlank, kBlank, kBlank, kBlank, I(20), T("länger als fünf Bytes")});
             rows.push_back({I(10), kBlank, kBlank, kBlank, kBlank, I(21), T("kurz")});
         }},
        {"block_inserts_undone_by_a_savepoint", nullptr, nullptr,
         [&](LegacyDatabase& d) {
             std::size_t written = 0;
             if (int rc = d.BeginTransaction({"KEYED"}); rc != kOk) return rc;
             d.InsertBlock("KEYED", {"Nr", "Name", "At", "Yes", "Value", "Seq", "Note"}, {seventh}, written);
             d.BeginTransaction({});
             d.InsertBlock("KEYED", {"Nr", "Seq"}, {{I(8), I(8)}}, written);
             d.Rollback();
             d.Execute("INSERT INTO {0} (Nr, Name, Seq) VALUES (9, 'neun', 9)", {"KEYED"}, {});
             d.InsertBlock("KEYED", {"Nr", "Seq"}, {{I(10), I(10)}}, written);
             return d.Commit();
         },
         [&](Rows& rows) {
             rows.push_back(seventh);
             rows.push_back({I(9), T("neun"), kBlank, kBlank, kBlank, I(9), kBlank});
             rows.push_back({I(10), kBlank, kBlank, kBlank, kBlank, I(10), kBlank});
         }},
        {"block_inserts_then_changed", nullptr, nullptr,
         [&](LegacyDatabase& d) {
             std::size_t written = 0;
             if (int rc = d.BeginTransaction({"KEYED"}); rc != kOk) return rc;
             d.InsertBlock("KEYED", {"Nr", "Seq"}, {{I(7), I(7)}, {I(8), I(8)}}, written);
             d.Execute("UPDATE {0} SET Name = 'x' WHERE Nr = 7", {"KEYED"}, {});
             d.InsertBlock("KEYED", {"Nr", "Seq"}, {{I(9), I(9)}}, written);
             return d.Commit();
         },
         [&](Rows& rows) {
             rows.push_back({I(7), T("x"), kBlank, kBlank, kBlank, I(7), kBlank});
             rows.push_back({I(8), kBlank, kBlank, kBlank, kBlank, I(8), kBlank});
             rows.push_back({I(9), kBlank, kBlank, kBlank, kBlank, I(9), kBlank});
         }},
        {"a_lower_key_inserted_then_a_later_row_changed",
         [](ParadoxTable& t) {
             for (Row& row : t.rows) row[0] = I(AsInteger(row[0]) * 10);
         },
         nullptr,
         [&](LegacyDatabase& d) {
             std::size_t written = 0;
             int rc = d.InsertBlock("KEYED", {"Nr", "Seq"}, {{I(15), I(7)}}, written);
             return rc == kOk ? d.Execute("UPDATE {0} SET Name = 'x' WHERE Nr = 60", {"KEYED"}, {}) : rc;
         },
         [&](Rows& rows) {
             rows.push_back({I(15), kBlank, kBlank, kBlank, kBlank, I(7), kBlank});
             rows[5][1] = T("x");
         }},
        {"writes_one_after_another_without_a_key",
         [](ParadoxTable& t) {
             t.fileType = 2;
             t.keyFields = 0;
         },
         nullptr,
         [&](LegacyDatabase& d) {
             int rc = insertSeventh(d);
             if (rc == kOk) rc = d.Execute("UPDATE {0} SET Name = 'x' WHERE Nr = 7", {"KEYED"}, {});
             if (rc == kOk) rc = d.Execute("DELETE FROM {0} WHERE Nr = 2", {"KEYED"}, {});
             if (rc == kOk) rc = d.Execute("UPDATE {0} SET Name = 'y' WHERE Nr = 6", {"KEYED"}, {});
             if (rc == kOk) rc = d.Execute("INSERT INTO {0} (Nr, Seq) VALUES (8, 8)", {"KEYED"}, {});
             return rc == kOk ? d.Execute("UPDATE {0} SET Name = 'z' WHERE Nr = 8", {"KEYED"}, {}) : rc;
         },
         [&](Rows& rows) {
             rows.push_back(seventh);
             rows[6][1] = T("x");
             rows.erase(rows.begin() + 1);
             rows[4][1] = T("y");
             rows.push_back({I(8), T("z"), kBlank, kBlank, kBlank, I(8), kBlank});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = dir.File(c.name), table = folder + "/KEYED.DB";
        fs::create_directory(folder);
        ParadoxTable shape = Keyed();
        if (c.shape) c.shape(shape);
        Write(table, shape);
        std::string bytes = Bytes(table);
        if (c.patch) c.patch(bytes);
        Overwrite(table, bytes);
        ParadoxTable expected;
        std::string message;
        ASSERT_EQ(ReadParadoxTable(table, expected, message), kOk) << message;
        c.expect(expected.rows);
        Write(folder + "/EXPECTED.DB", expected);

        std::unique_ptr<LegacyDatabase> own;
        ASSERT_EQ(LegacyDatabase::Open(folder, own), kOk);
        ASSERT_EQ(c.change(*own), kOk) << own->LastMessage();
        EXPECT_EQ(Bytes(table), Bytes(folder + "/EXPECTED.DB"));
        EXPECT_EQ(Bytes(folder + "/KEYED.MB"), Bytes(folder + "/EXPECTED.MB"));
    }
}

// A write-back keeps every header byte the engine does not own: the sort
// order, the table name (as pxlib reads them too), bytes the engine knows
// nothing of, in the fixed part, between the descriptors and after the
// field names. A table keyed by text in a sort order other than the bytes'
// (by which the engine sorts) is refused for writing and left as it was.
TEST_F(ParadoxTableTest, AWriteBackKeepsTheHeaderBytesTheEngineDoesNotOwn)
{
    const struct {
        const char* name;
        bool keyed;
        bool textKey;
        unsigned char sortOrder;
        int written; // the engine's code for an update
    } cases[] = {
        {"without_a_key", false, false, 0xB7, kOk},
        {"keyed_by_a_number", true, false, 0xB7, kOk},
        {"keyed_by_text_in_byte_order", true, true, 0x00, kOk},
        {"keyed_by_text_in_another_order", true, true, 0xB7, kErrNotSupported},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = dir.File(c.name), table = folder + "/KEYED.DB";
        fs::create_directory(folder);
        ParadoxTable t;
        t.fields = {MakeField("Name", ParadoxType::Alpha, 10), MakeField("Nr", ParadoxType::Long)};
        if (!c.textKey) std::swap(t.fields[0], t.fields[1]);
        t.keyFields = c.keyed ? 1 : 0;
        t.fileType = c.keyed ? 0 : 2;
        for (int i = 1; i <= 3; ++i) {
            t.rows.push_back({T(("n" + std::to_string(i)).c_str()), I(i)});
            if (!c.textKey) std::swap(t.rows.back()[0], t.rows.back()[1]);
        }
        Write(table, t);
        std::string bytes = Bytes(table);
        const std::size_t pointers = 0x78 + 2 * 2, tableName = pointers + 4 + 4 * 2, tail = tableName + 261 + 8 + 2 * 2;
        bytes[0x29] = static_cast<char>(c.sortOrder);
        for (std::size_t at : {std::size_t{0x14}, std::size_t{0x2A}, std::size_t{0x4F}, std::size_t{0x60},
                               std::size_t{0x63}, pointers, pointers + 11, tail, tail + 8, std::size_t{0x7FF}})
            bytes[at] = '\x5A';
        bytes.replace(tableName, 5, "KEYED");
        Overwrite(table, bytes);

        std::unique_ptr<LegacyDatabase> own;
        ASSERT_EQ(LegacyDatabase::Open(folder, own), kOk);
        EXPECT_EQ(own->Execute("UPDATE {0} SET Name = 'x' WHERE Nr = 2", {"KEYED"}, {}), c.written)
            << own->LastMessage();
        if (c.written != kOk) {
            EXPECT_TRUE(Bytes(table) == bytes);
            continue;
        }
        ASSERT_EQ(own->Execute("INSERT INTO {0} (Name, Nr) VALUES ('n4', 4)", {"KEYED"}, {}), kOk)
            << own->LastMessage();
        // Of the header only the record count, the engine's own, changed.
        const std::string header = Bytes(table).substr(0, 0x800);
        std::vector<std::size_t> changed;
        for (std::size_t at = 0; at < 0x800; ++at)
            if (header[at] != bytes[at]) changed.push_back(at);
        EXPECT_EQ(changed, std::vector<std::size_t>{0x06});
        EXPECT_EQ(header[0x06], 4);

        pxdoc_t* doc = PX_new();
        ASSERT_GE(PX_open_file(doc, table.c_str()), 0);
        EXPECT_STREQ(doc->px_head->px_tablename, "KEYED");
        EXPECT_EQ(static_cast<unsigned char>(doc->px_head->px_sortorder), c.sortOrder);
        PX_close(doc);
        PX_delete(doc);
    }
}

// A live answer changes exactly the records it was told to, also where a
// field takes a name SQLite gives the working copy's row numbers (and the
// field's values repeat or are blank). Where the fields take every such
// name, a live answer is refused and a statement's write-back keeps the
// records in their order.
TEST_F(ParadoxTableTest, ALiveAnswerChangesOnlyTheRecordsItModifies)
{
    const struct {
        const char* name;
        std::vector<const char*> numbers; // long fields before Name
        bool live;                        // whether a live answer is given
    } cases[] = {
        {"rowid", {"rowid"}, true},
        {"ROWID", {"ROWID"}, true},
        {"_rowid_", {"_rowid_"}, true},
        {"oid", {"oid"}, true},
        {"a_normal_table", {"Nr"}, true},
        {"rowid_and_oid", {"RowId", "Oid"}, true},
        {"every_rowid_name", {"rowid", "_RowID_", "OID"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = dir.File(c.name);
        fs::create_directory(folder);
        ParadoxTable t;
        for (const char* number : c.numbers) t.fields.push_back(MakeField(number, ParadoxType::Long));
        t.fields.push_back(MakeField("Name", ParadoxType::Alpha, 10));
        const FieldValue numbers[] = {I(5), I(5), kBlank, I(7)};
        const char* names[] = {"a", "b", "c", "d"};
        for (std::size_t r = 0; r < 4; ++r) {
            t.rows.emplace_back(c.numbers.size(), numbers[r]);
            t.rows.back().push_back(T(names[r]));
        }
        Write(folder + "/PLAIN.DB", t);

        std::unique_ptr<LegacyDatabase> own;
        ASSERT_EQ(LegacyDatabase::Open(folder, own), kOk);
        std::unique_ptr<LiveAnswer> live;
        const int opened = own->OpenLive("PLAIN", {"Name"}, "", {}, live);
        if (c.live) {
            ASSERT_EQ(opened, kOk) << own->LastMessage();
            Row row;
            while (live->NextRecord(row) == kOk) {
                if (AsText(row[0]) != "b" && AsText(row[0]) != "c") continue;
                live->PutField(1, T(AsText(row[0]) == "b" ? "B" : "C"));
                ASSERT_EQ(live->ModifyRecord(), kOk) << own->LastMessage();
            }
            ASSERT_EQ(live->Close(), kOk) << own->LastMessage();
        } else {
            EXPECT_EQ(opened, kErrStatement);
            EXPECT_NE(own->LastMessage().find("rowid"), std::string::npos) << own->LastMessage();
            EXPECT_EQ(live, nullptr);
            live.reset();
            ASSERT_EQ(own->Execute("UPDATE {0} SET Name = upper(Name) WHERE Name IN ('b', 'c')", {"PLAIN"}, {}), kOk)
                << own->LastMessage();
        }

        const auto px = ReadWithPxlib(folder + "/PLAIN.DB");
        const std::vector<std::string> expected[] = {{"5", "a"}, {"5", "B"}, {"blank", "C"}, {"7", "d"}};
        ASSERT_EQ(px.size(), 4u);
        for (std::size_t r = 0; r < 4; ++r) {
            std::vector<std::string> want(c.numbers.size(), expected[r][0]);
            want.push_back(expected[r][1]);
            EXPECT_EQ(px[r], want) << "record " << r;
        }
    }
}

// Damaged and hostile copies of a good table, made by cutting and changing
// its bytes: each is refused with "file is not a database", none crashes or
// hangs, and the file stays as it was.
TEST_F(ParadoxTableTest, DamagedTablesAreRefusedOneByOne)
{
    ParadoxTable good = EveryType();
    for (int i = 0; i < 300; ++i) // several data blocks
        good.rows.push_back({T("row"), T("2001-01-01"), kBlank, I(i), I(i), 1.0 * i, kBlank, kBlank, I(9 + i)});
    Write(dir.File("GOOD.DB"), good);
    const std::string bytes = Bytes(dir.File("GOOD.DB"));
    const std::string memo = Bytes(dir.File("GOOD.MB"));
    const std::size_t block1 = 0x800, blockSize = 4096;
    auto set16 = [](std::string& b, std::size_t at, unsigned v) {
        b[at] = static_cast<char>(v & 0xFF);
        b[at + 1] = static_cast<char>(v >> 8);
    };
    // The memo pointer of row 2 (its record: the second in block 1).
    std::size_t recordSize = 0;
    for (const ParadoxField& f : good.fields) recordSize += static_cast<std::size_t>(f.size);
    const std::size_t memoPointer = block1 + 6 + recordSize + 30 + 4 + 4 + 2 + 4 + 8 + 1 + 10;
    const struct {
        const char* name;
        std::function<void(std::string& db, std::string& mb)> damage;
        const char* found; // part of what the check names
    } cases[] = {
        {"empty", [](std::string& b, std::string&) { b.clear(); }, "header"},
        {"cut_to_100_bytes", [](std::string& b, std::string&) { b.resize(100); }, "header"},
        {"cut_inside_the_descriptors", [](std::string& b, std::string&) { b.resize(0x80); }, "header"},
        {"cut_inside_the_blocks", [&](std::string& b, std::string&) { b.resize(block1 + blockSize + 100); },
         "past the end"},
        {"cut_by_one_byte", [](std::string& b, std::string&) { b.pop_back(); }, "past the end"},
        {"record_size_zero", [&](std::string& b, std::string&) { set16(b, 0, 0); }, "record size"},
        {"record_size_larger_than_a_block", [&](std::string& b, std::string&) { set16(b, 0, 5000); }, "record size"},
        {"record_size_not_the_fields", [&](std::string& b, std::string&) { set16(b, 0, unsigned(recordSize + 1)); },
         "fill the record"},
        {"header_size_past_the_end", [&](std::string& b, std::string&) { set16(b, 2, 0xF000); }, "header size"},
        {"header_size_inside_the_names", [&](std::string& b, std::string&) { set16(b, 2, 0x100); }, "header"},
        {"field_count_zero", [&](std::string& b, std::string&) { set16(b, 0x21, 0); }, "field count"},
        {"field_count_one_more", [&](std::string& b, std::string&) { set16(b, 0x21, 10); }, "field"},
        {"field_count_one_less", [&](std::string& b, std::string&) { set16(b, 0x21, 8); }, "fill the record"},
        {"field_count_negative", [&](std::string& b, std::string&) { set16(b, 0x21, 0xFFFF); }, "field count"},
        {"field_type_unknown", [&](std::string& b, std::string&) { b[0x78] = 0x7F; }, "type"},
        {"field_size_wrong_for_its_type", [&](std::string& b, std::string&) { b[0x78 + 5] = 3; }, "type"},
        {"unknown_file_type", [&](std::string& b, std::string&) { b[4] = 7; }, "data table"},
        {"block_size_zero", [&](std::string& b, std::string&) { b[5] = 0; }, "block size"},
        {"unknown_version", [&](std::string& b, std::string&) { b[0x39] = 0x42; }, "version"},
        {"more_blocks_than_the_file", [&](std::string& b, std::string&) { set16(b, 0x0C, 0xFFFF); }, "past the end"},
        {"chain_loops_to_itself", [&](std::string& b, std::string&) { set16(b, block1, 1); }, "loops"},
        {"chain_loops_back", [&](std::string& b, std::string&) { set16(b, block1 + blockSize, 1); }, "loops"},
        {"chain_points_past_the_end", [&](std::string& b, std::string&) { set16(b, block1, 0x4000); }, "past the end"},
        {"first_block_past_the_end", [&](std::string& b, std::string&) { set16(b, 0x0E, 99); }, "past the end"},
        {"back_link_wrong", [&](std::string& b, std::string&) { set16(b, block1 + 2, 3); }, "disagree"},
        {"records_in_block_too_many", [&](std::string& b, std::string&) { set16(b, block1 + 4, 0x7FF0); },
         "record count"},
        {"records_in_block_not_whole", [&](std::string& b, std::string&) { set16(b, block1 + 4, 7); }, "record count"},
        {"record_count_larger", [&](std::string& b, std::string&) { b[6] = static_cast<char>(b[6] + 1); },
         "record count"},
        {"record_count_huge", [&](std::string& b, std::string&) { b[9] = 0x7F; }, "record count"},
        {"memo_pointer_past_the_memo_file", [&](std::string& b, std::string&) { b[memoPointer + 2] = 0x70; }, "memo"},
        {"memo_pointer_not_on_a_block", [&](std::string& b, std::string&) { b[memoPointer + 1] = 0x01; }, "memo"},
        {"memo_length_beyond_its_block", [&](std::string& b, std::string&) { b[memoPointer + 7] = 0x10; }, "memo"},
        {"memo_file_cut", [&](std::string&, std::string& m) { m.resize(4096); }, "memo"},
        {"memo_file_missing", [&](std::string&, std::string& m) { m = "<none>"; }, "memo"},
        {"memo_block_type_changed", [&](std::string&, std::string& m) { m[4096] = 9; }, "memo"},
        {"memo_text_pointed_at_by_many_records",
         [&](std::string& b, std::string&) {
             // Rows 9 to 16 point at row 2's long text too (the memo field's
             // pointer, length and number after a leader of 10 bytes).
             const std::size_t field = memoPointer - 10;
             for (std::size_t r = 8; r < 16; ++r)
                 b.replace(field + (r - 1) * recordSize, 20, b.substr(field, 20));
         },
         "memo texts pointed at more often"},
        {"field_name_repeated",
         [&](std::string& b, std::string&) { b.replace(b.find(std::string("Count\0", 6)), 5, "LEVEL"); },
         "field name"},
        {"garbage", [](std::string& b, std::string&) { b.assign(5000, '\x7f'); }, ""},
    };
    ASSERT_GE(std::size(cases), 20u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string db1 = bytes, mb = memo;
        c.damage(db1, mb);
        const std::string file = dir.File(std::string(c.name) + ".DB");
        Overwrite(file, db1);
        if (mb != "<none>") Overwrite(dir.File(std::string(c.name) + ".MB"), mb);
        std::unique_ptr<Answer> answer;
        EXPECT_EQ(db->Query("SELECT COUNT(*), max(length(Note)) FROM {0}", {c.name}, {}, answer), kErrStatement);
        EXPECT_EQ(db->LastMessage(), "file is not a database");
        EXPECT_EQ(db->Execute("DELETE FROM {0}", {c.name}, {}), kErrStatement);
        EXPECT_EQ(Bytes(file), db1);
        // The check finds every damage a read would, the memo file's too.
        std::string message, damage;
        EXPECT_EQ(CheckParadoxTable(file, message, &damage), kErrStatement);
        EXPECT_NE(damage.find(c.found), std::string::npos) << damage;
        EXPECT_EQ(damage.rfind(std::string(c.name) + ".DB: ", 0), 0u) << damage;
    }
    // Nor is a table with two fields of one name ever written.
    ParadoxTable twice;
    twice.fields = {MakeField("Name", ParadoxType::Alpha, 10), MakeField("NAME", ParadoxType::Long)};
    std::string message;
    EXPECT_EQ(WriteParadoxTable(dir.File("TWICE.DB"), twice, message), kErrStatement);
    EXPECT_FALSE(fs::exists(dir.File("TWICE.DB")));
}

// A memo file stretched beyond what its pointers reach, or a table whose
// header gives no block size a table has (sparse files, which cost no
// disk), is refused as damaged without being read whole, and stays as it
// was.
TEST_F(ParadoxTableTest, AFileLargerThanItsHeaderAllowsIsRefusedUnread)
{
    const std::uintmax_t gib = 1ull << 30;
    const struct {
        const char* name;
        const char* file; // the file stretched
        std::uintmax_t size; // its new size
        const char* found;
        char blockSize = 4; // the header's block size in KiB
    } cases[] = {
        {"MEMO5G", ".MB", 5 * gib, "memo file larger"},
        {"NOBLOCKSIZE2G", ".DB", 2 * gib, "block size", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string table = dir.File(std::string(c.name) + ".DB");
        Write(table, EveryType());
        std::string header = Bytes(table);
        header[5] = c.blockSize;
        Overwrite(table, header);
        const std::string file = dir.File(std::string(c.name) + c.file);
        fs::resize_file(file, c.size);
        const std::uintmax_t size = fs::file_size(file);
        std::unique_ptr<Answer> answer;
        EXPECT_EQ(db->Query("SELECT COUNT(*) FROM {0}", {c.name}, {}, answer), kErrStatement);
        EXPECT_EQ(db->LastMessage(), "file is not a database");
        std::string message, damage;
        EXPECT_EQ(CheckParadoxTable(dir.File(std::string(c.name) + ".DB"), message, &damage), kErrStatement);
        EXPECT_NE(damage.find(c.found), std::string::npos) << damage;
        EXPECT_EQ(fs::file_size(file), size);
        fs::remove(file);
    }
}

// Bytes after the blocks a table's header counts (an append cut off before
// the header counted its block, or any tail) are left unread: the table
// reads as its header says, a huge sparse tail costs nothing, the file
// stays as it was, and a write-back gives the table without the tail.
TEST_F(ParadoxTableTest, BytesAfterTheCountedBlocksAreLeftUnread)
{
    const struct {
        const char* name;
        std::uintmax_t extra; // bytes after the counted blocks
        bool sparse;          // zeros that take no disk, else a cut-off block of rows
    } cases[] = {
        {"ONEMORE", 1, true},
        {"HALFBLOCK", 2048, false},
        {"WHOLEBLOCK", 4096, false},
        {"TAIL3G", 3ull << 30, true},
    };
    const ParadoxTable table = EveryType();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.File(std::string(c.name) + ".DB");
        Write(file, table);
        const std::string written = Bytes(file);
        if (c.sparse) {
            fs::resize_file(file, written.size() + c.extra);
        } else {
            // Rows of a block the header does not count yet: a copy of the last one.
            std::string tail = written.substr(written.size() - 4096);
            tail.resize(c.extra);
            Overwrite(file, written + tail);
        }
        const std::uintmax_t size = fs::file_size(file);
        std::string message, damage;
        EXPECT_EQ(CheckParadoxTable(file, message, &damage), kOk) << damage;
        EXPECT_EQ(Query1("SELECT COUNT(*) || ' ' || max(Nr) || ' ' || max(length(Note)) FROM {0}", c.name),
                  "8 8 5011");
        EXPECT_EQ(fs::file_size(file), size);
        ASSERT_EQ(db->Execute("DELETE FROM {0} WHERE Nr = 8", {c.name}, {}), kOk) << db->LastMessage();
        EXPECT_EQ(Query1("SELECT COUNT(*) FROM {0}", c.name), "7");
        EXPECT_LT(fs::file_size(file), written.size() + 1);
        fs::remove(file);
        fs::remove(dir.File(std::string(c.name) + ".MB"));
    }
    // A file shorter than its header's blocks stays refused.
    const std::string cut = dir.File("CUT.DB");
    Write(cut, table);
    fs::resize_file(cut, fs::file_size(cut) - 1);
    std::string message, damage;
    EXPECT_EQ(CheckParadoxTable(cut, message, &damage), kErrStatement);
    EXPECT_NE(damage.find("past the end"), std::string::npos) << damage;
}

// A value the engine does not write (a day before the year 100 or after
// 9999, a time outside the day, a number that is none) makes only its own
// field unreadable: the table and the row's other fields read as stored,
// the field as a text no reader takes for a value of its type. Writing the
// row back is refused and leaves the file as it was; without that row the
// table is written again.
TEST_F(ParadoxTableTest, AValueTheEngineDoesNotWriteLeavesTheTableReadable)
{
    ParadoxTable t;
    t.fields = {MakeField("Nr", ParadoxType::Long), MakeField("Born", ParadoxType::Date),
                MakeField("At", ParadoxType::Time), MakeField("Value", ParadoxType::Number)};
    t.rows = {{I(1), T("1950-05-05"), T("08:00:00"), 1.5},
              {I(2), T("1960-06-06"), T("09:00:00"), 2.5},
              {I(3), T("1970-07-07"), T("10:00:00"), 3.5}};
    // The second record's fields in the file (a header of 0x800 bytes).
    const std::size_t second = 0x800 + 6 + 20;
    auto integer = [](std::int64_t value) {
        const auto raw = static_cast<std::uint32_t>(value) ^ 0x80000000u;
        return std::string{static_cast<char>(raw >> 24), static_cast<char>(raw >> 16), static_cast<char>(raw >> 8),
                           static_cast<char>(raw)};
    };
    const struct {
        const char* name;
        const char* column;
        std::size_t at;     // the field in the record
        std::string stored; // its bytes
        const char* read;
    } cases[] = {
        {"a_day_of_the_year_50", "Born", 4, integer(17957), "0050-03-01"},
        {"the_first_day_of_the_calendar", "Born", 4, integer(1), "0001-01-01"},
        {"day_zero", "Born", 4, integer(0), "0000-12-31"},
        {"a_day_before_the_year_0", "Born", 4, integer(-366), "-0001-12-31"},
        {"the_day_after_9999", "Born", 4, integer(3652060), "10000-01-01"},
        {"the_largest_day", "Born", 4, integer(2147483647), "5879611-07-11"},
        {"a_whole_day", "At", 8, integer(86400000), "24:00:00"},
        {"a_second_before_midnight", "At", 8, integer(-1000), "-00:00:01"},
        {"the_largest_time", "At", 8, integer(2147483647), "596:31:23"},
        {"a_number_that_is_none", "Value", 12, std::string("\xFF\xF8\0\0\0\0\0\1", 8), "NaN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = dir.File(c.name), table = folder + "/ODD.DB";
        fs::create_directory(folder);
        Write(table, t);
        std::string bytes = Bytes(table);
        bytes.replace(second + c.at, c.stored.size(), c.stored);
        Overwrite(table, bytes);

        std::unique_ptr<LegacyDatabase> own;
        ASSERT_EQ(LegacyDatabase::Open(folder, own), kOk);
        std::unique_ptr<Answer> answer;
        ASSERT_EQ(own->Query(std::string("SELECT Nr, Born, At, Value, typeof(") + c.column + ") FROM {0} ORDER BY Nr",
                             {"ODD"}, {}, answer),
                  kOk)
            << own->LastMessage();
        std::vector<Row> rows;
        for (Row row; answer->NextRow(row) == kOk;) rows.push_back(row);
        ASSERT_EQ(rows.size(), 3u);
        for (std::size_t r = 0; r < 3; ++r) {
            Row expected = t.rows[r];
            expected.push_back(T(c.at == 12 ? "real" : "text"));
            if (r == 1) {
                expected[c.at == 4 ? 1 : c.at == 8 ? 2 : 3] = T(c.read);
                expected[4] = T("text");
            }
            EXPECT_EQ(rows[r], expected) << "row " << r;
        }
        EXPECT_EQ(own->Execute("UPDATE {0} SET Value = 9 WHERE Nr = 3", {"ODD"}, {}), kErrInvalidValue);
        EXPECT_NE(own->LastMessage().find(c.column), std::string::npos) << own->LastMessage();
        EXPECT_EQ(Bytes(table), bytes);
        ASSERT_EQ(own->Execute("DELETE FROM {0} WHERE Nr = 2", {"ODD"}, {}), kOk) << own->LastMessage();
        ParadoxTable back;
        std::string message;
        ASSERT_EQ(ReadParadoxTable(table, back, message), kOk) << message;
        EXPECT_EQ(back.rows, (std::vector<Row>{t.rows[0], t.rows[2]}));
    }
}

// Rows that repeat the identity the table promises (two series named
// alike) are damage: the table is refused, not read with one row hidden.
TEST_F(ParadoxTableTest, ARepeatedRowIdentityIsDamage)
{
    ParadoxTable t;
    t.fields = {MakeField("Name", ParadoxType::Alpha, 10), MakeField("NextID", ParadoxType::Long)};
    t.rows = {{T("Patient"), I(5)}, {T("Patient"), I(6)}};
    Write(dir.File("GIDTAB.DB"), t);
    std::unique_ptr<Answer> answer;
    EXPECT_EQ(db->Query("SELECT NextID FROM {0}", {"GIDTAB"}, {}, answer), kErrStatement);
    EXPECT_EQ(db->LastMessage(), "file is not a database");
}

// A write that cannot replace the file (a full disk, a refused access)
// leaves the table and the working copy as they were.
TEST_F(ParadoxTableTest, AFailedReplacementLeavesTheTableAsItWas)
{
    Write(dir.File("EVERY.DB"), EveryType());
    const std::string before = Bytes(dir.File("EVERY.DB"));
    {
        platform::sys::ScopedFileFault full([](platform::sys::FileOperation, const std::string&, const std::string&) -> DWORD {
            return ERROR_DISK_FULL;
        });
        EXPECT_EQ(db->Execute("UPDATE {0} SET Name = 'neu' WHERE Nr = 1", {"EVERY"}, {}), kErrStatement);
    }
    EXPECT_EQ(Bytes(dir.File("EVERY.DB")), before);
    EXPECT_EQ(Query1("SELECT Name FROM {0} WHERE Nr = 1", "EVERY"), "Jäger-Groß");
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".new"), std::string::npos) << entry.path();
}

// A write-back takes the records read as they are, moved into the new file
// rather than copied; rows appended after them, a write-back refused part
// way (taking those records along), a row updated among them or a savepoint
// undone must still leave the next write-back with exactly the rows of the
// copy, in order.
TEST_F(ParadoxTableTest, AWriteBackAfterARefusedOneWritesEveryRowOfTheCopy)
{
    ParadoxTable plain;
    plain.fields = {MakeField("Name", ParadoxType::Alpha, 10), MakeField("Count", ParadoxType::Long)};
    for (int i = 0; i < 300; ++i) plain.rows.push_back({T(("r" + std::to_string(i)).c_str()), I(i)});
    Write(dir.File("PLAIN.DB"), plain);
    const std::vector<std::string> columns{"Name", "Count"};
    std::size_t written = 0;
    ASSERT_EQ(db->InsertBlock("PLAIN", columns, {{T("first"), I(1000)}}, written), kOk);
    plain.rows.push_back({T("first"), I(1000)});
    {
        platform::sys::ScopedFileFault full([](platform::sys::FileOperation, const std::string&,
                                               const std::string&) -> DWORD { return ERROR_DISK_FULL; });
        EXPECT_EQ(db->InsertBlock("PLAIN", columns, {{T("lost"), I(2000)}}, written), kErrStatement);
    }
    ASSERT_EQ(db->InsertBlock("PLAIN", columns, {{T("kept"), I(3000)}}, written), kOk);
    plain.rows.push_back({T("kept"), I(3000)});
    ASSERT_EQ(db->Execute("UPDATE {0} SET Count = -5 WHERE Name = 'r7'", {"PLAIN"}, {}), kOk);
    plain.rows[7][1] = I(-5);
    ASSERT_EQ(db->BeginTransaction({"PLAIN"}), kOk);
    ASSERT_EQ(db->InsertBlock("PLAIN", columns, {{T("outer"), I(4000)}}, written), kOk);
    ASSERT_EQ(db->BeginTransaction({"PLAIN"}), kOk);
    ASSERT_EQ(db->InsertBlock("PLAIN", columns, {{T("undone"), I(5000)}}, written), kOk);
    ASSERT_EQ(db->Rollback(), kOk);
    ASSERT_EQ(db->Commit(), kOk);
    plain.rows.push_back({T("outer"), I(4000)});

    ParadoxTable read;
    std::string message;
    ASSERT_EQ(ReadParadoxTable(dir.File("PLAIN.DB"), read, message), kOk) << message;
    EXPECT_EQ(read.rows, plain.rows);
}

// The reader holds a table's header and reads its blocks as it converts
// them: a file cut after it was opened is refused when its rows are read,
// never read past its end, and a file rewritten in place gives rows of
// the same shape only.
TEST_F(ParadoxTableTest, ATableCutOrRewrittenWhileItIsReadIsRefusedOrReadWhole)
{
    ParadoxTable plain;
    plain.fields = {MakeField("Name", ParadoxType::Alpha, 10), MakeField("Count", ParadoxType::Long)};
    for (int i = 0; i < 2000; ++i) plain.rows.push_back({T(("r" + std::to_string(i)).c_str()), I(i)});
    const std::string path = dir.File("PLAIN.DB");
    Write(path, plain);
    const std::string whole = Bytes(path);
    std::string message;
    auto count = [&](ParadoxReader& reader, std::size_t& rows) {
        rows = 0;
        return reader.ReadRows([&](Row& row) {
            EXPECT_EQ(row.size(), 2u);
            ++rows;
            return kOk;
        }, message);
    };
    {
        ParadoxReader reader;
        ASSERT_EQ(reader.Open(path, message), kOk) << message;
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(whole.size() / 2)), 0);
        std::size_t rows = 0;
        EXPECT_EQ(count(reader, rows), kErrStatement);
        EXPECT_EQ(message, "file is not a database");
    }
    {
        Overwrite(path, whole);
        ParadoxReader reader;
        ASSERT_EQ(reader.Open(path, message), kOk) << message;
        std::string changed = whole;
        std::fill(changed.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2), changed.end(), '\xFF');
        Overwrite(path, changed);
        std::size_t rows = 0;
        count(reader, rows);
        EXPECT_LE(rows, plain.rows.size());
    }
}

// A folder (or a pipe) where a table or its memo file should be: refused
// with the engine's code, never an exception out of the read nor a wait.
TEST_F(ParadoxTableTest, AFolderInPlaceOfATableOrItsMemoIsRefused)
{
    fs::create_directory(dir.File("FOLDER.DB"));
    ParadoxTable read;
    std::string message;
    EXPECT_EQ(ReadParadoxTable(dir.File("FOLDER.DB"), read, message), kErrNoSuchTable);
    EXPECT_NE(message.find("FOLDER.DB"), std::string::npos) << message;

    Write(dir.File("EVERY.DB"), EveryType());
    fs::remove(dir.File("EVERY.MB"));
    fs::create_directory(dir.File("EVERY.MB"));
    EXPECT_NE(ReadParadoxTable(dir.File("EVERY.DB"), read, message), kOk);
    EXPECT_NE(db->Execute("UPDATE {0} SET Name = 'neu' WHERE Nr = 1", {"EVERY"}, {}), kOk);
    EXPECT_TRUE(fs::is_directory(dir.File("EVERY.MB")));

    // Nor does a pipe in place of the memo file keep the reader waiting.
    fs::remove(dir.File("EVERY.MB"));
    ASSERT_EQ(::mkfifo(dir.File("EVERY.MB").c_str(), 0600), 0);
    EXPECT_EQ(ReadParadoxTable(dir.File("EVERY.DB"), read, message), kErrStatement);
    EXPECT_EQ(CheckParadoxTable(dir.File("EVERY.DB"), message), kErrStatement);
}

// Two processes hand out numbers from one row: none is lost or repeated.
TEST_F(ParadoxTableTest, TwoProcessesCountWithoutLosingAWrite)
{
    ParadoxTable t;
    t.fields = {MakeField("Name", ParadoxType::Alpha, 10), MakeField("NextID", ParadoxType::Long)};
    t.rows = {{T("n"), I(1)}};
    Write(dir.File("GIDTAB.DB"), t);
    auto count = [&](int times) {
        std::unique_ptr<LegacyDatabase> mine;
        if (LegacyDatabase::Open(dir.Path(), mine) != kOk) return false;
        for (int i = 0; i < times; ++i) {
            std::unique_ptr<LiveAnswer> live;
            if (mine->OpenLive("GIDTAB", {"NextID"}, "Name = 'n'", {}, live) != kOk) return false;
            Row row;
            if (live->NextRecord(row) != kOk) return false;
            live->PutField(1, AsInteger(row[0]) + 1);
            if (live->ModifyRecord() != kOk || live->Close() != kOk) return false;
        }
        return true;
    };
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) ::_exit(count(300) ? 0 : 1);
    EXPECT_TRUE(count(300));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Query1("SELECT NextID FROM {0}", "GIDTAB"), "601");
}

} // namespace
} // namespace platform::legacydb
