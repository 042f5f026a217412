// Whole stream entries through in-memory streams: records with their text
// blocks and items, the scrambled patient records, the end of a stream, and
// entries cut short.
#include "VelKjfFormat/StreamEntries.h"

#include "GoldenBytes.h"
#include "VelKjfFormat/FormatError.h"
#include "VelKjfFormat/RecordCodec.h"
#include "VelKjfFormat/Scrambler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace VelKjfFormat {
namespace {

using testing::H;

// Writes entries to a memory stream and reads them back until the stream ends.
template <class Entry>
std::vector<Entry> RoundTrip(const std::vector<Entry>& entries, std::vector<std::uint8_t>* bytes = nullptr)
{
    MemorySink sink;
    for (const auto& e : entries)
        WriteEntry(sink, e);
    // Copied out before reading, so that a caller can check the layout as well as the values.
    if (bytes)
        *bytes = sink.Bytes();
    MemorySource source(sink.Bytes());
    std::vector<Entry> back;
    // One object receives all entries in turn, so anything ReadEntry failed to overwrite would
    // show up as a difference in the next entry.
    Entry e;
    while (ReadEntry(source, e))
        back.push_back(e);
    return back;
}

// Passes only when ReadEntry throws a FormatError with E_IMX_FORMAT. A normal return fails the
// test whether it gives true or false, so a cut entry must not pass for the end of the stream.
template <class Entry>
void ExpectFormatError(std::vector<std::uint8_t> bytes)
{
    MemorySource source(bytes);
    Entry e;
    try {
        ReadEntry(source, e);
        ADD_FAILURE() << "an entry cut short was read";
    } catch (const FormatError& error) {
        EXPECT_EQ(error.Code(), E_IMX_FORMAT);
    }
}

TEST(StreamEntriesTest, MeasurementCommentBlockFollowsTheRecord)
{
    MeasurementEntry entry;
    entry.record.m_dwMID = 1002;
    entry.comment = "M\u00fcller";
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(RoundTrip(std::vector{entry, entry}, &bytes), std::vector({entry, entry}));
    // An entry is the 68-byte record and an 81-byte comment block, 149 bytes together, so the
    // block of the first entry covers bytes 68 to 148.
    ASSERT_EQ(bytes.size(), 2 * 149U);
    std::vector<std::uint8_t> block(bytes.begin() + 68, bytes.begin() + 149);
    // The umlaut is stored as the single byte fc, so the six letters take six bytes.
    auto expected = testing::Golden(81, {{0, H("4d fc 6c 6c 65 72")}});
    EXPECT_EQ(block, expected);
}

TEST(StreamEntriesTest, TherapyTextsFollowInTheirOrder)
{
    TherapyEntry entry;
    entry.insulinDescriptions = {"one", "", "three"};
    entry.injections = {"", "abdomen", ""};
    // 80 characters are the longest text tried here, one less than the 81-byte block.
    entry.comment = std::string(80, 'c');
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(RoundTrip(std::vector{entry}, &bytes), std::vector{entry});
    // 76 bytes of record and seven blocks of 81: three descriptions, three injections and the
    // comment.
    ASSERT_EQ(bytes.size(), 643U);
    std::vector<std::uint8_t> texts(bytes.begin() + 76, bytes.end());
    // An empty text still takes up its block, which keeps the offsets fixed: "three" is block 2 at
    // 162, "abdomen" block 4 at 324 and the comment block 6 at 486.
    EXPECT_EQ(texts, testing::Golden(567, {{0, "one"}, {162, "three"}, {324, "abdomen"}, {486, std::string(80, 'c')}}));
}

TEST(StreamEntriesTest, EveryEntryKindRoundTrips)
{
    TherapyPlanEntry plan;
    plan.record.m_szDate = "20261214";
    plan.comment = "plan";
    EXPECT_EQ(RoundTrip(std::vector{plan}), std::vector{plan});

    BasalRateEntry basal;
    basal.record.m_fBHD[3] = 0.8F;
    basal.comment = "basal";
    // Writing two entries in a row shows that reading the first stops exactly where the second
    // begins.
    EXPECT_EQ(RoundTrip(std::vector{basal, basal}), std::vector({basal, basal}));

    EducationEntry education;
    education.duration = std::string(20, 'd');
    education.organizer = "Kurs";
    // The euro sign lies outside Latin-1, so it comes back only if the text conversion covers more
    // than the first 256 code points.
    education.comment = "\u20ac";
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(RoundTrip(std::vector{education}, &bytes), std::vector{education});
    // 44 bytes of record, 21 for the duration and 81 each for organizer and comment.
    EXPECT_EQ(bytes.size(), 227U);

    QualityOfLifeEntry qol;
    qol.record.m_fAlcohol = 1.5F;
    qol.comment = "fine";
    EXPECT_EQ(RoundTrip(std::vector{qol}), std::vector{qol});

    tagNOTE note;
    note.m_szText = "note";
    tagVISIT visit;
    visit.m_szDate = "20260101";
    tagCODINGENTRY coding;
    coding.m_szText = "Ketones";
    tagUNITRANGEENTRY units;
    units.m_szUnit[0] = "%";
    EXPECT_EQ(RoundTrip(std::vector{note}), std::vector{note});
    EXPECT_EQ(RoundTrip(std::vector{visit, visit}), std::vector({visit, visit}));
    EXPECT_EQ(RoundTrip(std::vector{coding}), std::vector{coding});
    EXPECT_EQ(RoundTrip(std::vector{units}), std::vector{units});
}

TEST(StreamEntriesTest, ItemsFollowTheCommentAsTheirCountSays)
{
    MedicationEntry medication;
    medication.comment = "meds";
    medication.items.resize(2);
    medication.items[1].m_szUnit = "mg";
    medication.record.m_nDataCount = 99; // written as the number of items
    std::vector<std::uint8_t> bytes;
    auto back = RoundTrip(std::vector{medication}, &bytes);
    // The parts are compared one by one because the count comes back as 2, not as the 99 in the
    // entry that was written.
    ASSERT_EQ(back.size(), 1U);
    EXPECT_EQ(back[0].record.m_nDataCount, 2);
    EXPECT_EQ(back[0].items, medication.items);
    EXPECT_EQ(back[0].comment, "meds");
    // Record, comment block and two items of 52 bytes: 225 bytes.
    EXPECT_EQ(bytes.size(), 40U + 81 + 2 * 52);

    ComplicationEntry complication;
    complication.items.resize(3);
    complication.items[2].m_dwSide = 2;
    // Matches the number of items, so the entry read back can be compared as a whole.
    complication.record.m_nDataCount = 3;
    // An entry without items right after one with three shows that the items of the earlier entry
    // do not linger in the reused object.
    ComplicationEntry none;
    EXPECT_EQ(RoundTrip(std::vector{complication, none}), std::vector({complication, none}));
}

TEST(StreamEntriesTest, PatientRecordsAreScrambledOneByOne)
{
    PatientRecords patient;
    patient.data1.m_szLastName = "M\u00fcller";
    patient.data2.m_szCity = "Bonn";
    patient.data5.m_szBBFrom = "060000";
    patient.data6.m_fWeight = 70.0F;
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(RoundTrip(std::vector{patient}, &bytes), std::vector{patient});
    ASSERT_EQ(bytes.size(), 2149U);
    std::vector<std::uint8_t> first(bytes.begin(), bytes.begin() + 524);
    EXPECT_NE(first, Pack(patient.data1));
    // Scrambling again with the same seed restores the plain bytes.
    Scramble(first, kPatientRecordSeeds[0]);
    EXPECT_EQ(first, Pack(patient.data1));
    // The last 160 bytes are restored on their own with the sixth seed, which works only if the
    // keystream starts anew for each record instead of running on through all 2149 bytes.
    std::vector<std::uint8_t> last(bytes.end() - 160, bytes.end());
    Scramble(last, kPatientRecordSeeds[5]);
    EXPECT_EQ(last, Pack(patient.data6));
}

TEST(StreamEntriesTest, TrailingPartialLogbookEntryIsIgnored)
{
    tagLOGBOOKENTRYX entry;
    entry.m_szDate = "20261214";
    MemorySink sink;
    WriteEntry(sink, entry);
    WriteEntry(sink, entry);
    auto bytes = sink.Bytes();
    // Leaves one whole entry of 88 bytes and 50 bytes of the second. For this type the remainder
    // counts as the end of the stream, not as a format error.
    bytes.resize(88 + 50);
    MemorySource source(bytes);
    tagLOGBOOKENTRYX back;
    EXPECT_TRUE(ReadEntry(source, back));
    EXPECT_EQ(back, entry);
    EXPECT_FALSE(ReadEntry(source, back));
}

TEST(StreamEntriesTest, EmptyStreamHasNoEntries)
{
    // The first ReadEntry must return false without throwing, both for an entry with text blocks
    // and for the scrambled records.
    EXPECT_TRUE(RoundTrip(std::vector<TherapyEntry>{}).empty());
    EXPECT_TRUE(RoundTrip(std::vector<PatientRecords>{}).empty());
}

TEST(StreamEntriesTest, EntriesCutShortAreFormatErrors)
{
    MemorySink sink;
    MeasurementEntry measurement;
    WriteEntry(sink, measurement);
    auto bytes = sink.Bytes();
    // The record is whole and the comment block lacks its last byte.
    bytes.resize(68 + 80);
    ExpectFormatError<MeasurementEntry>(bytes);

    MemorySink therapy;
    WriteEntry(therapy, TherapyEntry{});
    ExpectFormatError<TherapyEntry>(std::vector<std::uint8_t>(therapy.Bytes().begin(), therapy.Bytes().end() - 1));

    MemorySink education;
    WriteEntry(education, EducationEntry{});
    // The cut falls exactly between two blocks, after the duration. Running out of data there is
    // still an error, because the entry has begun.
    ExpectFormatError<EducationEntry>(std::vector<std::uint8_t>(education.Bytes().begin(), education.Bytes().begin() + 44 + 21));

    MedicationEntry medication;
    medication.items.resize(2);
    MemorySink meds;
    WriteEntry(meds, medication);
    // Cuts into the second item, leaving 42 of its 52 bytes.
    ExpectFormatError<MedicationEntry>(std::vector<std::uint8_t>(meds.Bytes().begin(), meds.Bytes().end() - 10));

    MemorySink patient;
    WriteEntry(patient, PatientRecords{});
    // The first record is whole with 524 bytes; the data ends later, among the remaining records.
    ExpectFormatError<PatientRecords>(std::vector<std::uint8_t>(patient.Bytes().begin(), patient.Bytes().begin() + 1000));
}

TEST(StreamEntriesTest, NegativeItemCountIsAFormatError)
{
    tagCOMPLIC record;
    record.m_nDataCount = -1;
    // Packing the record directly keeps the -1 in the bytes. The resize adds a zeroed comment
    // block, so everything before the items is complete and the count alone must cause the error.
    auto bytes = Pack(record);
    bytes.resize(40 + 81);
    ExpectFormatError<ComplicationEntry>(bytes);
}

// A sink that refuses every write, like a full disk.
class RefusingSink : public ByteSink {
public:
    bool Write(std::span<const std::uint8_t>) override { return false; }
};

TEST(StreamEntriesTest, RefusedWriteIsReported)
{
    RefusingSink sink;
    try {
        // The false from Write must reach the caller as a FormatError with E_IMX_WRITE, a
        // different code from the one for damaged data.
        WriteEntry(sink, MeasurementEntry{});
        FAIL() << "a refused write went unnoticed";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.Code(), E_IMX_WRITE);
    }
}

// A source that hands out at most three bytes per read.
class TrickleSource : public ByteSource {
public:
    explicit TrickleSource(std::span<const std::uint8_t> bytes) : inner_(bytes) {}
    std::size_t Read(std::span<std::uint8_t> buffer) override
    {
        // Gives short reads long before the end of the data: an 81-byte block takes at least 27
        // calls, so a reader must keep asking until its buffer is full or nothing more comes.
        return inner_.Read(buffer.first(std::min<std::size_t>(buffer.size(), 3)));
    }

private:
    MemorySource inner_;
};

TEST(StreamEntriesTest, SourceGivingFewBytesAtATimeStillReadsWholeEntries)
{
    QualityOfLifeEntry entry;
    entry.comment = "slow";
    MemorySink sink;
    WriteEntry(sink, entry);
    TrickleSource source(sink.Bytes());
    QualityOfLifeEntry back;
    EXPECT_TRUE(ReadEntry(source, back));
    EXPECT_EQ(back, entry);
    // Only now, with the whole entry consumed, may ReadEntry report the end.
    EXPECT_FALSE(ReadEntry(source, back));
}

} // namespace
} // namespace VelKjfFormat
