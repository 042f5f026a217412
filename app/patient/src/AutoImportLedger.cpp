#include "app/patient/AutoImportLedger.h"

#include "platform/registry/Hive.h"
#include "platform/registry/RegKey.h"
#include "platform/sys/FileLock.h"
#include "platform/sys/Files.h"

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

// A patient state no later step may open again: settled, or being taken.
bool IsClosed(std::string_view state)
{
    return state.size() == 1 && std::string_view("tsdg").find(state[0]) != std::string_view::npos;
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
    unreadable_.clear();
    changed_ = touched_ = false;
    kept_ = false;
    loadError_ = ERROR_SUCCESS;
    platform::registry::RegKey key;
    if (const LONG opened = key.Open(HKEY_LOCAL_MACHINE, kAutoImportKey); opened != ERROR_SUCCESS) {
        if (opened != ERROR_FILE_NOT_FOUND) error = loadError_ = opened;
        return false;
    }
    std::vector<std::string> texts;
    const LONG read = key.QueryMultiString(kValueName, texts);
    if (read == ERROR_FILE_NOT_FOUND) return false;
    if (read != ERROR_SUCCESS) {
        error = loadError_ = read;
        return false;
    }
    kept_ = true;
    entries_ = Decode(texts, &unreadable_);
    bytes_ = DecodeBytes(texts, &unreadable_);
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
    texts.insert(texts.end(), unreadable_.begin(), unreadable_.end());
    const LONG set = key.SetMultiString(kValueName, texts);
    // The hive file is written when the key closes: only then is the record kept.
    const LONG closed = key.Close();
    return set != ERROR_SUCCESS ? set : closed;
}

long AutoImportLedger::Update(const std::function<void(AutoImportLedger&)>& change, bool remake)
{
    platform::sys::ExclusiveFileLock lock(LockPath());
    if (const DWORD locked = lock.Error()) return static_cast<long>(locked);
    long error = ERROR_SUCCESS;
    Load(error);
    if (error != ERROR_SUCCESS && !remake) return error;
    change(*this);
    if (!changed_) return ERROR_SUCCESS;
    if (touched_)
        if (const DWORD probed = platform::sys::WriteFileAtomically(LockPath() + ".written", kValueName))
            return static_cast<long>(probed);
    if (const long saved = Save(); saved != ERROR_SUCCESS) {
        // The registry dropped the change: the record is what the file holds.
        long ignored = ERROR_SUCCESS;
        Load(ignored);
        return saved;
    }
    changed_ = touched_ = false;
    return ERROR_SUCCESS;
}

void AutoImportLedger::DropUnreadable()
{
    if (unreadable_.empty() && loadError_ == ERROR_SUCCESS) return;
    unreadable_.clear();
    changed_ = true;
}

std::string AutoImportLedger::Where(const char* value)
{
    // The key by its last name: a message wraps its lines between words only.
    return platform::registry::HiveFilePath(platform::registry::Hive::Machine) + ", value " + value +
           " of the key AutoImport";
}

std::string AutoImportLedger::LockPath()
{
    return platform::registry::HiveFilePath(platform::registry::Hive::Machine) + ".autoimport.lock";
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
    if (const auto kept = digest.empty() ? bytes_.end() : bytes_.find(digest); kept != bytes_.end()) {
        // What another import settled or is taking meanwhile stays.
        const Bytes& before = kept->second;
        if (before.Done() || (!bytes.damaged && before.patients.size() != bytes.patients.size())) {
            bytes = before;
        } else if (!bytes.damaged) {
            for (std::size_t i = 0; i < bytes.patients.size(); ++i)
                if (IsClosed(before.patients[i])) bytes.patients[i] = before.patients[i];
        }
    }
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
    std::string& current = known->second.patients[number - 1];
    // Settled, or being taken, by this import or another: never open again.
    // Only the import that marked it as being taken gives it back (Release).
    if (IsClosed(current) && !IsClosed(state)) return;
    current = state;
    if (known->second.Done()) known->second.patients.clear();
    changed_ = true;
}

void AutoImportLedger::Release(const std::string& digest, std::size_t number, const std::string& state)
{
    const auto known = bytes_.find(digest);
    if (known == bytes_.end() || number == 0 || number > known->second.patients.size()) return;
    std::string& current = known->second.patients[number - 1];
    if (current != std::string(1, kTaking)) return;
    current = state;
    if (known->second.Done()) known->second.patients.clear();
    changed_ = true;
}

bool AutoImportLedger::Claim(const std::string& digest, std::uint64_t size, std::size_t count, std::size_t number,
                             std::string& state)
{
    const auto [known, added] =
        bytes_.try_emplace(digest, Bytes{size, false, std::vector<std::string>(count, std::string(1, kOpen))});
    Bytes& bytes = known->second;
    if (bytes.Done() || bytes.patients.size() != count || number == 0 || number > count) {
        // Settled whole (or a record of other patients, which is not taken apart).
        state = bytes.damaged ? std::string(1, kDamaged) : std::string(1, kTaken);
        return false;
    }
    std::string& current = bytes.patients[number - 1];
    if (IsClosed(current)) {
        state = current;
        return false;
    }
    current = state = std::string(1, kTaking);
    changed_ = true;
    return true;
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

std::map<std::string, AutoImportLedger::Entry> AutoImportLedger::Decode(const std::vector<std::string>& texts,
                                                                        std::vector<std::string>* unreadable)
{
    std::map<std::string, Entry> entries;
    for (const std::string& text : texts) {
        const auto leave = [&] {
            if (unreadable) unreadable->push_back(text);
        };
        if (text.size() >= 2 && text[0] == 'b' && text[1] == ' ') continue; // a bytes text
        if (text.size() < 2 || std::string_view("IDid").find(text[0]) == std::string_view::npos || text[1] != ' ') {
            leave();
            continue;
        }
        const bool older = text[0] == 'I' || text[0] == 'D';
        const char* at = text.data() + 2;
        const char* end = text.data() + text.size();
        Entry entry;
        entry.damaged = text[0] == 'D' || text[0] == 'd';
        if (!TakeNumber(at, end, entry.file.size, ' ') || !TakeTime(at, end, entry.file.time) ||
            !TakeTime(at, end, entry.file.changed) || (!older && !TakeDigest(at, end, entry.digest)) || at == end) {
            leave();
            continue;
        }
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

std::map<std::string, AutoImportLedger::Bytes> AutoImportLedger::DecodeBytes(const std::vector<std::string>& texts,
                                                                             std::vector<std::string>* unreadable)
{
    std::map<std::string, Bytes> bytes;
    const auto isState = [](std::string_view state) {
        if (state.size() == 1) return std::string_view("tsdog").find(state[0]) != std::string_view::npos;
        return state.size() == 9 && state[0] == kFailed &&
               state.substr(1).find_first_not_of("0123456789abcdef") == std::string_view::npos;
    };
    for (const std::string& text : texts) {
        if (text.size() < 2 || text[0] != 'b' || text[1] != ' ') continue;
        const char* at = text.data() + 2;
        const char* end = text.data() + text.size();
        Bytes taken;
        std::string digest;
        const auto leave = [&] {
            if (unreadable) unreadable->push_back(text);
        };
        if (!TakeNumber(at, end, taken.size, ' ') || !TakeDigest(at, end, digest) || at == end) {
            leave();
            continue;
        }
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
            if (!good) {
                leave();
                continue;
            }
            if (taken.Done()) taken.patients.clear();
        }
        bytes[digest] = std::move(taken);
    }
    return bytes;
}
