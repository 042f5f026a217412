// The builder's fault seam: a step failed on purpose answers the fault's code
// and changes nothing; what was written before stays in a valid file, except
// a failure while completing the file, which leaves the old target as it was.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "CompoundFileFixture.h"
#include "platform/storage/WriteFaults.h"
#include "testing/TempDir.h"

namespace platform::storage::testing {
namespace {

using beacon::testing::ReadFile;
using beacon::testing::TempDir;

// Each row names one builder step, the element it works on and the code it is made to fail with.
// The test writes kElements over a file holding "old" while a hook answers that code at the chosen
// step. It then takes one of two paths: the old text must still be there with nothing beside it,
// or the new file must open and list exactly what `left` holds.
struct SeamCase {
    const char* description;
    WriteStep step;
    const char* element; // "" for the file's own steps
    HRESULT fault;
    bool oldTargetKept;
    // The new file's elements when the old target was replaced.
    std::vector<Element> left;
};

class WriteFaultSeamTest : public ::testing::TestWithParam<SeamCase> {};

// Written in this order. Storage "2" comes last and is in no row's `left`, which shows that
// nothing more is created once a step has failed.
const std::vector<Element> kElements{{"1", ElementKind::Storage},
                                     {"1/Patient", ElementKind::Stream, 100},
                                     {"1/Logbook", ElementKind::Stream, 5000},
                                     {"2", ElementKind::Storage}};

TEST_P(WriteFaultSeamTest, TheFaultedStepFailsAndWhatWasWrittenBeforeStays)
{
    const SeamCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.File("seam.kjf");
    { std::ofstream(path) << "old"; }
    {
        // The hook exists only inside this block, so it is destroyed before the result is read
        // back.
        ScopedWriteFault fault([&](WriteStep step, const std::string& element) {
            // These two steps report the target's path as their element. The path is known only at
            // run time, so the table holds "" and the match below goes by the step alone.
            const bool fileStep = step == WriteStep::CreateFile || step == WriteStep::CloseFile;
            if (fileStep) {
                EXPECT_EQ(element, path);
            }
            // Both conditions must hold for the fault: a Write fault for "1/Logbook" lets the
            // writes to "1/Patient" through.
            return step == c.step && (fileStep || element == c.element) ? c.fault : S_OK;
        });
        EXPECT_EQ(WriteElements(path, kElements), c.fault);
    }
    if (c.oldTargetKept) {
        EXPECT_EQ(ReadFile(path), "old");
        // The one entry counted is the target itself.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no temporary stays";
        return;
    }
    CompoundFileReader reader;
    ASSERT_EQ(reader.Open(path, Sharing::Exclusive), S_OK);
    std::vector<Element> listed;
    ListElements(reader.Root(), "", listed);
    // The comparison follows the reader's listing order, not the writing order: the "write fault"
    // row has 1/Logbook before 1/Patient, though Patient is written first.
    EXPECT_EQ(listed, c.left);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, WriteFaultSeamTest,
    ::testing::Values(
        SeamCase{"create file refused", WriteStep::CreateFile, "", STG_E_ACCESSDENIED, true, {}},
        SeamCase{"storage not created", WriteStep::CreateStorage, "1", STG_E_INSUFFICIENTMEMORY, false, {}},
        SeamCase{"stream not created", WriteStep::CreateStream, "1/Logbook", STG_E_MEDIUMFULL, false,
                 {{"1", ElementKind::Storage}, {"1/Patient", ElementKind::Stream, 100}}},
        SeamCase{"write on a full disk", WriteStep::Write, "1/Patient", STG_E_MEDIUMFULL, false,
                 {{"1", ElementKind::Storage}, {"1/Patient", ElementKind::Stream, 0}}},
        SeamCase{"write fault", WriteStep::Write, "1/Logbook", STG_E_WRITEFAULT, false,
                 {{"1", ElementKind::Storage},
                  {"1/Logbook", ElementKind::Stream, 0},
                  {"1/Patient", ElementKind::Stream, 100}}},
        SeamCase{"stream not released", WriteStep::Release, "1/Patient", STG_E_CANTSAVE, false,
                 {{"1", ElementKind::Storage}, {"1/Patient", ElementKind::Stream, 100}}},
        SeamCase{"completing the file fails", WriteStep::CloseFile, "", STG_E_MEDIUMFULL, true, {}}),
    [](const auto& info) { return beacon::testing::TestNameFrom(info.param.description); });

} // namespace
} // namespace platform::storage::testing
