/*
 * Finds the language data file through the registry, reads it into memory, cuts it into seven
 * section texts and packs a text into frames. ParseLanguageFile first reads the header and checks
 * its offsets, then walks the data once from front to back, relying on those checks to stay in
 * bounds. Table rows are filtered by the selection, while plain text is collected for every
 * section, chosen or not; the selected flag tells the caller which ones to use.
 */
#include "drivers/serial/VelTSR32/TsrLanguageFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "drivers/serial/DriverExceptions.h"
#include "drivers/serial/VelTSR32/TsrFrames.h"
#include "platform/registry/RegKey.h"
#include "platform/sys/UserFolders.h"

namespace beacon::tessera {

using serialdrv::ERangeError;
using serialdrv::kRangeErrorText;

namespace {

constexpr size_t kHeaderBytes = 49;
constexpr size_t kSkippedBytes = 6;
constexpr size_t kRowBytes = 11;
constexpr size_t kMaxChunk = 255;

// The installation's Bin/ (the folder the host loads drivers from).
std::string InstallationBin()
{
    const std::string root = platform::sys::InstallationRoot();
    return root.empty() ? std::string() : root + "/Bin";
}

uint16_t BigEndian(std::string_view data, size_t at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(data[at]) << 8 | static_cast<uint8_t>(data[at + 1]));
}

bool Occurs(unsigned number, std::string_view selection)
{
    // The number comes from a binary byte while the selection holds digits, so 3 is looked up as
    // the character 3.
    return selection.find(std::to_string(number)) != std::string_view::npos;
}

void Require(bool condition)
{
    if (!condition)
        throw ERangeError(kRangeErrorText);
}

size_t RowBytes(const LanguageSection& s)
{
    // Rounds the table up to whole rows: C = 30 leaves 24 bytes, which become 3 rows or 33 bytes.
    // A C below 6 would wrap round, so ParseLanguageFile rejects that before calling.
    return (s.tableSize - kSkippedBytes + kRowBytes - 1) / kRowBytes * kRowBytes;
}

} // namespace

std::string LanguageFilePath(bool modelVariant)
{
    std::string driver;
    if (platform::registry::RegGetString(HKEY_LOCAL_MACHINE, kTesseraDriverKey, "Driver", driver) != ERROR_SUCCESS)
        throw serialdrv::ETesseraDLLException(501, "No language file information found.");
    const size_t slash = driver.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? InstallationBin() : driver.substr(0, slash);
    return folder + "/" + (modelVariant ? "VelTSRLG1.dat" : "VelTSRLG.dat");
}

std::string ReadLanguageFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, since building the message may change errno.
        const int err = errno;
        throw serialdrv::Exception(err == ENOENT   ? "File not found"
                                   : err == EACCES ? "File access denied"
                                                   : "I/O error " + std::to_string(err));
    }
    std::string data(kLanguageFileLimit, '\0');
    size_t got = 0;
    // read may deliver less than asked, so it is repeated until the limit or the end of the file.
    while (got < data.size()) {
        const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            throw serialdrv::Exception("I/O error " + std::to_string(err));
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    data.resize(got);
    return data;
}

LanguageSections ParseLanguageFile(std::string_view data, std::string_view selection)
{
    Require(data.size() >= kHeaderBytes);
    LanguageSections sections;
    for (size_t k = 0; k < sections.size(); ++k) {
        LanguageSection& s = sections[k];
        s.language = static_cast<uint8_t>(data[7 * k]);
        s.start = BigEndian(data, 7 * k + 1);
        s.table = BigEndian(data, 7 * k + 3);
        s.tableSize = BigEndian(data, 7 * k + 5);
        s.selected = Occurs(s.language, selection);
    }
    // Every section lies inside the data after the one before it, and its
    // table inside its text, ending before the section's last byte.
    for (size_t k = 0; k < sections.size(); ++k) {
        const LanguageSection& s = sections[k];
        const size_t end = k + 1 < sections.size() ? sections[k + 1].start : data.size();
        // Sections must ascend with room for the 6 skipped bytes; otherwise the walk below could
        // step past a start without ever meeting it.
        Require(end <= data.size() && s.start + kSkippedBytes <= end && s.tableSize >= kSkippedBytes);
        // Strictly less: at least one plain byte follows the rows. The walk appends it right after
        // them, and the byte dropped at the section's end is therefore never part of a row.
        if (s.tableSize > kSkippedBytes)
            Require(s.table >= s.start + kSkippedBytes && s.table + RowBytes(s) < end);
    }

    size_t pos = sections[0].start + kSkippedBytes;
    size_t cur = 0;
    while (pos < data.size()) {
        if (cur + 1 < sections.size() && sections[cur + 1].start == pos) {
            // A section made of just its 6 skipped bytes has no text to shorten.
            if (!sections[cur].text.empty())
                sections[cur].text.pop_back();
            pos += kSkippedBytes;
            ++cur;
            continue;
        }
        LanguageSection& s = sections[cur];
        if (s.table == pos && s.tableSize > kSkippedBytes) {
            const size_t rowsEnd = pos + RowBytes(s);
            for (; pos < rowsEnd; pos += kRowBytes) {
                if (Occurs(static_cast<uint8_t>(data[pos]), selection))
                    s.text.append(data.substr(pos, kRowBytes));
            }
        }
        s.text += data[pos++];
    }
    if (!sections.back().text.empty())
        sections.back().text.pop_back();
    return sections;
}

std::vector<std::string> LanguageFrames(std::string_view text)
{
    std::vector<std::string> frames;
    for (size_t at = 0; at < text.size(); at += kMaxChunk) {
        const std::string_view chunk = text.substr(at, kMaxChunk);
        frames.push_back(EncodeFrame(chunk, chunk.size() < kMaxChunk));
    }
    // 600 bytes give frames of 255, 255 and 90, the last with EOT; 510 give two full ETX frames
    // and then this empty one. Length 0 skips the loop and also ends here.
    if (text.size() % kMaxChunk == 0)
        frames.push_back(EncodeFrame({}, true));
    return frames;
}

} // namespace beacon::tessera
