// What a step that ended without ending its note left goes, and only that:
// a look-alike the clinic made, what took a noted name since (a folder, a
// link), what a damaged note may name, and what a step that still runs
// made all stay.
#include "platform/sys/StepNote.h"

#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::sys::StepNote;
using Names = std::vector<std::string>;

constexpr const char* kKind = "test-step";

struct Folders {
    beacon::testing::TempDir notes, out;
    std::string Out(const std::string& name) const { return out.File(name); }
};

struct LeftCase {
    const char* name;
    Names files, folders; // what the step notes, in `out`
    // What the step, then the clinic or a damage, leave in the folders.
    std::function<void(const Folders&)> make;
    Names after;      // what `out` holds after ClearLeft
    bool noteStays;   // the note waits for another time
    bool stillRuns = false; // the step's process holds its note meanwhile
};

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string OnlyNote(const Folders& f)
{
    Names names = beacon::testing::FolderNames(f.notes.Path());
    return names.size() == 1 ? f.notes.File(names[0]) : std::string();
}

const std::string kOurs = ".test-step-00112233445566aa.tmp", kLookAlike = ".test-step-0123456789abcdef.tmp";

const LeftCase kCases[] = {
    {"a_file_it_made_goes_a_look_alike_stays", {kOurs}, {},
     [](const Folders& f) {
         Write(f.Out(kOurs), "half a file");
         Write(f.Out(kLookAlike), "the clinic's");
     },
     {kLookAlike}, false},
    {"a_read_only_file_it_made_goes", {kOurs}, {},
     [](const Folders& f) {
         Write(f.Out(kOurs), "half a file");
         fs::permissions(f.Out(kOurs), fs::perms::owner_read);
     },
     {}, false},
    {"a_noted_folder_goes_with_what_is_in_it", {}, {"Machine.reg.anew"},
     [](const Folders& f) {
         fs::create_directories(f.Out("Machine.reg.anew/sub"));
         Write(f.Out("Machine.reg.anew/Machine.reg"), "half a hive");
     },
     {}, false},
    {"a_folder_where_a_file_was_noted_stays", {kOurs}, {},
     [](const Folders& f) {
         fs::create_directories(f.Out(kOurs));
         Write(f.Out(kOurs + "/inside"), "the clinic's");
     },
     {kOurs}, false},
    {"a_link_where_a_file_was_noted_stays_and_what_it_leads_to", {kOurs}, {},
     [](const Folders& f) {
         Write(f.Out("report.pdf"), "the clinic's");
         fs::create_symlink(f.Out("report.pdf"), f.Out(kOurs));
     },
     {kOurs, "report.pdf"}, false},
    {"a_link_where_a_folder_was_noted_stays_and_what_it_leads_to", {}, {"Machine.reg.anew"},
     [](const Folders& f) {
         fs::create_directories(f.Out("kept"));
         Write(f.Out("kept/file"), "the clinic's");
         fs::create_directory_symlink(f.Out("kept"), f.Out("Machine.reg.anew"));
     },
     {"Machine.reg.anew", "kept"}, false},
    {"a_note_cut_short_names_nothing_for_certain", {kOurs}, {},
     [](const Folders& f) {
         Write(f.Out(kOurs), "half a file");
         const std::string note = OnlyNote(f);
         fs::resize_file(note, fs::file_size(note) - 4); // its end line cut off
     },
     {kOurs}, false},
    {"a_damaged_note_names_nothing_for_certain", {kOurs}, {},
     [](const Folders& f) {
         Write(f.Out(kOurs), "half a file");
         std::string text = beacon::testing::ReadFile(OnlyNote(f));
         text.replace(text.find("file /"), 6, "flie /");
         Write(OnlyNote(f), text);
     },
     {kOurs}, false},
    {"a_note_whose_path_was_altered_names_nothing", {kOurs}, {},
     [](const Folders& f) {
         Write(f.Out(kOurs), "half a file");
         Write(f.Out(kLookAlike), "the clinic's");
         std::string text = beacon::testing::ReadFile(OnlyNote(f));
         text.replace(text.find(kOurs), kOurs.size(), kLookAlike); // as long, a valid path
         Write(OnlyNote(f), text);
     },
     {kLookAlike, kOurs}, false},
    {"a_note_cut_while_it_was_written_goes_alone", {}, {},
     [](const Folders& f) {
         Write(f.Out(kOurs), "the clinic's");
         Write(f.notes.File(std::string(kKind) + "-00112233445566ff.writing"),
               "Beacon step note 1\nkind test-step\nfile " + f.Out(kOurs) + "\n");
     },
     {kOurs}, false},
    {"a_pipe_named_as_a_note_is_passed_over", {kOurs}, {},
     [](const Folders& f) {
         Write(f.Out(kOurs), "half a file");
         ::mkfifo(f.notes.File(std::string(kKind) + "-00112233445566ee.note").c_str(), 0600);
     },
     {}, true},
    {"a_file_whose_folder_is_away_keeps_its_note", {"away/" + kOurs}, {}, [](const Folders&) {}, {}, true},
    {"a_step_that_still_runs_keeps_what_it_made", {kOurs}, {},
     [](const Folders& f) { Write(f.Out(kOurs), "being written"); }, {kOurs}, true, true},
};

class StepNoteLeft : public ::testing::TestWithParam<LeftCase> {};

TEST_P(StepNoteLeft, OnlyWhatAnEndedStepNotedGoes)
{
    const LeftCase& c = GetParam();
    Folders f;
    Names files, folders;
    for (const std::string& name : c.files) files.push_back(f.Out(name));
    for (const std::string& name : c.folders) folders.push_back(f.Out(name));
    // The step in a process of its own, which ends without ending its note
    // (a cut), or holds it until told to end.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t step = ::fork();
    if (step == 0) {
        StepNote note;
        if (note.Begin(f.notes.Path(), kKind, files, folders) != 0) ::_exit(3);
        char byte = 0;
        if (::write(ready[1], &byte, 1) != 1) ::_exit(4);
        if (c.stillRuns && ::read(go[0], &byte, 1) < 0) ::_exit(5);
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    int status = 0;
    if (!c.stillRuns) {
        ASSERT_EQ(::waitpid(step, &status, 0), step);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    c.make(f);

    StepNote::ClearLeft(f.notes.Path(), kKind);

    Names after = c.after;
    std::sort(after.begin(), after.end());
    EXPECT_EQ(beacon::testing::FolderNames(f.out.Path()), after);
    EXPECT_EQ(!OnlyNote(f).empty(), c.noteStays);
    for (const std::string& name : c.after)
        if (name == "report.pdf" || name == "kept") {
            EXPECT_TRUE(fs::exists(f.Out(name == "kept" ? "kept/file" : name)));
        }
    if (c.stillRuns) {
        ASSERT_EQ(::write(go[1], &byte, 1), 1);
        ASSERT_EQ(::waitpid(step, &status, 0), step);
        // Ended now without ending its note: the next one takes what it made.
        StepNote::ClearLeft(f.notes.Path(), kKind);
        EXPECT_EQ(beacon::testing::FolderNames(f.out.Path()), Names{});
        EXPECT_EQ(OnlyNote(f), "");
    }
    for (int fd : {go[0], go[1], ready[0], ready[1]}) ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(Cases, StepNoteLeft, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LeftCase>& info) { return info.param.name; });

// A step that ends its note leaves nothing of it; one of another kind is not touched.
TEST(StepNote, AnEndedNoteGoesAndOneOfAnotherKindStays)
{
    Folders f;
    StepNote other;
    ASSERT_EQ(other.Begin(f.notes.Path(), "other-step", {f.Out(kOurs)}), 0u);
    other = StepNote(); // its process goes on; the note is let go unended
    {
        StepNote note;
        ASSERT_EQ(note.Begin(f.notes.Path(), kKind, {f.Out("x.tmp")}), 0u);
        EXPECT_EQ(note.End(), 0u);
    }
    Write(f.Out(kOurs), "another kind's");
    StepNote::ClearLeft(f.notes.Path(), kKind);
    EXPECT_EQ(beacon::testing::FolderNames(f.out.Path()), Names{kOurs});
    EXPECT_EQ(beacon::testing::FolderNames(f.notes.Path()).size(), 1u);
}

} // namespace
