// The tests' model of a power cut's loss of names: each rename, removal,
// replacement and new file is undone at the cut unless its folder (or,
// journaled, anything) was synced since; undone newest first.
#include "testing/UnsyncedNames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "testing/TempDir.h"

namespace beacon::testing {
namespace {

// One step of a case, on names inside the test's folder ("a/x").
struct Op {
    enum Kind {
        Rename,     // path -> to
        Delete,     // path
        Create,     // path made with `content`, told as made
        WriteNew,   // path made with `content`, met at its first write
        Replace,    // path replaced by a copy holding `content`
        SyncFolder, // the folder `path`
        SyncFile,   // a file's contents synced
    } kind;
    std::string path;
    // Only Rename reads `to`, and only Create, WriteNew and Replace read `content`; the defaults
    // let the other steps leave them out.
    std::string to = {};
    std::string content = {};
};

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. `after` lists the whole tree, not just the changes, so a file wrongly left behind
// fails the case too.
struct Case {
    const char* name;
    NameLoss model;
    std::vector<Op> ops;
    std::map<std::string, std::string> after; // the files after the cut
};

// GoogleTest finds this by argument type and shows the case's name in its messages instead of the
// raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Both folders start with a/x = "x" and b/w = "w"; an older file a/old is
// met at a write.
const std::map<std::string, std::string> kBefore{{"a/x", "x"}, {"a/old", "old"}, {"b/w", "w"}};

// Takes `files` by value, so kBefore itself stays as it is. Names in `gone` are erased last and
// win over `changes`. With {a/y: x} and gone {a/x}, kBefore becomes a/old, a/y = "x" and b/w.
std::map<std::string, std::string> With(std::map<std::string, std::string> files,
                                        const std::map<std::string, std::string>& changes,
                                        const std::vector<std::string>& gone = {})
{
    for (const auto& [name, content] : changes) files[name] = content;
    for (const std::string& name : gone) files.erase(name);
    return files;
}

// Must stay below kBefore, whose value is copied in while the program's statics are set up in
// order of definition. In UndoneNewestFirst the new a/x has to go first, then b/z returns to a/y
// and a/y to a/x; in the opposite order the old file would meet the new one at a/x.
const Case kCases[] = {
    {"RenameNotSyncedIsUndone", NameLoss::PerFolder, {{Op::Rename, "a/x", "a/y"}}, kBefore},
    {"RenameOverAFileNotSyncedBringsItsOldContentBack",
     NameLoss::PerFolder,
     {{Op::Create, "a/y", {}, "y"}, {Op::SyncFolder, "a"}, {Op::Rename, "a/x", "a/y"}},
     With(kBefore, {{"a/y", "y"}})},
    {"RenameInASyncedFolderLasts",
     NameLoss::PerFolder,
     {{Op::Rename, "a/x", "a/y"}, {Op::SyncFolder, "a"}},
     With(kBefore, {{"a/y", "x"}}, {"a/x"})},
    {"RenameAcrossFoldersNeedsBoth", NameLoss::PerFolder, {{Op::Rename, "a/x", "b/y"}, {Op::SyncFolder, "b"}}, kBefore},
    {"RemovalNotSyncedIsUndone", NameLoss::PerFolder, {{Op::Delete, "a/x"}, {Op::SyncFolder, "b"}}, kBefore},
    {"RemovalInASyncedFolderLasts",
     NameLoss::PerFolder,
     {{Op::Delete, "a/x"}, {Op::SyncFolder, "a"}},
     With(kBefore, {}, {"a/x"})},
    {"NewFileNotSyncedIsGone", NameLoss::PerFolder, {{Op::Create, "a/n", {}, "n"}}, kBefore},
    {"FileMadeSinceTheStartIsGoneOnceMetAtAWrite",
     NameLoss::PerFolder,
     {{Op::WriteNew, "a/n", {}, "n"}, {Op::WriteNew, "a/old", {}, "older"}},
     With(kBefore, {{"a/old", "older"}})},
    {"ReplacementNotSyncedGoesBackOrAway",
     NameLoss::PerFolder,
     {{Op::Replace, "a/x", {}, "new"}, {Op::Replace, "b/v", {}, "v"}},
     kBefore},
    {"AFileSyncLeavesNamesUnsyncedPerFolder", NameLoss::PerFolder, {{Op::Delete, "a/x"}, {Op::SyncFile, ""}}, kBefore},
    {"UndoneNewestFirst",
     NameLoss::PerFolder,
     {{Op::Rename, "a/x", "a/y"}, {Op::Rename, "a/y", "b/z"}, {Op::Create, "a/x", {}, "again"}},
     kBefore},
    {"OnlyWhatCameAfterTheSyncIsUndone",
     NameLoss::PerFolder,
     {{Op::Rename, "a/x", "a/y"}, {Op::SyncFolder, "a"}, {Op::Delete, "a/y"}},
     With(kBefore, {{"a/y", "x"}}, {"a/x"})},
    {"JournaledAnySyncOfAFolderMakesEveryNameLast",
     NameLoss::WholeFileSystem,
     {{Op::Delete, "a/x"}, {Op::SyncFolder, "b"}, {Op::Create, "b/n", {}, "n"}},
     With(kBefore, {}, {"a/x"})},
    {"JournaledAFileSyncMakesEveryNameLast",
     NameLoss::WholeFileSystem,
     {{Op::Rename, "a/x", "b/y"}, {Op::SyncFile, ""}, {Op::Rename, "b/w", "a/w"}},
     With(kBefore, {{"b/y", "x"}}, {"a/x"})},
    {"JournaledNothingSyncedIsUndone",
     NameLoss::WholeFileSystem,
     {{Op::Rename, "a/x", "b/y"}, {Op::Delete, "b/w"}},
     kBefore},
    {"WithoutLossEveryNameStays",
     NameLoss::None,
     {{Op::Rename, "a/x", "a/y"}, {Op::Delete, "b/w"}},
     {{"a/y", "x"}, {"a/old", "old"}}},
};

class UnsyncedNamesTest : public ::testing::TestWithParam<Case> {};

// The stream is a temporary, closed at the end of the statement, so the content has reached the
// file before the next step looks at it.
void Put(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// Plays each step twice, as a report to the model and as a real change on disk, then makes the cut
// and compares the folder with the expected files.
TEST_P(UnsyncedNamesTest, ACutLeavesWhatWasMadeLast)
{
    const Case& c = GetParam();
    TempDir dir;
    std::filesystem::create_directories(dir.File("a"));
    std::filesystem::create_directories(dir.File("b"));
    // Written before Start, so these files count as older than the model's watch: a/old survives
    // the cut, while a/n, made later, does not.
    for (const auto& [name, content] : kBefore) Put(dir.File(name), content);
    // One object serves the whole process, so each case has to start it with its own model.
    UnsyncedNames& names = UnsyncedNames::Process();
    names.Start(c.model);
    for (const Op& op : c.ops) {
        const std::string path = dir.File(op.path), to = dir.File(op.to);
        switch (op.kind) {
        case Op::Rename:
            // Told before the rename, while a file already at `to` can still be read: the case
            // that renames over a/y expects its old content "y" back.
            names.Renaming(path, to);
            std::filesystem::rename(path, to);
            break;
        case Op::Delete:
            // Told before the removal for the same reason: afterwards the content to bring back
            // would be gone.
            names.Deleting(path);
            std::filesystem::remove(path);
            break;
        case Op::Create:
            Put(path, op.content);
            // Told after the file exists, unlike renames and removals; there is no earlier content
            // to keep.
            names.Created(path);
            break;
        case Op::WriteNew:
            // A missing file is first made empty, as by a program that opens it and then writes,
            // so the model meets it at the write. An existing file such as a/old is left alone
            // here, and its new content "older" lasts, since only names are lost.
            if (!std::filesystem::exists(path)) Put(path, "");
            names.Writing(path);
            Put(path, op.content);
            break;
        case Op::Replace:
            // Told before the content changes. The old a/x can then come back, and b/v, which had
            // no file before, is taken away.
            names.Replacing(path);
            Put(path, op.content);
            break;
        case Op::SyncFolder: names.FolderSynced(path); break;
        case Op::SyncFile: names.FileSynced(path); break;
        }
    }
    names.LoseUnsynced();
    // Ends the watch on the shared object, so that later tests in this process run without loss.
    names.Start(NameLoss::None);
    EXPECT_EQ(FolderContents(dir.Path()), c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnsyncedNamesTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace beacon::testing
