#include "app/patient/AutoImportLedger.h"

#include "app/patient/LedgerTexts.h"

#include "platform/registry/Hive.h"
#include "platform/registry/RegKey.h"
#include "platform/sys/FileLock.h"
#include "platform/sys/Files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr const char* kAutoImportKey = "Software\\Corvane\\Beacon\\CurrentVersion\\AutoImport";

// A patient state no later step may open again: settled, or being taken.
bool IsClosed(std::string_view state)
{
    return (state.size() == 1 && std::string_view("tsd").find(state[0]) != std::string_view::npos) ||
           (!state.empty() && state[0] == AutoImportLedger::kTaking);
}

int lockWaitMs = -1; // the lock's own bound

} // namespace

using namespace ledger_text;

bool AutoImportLedger::Bytes::Done() const
{
    return damaged || std::all_of(patients.begin(), patients.end(), [](const std::string& state) {
               return state.size() == 1 && std::string_view("tsd").find(state[0]) != std::string_view::npos;
           });
}

void AutoImportLedger::Clear()
{
    entries_.clear();
    bytes_.clear();
    patients_.clear();
    unreadable_.clear();
    read_ = {};
    kept_ = fromHive_ = rewrite_ = false;
    loadError_ = ERROR_SUCCESS;
}

bool AutoImportLedger::Load(long& error)
{
    changed_ = touched_ = false;
    changedPaths_.clear();
    changedBytes_.clear();
    changedPatients_.clear();
    Clear();
    Refresh();
    error = loadError_;
    return kept_;
}

bool AutoImportLedger::ReadText(const std::string& text)
{
    std::string key;
    if (Entry entry; ReadPath(text, key, entry)) {
        // Paths written before bytes texts were kept: their bytes were taken whole.
        if (!entry.digest.empty()) bytes_.try_emplace(entry.digest, Bytes{entry.file.size, entry.damaged, {}});
        entries_[key] = entry;
        return true;
    }
    if (Bytes taken; ReadBytes(text, key, taken)) {
        bytes_[key] = std::move(taken);
        return true;
    }
    if (char state = 0; ReadPatient(text, key, state)) {
        patients_.emplace(key, state);
        return true;
    }
    return false;
}

void AutoImportLedger::ReadLines(const std::string& data, std::size_t from)
{
    while (from < data.size()) {
        const std::size_t end = data.find('\n', from);
        const bool cut = end == std::string::npos;
        std::string text = FromLine(std::string_view(data).substr(from, (cut ? data.size() : end) - from));
        from = cut ? data.size() : end + 1;
        const bool head = read_.lines++ == 0 && text == kJournalHead;
        // A line a crash cut short is not read, whatever it reads as.
        if (!head && (cut || !ReadText(text))) unreadable_.push_back(std::move(text));
        read_.cut = cut;
    }
}

void AutoImportLedger::LoadFromHive()
{
    Clear();
    fromHive_ = true;
    platform::registry::RegKey key;
    if (const LONG opened = key.Open(HKEY_LOCAL_MACHINE, kAutoImportKey); opened != ERROR_SUCCESS) {
        if (opened != ERROR_FILE_NOT_FOUND) loadError_ = opened;
        return;
    }
    std::vector<std::string> texts, patients;
    const LONG read = key.QueryMultiString(kValueName, texts);
    if (read != ERROR_SUCCESS) {
        if (read != ERROR_FILE_NOT_FOUND) loadError_ = read;
        return;
    }
    if (!texts.empty() && texts[0].rfind("j ", 0) == 0) {
        // The record was taken up into a journal that is gone since.
        loadError_ = ERROR_FILE_NOT_FOUND;
        return;
    }
    kept_ = true;
    for (std::string& text : texts)
        if (!ReadText(text)) unreadable_.push_back(std::move(text));
    if (key.QueryMultiString(kPatientsValueName, patients) == ERROR_SUCCESS)
        for (const std::string& text : patients)
            if (!ReadText("p " + text)) unreadable_.push_back("p " + text);
    // Taken up at the next step whatever it changes.
    changed_ = true;
}

void AutoImportLedger::Refresh()
{
    const std::string path = JournalPath();
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) {
            LoadFromHive();
            return;
        }
        Clear();
        loadError_ = static_cast<long>(platform::sys::Win32ErrorFromErrno(errno));
        return;
    }
    // A link or anything but a file is not read: it may lead anywhere.
    if (!S_ISREG(info.st_mode)) {
        Clear();
        loadError_ = ERROR_ACCESS_DENIED;
        return;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int why = fd < 0 ? errno : EACCES;
        if (fd >= 0) ::close(fd);
        Clear();
        loadError_ = static_cast<long>(platform::sys::Win32ErrorFromErrno(why));
        return;
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    // Only what was appended since the last read is read; a journal written
    // anew (another file) or cut shorter is read whole.
    const bool since = read_.open && !fromHive_ && read_.device == static_cast<unsigned long>(info.st_dev) &&
                       read_.inode == static_cast<unsigned long>(info.st_ino) && size >= read_.size;
    if (!since) Clear();
    loadError_ = ERROR_SUCCESS;
    const std::uint64_t from = since ? read_.size : 0;
    std::string data(static_cast<std::size_t>(size - from), '\0');
    std::size_t got = 0;
    while (got < data.size()) {
        const ssize_t n = ::pread(fd, data.data() + got, data.size() - got, static_cast<off_t>(from + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    const int why = errno;
    ::close(fd);
    if (got < data.size()) {
        Clear();
        loadError_ = static_cast<long>(got == 0 && why != 0 ? platform::sys::Win32ErrorFromErrno(why) : ERROR_INVALID_DATA);
        return;
    }
    if (!since && size == 0) {
        // Emptied: not a record of nothing taken.
        loadError_ = ERROR_INVALID_DATA;
        return;
    }
    read_.device = static_cast<unsigned long>(info.st_dev);
    read_.inode = static_cast<unsigned long>(info.st_ino);
    read_.size = size;
    read_.open = kept_ = true;
    ReadLines(data, 0);
}

std::string AutoImportLedger::Lines(bool whole) const
{
    std::string lines;
    const auto add = [&lines](const std::string& text) { lines += AsLine(text); };
    if (whole) {
        add(kJournalHead);
        for (const auto& [path, entry] : entries_) add(PathText(path, entry));
        for (const auto& [digest, taken] : bytes_) add(BytesText(digest, taken));
        for (const auto& [digest, state] : patients_) add(PatientText(digest, state));
        for (const std::string& text : unreadable_) add(text);
        return lines;
    }
    // Paths before bytes: a path text read alone counts its bytes as taken
    // only while no bytes text of them is known.
    for (const std::string& path : changedPaths_)
        if (const auto found = entries_.find(path); found != entries_.end()) add(PathText(path, found->second));
    for (const std::string& digest : changedBytes_)
        if (const auto found = bytes_.find(digest); found != bytes_.end()) add(BytesText(digest, found->second));
    for (const std::string& digest : changedPatients_)
        if (const auto found = patients_.find(digest); found != patients_.end())
            add(PatientText(digest, found->second));
    return lines;
}

long AutoImportLedger::Write()
{
    const std::string path = JournalPath();
    const std::size_t live = entries_.size() + bytes_.size() + patients_.size() + unreadable_.size();
    const std::size_t adding = changedPaths_.size() + changedBytes_.size() + changedPatients_.size();
    // Written whole when new, read from elsewhere, or grown to four times what it records.
    if (rewrite_ || fromHive_ || !read_.open || read_.lines + adding > 4 * live + 1024) {
        const std::string lines = Lines(true);
        if (const DWORD written = platform::sys::WriteFileAtomically(path, lines)) return static_cast<long>(written);
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) return static_cast<long>(platform::sys::Win32ErrorFromErrno(errno));
        read_ = {static_cast<unsigned long>(info.st_dev), static_cast<unsigned long>(info.st_ino),
                 static_cast<std::uint64_t>(info.st_size),
                 static_cast<std::size_t>(std::count(lines.begin(), lines.end(), '\n')), true, false};
        if (fromHive_) {
            // Programs that know only the older record no longer take it as whole.
            platform::registry::RegKey key;
            failedAt_ = platform::registry::HiveFilePath(platform::registry::Hive::Machine);
            if (const LONG opened = key.Create(HKEY_LOCAL_MACHINE, kAutoImportKey); opened != ERROR_SUCCESS)
                return opened;
            const LONG set = key.SetMultiString(kValueName, {"j " + path});
            const LONG closed = key.Close();
            if (set != ERROR_SUCCESS || closed != ERROR_SUCCESS) return set != ERROR_SUCCESS ? set : closed;
        }
        fromHive_ = rewrite_ = false;
        kept_ = true;
        loadError_ = ERROR_SUCCESS;
        return ERROR_SUCCESS;
    }
    // A line a crash cut short is ended first, so that it never runs into the next.
    const std::string lines = (read_.cut ? "\n" : "") + Lines(false);
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return static_cast<long>(platform::sys::Win32ErrorFromErrno(errno));
    std::size_t put = 0;
    int why = 0;
    while (put < lines.size()) {
        const ssize_t n = ::write(fd, lines.data() + put, lines.size() - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = n < 0 ? errno : EIO;
            break;
        }
        put += static_cast<std::size_t>(n);
    }
    if (why == 0 && !flushLater_ && ::fdatasync(fd) != 0) why = errno;
    ::close(fd);
    if (why != 0) return static_cast<long>(platform::sys::Win32ErrorFromErrno(why));
    read_.size += lines.size();
    read_.lines += adding;
    read_.cut = false;
    return ERROR_SUCCESS;
}

long AutoImportLedger::Save()
{
    rewrite_ = true;
    const long saved = Write();
    rewrite_ = saved != ERROR_SUCCESS;
    return saved;
}

void AutoImportLedger::SetLockWait(int milliseconds) { lockWaitMs = milliseconds; }

long AutoImportLedger::Update(const std::function<void(AutoImportLedger&)>& change, bool remake)
{
    failedAt_ = LockPath();
    platform::sys::ExclusiveFileLock lock(failedAt_, lockWaitMs);
    if (const DWORD locked = lock.Error()) return static_cast<long>(locked);
    failedAt_ = JournalPath();
    changed_ = touched_ = flushLater_ = false;
    changedPaths_.clear();
    changedBytes_.clear();
    changedPatients_.clear();
    Refresh();
    if (loadError_ != ERROR_SUCCESS && !remake) return loadError_;
    // A record that could not be read is written anew whole.
    if (loadError_ != ERROR_SUCCESS) rewrite_ = true;
    change(*this);
    if (!changed_) return ERROR_SUCCESS;
    if (touched_)
        if (const DWORD probed = platform::sys::WriteFileAtomically(LockPath() + ".written", kValueName)) {
            failedAt_ = LockPath() + ".written";
            return static_cast<long>(probed);
        }
    if (const long written = Write(); written != ERROR_SUCCESS) {
        // The change is not kept: the record is what the journal holds.
        Clear();
        Refresh();
        changed_ = touched_ = false;
        return written;
    }
    changed_ = touched_ = false;
    return ERROR_SUCCESS;
}

void AutoImportLedger::DropUnreadable()
{
    if (unreadable_.empty() && loadError_ == ERROR_SUCCESS) return;
    unreadable_.clear();
    changed_ = rewrite_ = true;
}

std::vector<std::string> AutoImportLedger::NamedDigests() const
{
    std::vector<std::string> digests;
    for (const std::string& text : unreadable_) {
        for (std::size_t from = 0; from < text.size();) {
            const std::size_t blank = std::min(text.find_first_of(" \t,", from), text.size());
            std::string word = text.substr(from, blank - from);
            std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
            if (word.size() == 64 && IsHex(word)) digests.push_back(std::move(word));
            from = blank + 1;
        }
    }
    return digests;
}

std::string AutoImportLedger::Where() { return JournalPath(); }

std::string AutoImportLedger::JournalPath()
{
    return platform::registry::HiveFilePath(platform::registry::Hive::Machine) + ".autoimport.journal";
}

std::string AutoImportLedger::LockPath()
{
    return platform::registry::HiveFilePath(platform::registry::Hive::Machine) + ".autoimport.lock";
}

void AutoImportLedger::MarkPath(const std::string& path)
{
    changedPaths_.push_back(path);
    changed_ = true;
}

void AutoImportLedger::MarkBytes(const std::string& digest)
{
    changedBytes_.push_back(digest);
    changed_ = true;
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
            MarkPath(path);
            MarkBytes(bytes);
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
    MarkPath(path);
    return &known->second;
}

void AutoImportLedger::Record(const std::string& path, const Seen& file, const std::string& digest, Bytes bytes)
{
    bytes.size = file.size;
    const auto kept = digest.empty() ? bytes_.end() : bytes_.find(digest);
    if (kept != bytes_.end()) {
        // A mark of being taken is made by Claim alone: one this import saw
        // and left to its owner is not made again after the owner gave it
        // back; what the record holds for that patient stays.
        for (std::size_t i = 0; i < bytes.patients.size(); ++i)
            if (IsClaim(bytes.patients[i]))
                bytes.patients[i] = i < kept->second.patients.size() ? kept->second.patients[i] : std::string(1, kOpen);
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
        if (bytes.Done()) {
            entries_[path] = {file, {}, bytes.damaged};
            MarkPath(path);
        }
    } else {
        entries_[path] = {file, digest, bytes.damaged};
        bytes_[digest] = std::move(bytes);
        MarkPath(path);
        MarkBytes(digest);
    }
    changed_ = true;
}

void AutoImportLedger::Take(const std::string& path, const Seen& file, bool damaged, const std::string& digest)
{
    Record(path, file, digest, {file.size, damaged, {}});
}

void AutoImportLedger::SetPatient(const std::string& digest, std::size_t number, const std::string& state,
                                  const std::string& owner)
{
    const auto known = bytes_.find(digest);
    if (known == bytes_.end() || number == 0 || number > known->second.patients.size()) return;
    std::string& current = known->second.patients[number - 1];
    // Another's mark of being taken stays until its owner ends.
    if (IsClaim(current) && current.compare(1, std::string::npos, owner) != 0) return;
    // Settled, or being taken, by this import or another: never open again.
    // Only the import that marked it as being taken gives it back (Release).
    if (IsClosed(current) && !IsClosed(state)) return;
    current = state;
    if (known->second.Done()) known->second.patients.clear();
    MarkBytes(digest);
}

void AutoImportLedger::Release(const std::string& digest, std::size_t number, const std::string& state,
                               const std::string& owner)
{
    const auto known = bytes_.find(digest);
    if (known == bytes_.end() || number == 0 || number > known->second.patients.size()) return;
    std::string& current = known->second.patients[number - 1];
    if (current != kTaking + owner) return;
    current = state;
    if (known->second.Done()) known->second.patients.clear();
    MarkBytes(digest);
}

bool AutoImportLedger::Claim(const std::string& digest, std::uint64_t size, std::size_t count, std::size_t number,
                             std::string& state, const std::string& owner)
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
    current = state = kTaking + owner;
    MarkBytes(digest);
    return true;
}

char AutoImportLedger::FindPatient(const std::string& digest) const
{
    const auto found = patients_.find(digest);
    return found == patients_.end() ? 0 : found->second;
}

void AutoImportLedger::SettlePatient(const std::string& digest, char state)
{
    if (digest.empty() || std::string_view("tsd").find(state) == std::string_view::npos || !state) return;
    if (!patients_.emplace(digest, state).second) return;
    changedPatients_.push_back(digest);
    changed_ = true;
}

std::vector<std::string> AutoImportLedger::Encode(const std::map<std::string, Entry>& entries)
{
    std::vector<std::string> texts;
    texts.reserve(entries.size());
    for (const auto& [path, entry] : entries) texts.push_back(PathText(path, entry));
    return texts;
}

std::map<std::string, AutoImportLedger::Entry> AutoImportLedger::Decode(const std::vector<std::string>& texts,
                                                                        std::vector<std::string>* unreadable)
{
    std::map<std::string, Entry> entries;
    for (const std::string& text : texts) {
        if (text.size() >= 2 && text[0] == 'b' && text[1] == ' ') continue; // a bytes text
        std::string path;
        if (Entry entry; ReadPath(text, path, entry))
            entries[path] = entry;
        else if (unreadable)
            unreadable->push_back(text);
    }
    return entries;
}

std::vector<std::string> AutoImportLedger::EncodeBytes(const std::map<std::string, Bytes>& bytes)
{
    std::vector<std::string> texts;
    texts.reserve(bytes.size());
    for (const auto& [digest, taken] : bytes) texts.push_back(BytesText(digest, taken));
    return texts;
}

std::map<std::string, AutoImportLedger::Bytes> AutoImportLedger::DecodeBytes(const std::vector<std::string>& texts,
                                                                             std::vector<std::string>* unreadable)
{
    std::map<std::string, Bytes> bytes;
    for (const std::string& text : texts) {
        if (text.size() < 2 || text[0] != 'b' || text[1] != ' ') continue;
        std::string digest;
        if (Bytes taken; ReadBytes(text, digest, taken))
            bytes[digest] = std::move(taken);
        else if (unreadable)
            unreadable->push_back(text);
    }
    return bytes;
}
