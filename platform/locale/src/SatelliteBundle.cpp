// Satellite bundles mounted in Qt's resource system.
#include "platform/locale/SatelliteBundle.h"

#include <QFile>
#include <QFileInfo>
#include <QResource>
#include <QString>

#include <atomic>
#include <charconv>
#include <cstdio>

namespace platform::locale {
namespace {

constexpr char kStringsFile[] = "strings.txt";
constexpr char kMessagesFile[] = "messages.txt";

QString ToQString(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

std::string NewRoot()
{
    static std::atomic<unsigned> counter{0};
    return "/beacon-satellite/" + std::to_string(++counter);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::optional<std::uint32_t> ParseId(std::string_view text)
{
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint32_t id = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id, base);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return id;
}

// Undoes the escapes of a table line; nothing for an unknown escape.
std::optional<std::string> Unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 's': out += ' '; break;
        case '\\': out += '\\'; break;
        default: return std::nullopt;
        }
    }
    return out;
}

} // namespace

std::optional<std::map<std::uint32_t, std::string>> ParseResourceTable(const std::string& source, std::string* error)
{
    std::map<std::uint32_t, std::string> table;
    std::size_t lineNo = 0;
    std::size_t pos = 0;
    auto fail = [&](const char* reason) -> std::optional<std::map<std::uint32_t, std::string>> {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + reason;
        return std::nullopt;
    };
    while (pos < source.size()) {
        std::size_t eol = source.find('\n', pos);
        if (eol == std::string::npos) eol = source.size();
        std::string_view line(source.data() + pos, eol - pos);
        pos = eol + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::size_t start = 0;
        while (start < line.size() && IsBlank(line[start])) ++start;
        line.remove_prefix(start);
        if (line.empty() || line.front() == '#') continue;
        std::size_t idEnd = 0;
        while (idEnd < line.size() && !IsBlank(line[idEnd])) ++idEnd;
        const auto id = ParseId(line.substr(0, idEnd));
        if (!id) return fail("the line does not start with a number");
        std::size_t textStart = idEnd;
        while (textStart < line.size() && IsBlank(line[textStart])) ++textStart;
        if (textStart == line.size()) return fail("the line has no text");
        const auto text = Unescape(line.substr(textStart));
        if (!text) return fail("unknown escape (use \\n, \\t, \\s or \\\\)");
        if (!table.emplace(*id, *text).second) return fail("the id is given twice");
    }
    return table;
}

SatelliteBundle::SatelliteBundle(std::string path, std::string root) : path_(std::move(path)), root_(std::move(root)) {}

std::unique_ptr<SatelliteBundle> SatelliteBundle::Load(const std::string& path)
{
    const QString file = ToQString(path);
    if (!QFileInfo(file).isFile()) return nullptr;
    std::string root = NewRoot();
    if (!QResource::registerResource(file, ToQString(root))) return nullptr;
    std::unique_ptr<SatelliteBundle> bundle(new SatelliteBundle(path, std::move(root)));
    // A table that is present must parse; a bundle may hold no table at all.
    for (auto [name, target] :
         {std::pair{kStringsFile, &bundle->strings_}, std::pair{kMessagesFile, &bundle->messages_}}) {
        const auto source = bundle->ReadFile(name);
        if (!source) continue;
        std::string error;
        auto table = ParseResourceTable(*source, &error);
        if (!table) {
            std::fprintf(stderr, "Satellite bundle %s: %s %s\n", path.c_str(), name, error.c_str());
            return nullptr;
        }
        *target = std::move(*table);
    }
    return bundle;
}

SatelliteBundle::~SatelliteBundle() { QResource::unregisterResource(ToQString(path_), ToQString(root_)); }

std::optional<std::string> SatelliteBundle::FindString(std::uint32_t id) const
{
    auto it = strings_.find(id);
    return it == strings_.end() ? std::nullopt : std::optional<std::string>(it->second);
}

std::optional<std::string> SatelliteBundle::FindMessage(std::uint32_t id) const
{
    auto it = messages_.find(id);
    return it == messages_.end() ? std::nullopt : std::optional<std::string>(it->second);
}

std::string SatelliteBundle::ResourcePath(const std::string& relativePath) const
{
    return ":" + root_ + "/" + relativePath;
}

std::optional<std::string> SatelliteBundle::ReadFile(const std::string& relativePath) const
{
    QFile file(ToQString(ResourcePath(relativePath)));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace platform::locale
