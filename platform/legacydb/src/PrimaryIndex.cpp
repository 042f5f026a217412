/*
 * Puts fixed-size table records in key order, builds the image of a tree-shaped index over them,
 * and reads such an index back from disk with checks. Sorting has to come before building, because
 * the builder takes the first key of each data block as it finds it and does not compare keys.
 * Builder and reader share the block layout constants and the short field coding, so a change to
 * one side must be matched in the other. The reader walks down from the root and returns the
 * lowest level's entries, which name the data blocks.
 */
#include "platform/legacydb/src/PrimaryIndex.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/legacydb/EngineCodes.h"
#include "platform/legacydb/src/LittleEndian.h"
#include "platform/legacydb/src/PxCipher.h"
#include "platform/legacydb/src/SiblingFile.h"
#include "platform/sys/Files.h"

namespace platform::legacydb {

namespace {

constexpr std::size_t kIndexFields = 0x58; // index files have no data header
constexpr std::size_t kBlockHead = 6;      // next, previous, offset of the last record
constexpr std::size_t kTrailer = 6;        // block number, record count, a short kept 0
// Limits the builder and the reader alike; in the reader it also bounds how deep the recursion
// goes.
constexpr int kMostLevels = 16;

// The trailing numbers of an index record are short fields: big-endian with
// the sign bit flipped. Block numbers and counts are taken as unsigned.
unsigned ShortField(const unsigned char* p) { return ((p[0] << 8) | p[1]) ^ 0x8000u; }
// Flipping the same bit twice restores it, so this undoes ShortField: 1 is stored as the bytes 80
// 01, and 0 as 80 00 rather than 00 00.
void PutShortField(unsigned char* p, unsigned v)
{
    v ^= 0x8000u;
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}

// The first 16 key bytes as two numbers that compare as the bytes do.
struct Prefix {
    std::uint64_t high = 0, low = 0;
    // The record's position before sorting; it leads back to the full key and later drives the
    // moves.
    std::uint32_t index = 0;
};

Prefix PrefixOf(const unsigned char* key, std::size_t keyBytes, std::uint32_t index)
{
    // Shorter keys are padded with zeros. Keys within one sort have the same length, so the
    // padding never decides a comparison.
    unsigned char bytes[16] = {};
    std::memcpy(bytes, key, std::min<std::size_t>(keyBytes, 16));
    Prefix p;
    for (int i = 0; i < 8; ++i) p.high = (p.high << 8) | bytes[i];
    for (int i = 8; i < 16; ++i) p.low = (p.low << 8) | bytes[i];
    p.index = index;
    return p;
}

// One record of an index level: the first key of what it lists, the block
// it points at (a data block on level 1, an index block above) and the
// records below it.
struct Entry {
    // Points into the caller's record buffer, which must stay unchanged while the levels are in
    // use.
    const unsigned char* key;
    // Above level 1 this is first a zero-based position within the level below; the real block
    // number is worked out when the record is written.
    unsigned block;
    std::size_t records;
};

} // namespace

bool Keyed(const ParadoxTable& t) { return t.fileType == 0 && t.keyFields > 0; }

// The key is made of the leading fields, so its length is the sum of their sizes, and it can be
// compared as one run of bytes at the start of a record.
std::size_t KeyBytes(const ParadoxTable& t)
{
    std::size_t bytes = 0;
    for (int i = 0; i < t.keyFields && i < static_cast<int>(t.fields.size()); ++i)
        bytes += static_cast<std::size_t>(t.fields[static_cast<std::size_t>(i)].size);
    return bytes;
}

// Returns false when two records share a key. Both duplicate checks come before the first move, so
// the buffer is then unchanged. Keys are compared as raw bytes, and keyBytes must not exceed
// recordSize.
bool SortRecordsByKey(std::string& records, std::size_t recordSize, std::size_t keyBytes)
{
    const std::size_t count = recordSize ? records.size() / recordSize : 0;
    const auto* base = reinterpret_cast<const unsigned char*>(records.data());
    auto key = [&](std::size_t i) { return base + i * recordSize; };
    // Rows read from a keyed table come in key order and rows added follow
    // them, mostly in order too: the rising runs are found and merged.
    std::vector<std::size_t> bounds{0};
    for (std::size_t i = 1; i < count; ++i) {
        const int order = std::memcmp(key(i - 1), key(i), keyBytes);
        // Catches equal neighbours only; equal keys further apart are found once the order is
        // settled.
        if (order == 0) return false;
        if (order > 0) bounds.push_back(i);
    }
    if (bounds.size() == 1) return true;
    // Closes the last run, so run r spans bounds[r] up to bounds[r + 1]. Keys 1 4 7 2 5 give
    // bounds 0, 3, 5.
    bounds.push_back(count);
    // Short prefixes held together are far quicker to order than records
    // spread over the whole buffer.
    std::vector<Prefix> order(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = PrefixOf(key(i), keyBytes, static_cast<std::uint32_t>(i));
    // Looks at the full keys only when the first 16 bytes tie. It reads through the original
    // positions, so no record may move until sorting is done.
    auto rest = [&](const Prefix& a, const Prefix& b) {
        return keyBytes > 16 ? std::memcmp(key(a.index) + 16, key(b.index) + 16, keyBytes - 16) : 0;
    };
    auto less = [&](const Prefix& a, const Prefix& b) {
        if (a.high != b.high) return a.high < b.high;
        if (a.low != b.low) return a.low < b.low;
        return rest(a, b) < 0;
    };
    constexpr std::size_t kFewRuns = 64;
    // Up to 64 runs need at most six merging passes; with more than that a plain sort is used.
    if (bounds.size() - 1 > kFewRuns) {
        std::sort(order.begin(), order.end(), less);
    } else {
        // Each pass joins neighbouring runs in pairs. Bounds 0, 3, 5, 9 become 0, 5, 9 and then 0,
        // 9, which is a single run.
        while (bounds.size() > 2) {
            std::vector<std::size_t> merged{0};
            for (std::size_t r = 0; r + 1 < bounds.size(); r += 2) {
                // An odd run at the end has no partner and is carried over to the next pass as it
                // is.
                if (r + 2 == bounds.size()) {
                    merged.push_back(bounds[r + 1]);
                    break;
                }
                const auto at = [&](std::size_t i) { return order.begin() + static_cast<std::ptrdiff_t>(i); };
                std::inplace_merge(at(bounds[r]), at(bounds[r + 1]), at(bounds[r + 2]), less);
                merged.push_back(bounds[r + 2]);
            }
            bounds.swap(merged);
        }
    }
    for (std::size_t i = 1; i < count; ++i)
        if (!less(order[i - 1], order[i])) return false; // two rows with one key
    // The records move into their order in place, cycle by cycle, so that
    // no second copy of them all is made.
    std::vector<bool> placed(count, false);
    std::string held(recordSize, '\0');
    char* const bytes = records.data();
    for (std::size_t start = 0; start < count; ++start) {
        if (placed[start] || order[start].index == start) continue;
        std::memcpy(held.data(), bytes + start * recordSize, recordSize);
        std::size_t at = start;
        // order[at].index names the record that belongs in slot at. With indexes 2, 0, 1, record 0
        // is held, record 2 goes to slot 0, record 1 to slot 2, and the held record ends in slot
        // 1.
        for (std::size_t from = order[at].index; from != start; at = from, from = order[at].index) {
            std::memcpy(bytes + at * recordSize, bytes + from * recordSize, recordSize);
            placed[at] = true;
        }
        std::memcpy(bytes + at * recordSize, held.data(), recordSize);
        placed[at] = true;
    }
    return true;
}

// Expects sorted records, a non-zero recordSize and perBlock, and data blocks numbered from 1 in
// record order, each but the last holding perBlock records. The finished file image goes into
// index, which is left alone when false is returned.
bool BuildPrimaryIndex(const ParadoxTable& t, const std::string& records, std::size_t recordSize, std::size_t perBlock,
                       std::string& index, std::string& message)
{
    const std::size_t keyFields = static_cast<std::size_t>(t.keyFields), keyBytes = KeyBytes(t);
    const std::size_t indexRecord = keyBytes + kTrailer, blockSize = static_cast<std::size_t>(t.blockKb) * 1024;
    // With a 4-byte key an index record takes 10 bytes, so a 2 KB block fits (2048 - 6) / 10 = 204
    // of them.
    const std::size_t fit = (blockSize - kBlockHead) / indexRecord;
    const std::size_t count = records.size() / recordSize;

    // Level 1 lists the data blocks; each level above lists the index blocks
    // of the one below, until one block holds a level: the root.
    std::vector<std::vector<Entry>> levels(1);
    const auto* data = reinterpret_cast<const unsigned char*>(records.data());
    // 25 records at 10 per block give entries for blocks 1, 2 and 3 with counts 10, 10 and 5.
    for (std::size_t first = 0, block = 1; first < count; first += perBlock, ++block)
        levels[0].push_back({data + first * recordSize, static_cast<unsigned>(block), std::min(perBlock, count - first)});
    while (levels.back().size() > fit) {
        // With fewer than two records per block a level would never be shorter than the one below,
        // and the loop would not end.
        if (fit < 2 || levels.size() == kMostLevels) {
            message = "key too long for its index";
            return false;
        }
        std::vector<Entry> above;
        const std::vector<Entry>& below = levels.back();
        for (std::size_t first = 0; first < below.size(); first += fit) {
            std::size_t sum = 0;
            for (std::size_t i = first; i < std::min(first + fit, below.size()); ++i) sum += below[i].records;
            above.push_back({below[first].key, static_cast<unsigned>(first / fit), sum}); // numbered below
        }
        // below refers into levels, and growing the vector may move its elements, so this must
        // come after the last use of below.
        levels.push_back(std::move(above));
    }
    // The root is block 1 and each level follows the one above it, so that
    // a reader walking the chain meets the levels from the top.
    std::vector<std::size_t> blocksOf(levels.size()), firstOf(levels.size());
    std::size_t blocks = 0;
    for (std::size_t l = levels.size(); l-- > 0;) {
        // Rounds up. 450 data blocks at 204 per index block need 3 blocks on level 1; the root is
        // then block 1 and level 1 takes blocks 2 to 4. A table without records gets no blocks.
        blocksOf[l] = levels[l].empty() ? 0 : (levels[l].size() + fit - 1) / fit;
        firstOf[l] = blocks + 1;
        blocks += blocksOf[l];
    }
    // Block links and the block counts in the header are 16 bits wide.
    if (blocks > 0xFFFF) {
        message = "index too large";
        return false;
    }

    const int version = std::clamp(t.version, 3, 12);
    const std::size_t tableNameLength = version >= 12 ? 261 : 79;
    const std::size_t realHeader = kIndexFields + keyFields * 2 + 4 + tableNameLength;
    // Rounds up to a multiple of 2048. Two key fields with the shorter name area make 88 + 4 + 4 +
    // 79 = 175 bytes, hence a 2048-byte header.
    const std::size_t headerSize = (realHeader + 0x7FF) / 0x800 * 0x800;
    // The zero fill matters: header bytes not set below, the name area among them, and the unused
    // tail of each block stay 0.
    index.assign(headerSize + blocks * blockSize, '\0');
    auto* h = reinterpret_cast<unsigned char*>(index.data());
    std::size_t indexRecords = 0;
    for (const auto& level : levels) indexRecords += level.size();
    Put16(h + 0x00, static_cast<unsigned>(indexRecord));
    Put16(h + 0x02, static_cast<unsigned>(headerSize));
    h[0x04] = 1; // primary index
    h[0x05] = static_cast<unsigned char>(t.blockKb);
    // Counts the records of all index levels together, not the table's rows; ReadPrimaryIndex
    // compares it with the records it visited.
    Put32(h + 0x06, static_cast<std::uint32_t>(indexRecords));
    Put16(h + 0x0A, static_cast<unsigned>(blocks));
    Put16(h + 0x0C, static_cast<unsigned>(blocks));
    Put16(h + 0x0E, blocks ? 1 : 0);
    Put16(h + 0x10, static_cast<unsigned>(blocks));
    Put16(h + 0x1E, blocks ? 1 : 0); // the root
    // levels holds one empty level even for an empty table, so its size cannot be used directly
    // here.
    h[0x20] = static_cast<unsigned char>(blocks ? levels.size() : 0);
    Put16(h + 0x21, static_cast<unsigned>(keyFields));
    Put32(h + 0x25, t.encryption); // index files keep the protection word here
    h[0x39] = static_cast<unsigned char>(version);
    Put16(h + 0x3A, static_cast<unsigned>(blocks));
    Put16(h + 0x51, static_cast<unsigned>(realHeader));
    // Pairs of type and size; the reader adds up the sizes to get the key length back.
    for (std::size_t i = 0; i < keyFields; ++i) {
        h[kIndexFields + 2 * i] = static_cast<unsigned char>(t.fields[i].type);
        h[kIndexFields + 2 * i + 1] = static_cast<unsigned char>(t.fields[i].size);
    }

    for (std::size_t l = levels.size(); l-- > 0;) {
        const std::vector<Entry>& level = levels[l];
        for (std::size_t b = 0; b < blocksOf[l]; ++b) {
            const std::size_t number = firstOf[l] + b;
            unsigned char* block = h + headerSize + (number - 1) * blockSize;
            const std::size_t first = b * fit, n = std::min(fit, level.size() - first);
            // The chain runs through all levels in block order, with 0 ending it on both sides.
            Put16(block, number < blocks ? static_cast<unsigned>(number + 1) : 0);
            Put16(block + 2, static_cast<unsigned>(number - 1));
            // The offset is that of the last record, not the end of the data: three 10-byte
            // records store 20. n is at least 1, since an empty level has no blocks.
            Put16(block + 4, static_cast<unsigned>((n - 1) * indexRecord) & 0xFFFF);
            for (std::size_t i = 0; i < n; ++i) {
                const Entry& e = level[first + i];
                unsigned char* r = block + kBlockHead + i * indexRecord;
                std::memcpy(r, e.key, keyBytes);
                // Turns the position into a block number: in the 450-block case the root's third
                // entry has position 2 and level 1 starts at block 2, so it points at block 4.
                const std::size_t target = l == 0 ? e.block : firstOf[l - 1] + e.block;
                PutShortField(r + keyBytes, static_cast<unsigned>(target));
                // A count above a short's reach stays at its largest value.
                PutShortField(r + keyBytes + 2, static_cast<unsigned>(std::min<std::size_t>(e.records, 0xFFFF)));
                PutShortField(r + keyBytes + 4, 0);
            }
            // Must follow the last write to the block. The block number goes into the call, so the
            // reader has to decrypt with the same number.
            if (t.encryption)
                px_encrypt_db_block(block, block, t.encryption, blockSize, static_cast<unsigned long>(number));
        }
    }
    return true;
}

namespace {

// Holds the state of one read. It keeps references and pointers to the caller's strings, entries
// and file bytes, which must outlive it.
struct IndexReader {
    IndexReader(std::string file, std::string& m, std::string* d) : name(std::move(file)), message(m), damage(d) {}
    std::string name; // the index file's name, for what is found wrong
    std::string& message;
    // May be null; then the detailed reason is dropped and only the general message is set.
    std::string* damage;
    const unsigned char* p = nullptr;
    std::size_t headerSize = 0, blockSize = 0, recordSize = 0, keyBytes = 0;
    unsigned fileBlocks = 0;
    std::uint32_t encryption = 0;
    std::vector<bool> seen;
    // Index records walked on all levels, for comparison with the header's total.
    std::size_t visited = 0;
    std::vector<PrimaryIndexEntry>* entries = nullptr;

    // Returns false in every case, so a check can report and leave in one statement.
    bool Refuse(const std::string& why)
    {
        message = "file is not a database";
        if (damage) *damage = name + ": " + why;
        return false;
    }

    // Reads index block `number` on `level` and what it lists; `firstKey`
    // and `records` receive its first key and the records below it.
    bool Visit(unsigned number, int level, std::string& firstKey, std::size_t& records)
    {
        // Must come first, as number is used below to index seen and to find the block in the
        // file.
        if (number == 0 || number > fileBlocks) return Refuse("index block link past the end");
        // Also refuses a block listed by two parents, so no block is read twice.
        if (seen[number]) return Refuse("index blocks loop");
        seen[number] = true;
        // A copy, so decrypting leaves the file bytes alone and each depth of the recursion keeps
        // its own block.
        std::string block(reinterpret_cast<const char*>(p) + headerSize + (number - 1) * blockSize, blockSize);
        auto* b = reinterpret_cast<unsigned char*>(block.data());
        if (encryption) px_decrypt_db_block(b, b, encryption, blockSize, number);
        // The stored offset is signed and points at the last record, so one record length is
        // added: 20 becomes 30 bytes in use. An offset of minus one record means an empty block,
        // which is refused.
        const int used = static_cast<std::int16_t>(U16(b + 4)) + static_cast<int>(recordSize);
        if (used <= 0 || used % static_cast<int>(recordSize) != 0 || kBlockHead + static_cast<std::size_t>(used) > blockSize)
            return Refuse("index block " + std::to_string(number) + " record count");
        records = 0;
        for (std::size_t i = 0; i < static_cast<std::size_t>(used) / recordSize; ++i, ++visited) {
            const unsigned char* r = b + kBlockHead + i * recordSize;
            std::string key(reinterpret_cast<const char*>(r), keyBytes);
            const unsigned target = ShortField(r + keyBytes);
            const std::size_t count = ShortField(r + keyBytes + 2);
            if (i == 0) firstKey = key;
            if (level == 1) {
                if (target == 0 || count == 0) return Refuse("index entry without a block");
                entries->push_back({key, target, static_cast<unsigned>(count)});
                records += count;
                continue;
            }
            std::string childKey;
            std::size_t below = 0;
            // Going down before taking the next record appends the level 1 entries from left to
            // right, which the key order check in ReadPrimaryIndex relies on.
            if (!Visit(target, level - 1, childKey, below)) return false;
            if (childKey != key) return Refuse("index key differs from the block it lists");
            // The sum is capped as the builder caps it: 70000 records below are stored as 65535.
            // The uncapped sum is what goes up to the parent.
            if (std::min<std::size_t>(below, 0xFFFF) != count) return Refuse("index count differs from the blocks below");
            records += below;
        }
        return true;
    }
};

} // namespace

// Returns kErrNoSuchTable when the file cannot be read and kErrStatement when its contents are
// refused; damage is written only in the second case. After a failure entries may hold part of the
// index.
int ReadPrimaryIndex(const std::string& path, std::vector<PrimaryIndexEntry>& entries, std::string& message,
                     std::string* damage)
{
    entries.clear();
    std::string bytes;
    const std::string file = SiblingFile(path, ".PX");
    if (platform::sys::ReadWholeFile(file, bytes) != ERROR_SUCCESS) {
        message = "cannot read " + file;
        return kErrNoSuchTable;
    }
    // When the path has no slash, find_last_of gives npos, and adding 1 wraps to 0, which keeps
    // the whole name.
    IndexReader reader{file.substr(file.find_last_of('/') + 1), message, damage};
    reader.entries = &entries;
    reader.p = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* p = reader.p;
    const std::size_t size = bytes.size();
    // Refuse is called here for the messages it sets; the comma drops its false and the error code
    // is returned.
    if (size < kIndexFields) return reader.Refuse("header cut short"), kErrStatement;
    reader.recordSize = U16(p);
    reader.headerSize = U16(p + 0x02);
    reader.blockSize = static_cast<std::size_t>(p[0x05]) * 1024;
    const std::uint32_t records = U32(p + 0x06);
    reader.fileBlocks = U16(p + 0x0C);
    const unsigned root = U16(p + 0x1E);
    const int levels = p[0x20];
    const std::size_t fields = U16(p + 0x21);
    reader.encryption = U32(p + 0x25);
    if (p[0x04] != 1) return reader.Refuse("not a primary index"), kErrStatement;
    if (p[0x05] < 1 || p[0x05] > 32) return reader.Refuse("block size"), kErrStatement;
    if (fields < 1 || fields > 255 || kIndexFields + 2 * fields > reader.headerSize || reader.headerSize > size)
        return reader.Refuse("header size"), kErrStatement;
    for (std::size_t i = 0; i < fields; ++i) reader.keyBytes += p[kIndexFields + 2 * i + 1];
    if (reader.recordSize != reader.keyBytes + kTrailer || reader.recordSize + kBlockHead > reader.blockSize)
        return reader.Refuse("record size"), kErrStatement;
    // Together with the link check in Visit this keeps each block read inside the buffer. Extra
    // bytes after the last block are accepted.
    if (reader.headerSize + static_cast<std::uint64_t>(reader.fileBlocks) * reader.blockSize > size)
        return reader.Refuse("blocks past the end of the file"), kErrStatement;
    // An index without blocks is valid for an empty table and has no root to visit.
    if (reader.fileBlocks == 0) return records == 0 ? kOk : (reader.Refuse("record count"), kErrStatement);
    if (levels < 1 || levels > kMostLevels) return reader.Refuse("index levels"), kErrStatement;
    // Block numbers start at 1, so one extra slot lets them be used directly as positions.
    reader.seen.assign(reader.fileBlocks + 1u, false);
    std::string firstKey;
    std::size_t below = 0;
    if (!reader.Visit(root, levels, firstKey, below)) return kErrStatement;
    if (reader.visited != records) return reader.Refuse("record count does not match the blocks"), kErrStatement;
    // Visit compares a parent's key only with its child's first key, so order within and across
    // blocks is checked here. Equal keys are refused too.
    for (std::size_t i = 1; i < entries.size(); ++i)
        if (entries[i - 1].key >= entries[i].key) return reader.Refuse("index keys out of order"), kErrStatement;
    return kOk;
}

} // namespace platform::legacydb
