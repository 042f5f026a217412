#pragma once
// A fresh folder under the system's temporary folder for one test, removed
// with everything in it when the object goes.
#include <map>
#include <string>
#include <vector>

namespace beacon::testing {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    // Path of a name inside the folder.
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    // Writes a whole text file inside the folder and returns its path.
    std::string WriteFile(const std::string& name, const std::string& content) const;

private:
    std::string path_;
};

// Reads a whole file ("" when it cannot be read).
std::string ReadFile(const std::string& path);

// The names `folder` holds directly, sorted.
std::vector<std::string> FolderNames(const std::string& folder);

// Every file under `folder` (its path relative to it) with its bytes, for
// telling that a folder was left byte for byte as it was.
std::map<std::string, std::string> FolderContents(const std::string& folder);

// A case description turned into a name GoogleTest accepts for a
// parameterised case ("bad dword" -> "bad_dword").
std::string TestNameFrom(std::string description);

} // namespace beacon::testing
