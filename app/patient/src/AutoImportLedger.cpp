#include "app/patient/AutoImportLedger.h"

#include "platform/registry/RegKey.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>

namespace {

constexpr const char* kAutoImportKey = "Software\\Corvane\\Beacon\\CurrentVersion\\AutoImport";

// Reads one unsigned or signed number up to `end`; advances `at` past it and
// one blank after it.
template <class Number>
bool TakeNumber(const char*& at, const char* end, Number& value, char after)
{
    const auto [next, ec] = std::from_chars(at, end, value);
    if (ec != std::errc() || next == end || *next != after) return false;
    at = next + 1;
    return true;
}

// Reads "<seconds>.<nanoseconds> ".
bool TakeTime(const char*& at, const char* end, std::timespec& time)
{
    std::int64_t seconds = 0;
    long nanoseconds = 0;
    if (!TakeNumber(at, end, seconds, '.') || !TakeNumber(at, end, nanoseconds, ' ') || nanoseconds < 0 ||
        nanoseconds > 999999999)
        return false;
    time.tv_sec = static_cast<std::time_t>(seconds);
    time.tv_nsec = nanoseconds;
    return true;
}

// Reads "<digest> ": 64 lower-case hex digits.
bool TakeDigest(const char*& at, const char* end, std::string& digest)
{
    constexpr std::size_t kLength = 64;
    if (static_cast<std::size_t>(end - at) <= kLength || at[kLength] != ' ') return false;
    const std::string_view text(at, kLength);
    if (text.find_first_not_of("0123456789abcdef") != std::string_view::npos) return false;
    digest.assign(text);
    at += kLength + 1;
    return true;
}

} // namespace

bool AutoImportLedger::Load(long& error)
{
    error = ERROR_SUCCESS;
    entries_.clear();
    changed_ = false;
    platform::registry::RegKey key;
    if (const LONG opened = key.Open(HKEY_LOCAL_MACHINE, kAutoImportKey); opened != ERROR_SUCCESS) {
        if (opened != ERROR_FILE_NOT_FOUND) error = opened;
        return false;
    }
    std::vector<std::string> texts;
    const LONG read = key.QueryMultiString(kValueName, texts);
    if (read == ERROR_FILE_NOT_FOUND) return false;
    if (read != ERROR_SUCCESS) {
        error = read;
        return false;
    }
    entries_ = Decode(texts);
    return true;
}

long AutoImportLedger::Save() const
{
    platform::registry::RegKey key;
    if (const LONG opened = key.Create(HKEY_LOCAL_MACHINE, kAutoImportKey); opened != ERROR_SUCCESS)
        return opened;
    const LONG set = key.SetMultiString(kValueName, Encode(entries_));
    // The hive file is written when the key closes: only then is the record kept.
    const LONG closed = key.Close();
    return set != ERROR_SUCCESS ? set : closed;
}

bool AutoImportLedger::Knows(const std::string& path, const Seen& file, const std::function<std::string()>& digest)
{
    const auto here = entries_.find(path);
    if (here != entries_.end() && here->second.file == file) {
        // An entry of the older form takes the digest of the unchanged file it names.
        if (here->second.digest.empty())
            if (std::string bytes = digest(); !bytes.empty()) {
                here->second.digest = std::move(bytes);
                changed_ = true;
            }
        return true;
    }
    const auto sameSizeAndTime = [&file](const Entry& entry) {
        return !entry.digest.empty() && entry.file.size == file.size && Seen::Same(entry.file.time, file.time);
    };
    if (std::none_of(entries_.begin(), entries_.end(), [&](const auto& entry) { return sameSizeAndTime(entry.second); }))
        return false;
    const std::string bytes = digest();
    if (bytes.empty()) return false;
    for (const auto& [takenPath, entry] : entries_)
        if (sameSizeAndTime(entry) && entry.digest == bytes) {
            const bool damaged = entry.damaged;
            Take(path, file, damaged, bytes);
            return true;
        }
    return false;
}

void AutoImportLedger::Take(const std::string& path, const Seen& file, bool damaged, const std::string& digest)
{
    entries_[path] = {file, digest, damaged};
    changed_ = true;
}

void AutoImportLedger::KeepOnly(const std::string& folder, const std::set<std::string>& present)
{
    const std::string below = folder + "/";
    for (auto at = entries_.begin(); at != entries_.end();)
        if (at->first.compare(0, below.size(), below) != 0 || present.count(at->first)) {
            ++at;
        } else {
            at = entries_.erase(at);
            changed_ = true;
        }
}

std::vector<std::string> AutoImportLedger::Encode(const std::map<std::string, Entry>& entries)
{
    std::vector<std::string> texts;
    texts.reserve(entries.size());
    const auto time = [](const std::timespec& t) {
        return std::to_string(t.tv_sec) + '.' + std::to_string(t.tv_nsec) + ' ';
    };
    for (const auto& [path, entry] : entries) {
        // An entry without digest keeps the older form, which has no field for it.
        const bool older = entry.digest.empty();
        const char* kind = older ? (entry.damaged ? "D " : "I ") : (entry.damaged ? "d " : "i ");
        texts.push_back(kind + std::to_string(entry.file.size) + ' ' + time(entry.file.time) +
                        time(entry.file.changed) + (older ? "" : entry.digest + ' ') + path);
    }
    return texts;
}

std::map<std::string, AutoImportLedger::Entry> AutoImportLedger::Decode(const std::vector<std::string>& texts)
{
    std::map<std::string, Entry> entries;
    for (const std::string& text : texts) {
        if (text.size() < 2 || std::string_view("IDid").find(text[0]) == std::string_view::npos || text[1] != ' ')
            continue;
        const bool older = text[0] == 'I' || text[0] == 'D';
        const char* at = text.data() + 2;
        const char* end = text.data() + text.size();
        Entry entry;
        entry.damaged = text[0] == 'D' || text[0] == 'd';
        if (!TakeNumber(at, end, entry.file.size, ' ') || !TakeTime(at, end, entry.file.time) ||
            !TakeTime(at, end, entry.file.changed) || (!older && !TakeDigest(at, end, entry.digest)) || at == end)
            continue;
        entries[std::string(at, end)] = entry;
    }
    return entries;
}
