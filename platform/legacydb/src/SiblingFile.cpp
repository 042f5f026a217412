#include "platform/legacydb/src/SiblingFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace platform::legacydb {

namespace fs = std::filesystem;

std::string SiblingFile(const std::string& table, const char* extension)
{
    fs::path sibling(table);
    const std::string ext = sibling.extension().string();
    const bool lower = !ext.empty() && ext.back() >= 'a' && ext.back() <= 'z';
    std::string wanted = extension;
    if (lower)
        std::transform(wanted.begin(), wanted.end(), wanted.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    sibling.replace_extension(wanted);
    std::error_code ec;
    if (fs::exists(sibling, ec)) return sibling.string();
    const std::string name = sibling.filename().string();
    for (const auto& entry : fs::directory_iterator(sibling.parent_path(), ec)) {
        const std::string found = entry.path().filename().string();
        if (found.size() == name.size() && std::equal(found.begin(), found.end(), name.begin(), [](char x, char y) {
                return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
            }))
            return entry.path().string();
    }
    return sibling.string();
}

} // namespace platform::legacydb
