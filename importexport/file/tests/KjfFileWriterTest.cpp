// The writer's file handling: a target is replaced only by a whole file, a
// target that cannot be written is refused with the area's code and left as
// it was, and a root stream is written once.
#include "VelKjfFile/KjfFileWriter.h"

#include <gtest/gtest.h>

#include "KjfFileFixture.h"
#include "VelKjfFile/FileErrors.h"
#include "VelKjfFile/KjfFileReader.h"
#include "testing/TempDir.h"

namespace VelKjfFile::testing {
namespace {

using beacon::testing::ReadFile;
using beacon::testing::TempDir;

// Checks how KjfFileWriter treats its target path: Create begins a file, WritePatient fills it,
// and Close puts it in place of the old one, while Abandon drops it. Refusals are compared as
// codes through CodeOf, and files either by their bytes or by reading them back with the reader.
KjfFile OnePatient(int n)
{
    KjfFile file;
    file.patients = {SamplePatient(n)};
    return file;
}

// Returns the code of a FormatError thrown by action, or S_OK when nothing is thrown; another
// exception type passes through and fails the test.
template <class F>
std::int32_t CodeOf(F&& action)
{
    try {
        action();
    } catch (const FormatError& error) {
        return error.Code();
    }
    return S_OK;
}

TEST(KjfFileWriterTest, AnExistingFileIsReplacedWhole)
{
    TempDir dir;
    const std::string path = dir.File("replaced.kjf");
    WriteKjfFile(path, OnePatient(1));
    KjfFile second = OnePatient(2);
    second.patients.push_back(SamplePatient(3));
    WriteKjfFile(path, second);
    EXPECT_EQ(ReadKjfFile(path), second);
}

TEST(KjfFileWriterTest, TheTargetChangesOnlyWhenTheFileIsClosed)
{
    TempDir dir;
    const std::string path = dir.File("kept.kjf");
    WriteKjfFile(path, OnePatient(1));
    const std::string before = ReadFile(path);

    KjfFileWriter writer;
    writer.Create(path);
    EXPECT_EQ(writer.WritePatient(SamplePatient(2)), 1);
    EXPECT_EQ(writer.WritePatient(SamplePatient(3)), 2);
    writer.Abandon();
    // Comparing inside EXPECT_TRUE keeps a failure from printing the binary contents of both
    // files.
    EXPECT_TRUE(ReadFile(path) == before) << "the file changed";

    // The same writer can start again after Abandon, and its patient numbers begin at 1 again.
    writer.Create(path);
    EXPECT_EQ(writer.WritePatient(SamplePatient(4)), 1);
    writer.Close();
    EXPECT_EQ(ReadKjfFile(path).patients, OnePatient(4).patients);
}

struct CreateFault {
    const char* description;
    // Runs inside the test, since the path depends on that test's TempDir; it may also create the
    // file first.
    std::function<std::string(const TempDir&)> makePath;
    std::int32_t expected;
};

void PrintTo(const CreateFault& c, std::ostream* os) { *os << c.description; }

class KjfFileWriterCreateTest : public ::testing::TestWithParam<CreateFault> {};

TEST_P(KjfFileWriterCreateTest, RefusesTheTargetAndLeavesItAsItWas)
{
    TempDir dir;
    const std::string path = GetParam().makePath(dir);
    // Read after makePath, which may just have written the file, and before the holder opens it.
    const std::string before = ReadFile(path);
    {
        KjfFileReader holder; // holds "held.kjf" in the case that needs it
        // Tied to the name used by the "file in use" case: with another name there, nothing would
        // hold the file and Create would meet a free target.
        if (path.ends_with("held.kjf"))
            holder.Open(path);
        KjfFileWriter writer;
        EXPECT_EQ(CodeOf([&] { writer.Create(path); }), GetParam().expected);
        EXPECT_FALSE(writer.IsOpen());
    }
    // Holder and writer are destroyed by now, so this reading meets no handle of theirs.
    EXPECT_TRUE(ReadFile(path) == before) << "the file changed";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, KjfFileWriterCreateTest,
    ::testing::Values(
        CreateFault{"missing folder", [](const TempDir& d) { return d.File("nowhere/new.kjf"); }, STG_E_PATHNOTFOUND},
        CreateFault{"a folder", [](const TempDir& d) { return d.Path(); }, E_IMX_ACCESS_DENIED},
        CreateFault{"file in use",
                    [](const TempDir& d) {
                        const std::string path = d.File("held.kjf");
                        WriteKjfFile(path, OnePatient(1));
                        return path;
                    },
                    E_IMX_ACCESS_DENIED}),
    [](const auto& info) { return beacon::testing::TestNameFrom(info.param.description); });

TEST(KjfFileWriterTest, ARootStreamIsWrittenOnce)
{
    TempDir dir;
    const std::string path = dir.File("twice.kjf");
    KjfFileWriter writer;
    writer.Create(path);
    writer.WriteCoding(SampleCoding());
    // The refusal does not end the writer: the Close below still gives a readable file with Coding
    // in it.
    EXPECT_EQ(CodeOf([&] { writer.WriteCoding(SampleCoding()); }), E_IMX_WRITE);
    writer.Close();
    KjfFileReader reader;
    reader.Open(path);
    EXPECT_EQ(reader.ReadCoding(), SampleCoding());
    EXPECT_FALSE(reader.ReadUnits());
}

} // namespace
} // namespace VelKjfFile::testing
