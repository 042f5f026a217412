/*
 * Gives a test a throwaway folder, with helpers that write, read and list files. The free
 * functions take any path, not just one inside a TempDir.
 */
#include "testing/TempDir.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace beacon::testing {

TempDir::TempDir()
{
    // mkdtemp replaces the X's in place, so afterwards the pattern holds the real folder's name.
    std::string pattern = (std::filesystem::temp_directory_path() / "beacon-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // Passing an error code keeps a failed clean-up from throwing a filesystem error out of the
    // destructor.
    std::error_code ec;
    // Tests may have made parts read-only; give write access back first.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ec);
    // The walk above visits only what lies inside, so the folder itself needs its own step.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::WriteFile(const std::string& name, const std::string& content) const
{
    std::string path = File(name);
    // The name may hold subfolders: "a/b.txt" creates "a" first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    return path;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // Directory iteration has no set order; sorting makes lists comparable.
    std::sort(names.begin(), names.end());
    return names;
}

std::map<std::string, std::string> FolderContents(const std::string& folder)
{
    std::map<std::string, std::string> files;
    // Only regular files are recorded, so an added or removed empty subfolder does not show.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(folder).string()] = ReadFile(entry.path().string());
    return files;
}

std::string TestNameFrom(std::string description)
{
    // The cast matters because isalnum is undefined for negative char values. Different
    // descriptions can give one name: "a-b" and "a b" both become "a_b".
    for (char& c : description)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return description;
}

} // namespace beacon::testing
