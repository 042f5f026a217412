// A keyed table written back gets a primary index X.PX that lists its data
// blocks: checked by pxlib, walking the table's blocks on its own and
// reading the index file, and by the engine's own index reader.
#include <gtest/gtest.h>

#include <filesystem>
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
