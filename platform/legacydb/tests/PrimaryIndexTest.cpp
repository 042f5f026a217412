// A keyed table written back gets a primary index X.PX that lists its data
// blocks: checked by pxlib, walking the table's blocks on its own and
// reading the index file, and by the engine's own index reader.
#include <gtest/gtest.h>
extern "C" {
#include <paradox.h>
}

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/legacydb/EngineCodes.h"
#include "platform/legacydb/LegacyDatabase.h"
#include "platform/legacydb/ParadoxFile.h"
#include "testing/TempDir.h"

namespace platform::legacydb {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kKeyBytes = 12; // ID, Dat, Tim

// A logbook keyed on ID, date and time, with a memo and a name.
ParadoxTable Logbook(int blockKb, int version, std::uint32_t encryption)
{
    ParadoxTable t;
    t.fields = {MakeField("ID", ParadoxType::Long),      MakeField("Dat", ParadoxType::Date),
                MakeField("Tim", ParadoxType::Time),     MakeField("BG", ParadoxType::Number),
                MakeField("Note", ParadoxType::Memo, 20), MakeField("Name", ParadoxType::Alpha, 40)};
    t.keyFields = 3;
    t.fileType = 0;
    t.blockKb = blockKb;
    t.version = version;
    t.encryption = encryption;
    return t;
}

std::string DateOf(int day)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", 1990 + day / 336 % 100, 1 + day / 28 % 12, 1 + day % 28);
    return text;
}

// The key bytes of an ID as the table stores a long: big-endian, sign flipped.
std::string LongKey(std::int32_t value)
{
    const auto raw = static_cast<std::uint32_t>(value) ^ 0x80000000u;
    return {static_cast<char>(raw >> 24), static_cast<char>(raw >> 16), static_cast<char>(raw >> 8),
            static_cast<char>(raw)};
}

// pxlib's own walk of the table's block chain: each block with its first
// key and record count, and every record's key, in file order.
std::vector<PrimaryIndexEntry> BlocksByPxlib(const std::string& table, std::vector<std::string>& keys)
{
    std::vector<PrimaryIndexEntry> blocks;
    pxdoc_t* doc = PX_new();
    if (PX_open_file(doc, table.c_str()) < 0) {
        PX_delete(doc);
        ADD_FAILURE() << "pxlib cannot open " << table;
        return blocks;
    }
    std::vector<char> record(static_cast<std::size_t>(PX_get_recordsize(doc)));
    for (int r = 0; r < PX_get_num_records(doc); ++r) {
        int deleted = 0;
        pxdatablockinfo_t where{};
        if (!PX_get_record2(doc, r, record.data(), &deleted, &where)) {
            ADD_FAILURE() << "pxlib cannot read record " << r;
            break;
        }
        keys.emplace_back(record.data(), kKeyBytes);
        if (where.recno == 0) blocks.push_back({keys.back(), static_cast<unsigned>(where.number), 0});
        if (!blocks.empty()) ++blocks.back().records;
    }
    PX_close(doc);
    PX_delete(doc);
    return blocks;
}

// pxlib's reading of the index file: its level-1 entries; then the index
// is given to the table, which pxlib accepts only when the key fields and
// the record count agree, and the records are read through it.
std::vector<PrimaryIndexEntry> IndexByPxlib(const std::string& index, const std::string& table,
                                            std::vector<std::string>& keysThroughIndex)
{
    std::vector<PrimaryIndexEntry> entries;
    pxdoc_t* px = PX_new();
    if (PX_open_file(px, index.c_str()) < 0 || PX_read_primary_index(px) < 0) {
        PX_delete(px);
        ADD_FAILURE() << "pxlib cannot read " << index;
        return entries;
    }
    const auto* data = static_cast<const pxpindex_t*>(px->px_data);
    for (int i = 0; i < px->px_head->px_numrecords; ++i)
        if (data[i].level == 1)
            entries.push_back({std::string(data[i].data, kKeyBytes), static_cast<unsigned>(data[i].blocknumber),
                               static_cast<unsigned>(data[i].numrecords)});
    pxdoc_t* db = PX_new();
    if (PX_open_file(db, table.c_str()) < 0 || PX_add_primary_index(db, px) < 0) {
        ADD_FAILURE() << "pxlib does not take " << index << " as the index of " << table;
        PX_delete(db);
        return entries;
    }
    std::vector<char> record(static_cast<std::size_t>(PX_get_recordsize(db)));
    for (int r = 0; r < PX_get_num_records(db); ++r) {
        if (!PX_get_record(db, r, record.data())) {
            ADD_FAILURE() << "pxlib cannot read record " << r << " through the index";
            break;
        }
        keysThroughIndex.emplace_back(record.data(), kKeyBytes);
    }
    PX_close(db);
    PX_delete(db);
    return entries;
}

std::string Describe(const std::vector<PrimaryIndexEntry>& entries)
{
    std::string text;
    for (const auto& e : entries) text += std::to_string(e.block) + "/" + std::to_string(e.records) + " ";
    return text;
}

// Written first in falling key order, then changed through statements
// (rows added between the others, rows removed, memos grown): every data
// block is listed once, in key order, with its first key and its count.
TEST(PrimaryIndexTest, AKeyedTableWrittenBackHasAMatchingIndex)
{
    const struct {
        const char* name;
        int blockKb, version;
        std::uint32_t encryption;
        int rows;
        int levels;
    } cases[] = {
        {"two_levels", 1, 12, 0, 1500, 2},
        {"protected", 1, 12, ParadoxPasswordWord("ploxu"), 1500, 2},
        {"version_4_tables", 1, 4, 0, 1500, 2},
        {"one_level", 4, 12, 0, 100, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        beacon::testing::TempDir dir;
        const std::string file = dir.File("DB000007/LOGBOOK.DB");
        fs::create_directories(dir.File("DB000007"));
        ParadoxTable t = Logbook(c.blockKb, c.version, c.encryption);
        for (int i = c.rows - 1; i >= 0; --i) // falling: the writer puts them in key order
            t.rows.push_back({std::int64_t{1 + i % 3}, DateOf(i), std::string("08:00:00"), 100.0 + i,
                              i % 7 ? FieldValue() : FieldValue(std::string(30, 'm')), std::string("Jäger")});
        std::string message;
        ASSERT_EQ(WriteParadoxTable(file, t, message), kOk) << message;

        std::unique_ptr<LegacyDatabase> db;
        ASSERT_EQ(LegacyDatabase::Open(dir.Path(), db), kOk);
        ASSERT_EQ(db->BeginTransaction({"DB000007\\LOGBOOK"}), kOk) << db->LastMessage();
        for (int i = 0; i < c.rows; i += 2)
            ASSERT_EQ(db->Execute("INSERT INTO {0} (ID, Dat, Tim, BG) VALUES (?, ?, '12:30:00', 5)",
                                  {"DB000007\\LOGBOOK"}, {std::int64_t{1 + i % 3}, DateOf(i)}),
                      kOk)
                << db->LastMessage();
        ASSERT_EQ(db->Execute("DELETE FROM {0} WHERE ID = 2 AND Tim = '08:00:00'", {"DB000007\\LOGBOOK"}, {}), kOk);
        ASSERT_EQ(db->Execute("UPDATE {0} SET Note = ? WHERE ID = 3", {"DB000007\\LOGBOOK"},
                              {std::string(3000, 'n')}),
                  kOk);
        ASSERT_EQ(db->Commit(), kOk) << db->LastMessage();

        std::vector<std::string> keys;
        const auto blocks = BlocksByPxlib(file, keys);
        ASSERT_GT(blocks.size(), 1u);
        for (std::size_t i = 1; i < keys.size(); ++i) ASSERT_LT(keys[i - 1], keys[i]) << "record " << i;
        EXPECT_EQ(keys.front().substr(0, 4), LongKey(1));
        EXPECT_EQ(keys.back().substr(0, 4), LongKey(3));

        std::vector<PrimaryIndexEntry> ours;
        std::string damage;
        ASSERT_EQ(ReadPrimaryIndex(file, ours, message, &damage), kOk) << damage;
        EXPECT_EQ(Describe(ours), Describe(blocks));
        ASSERT_EQ(ours.size(), blocks.size());
        for (std::size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(ours[i].key, blocks[i].key) << "block " << i;

        std::vector<std::string> throughIndex;
        const auto theirs = IndexByPxlib(dir.File("DB000007/LOGBOOK.PX"), file, throughIndex);
        EXPECT_EQ(Describe(theirs), Describe(blocks));
        for (std::size_t i = 0; i < theirs.size() && i < blocks.size(); ++i)
            EXPECT_EQ(theirs[i].key, blocks[i].key) << "block " << i;
        EXPECT_EQ(throughIndex, keys);

        std::ifstream in(dir.File("DB000007/LOGBOOK.PX"), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(static_cast<int>(static_cast<unsigned char>(bytes.at(0x20))), c.levels);
        // The protected table's index holds no key in the clear.
        if (c.encryption) {
            EXPECT_EQ(bytes.find(LongKey(2) + keys[0].substr(4, 4)), std::string::npos);
        }
    }
}

// Two rows with one key are refused and nothing is written.
TEST(PrimaryIndexTest, TwoRowsWithOneKeyAreRefused)
{
    beacon::testing::TempDir dir;
    ParadoxTable t = Logbook(4, 12, 0);
    t.rows = {{std::int64_t{1}, std::string("2001-01-01"), std::string("08:00:00")},
              {std::int64_t{1}, std::string("2001-01-01"), std::string("08:00:00")}};
    std::string message;
    EXPECT_EQ(WriteParadoxTable(dir.File("LOGBOOK.DB"), t, message), kErrKeyViolation);
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

// An empty keyed table has an index without blocks.
TEST(PrimaryIndexTest, AnEmptyKeyedTableHasAnEmptyIndex)
{
    beacon::testing::TempDir dir;
    std::string message;
    ASSERT_EQ(WriteParadoxTable(dir.File("LOGBOOK.DB"), Logbook(4, 12, 0), message), kOk) << message;
    std::vector<PrimaryIndexEntry> entries{{"x", 1, 1}};
    EXPECT_EQ(ReadPrimaryIndex(dir.File("LOGBOOK.DB"), entries, message), kOk) << message;
    EXPECT_TRUE(entries.empty());
}

} // namespace
} // namespace platform::legacydb
