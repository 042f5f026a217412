// Files holding an element the format does not have, or missing a patient
// storage between others: each is refused whole when it is opened, naming
// the element, so that no patient and no section is dropped without a word.
// A file that simply lacks a section still reads.
#include "VelKjfFile/KjfFileReader.h"
#include "VelKjfFile/KjfFileWriter.h"

#include <functional>
#include <new>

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

// Three sample patients as the writer makes them.
std::string ThreePatients(const TempDir& dir)
{
    // The patients land in storages "1", "2" and "3" in list order, which is what the renaming
    // cases below rely on.
    const std::string path = dir.File("three.kjf");
    KjfFile file;
    file.coding = SampleCoding();
    file.patients = {SamplePatient(1), SamplePatient(2), SamplePatient(3)};
    WriteKjfFile(path, file);
    return path;
}

// The written file with one name character of the first entry named `entry`
// changed, as one damaged byte does (names are stored in UTF-16).
MakeFile Renamed(std::string entry, std::size_t index, char to)
{
    // Only the recipe is built here, with its arguments copied, because the temporary folder does
    // not exist until the test runs.
    return [=](const TempDir& dir) {
        const std::string path = ThreePatients(dir);
        // Each character takes two bytes, low byte first, so character `index` starts at byte 2 *
        // index. For "Measurement" with index 1 and 'a', byte 2 changes from 'e' to 'a' and the
        // name reads "Maasurement". The name keeps its length.
        beacon::testing::ChangeDirectoryEntry(path, entry, [=](unsigned char* at, std::size_t) { at[2 * index] = to; });
        return path;
    };
}

// A raw file of the sample patients stored under `storages`, plus `extra`.
MakeFile Raw(std::vector<std::string> storages, std::vector<RawStream> extra = {})
{
    return [=](const TempDir& dir) {
        const std::string path = dir.File("raw.kjf");
        std::vector<RawStream> streams{{"Coding", Encode(SampleCoding())}};
        // Samples are numbered by position and not by storage name: for storages "2" and "3",
        // sample 1 goes into "2".
        int n = 0;
        for (const auto& storage : storages)
            for (auto& s : RawPatient(storage, SamplePatient(++n)))
                streams.push_back(s);
        // Extras come last, so "1/Diary" joins the storage "1" made before, while "Units/Data"
        // creates a new storage "Units".
        streams.insert(streams.end(), extra.begin(), extra.end());
        WriteRawFile(path, streams);
        return path;
    };
}

// Patient "1" holding a storage named `name` besides its streams.
std::string StorageInsidePatient(const TempDir& dir)
{
    using namespace platform::storage;
    // Built by hand because WriteRawFile splits a path at its first slash only and so cannot nest
    // one storage in another.
    const std::string path = dir.File("nested.kjf");
    CompoundFileWriter writer;
    EXPECT_EQ(writer.Create(path), S_OK);
    StorageWriter patient, inner;
    EXPECT_EQ(writer.Root().CreateStorage("1", patient), S_OK);
    StreamWriter stream;
    const auto bytes = Encode(std::vector{SamplePatient(1).patient});
    EXPECT_EQ(patient.CreateStream("Patient", stream), S_OK);
    EXPECT_EQ(stream.Write(bytes.data(), bytes.size()), S_OK);
    EXPECT_EQ(stream.Close(), S_OK);
    // The name is one the format knows, but as a stream. Only the kind of the element is wrong
    // here, so a check by name alone would let it pass.
    EXPECT_EQ(patient.CreateStorage("Logbook", inner), S_OK);
    EXPECT_EQ(writer.Close(), S_OK);
    return path;
}

struct Foreign {
    const char* description;
    MakeFile makeFile;
    // Given without quotes; the test adds them before it searches the message.
    const char* named; // the element the refusal names
};

// GoogleTest finds this by argument-dependent lookup and prints the description for a failing case
// instead of the raw bytes of the struct.
void PrintTo(const Foreign& c, std::ostream* os) { *os << c.description; }

class KjfFileLayoutTest : public ::testing::TestWithParam<Foreign> {};

// An exception other than FormatError is not caught here, so GoogleTest reports it as a failure of
// the case.
TEST_P(KjfFileLayoutTest, TheFileIsRefusedNamingTheElement)
{
    TempDir dir;
    const std::string path = GetParam().makeFile(dir);
    const std::string before = beacon::testing::ReadFile(path);
    KjfFileReader reader;
    try {
        reader.Open(path);
        ADD_FAILURE() << "opened; it holds " << reader.PatientCount() << " patients";
    } catch (const FormatError& error) {
        EXPECT_EQ(error.Code(), E_IMX_FORMAT) << error.what();
        // The quotes are part of the search, so "2" is not satisfied by a digit elsewhere in the
        // message, such as in a path or in "02".
        EXPECT_NE(std::string(error.what()).find('"' + std::string(GetParam().named) + '"'), std::string::npos)
            << error.what();
    }
    EXPECT_FALSE(reader.IsOpen());
    // The function that reads a whole file must refuse it as well, not just a reader opened by
    // hand.
    EXPECT_THROW(ReadKjfFile(path), FormatError);
    // Comparing inside EXPECT_TRUE keeps the binary content out of the failure output, where
    // EXPECT_EQ would print it.
    EXPECT_TRUE(beacon::testing::ReadFile(path) == before) << "the file changed";
}

// Patient storages have to be named 1, 2, 3 and so on without a gap, in plain digits: after "1" to
// "3" the name "5" is refused, and so is "02" although its value would be next. Several cases use
// a known name in the wrong place or as the wrong kind, for instance "Coding" inside a patient or
// "Units" as a storage.
INSTANTIATE_TEST_SUITE_P(
    Layouts, KjfFileLayoutTest,
    ::testing::Values(
        Foreign{"the last patient storage renamed by one byte", Renamed("3", 0, '9'), "9"},
        Foreign{"a section renamed by one byte", Renamed("Measurement", 1, 'a'), "Maasurement"},
        Foreign{"a section's first letter damaged", Renamed("Therapy", 0, 'X'), "Xherapy"},
        Foreign{"a root stream renamed by one byte", Renamed("Coding", 0, 'K'), "Koding"},
        Foreign{"a gap between the patient storages", Raw({"1", "2", "3", "5"}), "5"},
        Foreign{"patient storages from 2", Raw({"2", "3"}), "2"},
        Foreign{"a patient number with a leading zero", Raw({"1", "02"}), "02"},
        Foreign{"a patient storage zero", Raw({"0", "1"}), "0"},
        Foreign{"a stream of the root the format does not have", Raw({"1"}, {{"Extra", {1, 2, 3}}}), "Extra"},
        Foreign{"a patient number as a root stream", Raw({"1"}, {{"2", {1, 2, 3}}}), "2"},
        Foreign{"a root stream's name as a storage", Raw({"1"}, {{"Units/Data", {1}}}), "Units"},
        Foreign{"a patient stream the format does not have", Raw({"1"}, {{"1/Diary", {1, 2, 3}}}), "Diary"},
        Foreign{"a root stream's name in a patient storage", Raw({"1"}, {{"1/Coding", {1}}}), "Coding"},
        Foreign{"a storage inside a patient storage", StorageInsidePatient, "Logbook"}),
    [](const auto& info) { return beacon::testing::TestNameFrom(info.param.description); });

TEST(KjfFileLayoutTest, ASectionNameTwiceInAnyCaseIsRefused)
{
    TempDir dir;
    const std::string path = ThreePatients(dir);
    // "Therapy" becomes a second "LOGBOOK" beside "Logbook".
    beacon::testing::ChangeDirectoryEntry(path, "Therapy", [](unsigned char* at, std::size_t) {
        // Both names have seven letters, so the length stored in the entry still fits and the
        // repeated name is the only damage.
        for (std::size_t i = 0; i < 7; ++i)
            at[2 * i] = static_cast<unsigned char>("LOGBOOK"[i]);
    });
    KjfFileReader reader;
    try {
        reader.Open(path);
        ADD_FAILURE() << "opened";
    } catch (const FormatError& error) {
        EXPECT_EQ(error.Code(), E_IMX_FORMAT) << error.what();
        // Asks for this word because an unknown name is refused with the same code; the code alone
        // would not show that the repetition was noticed.
        EXPECT_NE(std::string(error.what()).find("twice"), std::string::npos) << error.what();
    }
}

TEST(KjfFileLayoutTest, AbsentSectionsStillRead)
{
    TempDir dir;
    const std::string path = dir.File("sparse.kjf");
    const KjfPatient p = SamplePatient(1);
    // Each patient has its "Patient" stream and nothing else, and the root has no streams at all.
    WriteRawFile(path, {{"1/Patient", Encode(std::vector{p.patient})}, {"2/Patient", Encode(std::vector{p.patient})}});
    const KjfFile file = ReadKjfFile(path);
    ASSERT_EQ(file.patients.size(), 2U);
    EXPECT_FALSE(file.coding);
    // An absent section comes back as no value, which a caller can tell from a section that is
    // present but empty.
    EXPECT_FALSE(file.patients[0].logbook);
    EXPECT_FALSE(file.patients[1].measurements);
}

// Memory running out while a file is read: the file is taken as damaged,
// the area's error and nothing else leaves the reader.
struct OutOfMemory {
    const char* description;
    // Compared exactly, including case, with the name of each element being opened. The action has
    // to open that element, or the case ends in "no failure".
    std::string failingElement;
    std::function<void(KjfFileReader&, const std::string&)> action;
};

void PrintTo(const OutOfMemory& c, std::ostream* os) { *os << c.description; }

class KjfFileOutOfMemoryTest : public ::testing::TestWithParam<OutOfMemory> {};

TEST_P(KjfFileOutOfMemoryTest, IsTheDamagedFileError)
{
    TempDir dir;
    const std::string path = ThreePatients(dir);
    KjfFileReader reader;
    // Set up after the file is written, so that the fault is aimed at the reading. It stays in
    // force until the test ends.
    platform::storage::ScopedOpenFault fault([&](platform::storage::ElementKind, const std::string& name) -> HRESULT {
        if (name == GetParam().failingElement)
            throw std::bad_alloc();
        // Lets every other element open as usual.
        return S_OK;
    });
    try {
        GetParam().action(reader, path);
        ADD_FAILURE() << "no failure";
    } catch (const FormatError& error) {
        EXPECT_EQ(error.Code(), E_IMX_FORMAT) << error.what();
    } catch (const std::exception& other) {
        ADD_FAILURE() << "escaped: " << other.what();
    }
}

// Each case fails at the element its step needs: opening needs storage "2" because the patients
// are checked then, and the codes need "Coding". The last case leaves the given reader unused,
// since ReadKjfFile takes only a path.
INSTANTIATE_TEST_SUITE_P(
    Steps, KjfFileOutOfMemoryTest,
    ::testing::Values(
        OutOfMemory{"opening", "2", [](KjfFileReader& r, const std::string& p) { r.Open(p); }},
        OutOfMemory{"reading a patient", "Logbook",
                    [](KjfFileReader& r, const std::string& p) {
                        // The error may come from either call; the test only asks that it is a
                        // FormatError with the right code.
                        r.Open(p);
                        r.ReadPatient(1);
                    }},
        OutOfMemory{"identifying a patient", "Patient",
                    [](KjfFileReader& r, const std::string& p) {
                        r.Open(p);
                        r.PatientIdent(2);
                    }},
        OutOfMemory{"reading the codes", "Coding",
                    [](KjfFileReader& r, const std::string& p) {
                        r.Open(p);
                        r.ReadCoding();
                    }},
        OutOfMemory{"reading the whole file", "Therapy",
                    [](KjfFileReader&, const std::string& p) { ReadKjfFile(p); }}),
    [](const auto& info) { return beacon::testing::TestNameFrom(info.param.description); });

} // namespace
} // namespace VelKjfFile::testing
