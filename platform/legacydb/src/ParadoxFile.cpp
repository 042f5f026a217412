#include "platform/legacydb/ParadoxFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

#include "platform/legacydb/EngineCodes.h"
#include "platform/legacydb/src/CodePageText.h"
#include "platform/legacydb/src/FileReader.h"
#include "platform/legacydb/src/LittleEndian.h"
#include "platform/legacydb/src/PrimaryIndex.h"
#include "platform/legacydb/src/PxCipher.h"
#include "platform/legacydb/src/SiblingFile.h"
#include "platform/legacydb/src/StoredField.h"
#include "platform/legacydb/src/TableCommit.h"
#include "platform/sys/FileFaults.h"
#include "platform/sys/OleDate.h"

namespace platform::legacydb {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBaseHeader = 0x58;
constexpr std::size_t kDataHeader = 0x78;
constexpr std::uint32_t kSecondWord = 0xFF00FF00u;
constexpr std::size_t kMemoBlock = 4096;
// A memo pointer names a block below 4 GiB, from which a text runs on for
// at most 65,535 blocks: no memo file reaches further.
constexpr std::uint64_t kMemoReach = 0xFFFFF000ull + 0xFFFFull * kMemoBlock;
// A date field counts days from 0001-01-01 (day 1); 1899-12-30, day 0 of
// an OLE date, is its day 693594. Dates are written from 0100-01-01 (day
// 36160, the first of an OLE date) to 9999-12-31 (day 3652059).
constexpr std::int64_t kOleDayZero = 693594;
constexpr std::int64_t kFirstDay = 36160;
constexpr std::int64_t kLastDay = 3652059;
// A time field counts milliseconds after midnight.
constexpr std::int64_t kDayMs = 86400000;
// The header's sort order byte, and the order in which this engine sorts
// keys: by the bytes of their texts.
constexpr std::size_t kSortOrderAt = 0x29;
constexpr unsigned char kByteSortOrder = 0x00;

const char* const kNotADatabase = "file is not a database";
// A number field that holds no number, as it is read.
const char* const kNoNumber = "NaN";

std::string MemoPath(const std::string& path) { return SiblingFile(path, ".MB"); }

int NaturalSize(ParadoxType type)
{
    switch (type) {
    case ParadoxType::Date:
    case ParadoxType::Long:
    case ParadoxType::Time:
    case ParadoxType::AutoIncrement: return 4;
    case ParadoxType::Short: return 2;
    case ParadoxType::Number: return 8;
    case ParadoxType::Logical: return 1;
    default: return 0;
    }
}

// Whether a descriptor names a type and size this engine reads.
bool ValidField(unsigned type, unsigned size)
{
    switch (static_cast<ParadoxType>(type)) {
    case ParadoxType::Alpha: return size >= 1 && size <= 255;
    case ParadoxType::Memo: return size >= 11 && size <= 250;
    case ParadoxType::Date:
    case ParadoxType::Short:
    case ParadoxType::Long:
    case ParadoxType::Number:
    case ParadoxType::Logical:
    case ParadoxType::Time:
    case ParadoxType::AutoIncrement: return static_cast<int>(size) == NaturalSize(static_cast<ParadoxType>(type));
    default: return type == 0x05 && size == 8; // money: a number
    }
}

bool Digits(std::string_view text, std::size_t at, std::size_t count, unsigned& value)
{
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return true;
}

// "YYYY-MM-DD" of a real calendar day from 0100 to 9999.
bool ParseDate(std::string_view text, std::int64_t& day)
{
    unsigned y, m, d;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !Digits(text, 0, 4, y) || !Digits(text, 5, 2, m) ||
        !Digits(text, 8, 2, d))
        return false;
    SYSTEMTIME fields{static_cast<WORD>(y), static_cast<WORD>(m), 0, static_cast<WORD>(d), 0, 0, 0, 0};
    DATE date = 0;
    if (!SystemTimeToVariantTime(&fields, &date)) return false;
    day = static_cast<std::int64_t>(date) + kOleDayZero;
    return true;
}

// "HH:MM:SS" (or "HH:MM") within one day, as milliseconds.
bool ParseTime(std::string_view text, std::int64_t& ms)
{
    unsigned h, m, s = 0;
    if ((text.size() != 8 && text.size() != 5) || text[2] != ':' || !Digits(text, 0, 2, h) || !Digits(text, 3, 2, m))
        return false;
    if (text.size() == 8 && (text[5] != ':' || !Digits(text, 6, 2, s))) return false;
    if (h > 23 || m > 59 || s > 59) return false;
    ms = (h * 3600 + m * 60 + s) * 1000LL;
    return true;
}

// Integers are stored big-endian with the sign bit flipped, so that the
// bytes sort like the numbers; all zero bytes are blank.
bool ReadInteger(const unsigned char* p, int size, std::int64_t& value)
{
    std::uint64_t raw = 0;
    for (int i = 0; i < size; ++i) raw = (raw << 8) | p[i];
    if (raw == 0) return false;
    const std::uint64_t sign = 1ULL << (size * 8 - 1);
    raw ^= sign;
    value = (raw & sign) ? static_cast<std::int64_t>(raw) - static_cast<std::int64_t>(sign << 1)
                         : static_cast<std::int64_t>(raw);
    return true;
}

void WriteInteger(unsigned char* p, int size, std::int64_t value)
{
    std::uint64_t raw = static_cast<std::uint64_t>(value) ^ (1ULL << (size * 8 - 1));
    for (int i = size - 1; i >= 0; --i, raw >>= 8) p[i] = static_cast<unsigned char>(raw);
}

bool ReadDouble(const unsigned char* p, double& value)
{
    unsigned char b[8];
    std::memcpy(b, p, 8);
    if (std::all_of(b, b + 8, [](unsigned char c) { return c == 0; })) return false;
    if (b[0] & 0x80)
        b[0] &= 0x7F;
    else
        for (unsigned char& c : b) c = static_cast<unsigned char>(~c);
    std::uint64_t raw = 0;
    for (unsigned char c : b) raw = (raw << 8) | c;
    std::memcpy(&value, &raw, 8);
    return true;
}

// A zero is written without its sign, as pxlib writes it: one number, one
// key's bytes (a negative zero's would sort apart from zero's).
void WriteDouble(unsigned char* p, double value)
{
    if (value == 0) value = 0.0;
    std::uint64_t raw;
    std::memcpy(&raw, &value, 8);
    if (raw >> 63)
        raw = ~raw;
    else
        raw |= 1ULL << 63;
    for (int i = 7; i >= 0; --i, raw >>= 8) p[i] = static_cast<unsigned char>(raw);
}

// Writes `value` as `width` digits at `out` (every row has dates and times,
// so this is done by hand).
void PutDigits(char* out, unsigned value, int width)
{
    for (int i = width - 1; i >= 0; --i, value /= 10) out[i] = static_cast<char>('0' + value % 10);
}

// A number of at least `width` digits, with its sign when negative.
std::string WideNumber(std::int64_t value, int width)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (digits.size() < static_cast<std::size_t>(width)) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return (value < 0 ? "-" : "") + digits;
}

// The day of a date field as "YYYY-MM-DD" in the Gregorian calendar carried
// back before its introduction. Days the engine does not write (before
// 0100-01-01, after 9999-12-31) are shown the same way, their years with
// as many digits and the sign they need ("0050-03-01", "10000-01-01",
// "-0001-12-31"), so that no such text passes for a date the engine takes.
std::string DateText(std::int64_t day)
{
    // Days since 0000-03-01, in eras of 400 years (146,097 days).
    const std::int64_t z = day + 305;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const auto d = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    const auto m = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    std::string text = "0000-00-00";
    if (y < 0 || y > 9999) text = WideNumber(y, 4) + "-00-00";
    else PutDigits(text.data(), static_cast<unsigned>(y), 4);
    PutDigits(text.data() + text.size() - 5, m, 2);
    PutDigits(text.data() + text.size() - 2, d, 2);
    return text;
}

// "HH:MM:SS" of a time field (milliseconds dropped). Times the engine does
// not write (before midnight, a day or more after it) are shown the same
// way, with their sign and as many hours as they take ("24:00:00",
// "-00:00:01").
std::string TimeText(std::int64_t ms)
{
    const std::int64_t s = (ms < 0 ? -ms : ms) / 1000;
    std::string text = "00:00:00";
    if (ms < 0 || ms >= kDayMs) text = (ms < 0 ? "-" : "") + WideNumber(s / 3600, 2) + ":00:00";
    else PutDigits(text.data(), static_cast<unsigned>(s / 3600), 2);
    PutDigits(text.data() + text.size() - 5, static_cast<unsigned>(s / 60 % 60), 2);
    PutDigits(text.data() + text.size() - 2, static_cast<unsigned>(s % 60), 2);
    return text;
}

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The parsed and checked frame of a table file: everything but the values.
struct Frame {
    ParadoxTable table; // without rows
    std::size_t recordSize = 0;
    std::size_t headerSize = 0;
    std::size_t blockSize = 0;
    std::uint32_t records = 0;
    std::vector<std::pair<std::size_t, std::size_t>> blocks; // (offset in file, records in block)
    bool unsupported = false;                                // a field of a type this engine does not read
    std::string damage; // what was found wrong
};

// A table file as the frame and the values read it: the bytes of its
// header held (the first 64 KiB at most, more than any header takes), its
// data blocks read one at a time from the open file, so that a table of
// many records is never held whole in memory. `size` is what the header
// allows of the file: bytes after its counted blocks are never read.
struct TableBytes {
    FileReader file;
    std::string head;
    std::uint64_t size = 0;

    bool Read(std::uint64_t offset, std::size_t count, unsigned char* to) const
    {
        return offset <= size && count <= size - offset && file.Read(offset, count, to);
    }
};

// The refusal of a damaged table: the engine's message, and in `damage`
// (when given) what was found, with the file's name.
bool Refuse(std::string& message, const std::string& path, const std::string& why, std::string* damage = nullptr)
{
    message = kNotADatabase;
    if (damage) *damage = fs::path(path).filename().string() + ": " + why;
    return false;
}

// Checks the header, the descriptors and the block chain of `table`.
bool ParseFrame(const std::string& path, const TableBytes& table, Frame& frame, std::string& message)
{
    const std::string& bytes = table.head;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::uint64_t size = table.size;
    if (size < kBaseHeader) return Refuse(message, path, "header cut short", &frame.damage);
    ParadoxTable& t = frame.table;
    frame.recordSize = U16(p + 0x00);
    frame.headerSize = U16(p + 0x02);
    t.fileType = p[0x04];
    t.blockKb = p[0x05];
    frame.records = U32(p + 0x06);
    const unsigned fileBlocks = U16(p + 0x0C);
    const unsigned firstBlock = U16(p + 0x0E);
    const int fieldCount = static_cast<std::int16_t>(U16(p + 0x21));
    t.keyFields = static_cast<std::int16_t>(U16(p + 0x23));
    t.version = p[0x39];
    t.autoIncrement = static_cast<std::int32_t>(U32(p + 0x49));
    if (t.fileType != 0 && t.fileType != 2) return Refuse(message, path, "not a data table", &frame.damage);
    if (t.version < 3 || t.version > 12) return Refuse(message, path, "unknown version", &frame.damage);
    if (t.blockKb < 1 || t.blockKb > 32) return Refuse(message, path, "block size", &frame.damage);
    frame.blockSize = static_cast<std::size_t>(t.blockKb) * 1024;
    if (fieldCount < 1 || fieldCount > 255) return Refuse(message, path, "field count", &frame.damage);
    if (t.keyFields < 0 || t.keyFields > fieldCount) return Refuse(message, path, "key field count", &frame.damage);
    if (frame.recordSize == 0 || frame.recordSize + 6 > frame.blockSize) return Refuse(message, path, "record size", &frame.damage);
    if (frame.headerSize > size) return Refuse(message, path, "header size", &frame.damage);
    const bool dataHeader = t.version >= 5;
    const std::size_t descriptors = dataHeader ? kDataHeader : kBaseHeader;
    std::uint32_t protection = U32(p + 0x25);
    t.codePage = 437;
    if (dataHeader) {
        if (frame.headerSize < kDataHeader) return Refuse(message, path, "header cut short", &frame.damage);
        if (protection == kSecondWord) protection = U32(p + 0x5C);
        if (const unsigned cp = U16(p + 0x6A); cp != 0) t.codePage = static_cast<int>(cp);
    } else if (protection == kSecondWord) {
        protection = 0;
    }
    t.encryption = protection;
    const std::size_t n = static_cast<std::size_t>(fieldCount);
    const std::size_t tableNameLength = t.version >= 12 ? 261 : 79;
    std::size_t at = descriptors + 2 * n + 4 + 4 * n + tableNameLength;
    if (at > frame.headerSize) return Refuse(message, path, "field descriptors past the header", &frame.damage);
    std::size_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned type = p[descriptors + 2 * i], length = p[descriptors + 2 * i + 1];
        if (!ValidField(type, length)) {
            // Blobs, formatted memos, OLE, graphics, timestamps, BCD and bytes
            // are Paradox types this engine does not read; any other code is damage.
            static const std::string others = "\x0D\x0E\x0F\x10\x15\x17\x18";
            frame.unsupported = others.find(static_cast<char>(type)) != std::string::npos;
            return Refuse(message, path, "field " + std::to_string(i + 1) + " type " + std::to_string(type), &frame.damage);
        }
        ParadoxField field;
        field.type = type == 0x05 ? ParadoxType::Number : static_cast<ParadoxType>(type);
        field.size = static_cast<int>(length);
        sum += length;
        t.fields.push_back(field);
    }
    if (sum != frame.recordSize) return Refuse(message, path, "fields do not fill the record", &frame.damage);
    CodePageText text(t.codePage);
    for (ParadoxField& field : t.fields) {
        const std::size_t end = bytes.find('\0', at);
        if (end == std::string::npos || end >= frame.headerSize) return Refuse(message, path, "field names", &frame.damage);
        field.name = text.ToUtf8(std::string_view(bytes).substr(at, end - at));
        at = end + 1;
    }
    // Field names are told apart without regard to case, as statements name them.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (SameName(t.fields[i].name, t.fields[j].name))
                return Refuse(message, path, "field name " + t.fields[i].name + " repeats", &frame.damage);
    t.header.assign(bytes, 0, frame.headerSize);
    // The data blocks, followed from the first along their links.
    if (frame.headerSize + static_cast<std::uint64_t>(fileBlocks) * frame.blockSize > size)
        return Refuse(message, path, "blocks past the end of the file", &frame.damage);
    std::vector<bool> seen(fileBlocks + 1u, false);
    std::uint64_t counted = 0;
    unsigned previous = 0;
    std::vector<unsigned char> block(frame.blockSize);
    for (unsigned number = fileBlocks ? firstBlock : 0; number != 0;) {
        if (number > fileBlocks) return Refuse(message, path, "block link past the end", &frame.damage);
        if (seen[number]) return Refuse(message, path, "block chain loops", &frame.damage);
        seen[number] = true;
        const std::size_t offset = frame.headerSize + (number - 1) * frame.blockSize;
        if (!table.Read(offset, frame.blockSize, block.data()))
            return Refuse(message, path, "block " + std::to_string(number) + " cannot be read", &frame.damage);
        if (t.encryption) px_decrypt_db_block(block.data(), block.data(), t.encryption, frame.blockSize, number);
        const unsigned next = U16(block.data()), back = U16(block.data() + 2);
        const int used = static_cast<std::int16_t>(U16(block.data() + 4)) + static_cast<int>(frame.recordSize);
        if (back != previous) return Refuse(message, path, "block links disagree", &frame.damage);
        if (used < 0 || used % static_cast<int>(frame.recordSize) != 0 ||
            6 + static_cast<std::size_t>(used) > frame.blockSize)
            return Refuse(message, path, "block " + std::to_string(number) + " record count", &frame.damage);
        frame.blocks.emplace_back(offset, static_cast<std::size_t>(used) / frame.recordSize);
        counted += static_cast<std::size_t>(used) / frame.recordSize;
        previous = number;
        number = next;
    }
    if (counted != frame.records) return Refuse(message, path, "record count does not match the blocks", &frame.damage);
    return true;
}

// The memo file beside a table, read only where a record points into it.
struct MemoFile {
    FileReader file;
    bool present = false;
};

bool HasMemoFields(const ParadoxTable& t)
{
    return std::any_of(t.fields.begin(), t.fields.end(), [](const ParadoxField& f) { return f.type == ParadoxType::Memo; });
}

// Opens the memo file of the table `path` (`memoPath`, or the table's own
// when that is empty); a missing one is refused only when a record points
// into it, one larger than any pointer reaches at once.
bool OpenMemo(const std::string& path, const std::string& memoPath, MemoFile& memo, std::string& message,
              std::string* damage)
{
    memo.present = memo.file.Open(memoPath.empty() ? MemoPath(path) : memoPath);
    if (memo.present && memo.file.Size() > kMemoReach)
        return Refuse(message, path, "memo file larger than its pointers reach", damage);
    return true;
}

// The text of a memo field whose text lies in the memo file, into `value`;
// without `value`, only whether the memo file holds it as the record says.
bool ReadMemo(const std::string& path, const MemoFile& memo, const ParadoxTable& t, const unsigned char* field,
              int leader, std::string* value, std::string& message, std::string* damage)
{
    const std::uint32_t pointer = U32(field + leader);
    const std::uint32_t length = U32(field + leader + 4);
    const std::uint64_t offset = pointer & 0xFFFFFF00u, index = pointer & 0xFFu;
    if (!memo.present) return Refuse(message, path, "memo file missing", damage);
    const std::uint64_t size = memo.file.Size();
    unsigned char block[kMemoBlock];
    if (offset == 0 || offset % kMemoBlock != 0 || offset + kMemoBlock > size ||
        !memo.file.Read(offset, kMemoBlock, block))
        return Refuse(message, path, "memo pointer past the memo file", damage);
    if (t.encryption) px_decrypt_mb_block(block, block, t.encryption, kMemoBlock);
    if (block[0] == 2) {
        const std::size_t blocks = U16(block + 1);
        if (index != 0xFF || U32(block + 3) != length || blocks == 0 || offset + blocks * kMemoBlock > size ||
            9 + static_cast<std::size_t>(length) > blocks * kMemoBlock)
            return Refuse(message, path, "memo block", damage);
        if (!value) return true;
        std::string& data = *value;
        if (!memo.file.Read(offset, blocks * kMemoBlock, data)) return Refuse(message, path, "memo block", damage);
        auto* raw = reinterpret_cast<unsigned char*>(data.data());
        if (t.encryption)
            for (std::size_t b = 0; b < blocks; ++b)
                px_decrypt_mb_block(raw + b * kMemoBlock, raw + b * kMemoBlock, t.encryption, kMemoBlock);
        // The text in place, without a second copy of a long one.
        data.erase(0, 9);
        data.resize(length);
        return true;
    }
    if (block[0] == 3) {
        if (index >= 64) return Refuse(message, path, "memo index", damage);
        const unsigned char* entry = block + 12 + index * 5;
        const std::size_t start = static_cast<std::size_t>(entry[0]) * 16;
        if (entry[1] == 0 || static_cast<std::size_t>(entry[1] - 1) * 16 + entry[4] != length ||
            start + length > kMemoBlock || start < 12 + 64 * 5)
            return Refuse(message, path, "memo entry", damage);
        if (value) value->assign(reinterpret_cast<const char*>(block) + start, length);
        return true;
    }
    return Refuse(message, path, "memo block type", damage);
}

bool AllZero(const unsigned char* from, const unsigned char* to)
{
    return std::all_of(from, to, [](unsigned char c) { return c == 0; });
}

bool AsciiBytes(const unsigned char* from, std::size_t length)
{
    return std::all_of(from, from + length, [](unsigned char c) { return c < 0x80; });
}

} // namespace

bool ReadStoredField(const ParadoxField& field, const unsigned char* v, CodePageText& text, bool textsReturn,
                     FieldValue* cell, bool& same)
{
    const unsigned char* const end = v + field.size;
    std::int64_t number;
    double real;
    switch (field.type) {
    case ParadoxType::Alpha: {
        const auto* s = reinterpret_cast<const char*>(v);
        const std::size_t length = std::find(s, s + field.size, '\0') - s;
        if (length && cell) *cell = text.ToUtf8(std::string_view(s, length));
        same = same && AllZero(v + length, end) && (textsReturn || AsciiBytes(v, length));
        return true;
    }
    case ParadoxType::Memo: {
        const int leader = field.size - 10;
        const std::uint32_t length = U32(v + leader + 4);
        if (length == 0) {
            same = same && AllZero(v, end);
            return true;
        }
        if (length > static_cast<std::uint32_t>(leader)) return false;
        if (cell) *cell = text.ToUtf8(std::string_view(reinterpret_cast<const char*>(v), length));
        same = same && AllZero(v + length, v + leader) && U32(v + leader) == 0 && U16(v + leader + 8) == 0 &&
               (textsReturn || AsciiBytes(v, length));
        return true;
    }
    // A value the engine does not write (a day before the year 100 or
    // after 9999, a time outside the day, a number that is none) makes
    // neither the row nor the table unreadable: it is read as a text that
    // shows it in its field's notation, and writing the row back is refused.
    case ParadoxType::Date:
        if (ReadInteger(v, 4, number)) {
            if (cell) *cell = DateText(number);
            same = same && number >= kFirstDay && number <= kLastDay;
        }
        return true;
    case ParadoxType::Time:
        if (ReadInteger(v, 4, number)) {
            if (cell) *cell = TimeText(number);
            same = same && number >= 0 && number < kDayMs && number % 1000 == 0;
        }
        return true;
    case ParadoxType::Short:
    case ParadoxType::Long:
        // Every whole number writes back as it was read.
        if (cell && ReadInteger(v, field.size, number)) *cell = number;
        return true;
    case ParadoxType::AutoIncrement:
        if (!ReadInteger(v, field.size, number))
            same = false; // written with the next number
        else if (cell)
            *cell = number;
        return true;
    case ParadoxType::Logical:
        if (v[0] && cell) *cell = static_cast<std::int64_t>(v[0] & 0x7F ? 1 : 0);
        same = same && (v[0] == 0 || v[0] == 0x80 || v[0] == 0x81);
        return true;
    case ParadoxType::Number:
        if (ReadDouble(v, real)) {
            if (cell) *cell = std::isnan(real) ? FieldValue(std::string(kNoNumber)) : FieldValue(real);
            same = same && std::isfinite(real) && !(real == 0 && std::signbit(real));
        }
        return true;
    }
    return true;
}

namespace {

// Converts the records of `frame` in file order, handing each row to `take`.
// Along the way it tells whether a record is what writing its values back
// gives, byte for byte (see ParadoxRecords): blanks all zero, nothing after
// a text's end, times in whole seconds, logical bytes as written, numbers
// that are numbers (a zero without its sign), numbered rows numbered, memo
// texts in the record, and texts that convert back to the same bytes.
int ReadValues(const std::string& path, const std::string& memoPath, const TableBytes& table, Frame& frame,
               const RowSink& take, std::string& message, ParadoxRecords* records, bool convertKept = true)
{
    ParadoxTable& t = frame.table;
    MemoFile memo;
    if (HasMemoFields(t) && !OpenMemo(path, memoPath, memo, message, &frame.damage)) return kErrStatement;
    CodePageText text(t.codePage);
    // Code page 1252 converts every byte there and back; other code pages
    // are trusted with ASCII only.
    const bool textsReturn = t.codePage == 1252 && text.Known();
    bool keeping = records != nullptr;
    if (records) {
        records->bytes.clear();
        records->count = 0;
        records->bytes.reserve(static_cast<std::size_t>(frame.records) * frame.recordSize);
    }
    std::vector<unsigned char> block(frame.blockSize);
    Row row;
    std::vector<std::size_t> offsets, checked;
    for (std::size_t f = 0, at = 0; f < t.fields.size(); at += t.fields[f++].size) {
        offsets.push_back(at);
        if (t.fields[f].type != ParadoxType::Short && t.fields[f].type != ParadoxType::Long) checked.push_back(f);
    }
    // Each text in the memo file takes bytes of its own there, so the texts
    // the records point at together are no longer than the file: records
    // pointing at one text again and again are damage, refused before
    // their copies could take more memory than the files hold.
    std::uint64_t memoTexts = 0;
    for (const auto& [offset, count] : frame.blocks) {
        // A file cut while it is read is refused like one cut before.
        if (!table.Read(offset, frame.blockSize, block.data())) {
            Refuse(message, path, "a block cannot be read", &frame.damage);
            return kErrStatement;
        }
        if (t.encryption)
            px_decrypt_db_block(block.data(), block.data(), t.encryption, frame.blockSize,
                                (offset - frame.headerSize) / frame.blockSize + 1);
        for (std::size_t r = 0; r < count; ++r) {
            const unsigned char* const start = block.data() + 6 + r * frame.recordSize;
            const unsigned char* record = start;
            bool same = keeping;
            // A record kept is only checked, its values not converted, when
            // the record is to stand for its row (whole numbers need no check).
            for (std::size_t f : checked) {
                if (!same || convertKept) break;
                same = ReadStoredField(t.fields[f], start + offsets[f], text, textsReturn, nullptr, same) && same;
            }
            if (same && !convertKept) {
                records->bytes.append(reinterpret_cast<const char*>(start), frame.recordSize);
                ++records->count;
                continue;
            }
            same = keeping;
            row.assign(t.fields.size(), FieldValue{});
            for (std::size_t f = 0; f < t.fields.size(); ++f) {
                const ParadoxField& field = t.fields[f];
                const unsigned char* v = record;
                record += field.size;
                if (ReadStoredField(field, v, text, textsReturn, &row[f], same)) continue;
                // A memo whose text lies in the memo file.
                const int leader = field.size - 10;
                const std::uint32_t length = U32(v + leader + 4);
                std::string value;
                if (memo.present && (memoTexts += length) > memo.file.Size()) {
                    Refuse(message, path, "memo texts pointed at more often than the memo file holds them",
                           &frame.damage);
                    return kErrStatement;
                }
                if (!ReadMemo(path, memo, t, v, leader, &value, message, &frame.damage)) return kErrStatement;
                same = false; // the memo file is written anew
                row[f] = text.ToUtf8(value);
            }
            if (keeping && same) {
                records->bytes.append(reinterpret_cast<const char*>(start), frame.recordSize);
                ++records->count;
            }
            keeping = same;
            if (int rc = take(row); rc != kOk) return rc;
        }
    }
    return kOk;
}

// Whether every memo text the records point at lies in the memo file as
// they say (a damaged memo file is damage of the table): the records of a
// table with memo fields are read for it.
bool CheckMemos(const std::string& path, const TableBytes& table, Frame& frame, std::string& message)
{
    if (!HasMemoFields(frame.table)) return true;
    return ReadValues(path, std::string(), table, frame, [](Row&) { return kOk; }, message, nullptr) == kOk;
}

bool SyncAndClose(int fd, Flush flush = Flush::ToDisk)
{
    const bool ok = flush == Flush::No || ::fsync(fd) == 0;
    const int error = errno;
    if (::close(fd) != 0) return false;
    errno = error;
    return ok;
}

// How many temporary names a writer tries before it gives up on the
// names others hold.
constexpr int kTemporaryNameTries = 1000;

// Hands out the next piece of a file's bytes; false when there is none.
using NextPiece = std::function<bool(std::string_view& piece)>;

// Writes a new file from its pieces, so that a large one need not be held
// whole. Whatever already lies at `path` (a link put there to lead the
// bytes elsewhere included) is left as it is: false with errno EEXIST.
// Whether the process's file fault fails the next write or flush of the
// new file `path` (closed then, errno set as the disk would set it).
bool RefusedWrite(int fd, const std::string& path)
{
    const DWORD fault = platform::sys::InjectedFileFault(platform::sys::FileOperation::Write, path);
    if (fault == ERROR_SUCCESS) return false;
    ::close(fd);
    errno = fault == ERROR_DISK_FULL || fault == ERROR_HANDLE_DISK_FULL ? ENOSPC : EIO;
    return true;
}

bool WritePieces(const std::string& path, const NextPiece& next, Flush flush)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    for (std::string_view piece; next(piece);) {
        if (RefusedWrite(fd, path)) return false;
        while (!piece.empty()) {
            const ssize_t n = ::write(fd, piece.data(), piece.size());
            if (n <= 0) {
                const int error = n < 0 ? errno : ENOSPC; // told by the caller
                ::close(fd);
                errno = error;
                return false;
            }
            piece.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    if (RefusedWrite(fd, path)) return false;
    return SyncAndClose(fd, flush);
}

// The one piece of bytes held whole.
NextPiece Whole(const std::string& bytes)
{
    return [&bytes, given = false](std::string_view& piece) mutable {
        if (given) return false;
        piece = bytes;
        given = true;
        return true;
    };
}

bool BadValue(std::string& message, const ParadoxField& field, const std::string& why)
{
    message = "value of field " + field.name + " " + why;
    return false;
}

// Puts one value into its place in a record; texts for the memo file are
// appended to `memo` and pointed at.
bool PutValue(const ParadoxField& field, const FieldValue& value, unsigned char* place, CodePageText& text,
              std::string& memo, std::string& message)
{
    if (IsBlank(value)) return true;
    std::int64_t number = 0;
    // The value as a text, without a copy when it is one.
    std::string converted;
    const auto* held = std::get_if<std::string>(&value);
    auto asText = [&]() -> const std::string& { return held ? *held : (converted = AsText(value)); };
    switch (field.type) {
    case ParadoxType::Alpha:
    case ParadoxType::Memo: {
        std::string bytes;
        if (!text.FromUtf8(asText(), bytes))
            return BadValue(message, field, "has a character its code page cannot hold");
        if (bytes.empty()) return true;
        if (field.type == ParadoxType::Alpha) {
            if (bytes.size() > static_cast<std::size_t>(field.size)) return BadValue(message, field, "is too long");
            std::memcpy(place, bytes.data(), bytes.size());
            return true;
        }
        const std::size_t leader = static_cast<std::size_t>(field.size) - 10;
        std::memcpy(place, bytes.data(), std::min(leader, bytes.size()));
        std::uint32_t pointer = 0;
        if (bytes.size() > leader) {
            if (bytes.size() > 64u * 1024 * 1024) return BadValue(message, field, "is too long");
            const std::size_t blocks = (9 + bytes.size() + kMemoBlock - 1) / kMemoBlock;
            if (memo.size() + blocks * kMemoBlock > 0xFFFFFF00u)
                return BadValue(message, field, "does not fit the memo file");
            pointer = static_cast<std::uint32_t>(memo.size()) | 0xFFu;
            std::string chunk(blocks * kMemoBlock, '\0');
            auto* c = reinterpret_cast<unsigned char*>(chunk.data());
            c[0] = 2;
            Put16(c + 1, static_cast<unsigned>(blocks));
            Put32(c + 3, static_cast<std::uint32_t>(bytes.size()));
            Put16(c + 7, 1);
            std::memcpy(c + 9, bytes.data(), bytes.size());
            memo += chunk;
        }
        Put32(place + leader, pointer);
        Put32(place + leader + 4, static_cast<std::uint32_t>(bytes.size()));
        Put16(place + leader + 8, pointer ? 1 : 0);
        return true;
    }
    case ParadoxType::Date:
        if (!ParseDate(asText(), number)) return BadValue(message, field, "is not a date");
        WriteInteger(place, 4, number);
        return true;
    case ParadoxType::Time:
        if (!ParseTime(asText(), number)) return BadValue(message, field, "is not a time");
        WriteInteger(place, 4, number);
        return true;
    case ParadoxType::Number: {
        double real = 0;
        if (auto* s = std::get_if<std::string>(&value)) {
            char* end = nullptr;
            real = std::strtod(s->c_str(), &end);
            if (s->empty() || *end) return BadValue(message, field, "is not a number");
        } else {
            real = AsNumber(value);
        }
        if (!std::isfinite(real)) return BadValue(message, field, "is not a finite number");
        WriteDouble(place, real);
        return true;
    }
    case ParadoxType::Short:
    case ParadoxType::Long:
    case ParadoxType::AutoIncrement:
    case ParadoxType::Logical: {
        if (auto* s = std::get_if<std::string>(&value)) {
            char* end = nullptr;
            number = std::strtoll(s->c_str(), &end, 10);
            if (s->empty() || *end) return BadValue(message, field, "is not a whole number");
        } else if (auto* d = std::get_if<double>(&value)) {
            if (*d != std::floor(*d) || std::fabs(*d) > 9.2e18)
                return BadValue(message, field, "is not a whole number");
            number = static_cast<std::int64_t>(*d);
        } else {
            number = AsInteger(value);
        }
        if (field.type == ParadoxType::Logical) {
            place[0] = number ? 0x81 : 0x80;
            return true;
        }
        const std::int64_t high = field.size == 2 ? 32767 : 2147483647;
        if (number < -high || number > high) return BadValue(message, field, "is out of range");
        WriteInteger(place, field.size, number);
        return true;
    }
    }
    return BadValue(message, field, "has an unknown type");
}


// Opens the table file `path` as far as its header counts blocks: bytes
// after them (an append that was cut off) are left unread, so that no file
// costs more than its header allows; a file shorter than that is taken
// whole, for the parse to refuse. Of a file whose header gives a block size
// no table has, only as much as a header can take is taken, for the parse
// to refuse. The header's bytes are read now, the blocks as they are used.
// kErrNoSuchTable when it cannot be read.
int ReadTableFile(const std::string& path, TableBytes& table, std::string& message)
{
    table.head.clear();
    unsigned char head[0x10];
    FileReader& file = table.file;
    const bool headed = file.Open(path) && (file.Size() < sizeof head || file.Read(0, sizeof head, head));
    if (!headed) {
        message = "cannot read " + path;
        return kErrNoSuchTable;
    }
    std::uint64_t size = file.Size();
    if (size >= sizeof head) {
        const unsigned kb = head[0x05];
        const std::uint64_t allowed = U16(head + 0x02) + std::uint64_t{U16(head + 0x0C)} * kb * 1024;
        if (kb < 1 || kb > 32) size = std::min<std::uint64_t>(size, 0x10000);
        else size = std::min(size, allowed);
    }
    table.size = size;
    // A header's size is a 16-bit number: it lies in the first 64 KiB.
    if (!file.Read(0, static_cast<std::size_t>(std::min<std::uint64_t>(size, 0x10000)), table.head)) {
        message = "cannot read " + path;
        return kErrNoSuchTable;
    }
    return kOk;
}

// A table too large for the memory at hand is refused like any other,
// never with an exception out of the reading.
int OutOfMemory(const std::string& path, std::string& message)
{
    message = "not enough memory to read " + fs::path(path).filename().string();
    return kErrStatement;
}

} // namespace

ParadoxField MakeField(std::string name, ParadoxType type, int size)
{
    ParadoxField field;
    field.name = std::move(name);
    field.type = type;
    const int natural = NaturalSize(type);
    field.size = natural ? natural : size;
    return field;
}

bool ReadBackAsGiven(ParadoxType type, const FieldValue& value)
{
    if (IsBlank(value)) return true;
    const auto* text = std::get_if<std::string>(&value);
    switch (type) {
    case ParadoxType::Alpha: return text && !text->empty() && text->find('\0') == std::string::npos;
    case ParadoxType::Memo: return text && !text->empty();
    case ParadoxType::Date: return text != nullptr;
    case ParadoxType::Time: return text && text->size() == 8;
    case ParadoxType::Number: {
        const auto* real = std::get_if<double>(&value);
        return real && std::isfinite(*real) && !(*real == 0 && std::signbit(*real));
    }
    case ParadoxType::Logical: {
        const auto* number = std::get_if<std::int64_t>(&value);
        return number && (*number == 0 || *number == 1);
    }
    default: return std::holds_alternative<std::int64_t>(value);
    }
}

std::uint32_t ParadoxPasswordWord(const std::string& password)
{
    return static_cast<std::uint32_t>(px_passwd_checksum(password.c_str()));
}

int CheckParadoxTable(const std::string& path, std::string& message, std::string* damage)
{
    try {
        TableBytes bytes;
        Frame frame;
        if (int rc = ReadTableFile(path, bytes, message); rc != kOk) {
            if (damage) *damage = frame.damage;
            return rc;
        }
        const bool whole = ParseFrame(path, bytes, frame, message) && CheckMemos(path, bytes, frame, message);
        if (damage) *damage = frame.damage;
        if (whole) return kOk;
        return frame.unsupported ? kErrNotSupported : kErrStatement;
    } catch (const std::bad_alloc&) {
        return OutOfMemory(path, message);
    }
}

struct ParadoxReader::State {
    std::string path;
    std::string memo;
    TableBytes bytes;
    Frame frame;
    bool open = false;
};

ParadoxReader::ParadoxReader() : state_(std::make_unique<State>()) {}

ParadoxReader::~ParadoxReader() = default;

int ParadoxReader::Open(const std::string& path, std::string& message, const std::string& memo)
{
    state_ = std::make_unique<State>();
    State& s = *state_;
    s.path = path;
    s.memo = memo;
    try {
        if (int rc = ReadTableFile(path, s.bytes, message); rc != kOk) return rc;
        if (!ParseFrame(path, s.bytes, s.frame, message)) return s.frame.unsupported ? kErrNotSupported : kErrStatement;
    } catch (const std::bad_alloc&) {
        state_ = std::make_unique<State>();
        return OutOfMemory(path, message);
    }
    s.open = true;
    return kOk;
}

const ParadoxTable& ParadoxReader::Shape() const { return state_->frame.table; }

std::size_t ParadoxReader::RecordCount() const { return state_->frame.records; }

int ParadoxReader::ReadRows(const RowSink& take, std::string& message, ParadoxRecords* records, bool convertKept)
{
    State& s = *state_;
    if (!s.open) {
        message = "no table open";
        return kErrStatement;
    }
    try {
        return ReadValues(s.path, s.memo, s.bytes, s.frame, take, message, records, convertKept || !records);
    } catch (const std::bad_alloc&) {
        return OutOfMemory(s.path, message);
    }
}

int ReadParadoxTable(const std::string& path, ParadoxTable& table, std::string& message)
{
    ParadoxReader reader;
    if (int rc = reader.Open(path, message); rc != kOk) return rc;
    ParadoxTable read = reader.Shape();
    read.rows.reserve(reader.RecordCount());
    const int rc = reader.ReadRows(
        [&](Row& row) {
            read.rows.push_back(std::move(row));
            return kOk;
        },
        message);
    if (rc != kOk) return rc;
    table = std::move(read);
    return kOk;
}

struct ParadoxWriter::State {
    explicit State(const ParadoxTable& shape) : t(), text(shape.codePage)
    {
        t.fields = shape.fields;
        t.keyFields = shape.keyFields;
        t.fileType = shape.fileType;
        t.version = std::clamp(shape.version, 3, 12);
        t.blockKb = std::clamp(shape.blockKb, 1, 32);
        t.codePage = shape.codePage;
        t.encryption = shape.encryption;
        t.autoIncrement = shape.autoIncrement;
        t.header = shape.header;
    }

    ParadoxTable t; // without rows
    CodePageText text;
    std::size_t recordSize = 0;
    std::size_t blockSize = 0;
    std::size_t perBlock = 0;
    bool hasMemo = false;
    int error = kOk;
    std::string problem;
    std::string records; // the encoded records, one after the other
    std::size_t count = 0;
    // The leading records that the same rows would give again (TakeRecords).
    std::size_t repeatable = 0;
    std::string memo;
};

namespace {

// Measures the shape's records and blocks; what keeps it from being
// written, or "" (`code` the engine's code for it).
std::string Unwritable(ParadoxWriter::State& s, int& code)
{
    code = kErrStatement;
    const std::size_t n = s.t.fields.size();
    if (n == 0 || n > 255 || s.t.keyFields < 0 || static_cast<std::size_t>(s.t.keyFields) > n)
        return "table description not writable";
    for (std::size_t i = 0; i < n; ++i) {
        const ParadoxField& field = s.t.fields[i];
        if (!ValidField(static_cast<unsigned>(field.type), static_cast<unsigned>(field.size)))
            return "field " + field.name + " not writable";
        for (std::size_t j = 0; j < i; ++j)
            if (SameName(field.name, s.t.fields[j].name)) return "field name " + field.name + " repeats";
        s.recordSize += static_cast<std::size_t>(field.size);
        s.hasMemo = s.hasMemo || field.type == ParadoxType::Memo;
    }
    // A memo is never part of a key.
    for (int i = 0; Keyed(s.t) && i < s.t.keyFields; ++i)
        if (s.t.fields[static_cast<std::size_t>(i)].type == ParadoxType::Memo)
            return "key field " + s.t.fields[static_cast<std::size_t>(i)].name + " not writable";
    // Keys are sorted by their bytes: a text key kept in another sort order
    // (a national one) would come out in an order the table does not promise.
    const bool otherOrder = s.t.header.size() > kSortOrderAt &&
                            static_cast<unsigned char>(s.t.header[kSortOrderAt]) != kByteSortOrder;
    for (int i = 0; otherOrder && Keyed(s.t) && i < s.t.keyFields; ++i) {
        if (s.t.fields[static_cast<std::size_t>(i)].type != ParadoxType::Alpha) continue;
        code = kErrNotSupported;
        return "table keyed by text in a sort order this engine does not write";
    }
    s.blockSize = static_cast<std::size_t>(s.t.blockKb) * 1024;
    if (s.recordSize + 6 > s.blockSize) return "record does not fit a block";
    s.perBlock = (s.blockSize - 6) / s.recordSize;
    if (!s.text.Known()) return "unknown code page " + std::to_string(s.t.codePage);
    return {};
}

// Whether the header `kept` describes the fields of `t` as they are
// written (`names` their names, each ended by a zero byte) in the same
// version: then it can be written again as it is.
bool SameLayout(const std::string& kept, const ParadoxTable& t, const std::string& names)
{
    const std::size_t n = t.fields.size();
    const std::size_t descriptors = t.version >= 5 ? kDataHeader : kBaseHeader;
    const std::size_t namesAt = descriptors + 6 * n + 4 + (t.version >= 12 ? 261 : 79);
    if (kept.size() < namesAt + names.size()) return false;
    const auto* h = reinterpret_cast<const unsigned char*>(kept.data());
    if (h[0x39] != t.version || U16(h + 0x21) != n || kept.compare(namesAt, names.size(), names) != 0) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned type = h[descriptors + 2 * i], size = h[descriptors + 2 * i + 1];
        const auto wanted = static_cast<unsigned>(t.fields[i].type);
        // A money field is read as a number and stays money.
        if ((type != wanted && !(type == 0x05 && wanted == 0x06)) || size != static_cast<unsigned>(t.fields[i].size))
            return false;
    }
    return true;
}

// The table name the header `kept` holds (its bytes up to their end); ""
// when there is none.
std::string KeptTableName(const std::string& kept)
{
    if (kept.size() < kBaseHeader) return {};
    const auto* h = reinterpret_cast<const unsigned char*>(kept.data());
    const std::size_t n = U16(h + 0x21);
    const std::size_t at = (h[0x39] >= 5 ? kDataHeader : kBaseHeader) + 6 * n + 4;
    const std::size_t length = h[0x39] >= 12 ? 261 : 79;
    if (kept.size() < at + length) return {};
    const std::string name = kept.substr(at, length);
    return name.substr(0, name.find('\0'));
}

} // namespace

ParadoxWriter::ParadoxWriter(const ParadoxTable& shape) : state_(std::make_unique<State>(shape))
{
    State& s = *state_;
    int code = kOk;
    s.problem = Unwritable(s, code);
    if (!s.problem.empty()) {
        s.error = code;
        return;
    }
    if (s.hasMemo) {
        s.memo.assign(kMemoBlock, '\0');
        Put16(reinterpret_cast<unsigned char*>(s.memo.data()) + 1, 1);
    }
}

ParadoxWriter::~ParadoxWriter() = default;

void ParadoxWriter::Reserve(std::size_t rows)
{
    State& s = *state_;
    if (s.error == kOk) s.records.reserve(rows * s.recordSize);
}

int ParadoxWriter::Add(const Row& row, std::string& message)
{
    State& s = *state_;
    if (s.error != kOk) {
        message = s.problem;
        return s.error;
    }
    const std::size_t start = s.records.size();
    s.records.resize(start + s.recordSize, '\0');
    auto* place = reinterpret_cast<unsigned char*>(s.records.data()) + start;
    const std::int32_t number = s.t.autoIncrement;
    const std::size_t memo = s.memo.size();
    for (std::size_t f = 0; f < s.t.fields.size(); ++f) {
        static const FieldValue blank;
        const ParadoxField& field = s.t.fields[f];
        const FieldValue& given = f < row.size() ? row[f] : blank;
        // A new row gets the next number of an autoincrement field.
        const FieldValue value = field.type == ParadoxType::AutoIncrement && IsBlank(given)
                                     ? FieldValue(static_cast<std::int64_t>(++s.t.autoIncrement))
                                     : FieldValue();
        if (!PutValue(field, IsBlank(value) ? given : value, place, s.text, s.memo, message)) {
            s.records.resize(start);
            return kErrInvalidValue;
        }
        place += field.size;
    }
    if (s.repeatable == s.count && number == s.t.autoIncrement && memo == s.memo.size()) ++s.repeatable;
    ++s.count;
    return kOk;
}

int ParadoxWriter::AddRecords(ParadoxRecords&& records, std::size_t count, std::string& message)
{
    State& s = *state_;
    ParadoxRecords taken = std::move(records);
    records = {};
    if (s.error != kOk) {
        message = s.problem;
        return s.error;
    }
    if (count > taken.count || taken.bytes.size() < count * s.recordSize) {
        message = "records do not fit the table";
        return kErrStatement;
    }
    // A table's records are many megabytes: the first ones become the
    // writer's own buffer instead of a copy in new memory.
    if (s.records.empty()) {
        s.records = std::move(taken.bytes);
        s.records.resize(count * s.recordSize);
    } else {
        s.records.append(taken.bytes, 0, count * s.recordSize);
    }
    if (s.repeatable == s.count) s.repeatable += count;
    s.count += count;
    return kOk;
}

bool ParadoxWriter::AppendRecord(const Row& row, ParadoxRecords& records)
{
    State& s = *state_;
    if (s.error != kOk || records.bytes.size() != records.count * s.recordSize) return false;
    const std::size_t start = records.bytes.size();
    records.bytes.resize(start + s.recordSize, '\0');
    auto* place = reinterpret_cast<unsigned char*>(records.bytes.data()) + start;
    std::string memo, message;
    for (std::size_t f = 0; f < s.t.fields.size(); ++f) {
        static const FieldValue blank;
        const ParadoxField& field = s.t.fields[f];
        const FieldValue& value = f < row.size() ? row[f] : blank;
        if ((field.type == ParadoxType::AutoIncrement && IsBlank(value)) ||
            !PutValue(field, value, place, s.text, memo, message) || !memo.empty()) {
            records.bytes.resize(start);
            return false;
        }
        place += field.size;
    }
    ++records.count;
    return true;
}

bool ParadoxWriter::StoredValue(std::size_t field, const FieldValue& value, FieldValue& stored)
{
    State& s = *state_;
    if (s.error != kOk || field >= s.t.fields.size() || ReadBackAsGiven(s.t.fields[field].type, value)) return false;
    // Written into a record's place and read back, as a table read again gives it.
    const ParadoxField& f = s.t.fields[field];
    std::string place(static_cast<std::size_t>(f.size), '\0'), memo, message;
    auto* bytes = reinterpret_cast<unsigned char*>(place.data());
    if (!PutValue(f, value, bytes, s.text, memo, message)) return false;
    FieldValue read;
    bool same = true;
    // A memo text too long for the record comes back whole from the memo file.
    if (!ReadStoredField(f, bytes, s.text, true, &read, same)) read = AsText(value);
    stored = std::move(read);
    return true;
}

ParadoxRecords ParadoxWriter::TakeRecords()
{
    State& s = *state_;
    ParadoxRecords taken;
    // A keyed table's records may be put in the order of their key when
    // written, no longer that of the rows given: none are taken.
    if (s.error != kOk || (s.t.fileType == 0 && s.t.keyFields > 0)) return taken;
    taken.bytes = std::move(s.records);
    taken.bytes.resize(s.repeatable * s.recordSize);
    taken.count = s.repeatable;
    s.records.clear();
    s.count = s.repeatable = 0;
    return taken;
}

bool ParadoxWriter::TakeFileRecords(ParadoxRecords& records)
{
    State& s = *state_;
    records = {};
    const bool all = s.error == kOk && s.repeatable == s.count;
    if (all) {
        records.bytes = std::move(s.records);
        records.count = s.count;
    }
    s.records.clear();
    s.count = s.repeatable = 0;
    return all;
}

int ParadoxWriter::Prepare(const std::string& path, PreparedFiles& files, std::string& message, Flush flush)
{
    files = {};
    files.flush = flush;
    State& s = *state_;
    if (s.error != kOk) {
        message = s.problem;
        return s.error;
    }
    const ParadoxTable& t = s.t;
    const std::size_t n = t.fields.size(), recordSize = s.recordSize, blockSize = s.blockSize;
    const std::size_t blocks = (s.count + s.perBlock - 1) / s.perBlock;
    if (blocks > 0xFFFF) {
        message = "table too large";
        return kErrStatement;
    }
    // A keyed table's records lie in key order; its index lists the blocks.
    std::string index;
    if (Keyed(t)) {
        if (!SortRecordsByKey(s.records, recordSize, KeyBytes(t))) {
            message = "key violation: two rows have one key";
            return kErrKeyViolation;
        }
        if (!BuildPrimaryIndex(t, s.records, recordSize, s.perBlock, index, message)) return kErrStatement;
    }

    // The header: fixed part, data header, descriptors, names.
    const int version = t.version;
    const bool dataHeader = version >= 5;
    const std::size_t descriptors = dataHeader ? kDataHeader : kBaseHeader;
    const std::size_t tableNameLength = version >= 12 ? 261 : 79;
    std::string names;
    for (const ParadoxField& field : t.fields) {
        std::string bytes;
        if (!s.text.FromUtf8(field.name, bytes) || bytes.empty() || bytes.find('\0') != std::string::npos) {
            message = "field name " + field.name + " not writable";
            return kErrInvalidValue;
        }
        names += bytes;
        names += '\0';
    }
    const std::size_t realHeader = descriptors + n * 2 + 4 + n * 4 + tableNameLength + names.size() + n * 2 + 9;
    // A table written back keeps the header it was read with but for the
    // bytes this engine owns (sizes, counts, blocks, key, protection,
    // version, autoincrement, code page): its sort order, its table name
    // and whatever else the engine does not know stay as they were. Where
    // its fields are no longer the header's, the fixed part and the table
    // name are kept and the rest is laid out anew.
    const std::string& kept = t.header;
    const bool sameLayout = SameLayout(kept, t, names);
    const std::size_t headerSize =
        sameLayout && kept.size() >= realHeader ? kept.size() : (realHeader + 0x7FF) / 0x800 * 0x800;
    // The header is held; the blocks are made and written a few at a time,
    // never the whole file at once.
    std::string file(headerSize, '\0');
    auto* h = reinterpret_cast<unsigned char*>(file.data());
    std::memcpy(h, kept.data(), std::min(kept.size(), sameLayout ? headerSize : kBaseHeader));
    if (kept.empty()) {
        h[0x2D] = 2;
        h[0x2E] = 1;
        h[0x3E] = 0x1F;
        h[0x3F] = 0x0F;
        h[0x56] = 0x20;
    }
    if (!sameLayout) {
        Put16(h + 0x51, static_cast<unsigned>(realHeader));
        if (dataHeader) {
            Put16(h + 0x58, 0x0100u | static_cast<unsigned>(version));
            Put16(h + 0x5A, 0x0100u | static_cast<unsigned>(version));
            Put16(h + 0x64, static_cast<unsigned>(n + 1));
            Put16(h + 0x68, static_cast<unsigned>(n));
            h[0x6C] = 1;
            h[0x6D] = 1;
        }
        std::size_t at = descriptors;
        for (const ParadoxField& field : t.fields) {
            h[at++] = static_cast<unsigned char>(field.type);
            h[at++] = static_cast<unsigned char>(field.size);
        }
        at += 4 + n * 4;
        const std::string name = KeptTableName(kept);
        std::memcpy(h + at, name.data(), std::min(name.size(), tableNameLength - 1));
        at += tableNameLength;
        std::memcpy(h + at, names.data(), names.size());
        at += names.size();
        for (std::size_t i = 0; i < n; ++i, at += 2) Put16(h + at, static_cast<unsigned>(i + 1));
    }
    Put16(h + 0x00, static_cast<unsigned>(recordSize));
    Put16(h + 0x02, static_cast<unsigned>(headerSize));
    h[0x04] = static_cast<unsigned char>(t.fileType == 0 ? 0 : 2);
    h[0x05] = static_cast<unsigned char>(blockSize / 1024);
    Put32(h + 0x06, static_cast<std::uint32_t>(s.count));
    Put16(h + 0x0A, static_cast<unsigned>(blocks));
    Put16(h + 0x0C, static_cast<unsigned>(blocks));
    Put16(h + 0x0E, blocks ? 1 : 0);
    Put16(h + 0x10, static_cast<unsigned>(blocks));
    Put16(h + 0x21, static_cast<unsigned>(n));
    Put16(h + 0x23, static_cast<unsigned>(t.keyFields));
    h[0x39] = static_cast<unsigned char>(version);
    Put16(h + 0x3A, static_cast<unsigned>(blocks));
    Put32(h + 0x49, static_cast<std::uint32_t>(t.autoIncrement));
    if (dataHeader) {
        Put32(h + 0x25, kSecondWord);
        Put32(h + 0x5C, t.encryption);
        Put16(h + 0x6A, static_cast<unsigned>(t.codePage));
    } else {
        Put32(h + 0x25, t.encryption);
    }

    // The records, block after block, after the header.
    constexpr std::size_t kBlocksAtOnce = 32;
    std::string chunk;
    std::size_t nextBlock = 0;
    bool headerGiven = false;
    const NextPiece tableBytes = [&](std::string_view& piece) {
        if (!headerGiven) {
            headerGiven = true;
            piece = file;
            return true;
        }
        if (nextBlock == blocks) return false;
        const std::size_t end = std::min(blocks, nextBlock + kBlocksAtOnce);
        chunk.assign((end - nextBlock) * blockSize, '\0');
        for (std::size_t b = nextBlock; b < end; ++b) {
            auto* block = reinterpret_cast<unsigned char*>(chunk.data()) + (b - nextBlock) * blockSize;
            const std::size_t first = b * s.perBlock, count = std::min(s.perBlock, s.count - first);
            Put16(block, b + 1 < blocks ? static_cast<unsigned>(b + 2) : 0);
            Put16(block + 2, static_cast<unsigned>(b));
            Put16(block + 4, static_cast<unsigned>(static_cast<int>((count - 1) * recordSize)) & 0xFFFF);
            std::memcpy(block + 6, s.records.data() + first * recordSize, count * recordSize);
            if (t.encryption)
                px_encrypt_db_block(block, block, t.encryption, blockSize, static_cast<unsigned long>(b + 1));
        }
        nextBlock = end;
        piece = chunk;
        return true;
    };
    std::string memo = s.memo;
    if (t.encryption) {
        auto* raw = reinterpret_cast<unsigned char*>(memo.data());
        for (std::size_t b = 0; b < memo.size() / kMemoBlock; ++b)
            px_encrypt_mb_block(raw + b * kMemoBlock, raw + b * kMemoBlock, t.encryption, kMemoBlock);
    }

    // Each new file goes beside its final name under a temporary one of its
    // own; a name something else already holds is passed over.
    auto writeBeside = [&](const std::string& final, const NextPiece& bytes) {
        std::string temporary = TemporaryFileName(final);
        bool written = WritePieces(temporary, bytes, flush);
        for (int tries = 1; !written && errno == EEXIST && tries < kTemporaryNameTries; ++tries)
            written = WritePieces(temporary = TemporaryFileName(final), bytes, flush);
        const int error = errno;
        if (written || error != EEXIST) files.renames.emplace_back(temporary, final);
        if (written) return true;
        DiscardParadoxFiles(files);
        files = {};
        message = "cannot write " + final + ": " + std::strerror(error);
        return false;
    };
    if (!writeBeside(path, tableBytes) || (s.hasMemo && !writeBeside(MemoPath(path), Whole(memo))) ||
        (Keyed(t) && !writeBeside(SiblingFile(path, ".PX"), Whole(index))))
        return kErrStatement;
    return kOk;
}

int PrepareParadoxTable(const std::string& path, const ParadoxTable& t, PreparedFiles& files, std::string& message,
                        Flush flush)
{
    files = {};
    ParadoxWriter writer(t);
    for (const Row& row : t.rows)
        if (int rc = writer.Add(row, message); rc != kOk) return rc;
    return writer.Prepare(path, files, message, flush);
}

int PublishParadoxFiles(const PreparedFiles& files, std::string& message)
{
    return CommitAlone(files.renames, files.flush, message);
}

void DiscardParadoxFiles(const PreparedFiles& files) { DiscardTemporaries({}, files.renames); }

int WriteParadoxTable(const std::string& path, const ParadoxTable& table, std::string& message, Flush flush)
{
    PreparedFiles files;
    if (int rc = PrepareParadoxTable(path, table, files, message, flush); rc != kOk) return rc;
    if (int rc = PublishParadoxFiles(files, message); rc != kOk) {
        DiscardParadoxFiles(files);
        return rc;
    }
    return kOk;
}

} // namespace platform::legacydb
