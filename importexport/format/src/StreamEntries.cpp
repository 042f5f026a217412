/*
 * Writes each kind of exchange file entry to a byte sink and reads it back. A record is packed to
 * its fixed size, and the texts or items that belong to it follow directly with no tags between
 * them, so a writer and its reader must name the same parts in the same order. A reader returns
 * false when the stream ends before the entry's first record is whole; once that record is read, a
 * missing part is a FormatError. Only the patient records are scrambled.
 */
#include "VelKjfFormat/StreamEntries.h"

#include "VelKjfFormat/AnsiText.h"
#include "VelKjfFormat/FormatError.h"
#include "VelKjfFormat/RecordCodec.h"
#include "VelKjfFormat/Scrambler.h"

#include <limits>
#include <string>
#include <vector>

namespace VelKjfFormat {
namespace {

template <class R>
void WriteRecord(ByteSink& sink, const R& record, std::uint16_t seed = 0, bool scrambled = false)
{
    // Scrambling works in place on the packed bytes, so a scrambled record has the same size in
    // the file as a plain one.
    auto bytes = Pack(record);
    if (scrambled)
        Scramble(bytes, seed);
    WriteAll(sink, bytes);
}

void WriteBlock(ByteSink& sink, std::size_t size, const std::string& text)
{
    // The block always takes up its full size, even for an empty text. PutAnsiText cuts a text
    // longer than size - 1 characters and zeroes the rest.
    std::vector<std::uint8_t> block(size);
    PutAnsiText(block, text);
    WriteAll(sink, block);
}

[[noreturn]] void CutShort(const char* what)
{
    throw FormatError(E_IMX_FORMAT, std::string("exchange file entry cut short in its ") + what);
}

// The next record, or false when the stream ends before a whole record.
template <class R>
bool ReadRecord(ByteSource& source, R& record, std::uint16_t seed = 0, bool scrambled = false)
{
    // A few bytes left at the end count as the end of the stream just as none do; they are
    // consumed, and record stays as it was.
    std::vector<std::uint8_t> bytes(R::kSize);
    if (ReadUpTo(source, bytes) < R::kSize)
        return false;
    // The key stream depends on the seed alone and is applied by XOR, so the call that scrambled
    // the record also restores it.
    if (scrambled)
        Scramble(bytes, seed);
    record = Unpack<R>(bytes);
    return true;
}

// A part that must follow a record already read.
template <class R>
void ReadFollowing(ByteSource& source, R& record, const char* what, std::uint16_t seed = 0, bool scrambled = false)
{
    if (!ReadRecord(source, record, seed, scrambled))
        CutShort(what);
}

// Takes the whole block off the stream, whatever the length of its text, so that the next part
// starts at the right place.
std::string ReadBlock(ByteSource& source, std::size_t size)
{
    std::vector<std::uint8_t> block(size);
    if (ReadUpTo(source, block) < size)
        CutShort("text blocks");
    return GetAnsiText(block);
}

template <class Entry>
void WriteWithItems(ByteSink& sink, const Entry& entry)
{
    // The count is stored as a signed 32-bit number. Checking it before the first write means that
    // this error leaves no half-written entry behind.
    if (entry.items.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw FormatError(E_IMX_WRITE, "too many items for one exchange file entry");
    // The count is taken from the items, so a stale m_nDataCount in the caller's record does no
    // harm. The copy is needed because entry is const.
    auto record = entry.record;
    record.m_nDataCount = static_cast<std::int32_t>(entry.items.size());
    WriteRecord(sink, record);
    WriteBlock(sink, kCommentBlockSize, entry.comment);
    for (const auto& item : entry.items)
        WriteRecord(sink, item);
}

template <class Entry>
bool ReadWithItems(ByteSource& source, Entry& entry)
{
    if (!ReadRecord(source, entry.record))
        return false;
    // The loop below would take a negative count for zero items and pass the entry off as
    // complete.
    if (entry.record.m_nDataCount < 0)
        throw FormatError(E_IMX_FORMAT, "exchange file entry with a negative item count");
    entry.comment = ReadBlock(source, kCommentBlockSize);
    // Drops the items of an earlier entry when a caller reads into the same object again.
    entry.items.clear();
    // Items are added one by one without reserving room, so a count larger than the stream can
    // supply ends in CutShort, not in one huge allocation. Each item is added before it is read,
    // so after an exception the last one is not filled.
    for (std::int32_t i = 0; i < entry.record.m_nDataCount; ++i)
        ReadFollowing(source, entry.items.emplace_back(), "items");
    return true;
}

// Entries made of a record and one comment block.
template <class Entry>
void WriteCommented(ByteSink& sink, const Entry& entry)
{
    WriteRecord(sink, entry.record);
    WriteBlock(sink, kCommentBlockSize, entry.comment);
}

template <class Entry>
bool ReadCommented(ByteSource& source, Entry& entry)
{
    if (!ReadRecord(source, entry.record))
        return false;
    // The block is read whatever the record says about a comment, because WriteCommented writes it
    // even for an empty text.
    entry.comment = ReadBlock(source, kCommentBlockSize);
    return true;
}

} // namespace

template <class R>
void WriteEntry(ByteSink& sink, const R& record)
{
    WriteRecord(sink, record);
}

template <class R>
bool ReadEntry(ByteSource& source, R& record)
{
    return ReadRecord(source, record);
}

// The templates are defined only in this source file, so other files can link only against the
// instances listed here. A new entry that is a single record needs a line in both groups.
template void WriteEntry(ByteSink&, const tagCODINGENTRY&);
template void WriteEntry(ByteSink&, const tagUNITRANGEENTRY&);
template void WriteEntry(ByteSink&, const tagLOGBOOKENTRYX&);
template void WriteEntry(ByteSink&, const tagNOTE&);
template void WriteEntry(ByteSink&, const tagVISIT&);
template bool ReadEntry(ByteSource&, tagCODINGENTRY&);
template bool ReadEntry(ByteSource&, tagUNITRANGEENTRY&);
template bool ReadEntry(ByteSource&, tagLOGBOOKENTRYX&);
template bool ReadEntry(ByteSource&, tagNOTE&);
template bool ReadEntry(ByteSource&, tagVISIT&);

// An ordinary function is preferred to an equally good template, so these types are sent to the
// helper that also writes their comment or items.
void WriteEntry(ByteSink& sink, const MeasurementEntry& entry) { WriteCommented(sink, entry); }
void WriteEntry(ByteSink& sink, const TherapyPlanEntry& entry) { WriteCommented(sink, entry); }
void WriteEntry(ByteSink& sink, const BasalRateEntry& entry) { WriteCommented(sink, entry); }
void WriteEntry(ByteSink& sink, const QualityOfLifeEntry& entry) { WriteCommented(sink, entry); }
void WriteEntry(ByteSink& sink, const MedicationEntry& entry) { WriteWithItems(sink, entry); }
void WriteEntry(ByteSink& sink, const ComplicationEntry& entry) { WriteWithItems(sink, entry); }

bool ReadEntry(ByteSource& source, MeasurementEntry& entry) { return ReadCommented(source, entry); }
bool ReadEntry(ByteSource& source, TherapyPlanEntry& entry) { return ReadCommented(source, entry); }
bool ReadEntry(ByteSource& source, BasalRateEntry& entry) { return ReadCommented(source, entry); }
bool ReadEntry(ByteSource& source, QualityOfLifeEntry& entry) { return ReadCommented(source, entry); }
bool ReadEntry(ByteSource& source, MedicationEntry& entry) { return ReadWithItems(source, entry); }
bool ReadEntry(ByteSource& source, ComplicationEntry& entry) { return ReadWithItems(source, entry); }

void WriteEntry(ByteSink& sink, const TherapyEntry& entry)
{
    WriteRecord(sink, entry.record);
    for (const auto& text : entry.insulinDescriptions)
        WriteBlock(sink, kCommentBlockSize, text);
    for (const auto& text : entry.injections)
        WriteBlock(sink, kCommentBlockSize, text);
    WriteBlock(sink, kCommentBlockSize, entry.comment);
}

bool ReadEntry(ByteSource& source, TherapyEntry& entry)
{
    if (!ReadRecord(source, entry.record))
        return false;
    // No count is stored for these texts: the loops fill as many blocks as the containers already
    // hold, so reader and writer must agree on their sizes.
    for (auto& text : entry.insulinDescriptions)
        text = ReadBlock(source, kCommentBlockSize);
    for (auto& text : entry.injections)
        text = ReadBlock(source, kCommentBlockSize);
    entry.comment = ReadBlock(source, kCommentBlockSize);
    return true;
}

void WriteEntry(ByteSink& sink, const EducationEntry& entry)
{
    WriteRecord(sink, entry.record);
    WriteBlock(sink, kDurationBlockSize, entry.duration);
    WriteBlock(sink, kOrganizerBlockSize, entry.organizer);
    WriteBlock(sink, kCommentBlockSize, entry.comment);
}

bool ReadEntry(ByteSource& source, EducationEntry& entry)
{
    if (!ReadRecord(source, entry.record))
        return false;
    // Each block must be read with the size constant it was written with; another size would shift
    // everything after it.
    entry.duration = ReadBlock(source, kDurationBlockSize);
    entry.organizer = ReadBlock(source, kOrganizerBlockSize);
    entry.comment = ReadBlock(source, kCommentBlockSize);
    return true;
}

void WriteEntry(ByteSink& sink, const PatientRecords& entry)
{
    // Every record starts the scrambler afresh with the seed at its own position, so the order of
    // the seeds is tied to the order of the records.
    const auto& seeds = kPatientRecordSeeds;
    WriteRecord(sink, entry.data1, seeds[0], true);
    WriteRecord(sink, entry.data2, seeds[1], true);
    WriteRecord(sink, entry.data3, seeds[2], true);
    WriteRecord(sink, entry.data4, seeds[3], true);
    WriteRecord(sink, entry.data5, seeds[4], true);
    WriteRecord(sink, entry.data6, seeds[5], true);
}

bool ReadEntry(ByteSource& source, PatientRecords& entry)
{
    const auto& seeds = kPatientRecordSeeds;
    if (!ReadRecord(source, entry.data1, seeds[0], true))
        return false;
    // An exception from here on leaves entry partly filled, since the records before the missing
    // one are already stored.
    ReadFollowing(source, entry.data2, "patient records", seeds[1], true);
    ReadFollowing(source, entry.data3, "patient records", seeds[2], true);
    ReadFollowing(source, entry.data4, "patient records", seeds[3], true);
    ReadFollowing(source, entry.data5, "patient records", seeds[4], true);
    ReadFollowing(source, entry.data6, "patient records", seeds[5], true);
    return true;
}

} // namespace VelKjfFormat
