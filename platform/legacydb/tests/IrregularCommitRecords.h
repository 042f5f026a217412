#pragma once
// Commit records that this engine cannot follow, as a hostile or damaged
// data folder may hold them: no regular file of a record's size, a record
// of another form or not whole, or one naming files that are not regular
// files really inside the data folder (links anywhere, folders, files of
// other folders). Each maker puts one at `record` in its data folder, with
// whatever it names, some of it in `outside`, a folder beside the data
// folder that no commit may touch. The temporary files named lie there an
// hour old with a writer that is gone, as a crash leaves them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace platform::legacydb::irregular {

struct IrregularRecord {
    const char* name;
    void (*make)(const std::string& record, const std::string& outside);
};

// The temporary name of a writer that is gone.
inline const char* const kGoneWriter = ".new3999999_1";

// A file holding `text`, an hour old.
inline void Put(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::hours(1));
}

// A record of the present form naming `renames` ("temporary\tfinal" lines).
inline void PutRecord(const std::string& record, const std::string& renames)
{
    Put(record, "beacon table commit 2\ncommit 3999999 0 1\n" + renames + "end\n");
}

inline std::filesystem::path FolderOf(const std::string& record)
{
    return std::filesystem::path(record).parent_path();
}

inline const std::vector<IrregularRecord>& IrregularRecords()
{
    namespace fs = std::filesystem;
    static const std::vector<IrregularRecord> records = {
        {"pipe", [](const std::string& path, const std::string&) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"link_to_an_endless_device",
         [](const std::string& path, const std::string&) { fs::create_symlink("/dev/zero", path); }},
        {"folder", [](const std::string& path, const std::string&) { fs::create_directory(path); }},
        {"larger_than_any_record",
         [](const std::string& path, const std::string&) {
             std::ofstream(path) << "beacon table commit 2\n" << std::string(2 << 20, 'x');
         }},
        {"empty", [](const std::string& path, const std::string&) { Put(path, ""); }},
        {"garbage",
         [](const std::string& path, const std::string&) {
             Put(FolderOf(path) / (std::string("X.DB") + kGoneWriter), "new table");
             Put(path, "\x01\x02garbage");
         }},
        {"of_a_later_form",
         [](const std::string& path, const std::string&) {
             Put(FolderOf(path) / (std::string("X.DB") + kGoneWriter), "new table");
             Put(path, std::string("beacon table commit 3\ncommit 3999999 0 1\nX.DB") + kGoneWriter + "\tX.DB\nend\n");
         }},
        {"without_its_end",
         [](const std::string& path, const std::string&) {
             Put(FolderOf(path) / (std::string("X.DB") + kGoneWriter), "new table");
             Put(path, std::string("beacon table commit 2\ncommit 3999999 0 1\nX.DB") + kGoneWriter + "\tX.DB\n");
         }},
        {"naming_another_files_temporary",
         [](const std::string& path, const std::string&) {
             Put(FolderOf(path) / (std::string("X.MB") + kGoneWriter), "new memo file");
             PutRecord(path, std::string("X.MB") + kGoneWriter + "\tX.DB\n");
         }},
        {"naming_no_table_file",
         [](const std::string& path, const std::string&) {
             Put(FolderOf(path) / (std::string("note.txt") + kGoneWriter), "new note");
             PutRecord(path, std::string("note.txt") + kGoneWriter + "\tnote.txt\n");
         }},
        {"naming_files_beyond_the_data_folder",
         [](const std::string& path, const std::string& outside) {
             Put(fs::path(outside) / "X.DB", "outside table");
             Put(fs::path(outside) / (std::string("X.DB") + kGoneWriter), "new table");
             const std::string up = fs::path(outside).lexically_relative(FolderOf(path)).string() + "/X.DB";
             PutRecord(path, up + kGoneWriter + "\t" + up + "\n");
         }},
        {"naming_files_of_a_linked_database_folder",
         [](const std::string& path, const std::string& outside) {
             Put(fs::path(outside) / "X.DB", "outside table");
             Put(fs::path(outside) / (std::string("X.DB") + kGoneWriter), "new table");
             fs::create_directory_symlink(outside, FolderOf(path) / "DB000099");
             PutRecord(path, std::string("DB000099/X.DB") + kGoneWriter + "\tDB000099/X.DB\n");
         }},
        {"naming_a_linked_temporary_file",
         [](const std::string& path, const std::string& outside) {
             Put(fs::path(outside) / "X.DB", "outside table");
             fs::create_symlink(fs::path(outside) / "X.DB", FolderOf(path) / (std::string("X.DB") + kGoneWriter));
             PutRecord(path, std::string("X.DB") + kGoneWriter + "\tX.DB\n");
         }},
        {"naming_a_linked_table_file",
         [](const std::string& path, const std::string& outside) {
             Put(fs::path(outside) / "X.DB", "outside table");
             fs::create_symlink(fs::path(outside) / "X.DB", FolderOf(path) / "X.DB");
             Put(FolderOf(path) / (std::string("X.DB") + kGoneWriter), "new table");
             PutRecord(path, std::string("X.DB") + kGoneWriter + "\tX.DB\n");
         }},
        {"naming_a_folder_as_its_temporary_file",
         [](const std::string& path, const std::string&) {
             Put(FolderOf(path) / (std::string("X.DB") + kGoneWriter) / "inside", "a file in the folder");
             PutRecord(path, std::string("X.DB") + kGoneWriter + "\tX.DB\n");
         }},
        {"naming_a_pipe_as_its_temporary_file",
         [](const std::string& path, const std::string&) {
             ASSERT_EQ(::mkfifo((FolderOf(path) / (std::string("X.DB") + kGoneWriter)).c_str(), 0600), 0);
             PutRecord(path, std::string("X.DB") + kGoneWriter + "\tX.DB\n");
         }},
        {"a_link_to_a_record_outside",
         [](const std::string& path, const std::string& outside) {
             Put(FolderOf(path) / (std::string("X.DB") + kGoneWriter), "new table");
             PutRecord((fs::path(outside) / "BEACON.commit").string(), std::string("X.DB") + kGoneWriter + "\tX.DB\n");
             fs::create_symlink(fs::path(outside) / "BEACON.commit", path);
         }},
    };
    return records;
}

} // namespace platform::legacydb::irregular
