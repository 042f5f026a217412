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

bool AutoImportLedger::Bytes::Done() const
{
    return damaged || std::all_of(patients.begin(), patients.end(), [](const std::string& state) {
               return state.size() == 1 && std::string_view("tsd").find(state[0]) != std::string_view::npos;
           });
}

bool AutoImportLedger::Load(long& error)
{
    error = ERROR_SUCCESS;
    entries_.clear();
    bytes_.clear();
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
    bytes_ = DecodeBytes(texts);
    // Paths written before bytes texts were kept: their bytes were taken whole.
    for (const auto& [path, entry] : entries_)
        if (!entry.digest.empty()) bytes_.try_emplace(entry.digest, Bytes{entry.file.size, entry.damaged, {}});
    return true;
}

long AutoImportLedger::Save() const
{
    platform::registry::RegKey key;
    if (const LONG opened = key.Create(HKEY_LOCAL_MACHINE, kAutoImportKey); opened != ERROR_SUCCESS)
        return opened;
    std::vector<std::string> texts = Encode(entries_);
    for (std::string& text : EncodeBytes(bytes_)) texts.push_back(std::move(text));
    const LONG set = key.SetMultiString(kValueName, texts);
    // The hive file is written when the key closes: only then is the record kept.
    const LONG closed = key.Close();
    return set != ERROR_SUCCESS ? set : closed;
}

const AutoImportLedger::Bytes* AutoImportLedger::Find(const std::string& path, const Seen& file,
                                                      const std::function<std::string()>& digest,
                                                      std::string& found)
{
    found.clear();
    if (const auto here = entries_.find(path); here != entries_.end() && here->second.file == file) {
        Entry& entry = here->second;
        if (entry.digest.empty()) {
            // An entry of the older form: taken at this path; it takes the digest of the unchanged file.
            static const Bytes kTaken{0, false, {}}, kDamaged{0, true, {}};
            std::string bytes = digest();
            if (bytes.empty()) return entry.damaged ? &kDamaged : &kTaken;
            entry.digest = bytes;
            changed_ = true;
            found = bytes;
            return &bytes_.try_emplace(bytes, Bytes{file.size, entry.damaged, {}}).first->second;
        }
        found = entry.digest;
        const auto known = bytes_.find(entry.digest);
        return known == bytes_.end() ? nullptr : &known->second;
    }
    // Only bytes of the same size can be the same bytes: no other file is read.
    if (std::none_of(bytes_.begin(), bytes_.end(), [&file](const auto& taken) { return taken.second.size == file.size; }))
        return nullptr;
    found = digest();
    if (found.empty()) return nullptr;
    const auto known = bytes_.find(found);
    if (known == bytes_.end() || known->second.size != file.size) return nullptr;
    entries_[path] = {file, found, known->second.damaged};
    changed_ = true;
    return &known->second;
}

void AutoImportLedger::Record(const std::string& path, const Seen& file, const std::string& digest, Bytes bytes)
{
    bytes.size = file.size;
    if (bytes.Done()) bytes.patients.clear();
    if (digest.empty()) {
        // Unreadable now: known at its path only, and only when nothing of it is left.
        if (bytes.Done()) entries_[path] = {file, {}, bytes.damaged};
    } else {
        entries_[path] = {file, digest, bytes.damaged};
        bytes_[digest] = std::move(bytes);
    }
    changed_ = true;
}

void AutoImportLedger::Take(const std::string& path, const Seen& file, bool damaged, const std::string& digest)
{
    Record(path, file, digest, {file.size, damaged, {}});
}

void AutoImportLedger::SetPatient(const std::string& digest, std::size_t number, const std::string& state)
{
    const auto known = bytes_.find(digest);
    if (known == bytes_.end() || number == 0 || number > known->second.patients.size()) return;
    known->second.patients[number - 1] = state;
    if (known->second.Done()) known->second.patients.clear();
    changed_ = true;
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

std::vector<std::string> AutoImportLedger::EncodeBytes(const std::map<std::string, Bytes>& bytes)
{
    std::vector<std::string> texts;
    texts.reserve(bytes.size());
    for (const auto& [digest, taken] : bytes) {
        std::string states;
        for (const std::string& state : taken.patients) states += (states.empty() ? "" : ",") + state;
        if (taken.damaged || states.empty()) states = taken.damaged ? "d" : "i";
        texts.push_back("b " + std::to_string(taken.size) + ' ' + digest + ' ' + states);
    }
    return texts;
}

std::map<std::string, AutoImportLedger::Bytes> AutoImportLedger::DecodeBytes(const std::vector<std::string>& texts)
{
    std::map<std::string, Bytes> bytes;
    const auto isState = [](std::string_view state) {
        if (state.size() == 1) return std::string_view("tsdo").find(state[0]) != std::string_view::npos;
        return state.size() == 9 && state[0] == kFailed &&
               state.substr(1).find_first_not_of("0123456789abcdef") == std::string_view::npos;
    };
    for (const std::string& text : texts) {
        if (text.size() < 2 || text[0] != 'b' || text[1] != ' ') continue;
        const char* at = text.data() + 2;
        const char* end = text.data() + text.size();
        Bytes taken;
        std::string digest;
        if (!TakeNumber(at, end, taken.size, ' ') || !TakeDigest(at, end, digest) || at == end) continue;
        const std::string_view states(at, static_cast<std::size_t>(end - at));
        if (states == "i" || states == "d") {
            taken.damaged = states == "d";
        } else {
            bool good = true;
            for (std::size_t from = 0; good && from <= states.size();) {
                const std::size_t comma = std::min(states.find(',', from), states.size());
                const std::string_view state = states.substr(from, comma - from);
                good = isState(state);
                taken.patients.emplace_back(state);
                from = comma + 1;
            }
            if (!good) continue;
            if (taken.Done()) taken.patients.clear();
        }
        bytes[digest] = std::move(taken);
    }
    return bytes;
}
