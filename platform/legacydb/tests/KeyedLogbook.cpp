/*
 * Builds the logbook table that the index and commit tests write, and reads such files back
 * through pxlib as a second opinion. One reader follows the table's own blocks and the other goes
 * through the primary index, and both return entries of the same type so that a test can set them
 * side by side. Problems in pxlib are reported as test failures, and what was gathered up to then
 * is still returned.
 */
#include "platform/legacydb/tests/KeyedLogbook.h"

#include <gtest/gtest.h>
extern "C" {
#include <paradox.h>
}

#include <cstdio>

namespace platform::legacydb::keyed {

ParadoxTable Logbook(int blockKb, int version, std::uint32_t encryption)
{
    ParadoxTable t;
    t.fields = {MakeField("ID", ParadoxType::Long),      MakeField("Dat", ParadoxType::Date),
                MakeField("Tim", ParadoxType::Time),     MakeField("BG", ParadoxType::Number),
                MakeField("Note", ParadoxType::Memo, 20), MakeField("Name", ParadoxType::Alpha, 40)};
    // The key is the first three fields, so their order here must stay in step with kKeyBytes.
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
    // Day 400 gives 400 / 336 = 1, so 1991; 400 / 28 = 14, and 14 % 12 = 2, so March; 400 % 28 =
    // 8, so the 9th: 1991-03-09. No month passes day 28, so each date is valid. Dates repeat after
    // 33600 days.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", 1990 + day / 336 % 100, 1 + day / 28 % 12, 1 + day % 28);
    return text;
}

std::string LongKey(std::int32_t value)
{
    // Flipping the sign bit makes byte order agree with number order: -1 becomes 7F FF FF FF and 1
    // becomes 80 00 00 01.
    const auto raw = static_cast<std::uint32_t>(value) ^ 0x80000000u;
    return {static_cast<char>(raw >> 24), static_cast<char>(raw >> 16), static_cast<char>(raw >> 8),
            static_cast<char>(raw)};
}

std::vector<PrimaryIndexEntry> BlocksByPxlib(const std::string& table, std::vector<std::string>& keys,
                                             std::vector<double>* numbers)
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
        // The length is given because key bytes may hold zeros, which would end a C string early.
        keys.emplace_back(record.data(), kKeyBytes);
        // The number follows the key's ID, date and time.
        double number = 0;
        // A blank adds nothing, so `numbers` can be shorter than `keys` and the two must not be
        // paired by position.
        if (numbers && PX_get_data_double(doc, record.data() + kKeyBytes, 8, &number) > 0) numbers->push_back(number);
        // Record 0 of a block opens a new entry with a count of zero; the next line then counts
        // that record and those after it.
        if (where.recno == 0) blocks.push_back({keys.back(), static_cast<unsigned>(where.number), 0});
        if (!blocks.empty()) ++blocks.back().records;
    }
    PX_close(doc);
    PX_delete(doc);
    return blocks;
}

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
        // With the index attached, pxlib finds record r by way of the index entries, so a wrong
        // block or count there shows up in the keys collected here.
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
    // Block 3 with 20 records reads "3/20 ". The keys are left out and need a comparison of their
    // own.
    for (const auto& e : entries) text += std::to_string(e.block) + "/" + std::to_string(e.records) + " ";
    return text;
}

} // namespace platform::legacydb::keyed
