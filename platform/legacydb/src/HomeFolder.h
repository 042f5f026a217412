#pragma once
// The files of a data folder (its home) as a commit record names them: a
// folder below the home is opened step by step without following a link,
// and files are renamed, removed and looked at relative to it, so that a
// link anywhere below the home (to a folder or a file, put there by a
// hostile archive or by another process meanwhile) never leads outside.
#include <string>

namespace platform::legacydb {

class HomeFolder {
public:
    // The folder `relative` ("" for the home, "DB000007", ...) of `home`.
    HomeFolder(const std::string& home, const std::string& relative);
    ~HomeFolder();
    HomeFolder(const HomeFolder&) = delete;
    HomeFolder& operator=(const HomeFolder&) = delete;

    // Where the file `path` (absolute and normal) lies below `home`: its
    // folder relative to the home and its name; false when it is not
    // below the home.
    static bool Place(const std::string& home, const std::string& path, std::string& folder, std::string& name);

    bool IsOpen() const { return fd_ >= 0; }
    // What stands in the way of opening it (a link, a file, nothing).
    const std::string& Why() const { return why_; }

    // What stands at `name` when it is something other than a regular file
    // ("" for a regular file or nothing there); `exists` tells which.
    std::string NotRegular(const std::string& name, bool& exists) const;
    // rename(2) and unlink(2) of entries of this folder; errno on failure.
    bool Rename(const std::string& from, const std::string& to) const;
    bool Remove(const std::string& name) const;

private:
    int fd_ = -1;
    std::string why_;
};

} // namespace platform::legacydb
