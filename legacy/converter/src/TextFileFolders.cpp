/*
 * Finds entries by exact name first and falls back to a sorted listing of case-folded names, which
 * is read at the first miss and then kept. Lookups therefore change the object, and entries added
 * later are found only under their exact name.
 */
#include "TextFileFolders.h"

#include <algorithm>

#include "platform/text/CaseFold.h"

namespace VelKjfConv {

namespace fs = std::filesystem;

namespace {

bool IsKind(const fs::path& path, bool folder) {
    std::error_code ec;
    return folder ? fs::is_directory(path, ec) : fs::is_regular_file(path, ec);
}

} // namespace

TextFileFolders::TextFileFolders(const std::string& inputFolder) { input_.folder = fs::path(inputFolder); }

std::optional<fs::path> TextFileFolders::Find(Listing& listing, const std::string& name, Kind kind) {
    // An empty folder is no folder, never the current one.
    if (listing.folder.empty()) return std::nullopt;
    const bool folder = kind == Kind::Folder;
    const fs::path exact = listing.folder / fs::u8path(name);
    if (IsKind(exact, folder)) return exact;
    if (!listing.listed) {
        // Set before the walk, so a folder that fails to list is not walked again.
        listing.listed = true;
        std::error_code ec;
        for (fs::directory_iterator it(listing.folder, ec), end; !ec && it != end; it.increment(ec))
            listing.byFolded.emplace_back(platform::text::FoldedText(it->path().filename().string()), it->path());
        // Pairs sort by folded name, then path: lower_bound needs the first, and the second puts
        // "SMITH" before "Smith".
        std::sort(listing.byFolded.begin(), listing.byFolded.end());
    }
    const std::string folded = platform::text::FoldedText(name);
    auto it = std::lower_bound(listing.byFolded.begin(), listing.byFolded.end(), folded,
                               [](const auto& entry, const std::string& key) { return entry.first < key; });
    // Steps past entries of the wrong kind, such as a file named like the wanted folder.
    for (; it != listing.byFolded.end() && it->first == folded; ++it) {
        if (IsKind(it->second, folder)) return it->second;
    }
    return std::nullopt;
}

std::optional<fs::path> TextFileFolders::Patname() { return Find(input_, "patname.dat", Kind::File); }

std::optional<fs::path> TextFileFolders::PatientFolder(const std::string& name) {
    if (!data_) {
        // Created before the search, so a missing "Data" is remembered as an empty folder, for
        // which Find returns nullopt.
        data_.emplace();
        if (std::optional<fs::path> data = Find(input_, "Data", Kind::Folder)) data_->folder = *data;
    }
    return Find(*data_, name, Kind::Folder);
}

} // namespace VelKjfConv
