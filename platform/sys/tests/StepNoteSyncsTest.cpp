// What a note costs in syncs: none for a step whose files carry its sealed
// token (unless asked to last a power cut), and for a note of fixed names
// each folder once. Every fsync of this test program is counted.
#include "platform/sys/StepNote.h"

#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace note_syncs {

std::atomic<int> g_fsyncs{0};

} // namespace note_syncs

// Counts each fsync, then does it.
extern "C" int fsync(int fd)
{
    ++note_syncs::g_fsyncs;
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace note_syncs {

using platform::sys::StepNote;

struct SyncsCase {
    const char* name;
    bool sealed; // the files are named by TemporaryBeside
    StepNote::Lasting lasting;
    int files;   // in one folder
    int syncs;   // of the note's Begin and End together
};

class StepNoteSyncs : public ::testing::TestWithParam<SyncsCase> {};

TEST_P(StepNoteSyncs, EachFolderAtMostOnce)
{
    const SyncsCase& c = GetParam();
    beacon::testing::TempDir notes, out;
    std::vector<std::string> files;
    // The key is made once for good: it is no part of a step's cost.
    (void)StepNote::TemporaryBeside(out.File("target"), "test-step", notes.Path());
    const std::string sealed = StepNote::TemporaryBeside(out.File("target"), "test-step", notes.Path());
    for (int i = 0; i < c.files; ++i)
        files.push_back(c.sealed ? sealed + (i ? "-journal" + std::to_string(i) : "") : out.File("f" + std::to_string(i)));
    g_fsyncs = 0;
    StepNote note;
    ASSERT_EQ(note.Begin(notes.Path(), "test-step", files, {}, c.lasting), 0u);
    ASSERT_EQ(note.End(), 0u);
    EXPECT_EQ(g_fsyncs.load(), c.syncs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StepNoteSyncs,
    ::testing::Values(SyncsCase{"sealed_files", true, StepNote::Lasting::Crash, 2, 0},
                      // The note and its folder at the start, nothing at the end.
                      SyncsCase{"sealed_files_whose_note_lasts_a_power_cut", true, StepNote::Lasting::PowerCut, 4, 2},
                      // The note and its folder, then the files' folder once and the notes' folder.
                      SyncsCase{"fixed_names_in_one_folder", false, StepNote::Lasting::PowerCut, 4, 4}),
    [](const ::testing::TestParamInfo<SyncsCase>& info) { return info.param.name; });

} // namespace note_syncs
