// Files a step names by TemporaryBeside (its token sealed with the user's
// key): what a cut step left goes once its folder is there again, found by
// the name wherever the folder is (a stick back at another mount point, a
// note a cut lost), and only that: another user's step's files, look-alikes,
// links and what a folder replaced by a link leads to stay; a note waits
// while its folder is away (an empty mount point included), and such notes
// do not pile up.
#include "platform/sys/StepNote.h"

#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace sealed_steps {

namespace fs = std::filesystem;
using platform::sys::StepNote;
using Names = std::vector<std::string>;

constexpr const char* kKind = "test-step";

struct Folders {
    beacon::testing::TempDir notes, other, root; // other: another user's notes
    std::string Stick() const { return root.File("stick"); }
};

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Every path under `root` (links not followed), relative to it.
Names Everything(const std::string& root)
{
    Names names;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        names.push_back(fs::relative(entry.path(), root).string());
    std::sort(names.begin(), names.end());
    return names;
}

size_t NotesIn(const std::string& notes)
{
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(notes))
        count += entry.path().extension() == ".note";
    return count;
}

// A step of `kind` with the key in `notes` that makes its file in `folder`
// and is cut (its process ends without ending its note), or runs on while
// `held`; answers the file's name.
std::string CutStep(const std::string& notes, const std::string& folder, int* held = nullptr)
{
    const std::string file = StepNote::TemporaryBeside(folder + "/target", kKind, notes);
    int ready[2];
    if (::pipe(ready) != 0) return {};
    const pid_t step = ::fork();
    if (step == 0) {
        StepNote note;
        if (note.Begin(notes, kKind, {file}, {}, StepNote::Lasting::Crash) != 0) ::_exit(3);
        Write(file, "half a file");
        char byte = 0;
        if (::write(ready[1], &byte, 1) != 1) ::_exit(4);
        if (held && ::read(held[0], &byte, 1) < 0) ::_exit(5);
        ::_exit(0);
    }
    char byte = 0;
    EXPECT_EQ(::read(ready[0], &byte, 1), 1);
    if (!held) ::waitpid(step, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    return fs::path(file).filename().string();
}

struct SealedCase {
    const char* name;
    // After the cut step made `made` in the stick: changes there; answers
    // the folder the next step writes to ("": a start, no step).
    std::function<std::string(const Folders&, const std::string& made)> then;
    bool goes;         // the cut step's file goes, and nothing else does
    size_t notesLeft;  // notes of the user's left
};

const SealedCase kCases[] = {
    {"it_goes_at_the_next_start", [](const Folders&, const std::string&) { return std::string(); }, true, 0},
    {"it_goes_with_the_next_step_there_though_a_cut_lost_its_note",
     [](const Folders& f, const std::string&) {
         for (const auto& entry : fs::directory_iterator(f.notes.Path()))
             if (entry.path().extension() == ".note") fs::remove(entry.path());
         return f.Stick();
     },
     true, 0},
    {"its_note_waits_while_the_stick_is_out_its_mount_point_empty",
     [](const Folders& f, const std::string&) {
         fs::rename(f.Stick(), f.root.File("aside"));
         fs::create_directory(f.Stick());
         return std::string();
     },
     false, 1},
    {"it_goes_with_the_next_step_at_another_mount_point",
     [](const Folders& f, const std::string&) {
         fs::rename(f.Stick(), f.root.File("stick1"));
         return f.root.File("stick1");
     },
     true, 0},
    {"another_users_cut_step_stays",
     [](const Folders& f, const std::string& made) {
         fs::remove(f.Stick() + "/" + made);
         CutStep(f.other.Path(), f.Stick());
         return f.Stick();
     },
     false, 0},
    {"look_alikes_with_no_or_a_wrong_seal_stay",
     [](const Folders& f, const std::string& made) {
         fs::remove(f.Stick() + "/" + made);
         std::string wrong = made;
         const size_t seal = made.find('-') + 1 + 16;
         wrong[seal] = made[seal] == '0' ? '1' : '0';
         Write(f.Stick() + "/" + wrong, "the clinic's");
         Write(f.Stick() + "/" + made.substr(0, seal) + ".tmp", "the clinic's");
         return f.Stick();
     },
     false, 0},
    {"a_link_at_its_name_stays",
     [](const Folders& f, const std::string& made) {
         fs::remove(f.Stick() + "/" + made);
         fs::create_symlink(f.Stick() + "/target", f.Stick() + "/" + made);
         return f.Stick();
     },
     false, 0},
    {"what_a_folder_replaced_by_a_link_leads_to_stays",
     [](const Folders& f, const std::string&) {
         fs::rename(f.Stick(), f.root.File("elsewhere"));
         fs::create_directory_symlink(f.root.File("elsewhere"), f.Stick());
         return std::string();
     },
     false, 1},
};

class StepNoteSealed : public ::testing::TestWithParam<SealedCase> {};

TEST_P(StepNoteSealed, WhatACutStepMadeGoesOnlyOnceItsFolderIsThere)
{
    const SealedCase& c = GetParam();
    Folders f;
    fs::create_directories(f.Stick());
    Write(f.Stick() + "/target", "the clinic's");
    const std::string made = CutStep(f.notes.Path(), f.Stick());
    ASSERT_FALSE(made.empty());
    const std::string place = c.then(f, made);
    const Names before = Everything(f.root.Path());
    StepNote::ClearLeft(f.notes.Path(), kKind, place);
    const Names after = Everything(f.root.Path());
    Names gone, added;
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(gone));
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    EXPECT_EQ(added, Names{});
    if (c.goes) {
        ASSERT_EQ(gone.size(), 1u) << ::testing::PrintToString(gone);
        EXPECT_EQ(fs::path(gone[0]).filename().string(), made);
    } else {
        EXPECT_EQ(gone, Names{});
    }
    EXPECT_EQ(NotesIn(f.notes.Path()), c.notesLeft);
}

INSTANTIATE_TEST_SUITE_P(Cases, StepNoteSealed, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SealedCase>& info) { return info.param.name; });

// A step that runs keeps what it made, here or in another process; ended,
// the next step there takes it.
TEST(StepNoteSealedRuns, AStepThatRunsKeepsWhatItMade)
{
    Folders f;
    fs::create_directories(f.Stick());
    int held[2];
    ASSERT_EQ(::pipe(held), 0);
    const std::string made = CutStep(f.notes.Path(), f.Stick(), held);
    StepNote::ClearLeft(f.notes.Path(), kKind, f.Stick());
    EXPECT_EQ(Everything(f.Stick()), Names{made});
    char byte = 0;
    ASSERT_EQ(::write(held[1], &byte, 1), 1);
    ::wait(nullptr);
    StepNote::ClearLeft(f.notes.Path(), kKind, f.Stick());
    EXPECT_EQ(Everything(f.Stick()), Names{});
    ::close(held[0]);
    ::close(held[1]);
}

// Cut steps whose stick never comes back: their notes do not pile up, and
// each next step is made all the same.
TEST(StepNoteSealedRuns, NotesOfAPlaceThatNeverComesBackDoNotPileUp)
{
    Folders f;
    for (int i = 0; i < 40; ++i) {
        fs::create_directories(f.Stick());
        CutStep(f.notes.Path(), f.Stick());
        fs::remove_all(f.Stick());
        StepNote::ClearLeft(f.notes.Path(), kKind, f.root.File("here"));
    }
    EXPECT_LE(NotesIn(f.notes.Path()), 16u);
    EXPECT_GE(NotesIn(f.notes.Path()), 1u);
}

// A note waiting for a stick taken out is told once, not at every start and
// step; the stick back, what the cut step made there goes with its note.
// Either kind of note: one of files named by their sealed token, and one of
// a file named as the step chose.
TEST(StepNoteSealedRuns, ANoteWaitingForItsStickIsToldOnce)
{
    const std::vector<std::function<void(const Folders&)>> cutSteps = {
        [](const Folders& f) { CutStep(f.notes.Path(), f.Stick()); },
        [](const Folders& f) {
            StepNote note; // not ended: its lock goes, and the note stays
            ASSERT_EQ(note.Begin(f.notes.Path(), kKind, {f.Stick() + "/target.part"}), 0u);
            Write(f.Stick() + "/target.part", "half a file");
        },
    };
    for (std::size_t i = 0; i < cutSteps.size(); ++i) {
        SCOPED_TRACE(i);
        Folders f;
        fs::create_directories(f.Stick());
        cutSteps[i](f);
        fs::rename(f.Stick(), f.root.File("aside"));
        std::vector<std::size_t> told;
        for (int start = 0; start < 3; ++start)
            told.push_back(StepNote::ClearLeft(f.notes.Path(), kKind, f.root.File("here")).left.size());
        EXPECT_EQ(told, (std::vector<std::size_t>{1, 0, 0}));
        fs::rename(f.root.File("aside"), f.Stick());
        StepNote::ClearLeft(f.notes.Path(), kKind);
        EXPECT_EQ(Everything(f.Stick()), Names{});
        EXPECT_EQ(NotesIn(f.notes.Path()), 0u);
    }
}

// A stick put back write-protected (a read-only mount over its folder):
// what the cut step left stays and so does its note, told; once the stick
// is writable again the next start takes it. Needs the right to mount.
TEST(StepNoteSealedRuns, AStickBackWriteProtectedKeepsItsNoteUntilItIsWritable)
{
    Folders f;
    fs::create_directories(f.Stick());
    const std::string made = CutStep(f.notes.Path(), f.Stick());
    if (::mount(f.Stick().c_str(), f.Stick().c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "no right to mount here";
    const bool readOnly =
        ::mount(nullptr, f.Stick().c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    const StepNote::Cleared cleared = StepNote::ClearLeft(f.notes.Path(), kKind);
    ::umount(f.Stick().c_str());
    ASSERT_TRUE(readOnly);
    EXPECT_EQ(Everything(f.Stick()), Names{made});
    EXPECT_EQ(NotesIn(f.notes.Path()), 1u);
    ASSERT_EQ(cleared.left.size(), 1u);
    EXPECT_NE(cleared.left[0].find(made), std::string::npos) << cleared.left[0];
    StepNote::ClearLeft(f.notes.Path(), kKind);
    EXPECT_EQ(Everything(f.Stick()), Names{});
    EXPECT_EQ(NotesIn(f.notes.Path()), 0u);
}

} // namespace sealed_steps
