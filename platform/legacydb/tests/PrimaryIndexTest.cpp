// A keyed table written back gets a primary index X.PX that lists its data
// blocks: checked by pxlib, walking the table's blocks on its own and
// reading the index file, and by the engine's own index reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/legacydb/EngineCodes.h"
#include "platform/legacydb/LegacyDatabase.h"
#include "platform/legacydb/ParadoxFile.h"
#include "platform/legacydb/tests/KeyedLogbook.h"
#include "testing/TempDir.h"

namespace platform::legacydb {
namespace {

namespace fs = std::filesystem;
using namespace keyed;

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

// Two rows with one key are refused and nothing is written, wherever
// they stand: side by side, in two rising runs of rows, or among rows in
// no order at all.
TEST(PrimaryIndexTest, TwoRowsWithOneKeyAreRefused)
{
    auto row = [](int day) { return Row{std::int64_t{1}, DateOf(day), std::string("08:00:00")}; };
    std::vector<Row> scattered;
    for (int i = 0; i < 200; ++i) scattered.push_back(row(i * 7 % 200));
    scattered.push_back(row(50));
    const struct {
        const char* name;
        std::vector<Row> rows;
    } cases[] = {
        {"side_by_side", {row(1), row(1)}},
        {"in_two_runs", {row(1), row(2), row(3), row(0), row(2)}},
        {"in_no_order", scattered},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        beacon::testing::TempDir dir;
        ParadoxTable t = Logbook(4, 12, 0);
        t.rows = c.rows;
        std::string message;
        EXPECT_EQ(WriteParadoxTable(dir.File("LOGBOOK.DB"), t, message), kErrKeyViolation);
        EXPECT_TRUE(fs::is_empty(dir.Path()));
        t.rows.pop_back();
        EXPECT_EQ(WriteParadoxTable(dir.File("LOGBOOK.DB"), t, message), kOk) << message;
    }
}

// A key so long that an index block holds three entries: ten data blocks
// take three levels, each read and checked against the one below.
TEST(PrimaryIndexTest, ADeepIndexIsReadThroughEveryLevel)
{
    beacon::testing::TempDir dir;
    ParadoxTable t;
    t.fields = {MakeField("Name", ParadoxType::Alpha, 250), MakeField("Value", ParadoxType::Long)};
    t.keyFields = 1;
    t.fileType = 0;
    t.blockKb = 1; // 4 records to a data block, 3 entries to an index block
    for (int i = 39; i >= 0; --i) {
        char name[8];
        std::snprintf(name, sizeof name, "k%03d", i);
        t.rows.push_back({std::string(name), std::int64_t{i}});
    }
    std::string message, damage;
    ASSERT_EQ(WriteParadoxTable(dir.File("DEEP.DB"), t, message), kOk) << message;
    std::vector<PrimaryIndexEntry> entries;
    ASSERT_EQ(ReadPrimaryIndex(dir.File("DEEP.DB"), entries, message, &damage), kOk) << damage;
    ASSERT_EQ(entries.size(), 10u);
    for (unsigned b = 0; b < 10; ++b) {
        char first[8];
        std::snprintf(first, sizeof first, "k%03u", b * 4);
        EXPECT_EQ(entries[b].key, std::string(first) + std::string(246, '\0')) << b;
        EXPECT_EQ(entries[b].block, b + 1);
        EXPECT_EQ(entries[b].records, 4u);
    }
    std::ifstream in(dir.File("DEEP.PX"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.at(0x20), 3);
}

// Damaged copies of a good index are refused one by one with what was
// found, never read past their end or round in a loop.
TEST(PrimaryIndexTest, DamagedIndexesAreRefused)
{
    beacon::testing::TempDir dir;
    ParadoxTable t = Logbook(1, 12, 0);
    for (int i = 0; i < 800; ++i) t.rows.push_back({std::int64_t{1}, DateOf(i), std::string("08:00:00")});
    std::string message;
    ASSERT_EQ(WriteParadoxTable(dir.File("GOOD.DB"), t, message), kOk) << message;
    std::ifstream in(dir.File("GOOD.PX"), std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(good.at(0x20), 2);
    const std::size_t root = 0x800, level1 = root + 1024, record = kKeyBytes + 6;
    auto set16 = [](std::string& b, std::size_t at, unsigned v) {
        b[at] = static_cast<char>(v & 0xFF);
        b[at + 1] = static_cast<char>(v >> 8);
    };
    // The trailing numbers of an index record are short fields.
    auto setShort = [](std::string& b, std::size_t at, unsigned v) {
        b[at] = static_cast<char>(((v ^ 0x8000u) >> 8) & 0xFF);
        b[at + 1] = static_cast<char>(v & 0xFF);
    };
    const struct {
        const char* name;
        std::function<void(std::string&)> damage;
        const char* found;
    } cases[] = {
        {"empty", [](std::string& b) { b.clear(); }, "header"},
        {"cut_inside_the_blocks", [](std::string& b) { b.resize(b.size() - 1); }, "past the end"},
        {"not_an_index", [](std::string& b) { b[4] = 2; }, "not a primary index"},
        {"record_size_wrong", [&](std::string& b) { set16(b, 0, record + 1); }, "record size"},
        {"no_key_fields", [&](std::string& b) { set16(b, 0x21, 0); }, "header size"},
        {"root_past_the_end", [&](std::string& b) { set16(b, 0x1E, 99); }, "past the end"},
        {"no_levels", [](std::string& b) { b[0x20] = 0; }, "levels"},
        {"more_levels_than_the_tree", [](std::string& b) { b[0x20] = 3; }, "index"},
        {"too_many_levels", [](std::string& b) { b[0x20] = 100; }, "levels"},
        {"root_lists_itself", [&](std::string& b) { setShort(b, root + 6 + kKeyBytes, 1); }, "loop"},
        {"root_lists_a_block_twice", [&](std::string& b) { setShort(b, root + 6 + record + kKeyBytes, 2); }, "loop"},
        {"root_count_wrong", [&](std::string& b) { setShort(b, root + 6 + kKeyBytes + 2, 3); }, "count"},
        {"root_key_wrong", [&](std::string& b) { b[root + 6 + 5] ^= 1; }, "key differs"},
        {"block_record_count_wrong", [&](std::string& b) { set16(b, level1 + 4, 0x7000); }, "record count"},
        {"entry_without_block", [&](std::string& b) { setShort(b, level1 + 6 + record + kKeyBytes, 0); }, "block"},
        {"keys_out_of_order", [&](std::string& b) { b[level1 + 6 + record + 5] = 0; }, "order"},
        {"index_record_count_wrong", [](std::string& b) { b[6] = static_cast<char>(b[6] + 1); }, "record count"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        c.damage(bytes);
        { std::ofstream(dir.File("GOOD.PX"), std::ios::binary | std::ios::trunc) << bytes; }
        std::vector<PrimaryIndexEntry> entries;
        std::string damage;
        EXPECT_EQ(ReadPrimaryIndex(dir.File("GOOD.DB"), entries, message, &damage), kErrStatement);
        EXPECT_EQ(message, "file is not a database");
        EXPECT_NE(damage.find(c.found), std::string::npos) << damage;
        EXPECT_EQ(damage.rfind("GOOD.PX: ", 0), 0u) << damage;
    }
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
