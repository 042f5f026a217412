// Exchange files the reader refuses, each with the area's code, leaving the
// file as it was; and files it reads although they differ from what the
// writer makes (names in another case).
#include "VelKjfFile/KjfFileReader.h"
#include "VelKjfFile/KjfFileWriter.h"

#include <functional>
#include <unistd.h>

#include <gtest/gtest.h>

#include "KjfFileFixture.h"
#include "VelKjfFile/FileErrors.h"
#include "platform/storage/ReadFaults.h"
#include "testing/CompoundFileDamage.h"
#include "testing/TempDir.h"

namespace VelKjfFile::testing {
namespace {

using beacon::testing::TempDir;
using MakeFile = std::function<std::string(const TempDir&)>;
using Action = std::function<void(KjfFileReader&, const std::string&)>;

// A file of two sample patients written by the writer.
std::string Written(const TempDir& dir)
{
    // Coding, units and both patients are filled, so the damage cases can pick their target from
    // root entries as well as patient entries.
    const std::string path = dir.File("written.kjf");
    KjfFile file;
    file.coding = SampleCoding();
    file.units = SampleUnits();
    file.patients = {SamplePatient(1), SamplePatient(2)};
    WriteKjfFile(path, file);
    return path;
}

// A raw file of patient 1's streams with one stream replaced (or, with no
// bytes given, left out).
MakeFile RawWith(std::string streamPath, std::optional<std::vector<std::uint8_t>> bytes)
{
    // No value and an empty list are different requests: the first leaves the stream out, the
    // second keeps it with zero bytes. For "1/Patient" they lead to different codes, E_IMX_FORMAT
    // and E_IMX_PATIENT_RECORD.
    return [streamPath, bytes](const TempDir& dir) {
        const std::string path = dir.File("raw.kjf");
        std::vector<RawStream> streams{{"Coding", Encode(SampleCoding())}};
        for (auto& s : RawPatient("1", SamplePatient(1))) {
            if (s.path != streamPath)
                streams.push_back(s);
            else if (bytes)
                streams.push_back({s.path, *bytes});
        }
        // "Coding" is no part of RawPatient, so the loop never meets it and it is replaced here.
        // It can be replaced but not left out: without bytes the sample codes stay.
        if (bytes && streamPath == "Coding")
            streams.front().bytes = *bytes;
        WriteRawFile(path, streams);
        return path;
    };
}

MakeFile PlainFile(std::string content)
{
    return [content](const TempDir& dir) { return dir.WriteFile("plain.kjf", content); };
}

// The written file cut to `keep` bytes on disk.
MakeFile CutOnDisk(off_t keep)
{
    return [keep](const TempDir& dir) {
        const std::string path = Written(dir);
        // `keep` must be below the size of the written file, because truncate would lengthen a
        // shorter one with zeros. A compound file header takes 512 bytes, so a cut at 600 leaves
        // the header and 88 bytes after it.
        EXPECT_EQ(::truncate(path.c_str(), keep), 0);
        return path;
    };
}

// The written file with its first directory entry named `entry` damaged.
MakeFile Damaged(std::string entry, beacon::testing::EntryChange change)
{
    return [entry, change](const TempDir& dir) {
        const std::string path = Written(dir);
        // Section names occur once in each patient, so for "Measurement" only the first of the two
        // entries is changed and the other stays intact.
        beacon::testing::ChangeDirectoryEntry(path, entry, change);
        return path;
    };
}

void OpenOnly(KjfFileReader& reader, const std::string& path) { reader.Open(path); }
// Ignores the reader it is given, since ReadKjfFile needs only the path; the parameter is there to
// fit Action.
void ReadWhole(KjfFileReader&, const std::string& path) { ReadKjfFile(path); }
void Ident1(KjfFileReader& reader, const std::string& path)
{
    // Needs just the first record of the "Patient" stream, unlike Patient1 below, which reads the
    // whole patient. The same cut stream can therefore pass here and fail there.
    reader.Open(path);
    reader.PatientIdent(1);
}
void Patient1(KjfFileReader& reader, const std::string& path)
{
    reader.Open(path);
    reader.ReadPatient(1);
}
template <class Entry>
Action StreamOf1(const char* name)
{
    // Captures the pointer and not the text, so the name must outlive the action; the cases pass
    // string literals, which do.
    return [name](KjfFileReader& reader, const std::string& path) {
        reader.Open(path);
        reader.ReadStream<Entry>(1, name);
    };
}
Action PatientNumber(int number)
{
    return [number](KjfFileReader& reader, const std::string& path) {
        reader.Open(path);
        reader.ReadPatient(number);
    };
}
// Opens the file, whose patients Open counts and checks, while storage "2"
// cannot be opened for `failure`.
Action CountWhenPatient2Fails(HRESULT failure)
{
    return [failure](KjfFileReader& reader, const std::string& path) {
        // Returns the failure for storage "2" alone and is in force only during this Open. The
        // reader must report the error and not take the file for one with a single patient.
        platform::storage::ScopedOpenFault fault(
            [failure](platform::storage::ElementKind, const std::string& name) { return name == "2" ? failure : S_OK; });
        reader.Open(path);
    };
}
void CodingOf(KjfFileReader& reader, const std::string& path)
{
    reader.Open(path);
    reader.ReadCoding();
}

// Another reader holds the file while ours opens it.
void OpenWhileHeld(KjfFileReader& reader, const std::string& path)
{
    KjfFileReader holder;
    // Both readers belong to the same process, so the lock has to work between two readers there
    // and not just between processes.
    holder.Open(path);
    reader.Open(path);
}

// A writer replacing the file holds it while ours opens it; it then gives up,
// so the file stays as it was.
void OpenWhileReplaced(KjfFileReader& reader, const std::string& path)
{
    KjfFileWriter writer;
    // Create takes hold of the existing file, and that alone has to keep the reader out; nothing
    // is written before the reader tries.
    writer.Create(path);
    try {
        reader.Open(path);
    } catch (...) {
        // Has to come before the error travels on, because the test compares the file with its
        // earlier content right afterwards. The bare throw passes on the same error with its code.
        writer.Abandon();
        throw;
    }
}

// Four entries of 88 bytes, 352 in all. Cutting at 2 * 88 + 40 = 216 leaves two whole entries and
// 40 bytes of the third; cutting at 87 leaves not even one.
std::vector<std::uint8_t> LogbookBytes() { return Encode(*SamplePatient(1).logbook); }
std::vector<std::uint8_t> LongLogbookBytes()
{
    // 2000 entries of 88 bytes make 176000 bytes. The case cuts off the last 10, so 1999 entries
    // are whole and the broken end lies far from the start, where a check of the first block alone
    // would miss it.
    return Encode(std::vector<tagLOGBOOKENTRYX>(2000, SamplePatient(1).logbook->front()));
}
// One patient takes 2149 bytes, and its first record, which holds the identification, the first
// 524. The cuts at 523, 524 and 2148 sit right at these two limits.
std::vector<std::uint8_t> PatientBytes() { return Encode(std::vector{SamplePatient(1).patient}); }

// A medication entry whose count says three items but holds one.
std::vector<std::uint8_t> MedicationMissingItems()
{
    // Encodes the first medication alone. If another entry followed, its bytes could be taken for
    // the item that is not there.
    auto bytes = Encode(std::vector{SamplePatient(1).medications->front()});
    // The sample entry has two items and a count of 2, stored low byte first, so changing this one
    // byte makes the count 3.
    bytes[32] = 3; // m_nDataCount, low byte
    return bytes;
}

struct ReadFault {
    const char* description;
    MakeFile makeFile;
    Action action;
    // The code alone is compared, not the message text.
    std::int32_t expected;
};

void PrintTo(const ReadFault& c, std::ostream* os) { *os << c.description; }

class KjfFileReaderFaultTest : public ::testing::TestWithParam<ReadFault> {};

// Any exception other than FormatError leaves the test body uncaught and fails the case, so system
// errors and library errors must have been translated by then.
TEST_P(KjfFileReaderFaultTest, FailsWithTheAreaCodeAndChangesNothing)
{
    TempDir dir;
    const std::string path = GetParam().makeFile(dir);
    // Some cases name a missing file or a folder, so the comparison at the end counts on ReadFile
    // giving the same answer both times.
    const std::string before = beacon::testing::ReadFile(path);
    KjfFileReader reader;
    try {
        GetParam().action(reader, path);
        ADD_FAILURE() << "no failure";
    } catch (const FormatError& error) {
        EXPECT_EQ(error.Code(), GetParam().expected) << error.what();
    }
    EXPECT_TRUE(beacon::testing::ReadFile(path) == before) << "the file changed";
}

// The codes follow a pattern. A "Patient" stream that is there but too short gives
// E_IMX_PATIENT_RECORD; a missing stream, or another stream that ends inside an entry, gives
// E_IMX_FORMAT. A number outside the patients of the file, here 0 or 3 with two patients, gives
// E_IMX_NO_PATIENT. A file held by someone else and a folder in place of a file both give
// E_IMX_ACCESS_DENIED.
INSTANTIATE_TEST_SUITE_P(
    Faults, KjfFileReaderFaultTest,
    ::testing::Values(
        ReadFault{"missing file", [](const TempDir& d) { return d.File("none.kjf"); }, OpenOnly, E_IMX_FILE_NOT_FOUND},
        ReadFault{"missing folder", [](const TempDir& d) { return d.File("nowhere/none.kjf"); }, OpenOnly,
                  E_IMX_FILE_NOT_FOUND},
        ReadFault{"a folder", [](const TempDir& d) { return d.Path(); }, OpenOnly, E_IMX_ACCESS_DENIED},
        ReadFault{"not a compound file", PlainFile(std::string(3000, 'K')), OpenOnly, E_IMX_FORMAT},
        ReadFault{"empty file", PlainFile(""), OpenOnly, E_IMX_FORMAT},
        ReadFault{"locked by another reader", Written, OpenWhileHeld, E_IMX_ACCESS_DENIED},
        ReadFault{"locked by a writer replacing it", Written, OpenWhileReplaced, E_IMX_ACCESS_DENIED},
        ReadFault{"truncated file after the header", CutOnDisk(600), OpenOnly, E_IMX_FORMAT},
        ReadFault{"truncated file in the middle", CutOnDisk(4096), OpenOnly, E_IMX_FORMAT},
        ReadFault{"truncated file read whole", CutOnDisk(8192), ReadWhole, E_IMX_FORMAT},
        ReadFault{"stream size past the end of the file read whole",
                  Damaged("Measurement", beacon::testing::SizePastTheEnd()), ReadWhole, E_IMX_FORMAT},
        ReadFault{"changed type byte of a patient read whole",
                  Damaged("2", beacon::testing::SetField(beacon::testing::DirectoryField::type, 7, 1)), ReadWhole,
                  E_IMX_FORMAT},
        ReadFault{"changed name length of a stream read whole",
                  Damaged("Therapyplan", beacon::testing::SetField(beacon::testing::DirectoryField::nameBytes, 0x50, 2)),
                  ReadWhole, E_IMX_FORMAT},
        ReadFault{"damaged patient storage counted", Written, CountWhenPatient2Fails(STG_E_DOCFILECORRUPT), E_IMX_FORMAT},
        ReadFault{"patient storage on a failing medium counted", Written, CountWhenPatient2Fails(STG_E_READFAULT),
                  E_IMX_FORMAT},
        ReadFault{"missing patient stream for the identification", RawWith("1/Patient", std::nullopt), Ident1,
                  E_IMX_FORMAT},
        ReadFault{"missing patient stream for the patient", RawWith("1/Patient", std::nullopt), Patient1,
                  E_IMX_FORMAT},
        ReadFault{"missing logbook stream asked for", RawWith("1/Logbook", std::nullopt),
                  StreamOf1<tagLOGBOOKENTRYX>("Logbook"), E_IMX_FORMAT},
        ReadFault{"empty patient stream", RawWith("1/Patient", std::vector<std::uint8_t>{}), Ident1,
                  E_IMX_PATIENT_RECORD},
        ReadFault{"short patient stream for the identification", RawWith("1/Patient", Cut(PatientBytes(), 523)),
                  Ident1, E_IMX_PATIENT_RECORD},
        ReadFault{"short patient stream for the patient", RawWith("1/Patient", Cut(PatientBytes(), 100)), Patient1,
                  E_IMX_PATIENT_RECORD},
        ReadFault{"patient stream of the first record only", RawWith("1/Patient", Cut(PatientBytes(), 524)),
                  Patient1, E_IMX_PATIENT_RECORD},
        ReadFault{"patient stream short by one byte", RawWith("1/Patient", Cut(PatientBytes(), 2148)), ReadWhole,
                  E_IMX_PATIENT_RECORD},
        ReadFault{"logbook ending inside an entry", RawWith("1/Logbook", Cut(LogbookBytes(), 2 * 88 + 40)),
                  Patient1, E_IMX_FORMAT},
        ReadFault{"long logbook ending inside an entry past the first read block",
                  RawWith("1/Logbook", Cut(LongLogbookBytes(), 2000 * 88 - 10)),
                  StreamOf1<tagLOGBOOKENTRYX>("Logbook"), E_IMX_FORMAT},
        ReadFault{"logbook ending inside its first entry", RawWith("1/Logbook", Cut(LogbookBytes(), 87)),
                  StreamOf1<tagLOGBOOKENTRYX>("Logbook"), E_IMX_FORMAT},
        ReadFault{"measurement ending inside its comment",
                  RawWith("1/Measurement", Cut(Encode(*SamplePatient(1).measurements), 149 + 100)), Patient1,
                  E_IMX_FORMAT},
        ReadFault{"therapy ending inside its record",
                  RawWith("1/Therapy", Cut(Encode(*SamplePatient(1).therapies), 50)), Patient1, E_IMX_FORMAT},
        ReadFault{"medication ending before its items", RawWith("1/Medication", MedicationMissingItems()),
                  StreamOf1<MedicationEntry>("Medication"), E_IMX_FORMAT},
        ReadFault{"coding ending inside an entry", RawWith("Coding", Cut(Encode(SampleCoding()), 200)), CodingOf,
                  E_IMX_FORMAT},
        ReadFault{"patient past the last", Written, PatientNumber(3), E_IMX_NO_PATIENT},
        ReadFault{"patient zero", Written, PatientNumber(0), E_IMX_NO_PATIENT}),
    [](const auto& info) { return beacon::testing::TestNameFrom(info.param.description); });

TEST(KjfFileReaderTest, AFailedOpenKeepsTheFileAlreadyOpen)
{
    TempDir dir;
    const std::string path = Written(dir);
    KjfFileReader reader;
    reader.Open(path);
    // The reader has to check the new file before it lets go of the old one, or this failure would
    // leave it with neither.
    EXPECT_THROW(reader.Open(dir.WriteFile("plain.kjf", "not a compound file")), FormatError);
    ASSERT_TRUE(reader.IsOpen());
    // Reads from the first file after the failure, which shows that it is still usable and not
    // merely marked as open.
    EXPECT_EQ(reader.PatientIdent(2), SamplePatient(2).patient.data1);
}

TEST(KjfFileReaderTest, TheFileStaysLockedUntilClose)
{
    TempDir dir;
    const std::string path = Written(dir);
    KjfFileReader reader, other;
    reader.Open(path);
    // Fails although both sides only want to read: an open file belongs to one reader at a time.
    EXPECT_THROW(other.Open(path), FormatError);
    reader.Close();
    // The same object that was refused before now succeeds, so a failed Open leaves a reader fit
    // for another try.
    other.Open(path);
    EXPECT_EQ(other.PatientCount(), 2);
}

TEST(KjfFileReaderTest, TheIdentificationNeedsOnlyTheFirstRecord)
{
    TempDir dir;
    // RawWith returns a recipe, which is run at once with this folder. With these 524 bytes
    // ReadPatient fails in the cases above, while Open and PatientIdent must accept them.
    const std::string path = RawWith("1/Patient", Cut(PatientBytes(), 524))(dir);
    KjfFileReader reader;
    reader.Open(path);
    EXPECT_EQ(reader.PatientIdent(1), SamplePatient(1).patient.data1);
}

TEST(KjfFileReaderTest, NamesInAnotherCaseAreFound)
{
    TempDir dir;
    const std::string path = dir.File("case.kjf");
    const KjfPatient p = SamplePatient(1);
    // Upper, lower and mixed case are covered, in the root and inside a patient. There is no
    // therapy stream, so the file also shows that an absent section stays absent.
    WriteRawFile(path, {{"CODING", Encode(SampleCoding())},
                        {"1/PATIENT", Encode(std::vector{p.patient})},
                        {"1/logbook", Encode(*p.logbook)},
                        {"1/MeAsUrEmEnT", Encode(*p.measurements)},
                        {"1/QUALITY OF LIFE", Encode(*p.qualityOfLife)}});
    KjfFileReader reader;
    reader.Open(path);
    EXPECT_EQ(reader.PatientIdent(1), p.patient.data1);
    // Asks for "Logbook" while the file has "logbook", so the lookup by a caller's name must
    // ignore case, just as ReadPatient does below.
    EXPECT_EQ(reader.ReadStream<tagLOGBOOKENTRYX>(1, "Logbook"), *p.logbook);
    const KjfPatient read = reader.ReadPatient(1);
    EXPECT_EQ(read.patient, p.patient);
    EXPECT_EQ(read.logbook, p.logbook);
    EXPECT_EQ(read.measurements, p.measurements);
    EXPECT_EQ(read.qualityOfLife, p.qualityOfLife);
    EXPECT_FALSE(read.therapies);
    EXPECT_EQ(reader.ReadCoding(), SampleCoding());
}

} // namespace
} // namespace VelKjfFile::testing
