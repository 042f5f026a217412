#pragma once
// A database file in a folder of its own, removed when the test ends.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/db/Connection.h"

namespace platform::db::testing {

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "beacon-db-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A connection open on an existing database file.
inline std::shared_ptr<Connection> openDatabase(const std::filesystem::path& path)
{
    auto c = Connection::create();
    c->open(path);
    return c;
}

// Creates `name` in the folder with the given SQL run on it.
inline std::filesystem::path makeDatabase(const TempDir& dir, const std::string& sql,
                                          const std::string& name = "test.db")
{
    const auto path = dir.path() / name;
    createDatabase(path);
    auto c = Connection::create();
    c->open(path);
    c->executeScript(sql);
    return path;
}

} // namespace platform::db::testing
