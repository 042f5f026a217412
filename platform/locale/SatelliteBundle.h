#pragma once
// A satellite bundle: one module's texts and pictures in one language, a file
// <Module><LLL>.rcc beside the module, built from the readable sources in the
// module's resources/<LLL>/ folder (see common/resources/README.md).
//
// Loading mounts the file in Qt's resource system under a root of its own, so
// bundles of different modules (or two languages of one) never see each other's
// files; freeing the bundle unmounts it. Only QtCore is needed.
#include "platform/locale/MessageTable.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform::locale {

class SatelliteBundle : public MessageTable {
public:
    // Mounts the bundle file at `path`; nullptr when the file is missing or is
    // not a bundle (the caller reports that as its load failure).
    static std::unique_ptr<SatelliteBundle> Load(const std::string& path);
    ~SatelliteBundle() override;
    SatelliteBundle(const SatelliteBundle&) = delete;
    SatelliteBundle& operator=(const SatelliteBundle&) = delete;

    const std::string& FilePath() const { return path_; }

    // String-table text of `id` (UTF-8), or nothing when the table lacks it.
    std::optional<std::string> FindString(std::uint32_t id) const;
    // Message-table text of `id`: title, line feed, body; inserts %1..%n unexpanded.
    std::optional<std::string> FindMessage(std::uint32_t id) const override;

    // Any other file of the bundle by its path inside the resources folder
    // ("bitmaps/204.png", "palette/213.txt"): its bytes, or nothing.
    std::optional<std::string> ReadFile(const std::string& relativePath) const;
    // The Qt resource path of such a file (":/<root>/bitmaps/204.png"), for
    // Qt classes that open files themselves (QImage, QIcon).
    std::string ResourcePath(const std::string& relativePath) const;

private:
    SatelliteBundle(std::string path, std::string root);

    std::string path_;
    std::string root_; // mount point inside the resource tree, unique per load
    std::map<std::uint32_t, std::string> strings_;
    std::map<std::uint32_t, std::string> messages_;
};

// Parses one table source ("strings.txt", "messages.txt"): lines of a decimal or
// 0x-hexadecimal id, blanks, and the text with \n, \t, \s (blank) and \\ escapes;
// blank lines and lines starting with '#' are skipped. A line without a valid
// id or text is reported in `error` (1-based line number and reason) and ends
// the parse with nothing.
std::optional<std::map<std::uint32_t, std::string>> ParseResourceTable(const std::string& source,
                                                                       std::string* error = nullptr);

} // namespace platform::locale
