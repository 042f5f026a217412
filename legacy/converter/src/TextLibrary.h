#pragma once
// The converter's texts by number, from its text file VelTXConv (installed
// beside the program and opened by its full path, never searched for).
#include <map>
#include <optional>
#include <string>

namespace VelKjfConv {

class TextLibrary {
public:
    // Reads the file; false when it cannot be read (the program then shows
    // "VelTXConv.DLL not available" and ends).
    bool Load(const std::string& path);

    // The text of `number`, at most 256 characters; "n/a" for a number the
    // file does not hold; nullopt for a number below 0 (the caller keeps the
    // text it has).
    std::optional<std::string> LoadText(int number) const;

    // The text file's name beside the program.
    static constexpr const char* kFileName = "VelTXConv.txt";

private:
    std::map<int, std::string> texts_;
};

} // namespace VelKjfConv
