#pragma once
// Commit records that are no regular file of a record's size, as a hostile
// or damaged data folder may hold them: each maker puts one at `path`.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace platform::legacydb::irregular {

struct IrregularRecord {
    const char* name;
    void (*make)(const std::string& path);
};

inline const std::vector<IrregularRecord>& IrregularRecords()
{
    static const std::vector<IrregularRecord> records = {
        {"pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"link_to_an_endless_device",
         [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
        {"folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
        {"larger_than_any_record",
         [](const std::string& path) {
             std::ofstream(path) << "beacon table commit 2\n" << std::string(2 << 20, 'x');
         }},
    };
    return records;
}

} // namespace platform::legacydb::irregular
