// Whole exchange files written by the writer and read back by the reader:
// two patients with every stream, files without some streams, files without
// patients, and the counting of patient storages.
#include "VelKjfFile/KjfFileReader.h"
#include "VelKjfFile/KjfFileWriter.h"

#include <gtest/gtest.h>

#include "KjfFileFixture.h"
#include "VelKjfFormat/StreamNames.h"
#include "testing/TempDir.h"

namespace VelKjfFile::testing {
namespace {

using beacon::testing::TempDir;

// Builds KjfFile values in memory, writes them into a temporary folder and compares what
// ReadKjfFile or KjfFileReader gives back. TwoPatients is the fullest sample, with coding, units
// and patients together. The counting tests go round the writer: WriteRawFile puts storages of
// chosen names into a file, and Open must then accept or refuse it. Each test has its own TempDir,
// so no file carries over to the next.
KjfFile TwoPatients()
{
    KjfFile file;
    file.coding = SampleCoding();
    file.units = SampleUnits();
    file.patients = {SamplePatient(1), SamplePatient(2)};
    return file;
}

TEST(KjfFileRoundTripTest, TwoPatientsWithEveryStreamComeBackAsWritten)
{
    TempDir dir;
    const std::string path = dir.File("two.kjf");
    const KjfFile written = TwoPatients();
    WriteKjfFile(path, written);

    const KjfFile read = ReadKjfFile(path);
    // Stops the test on a wrong count, because the checks below index patients 0 and 1.
    ASSERT_EQ(read.patients.size(), 2U);
    EXPECT_EQ(read.coding, written.coding);
    EXPECT_EQ(read.units, written.units);
    EXPECT_EQ(read.patients[0], written.patients[0]);
    EXPECT_EQ(read.patients[1], written.patients[1]);
}

TEST(KjfFileRoundTripTest, IdentificationAndSingleStreamsOfEachPatient)
{
    TempDir dir;
    const std::string path = dir.File("two.kjf");
    const KjfFile written = TwoPatients();
    WriteKjfFile(path, written);

    KjfFileReader reader;
    reader.Open(path);
    EXPECT_EQ(reader.PatientCount(), 2);
    for (int number : {1, 2}) {
        // Storages are numbered from 1 and the vector from 0, so storage 2 is compared with
        // patients[1].
        const KjfPatient& p = written.patients[static_cast<std::size_t>(number - 1)];
        EXPECT_EQ(reader.PatientIdent(number), p.patient.data1);
        // The template argument has to be the entry type of the named stream, and the dereference
        // needs SamplePatient to have filled that stream.
        EXPECT_EQ(reader.ReadStream<tagLOGBOOKENTRYX>(number, kStreamLogbook), *p.logbook);
        EXPECT_EQ(reader.ReadStream<MedicationEntry>(number, kStreamMedication), *p.medications);
        EXPECT_EQ(reader.ReadStream<ComplicationEntry>(number, kStreamComplication), *p.complications);
    }
}

// At 88 bytes an entry, 744 entries take 65472 bytes, so the 745th runs over the end of the first
// 65536-byte block.
TEST(KjfFileRoundTripTest, ALogbookLargerThanOneReadBlockComesBackWhole)
{
    // 3000 entries of 88 bytes: entries straddle the 64 KiB blocks the reader takes.
    TempDir dir;
    const std::string path = dir.File("long.kjf");
    KjfFile written;
    written.patients = {SamplePatient(1)};
    auto& logbook = *written.patients[0].logbook;
    for (int i = 0; i < 3000; ++i) {
        // Copies one of the first four entries, so the sample logbook must hold at least four; i =
        // 5 copies entry 1.
        logbook.push_back(logbook[static_cast<std::size_t>(i % 4)]);
        // A different value in each added entry makes a lost, doubled or swapped one show; a float
        // holds whole numbers of this size exactly.
        logbook.back().m_fBG = static_cast<float>(i);
    }
    WriteKjfFile(path, written);
    EXPECT_EQ(ReadKjfFile(path), written);
}

TEST(KjfFileRoundTripTest, AbsentStreamsStayAbsentAndEmptyOnesEmpty)
{
    // As the converter writes: only some of the patient streams, no root streams.
    TempDir dir;
    const std::string path = dir.File("some.kjf");
    KjfFile written;
    written.coding.reset();
    written.units.reset();
    KjfPatient p = SamplePatient(3);
    p.therapies.reset();
    p.therapyPlans.reset();
    p.notes.reset();
    p.basalRates.reset();
    p.educations.reset();
    p.medications.reset();
    p.complications.reset();
    p.qualityOfLife.reset();
    // Leaves the stream present but without entries, unlike reset; the comparison below tells the
    // two apart.
    p.measurements->clear();
    written.patients = {p};
    WriteKjfFile(path, written);

    EXPECT_EQ(ReadKjfFile(path), written);
}

TEST(KjfFileRoundTripTest, AFileWithoutPatientsHasNone)
{
    TempDir dir;
    const std::string path = dir.File("empty.kjf");
    KjfFile written;
    written.coding = SampleCoding();
    WriteKjfFile(path, written);

    KjfFileReader reader;
    reader.Open(path);
    EXPECT_EQ(reader.PatientCount(), 0);
    reader.Close();
    EXPECT_EQ(ReadKjfFile(path), written);
}

struct CountCase {
    const char* description;
    std::vector<std::string> storages;
    int expected; // -1: the file is refused
};

// GoogleTest finds this by argument-dependent lookup and prints the description instead of the raw
// bytes of the case.
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.description; }

class PatientCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(PatientCountTest, CountsStoragesFromOneWithoutGaps)
{
    TempDir dir;
    const std::string path = dir.File("count.kjf");
    // KjfFileWriter hands out the patient numbers itself, from 1 upwards, so a file with a gap has
    // to be built raw.
    WriteRawFile(path, {{"Coding", Encode(SampleCoding())}}, GetParam().storages);
    KjfFileReader reader;
    if (GetParam().expected < 0) {
        // A patient storage missing before others: a damaged name, refused.
        EXPECT_THROW(reader.Open(path), FormatError);
        return;
    }
    reader.Open(path);
    EXPECT_EQ(reader.PatientCount(), GetParam().expected);
}

// Both ends are included: Numbered(1, 3) gives "1", "2", "3", and a first above last gives an
// empty list.
std::vector<std::string> Numbered(int first, int last)
{
    std::vector<std::string> names;
    for (int n = first; n <= last; ++n)
        names.push_back(std::to_string(n));
    return names;
}

// Erasing index 49 from the names 1 to 60 takes out "50", so 51 to 60 follow a gap and the file is
// refused. The descriptions feed the test names, which must differ within the suite.
INSTANTIATE_TEST_SUITE_P(
    Storages, PatientCountTest,
    ::testing::Values(CountCase{"none", {}, 0}, CountCase{"one to three and five", {"1", "2", "3", "5"}, -1},
                      CountCase{"without one", {"2", "3"}, -1}, CountCase{"fifty", Numbered(1, 50), 50},
                      CountCase{"one to one hundred twenty", Numbered(1, 120), 120},
                      CountCase{"fifty missing", [] { auto n = Numbered(1, 60); n.erase(n.begin() + 49); return n; }(), -1}),
    [](const auto& info) { return beacon::testing::TestNameFrom(info.param.description); });

} // namespace
} // namespace VelKjfFile::testing
