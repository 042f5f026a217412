#include "app/patient/AutoImportLedger.h"

#include "app/patient/AutoImportJournal.h"
#include "app/patient/LedgerTexts.h"

#include "platform/registry/Hive.h"
#include "platform/registry/RegKey.h"
#include "platform/sys/FileLock.h"
#include "platform/sys/Files.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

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
    claims_.clear();
    handClaims_.clear();
    handOwners_.clear();
    notesChecked_.clear();
    lookAgain_.clear();
    forgotten_.clear();
    unreadable_.clear();
    kept_ = fromHive_ = rewrite_ = false;
    loadError_ = ERROR_SUCCESS;
}

bool AutoImportLedger::Load(long& error)
{
    changed_ = touched_ = false;
    changedPaths_.clear();
    changedBytes_.clear();
    changedPatients_.clear();
    changedClaims_.clear();
    notesCheckedChanged_ = false;
    Clear();
    journal_.Forget();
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
        // Written again since they were to be looked at again: looked at.
        lookAgain_.erase(HeadOf(key));
        bytes_[key] = std::move(taken);
        return true;
    }
    if (char state = 0; ReadPatient(text, key, state)) {
        patients_.emplace(key, state);
        // Data taken after the notes were checked: not checked.
        if (state == kTaken) notesChecked_.clear();
        // Settled data are claimed by no one any longer.
        claims_.erase(key);
        return true;
    }
    if (std::string head; ReadLookAgain(text, head)) {
        lookAgain_.insert(std::move(head));
        return true;
    }
    if (std::string head; ReadForgotten(text, head)) {
        forgotten_.insert(std::move(head));
        return true;
    }
    if (std::string version; ReadNotesChecked(text, version)) {
        notesChecked_ = std::move(version);
        return true;
    }
    std::string owner;
    if (ReadHandOwner(text, owner)) {
        handOwners_.insert(std::move(owner));
        return true;
    }
    if (bool byHand = false; ReadClaim(text, key, owner, byHand)) {
        if (byHand) {
            // The form earlier versions cannot read: the next write writes
            // the journal anew in the form they read.
            handOwners_.insert(owner);
            rewrite_ = true;
        }
        byHand = handOwners_.count(owner) != 0;
        if (owner.empty() || patients_.count(key)) {
            claims_.erase(key);
            // Given back: no import by hand took them.
            if (owner.empty()) handClaims_.erase(key);
            return true;
        }
        claims_[key] = owner;
        if (byHand)
            handClaims_.insert(key);
        else
            handClaims_.erase(key);
        return true;
    }
    return false;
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
    AutoImportJournal::Found found;
    if (const long read = journal_.Read(JournalPath(), found); read != ERROR_SUCCESS) {
        Clear();
        loadError_ = read;
        return;
    }
    if (found.missing) {
        LoadFromHive();
        return;
    }
    // Another journal, or read for the first time: what was read before goes.
    if (found.whole) Clear();
    loadError_ = ERROR_SUCCESS;
    kept_ = true;
    for (std::string& text : found.texts)
        if (!ReadText(text)) unreadable_.push_back(std::move(text));
}

std::vector<std::string> AutoImportLedger::Lines(bool whole) const
{
    std::vector<std::string> texts;
    if (whole) {
        for (const auto& [path, entry] : entries_) texts.push_back(PathText(path, entry));
        for (const auto& [digest, taken] : bytes_) texts.push_back(BytesText(digest, taken));
        for (const auto& [digest, state] : patients_) texts.push_back(PatientText(digest, state));
        std::set<std::string> named;
        for (const auto& [data, owner] : claims_)
            if (ClaimedByHand(data) && named.insert(owner).second) texts.push_back(HandOwnerText(owner));
        for (const auto& [data, owner] : claims_) texts.push_back(ClaimText(data, owner));
        texts.insert(texts.end(), unreadable_.begin(), unreadable_.end());
        if (!notesChecked_.empty()) texts.push_back(NotesCheckedText(notesChecked_));
        // After the bytes texts, which end them; the data forgotten serve only them.
        for (const std::string& head : lookAgain_) texts.push_back(LookAgainText(head));
        if (!lookAgain_.empty())
            for (const std::string& head : forgotten_) texts.push_back(ForgottenText(head));
        return texts;
    }
    // Every first part of a step's lines is true on its own, should the
    // rest never be written: a patient's data settled before the state of
    // its file's patient (a mark of being taken left alone is passed over),
    // the bytes of a file before its path (a path text read alone counts
    // its bytes as taken while no bytes text of them is known), a claim on
    // a patient's data before the mark of her file's patient (a claim alone
    // is resolved as one of an import that ended), the owner of a claim by
    // hand named as such before it (alone, that says nothing of any data).
    std::set<std::string> named;
    for (const std::string& data : changedClaims_)
        if (const auto found = claims_.find(data);
            found != claims_.end() && ClaimedByHand(data) && named.insert(found->second).second)
            texts.push_back(HandOwnerText(found->second));
    for (const std::string& data : changedClaims_) {
        const auto found = claims_.find(data);
        texts.push_back(ClaimText(data, found == claims_.end() ? std::string() : found->second));
    }
    for (const std::string& digest : changedPatients_)
        if (const auto found = patients_.find(digest); found != patients_.end())
            texts.push_back(PatientText(digest, found->second));
    for (const std::string& digest : changedBytes_)
        if (const auto found = bytes_.find(digest); found != bytes_.end()) texts.push_back(BytesText(digest, found->second));
    for (const std::string& path : changedPaths_)
        if (const auto found = entries_.find(path); found != entries_.end()) texts.push_back(PathText(path, found->second));
    // After the patient texts it covers.
    if (notesCheckedChanged_ && !notesChecked_.empty()) texts.push_back(NotesCheckedText(notesChecked_));
    return texts;
}

long AutoImportLedger::Write()
{
    const std::string path = JournalPath();
    const std::size_t live = entries_.size() + bytes_.size() + patients_.size() + claims_.size() + unreadable_.size();
    const std::size_t adding =
        changedPaths_.size() + changedBytes_.size() + changedPatients_.size() + changedClaims_.size();
    // Written whole when new, read from elsewhere or in the older form, or
    // grown to four times what it records.
    if (!rewrite_ && !fromHive_ && journal_.Appendable() && journal_.Lines() + adding <= 4 * live + 1024)
        return journal_.Append(path, Lines(false), flushLater_);
    if (const long written = journal_.WriteAnew(path, Lines(true))) return written;
    if (fromHive_) {
        // Programs that know only the older record no longer take it as whole.
        platform::registry::RegKey key;
        failedAt_ = platform::registry::HiveFilePath(platform::registry::Hive::Machine);
        LONG marked = key.Create(HKEY_LOCAL_MACHINE, kAutoImportKey);
        if (marked == ERROR_SUCCESS) {
            const LONG set = key.SetMultiString(kValueName, {"j " + path});
            const LONG closed = key.Close();
            marked = set != ERROR_SUCCESS ? set : closed;
        }
        if (marked != ERROR_SUCCESS) {
            // The step fails: the journal just made for it goes again (it
            // was not there before), so that nothing of a step told as
            // failed is read back; the next step takes the record up anew.
            // The removal's own sync is tried once; the step's failure is
            // told whatever it gives.
            ::unlink(path.c_str());
            static_cast<void>(platform::sys::SyncDirectoryOf(path));
            return marked;
        }
    }
    fromHive_ = rewrite_ = false;
    kept_ = true;
    loadError_ = ERROR_SUCCESS;
    return ERROR_SUCCESS;
}

long AutoImportLedger::Save()
{
    // Under the lock, as every write: a temporary file found under it is one a writer left.
    failedAt_ = LockPath();
    platform::sys::ExclusiveFileLock lock(failedAt_, lockWaitMs);
    if (const DWORD locked = lock.Error()) return static_cast<long>(locked);
    failedAt_ = JournalPath();
    rewrite_ = true;
    const long saved = Write();
    rewrite_ = saved != ERROR_SUCCESS;
    if (saved == ERROR_SUCCESS) RemoveLeftovers();
    return saved;
}

void AutoImportLedger::SetLockWait(int milliseconds) { lockWaitMs = milliseconds; }

long AutoImportLedger::Update(const std::function<void(AutoImportLedger&)>& change, bool remake)
{
    failedAt_ = LockPath();
    platform::sys::ExclusiveFileLock lock(failedAt_, lockWaitMs);
    if (const DWORD locked = lock.Error()) return static_cast<long>(locked);
    failedAt_ = JournalPath();
    changed_ = touched_ = flushLater_ = notesCheckedChanged_ = false;
    changedPaths_.clear();
    changedBytes_.clear();
    changedPatients_.clear();
    changedClaims_.clear();
    Refresh();
    setAside_.clear();
    if (loadError_ != ERROR_SUCCESS && !remake) return loadError_;
    // A record that could not be read is written anew whole.
    if (loadError_ != ERROR_SUCCESS) {
        rewrite_ = true;
        if (const long moved = SetFolderAside()) return moved;
    }
    change(*this);
    if (!changed_) return ERROR_SUCCESS;
    // Only what its reader takes is written: a line that would not read
    // back (a file's bytes without their digest) is refused with the step.
    if (const std::vector<std::string> lines = Lines(false);
        !std::all_of(lines.begin(), lines.end(), [](const std::string& text) { return ReadsBack(text); })) {
        Clear();
        journal_.Forget();
        Refresh();
        changed_ = touched_ = false;
        return static_cast<long>(ERROR_INVALID_DATA);
    }
    if (touched_)
        if (const DWORD probed = platform::sys::WriteFileAtomically(LockPath() + ".written", kValueName)) {
            failedAt_ = LockPath() + ".written";
            return static_cast<long>(probed);
        }
    if (const long written = Write(); written != ERROR_SUCCESS) {
        // The change is not kept: the record is what the journal holds.
        Clear();
        journal_.Forget();
        Refresh();
        changed_ = touched_ = false;
        return written;
    }
    changed_ = touched_ = false;
    RemoveLeftovers();
    return ERROR_SUCCESS;
}

long AutoImportLedger::SetFolderAside()
{
    // A folder at the journal's name (made by hand, or left by a tool) keeps
    // every journal from being put there. It is nothing of the record, but
    // may hold someone's files: moved aside whole, under a name of its own
    // beside it, and the record is made anew.
    const std::string path = JournalPath();
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return ERROR_SUCCESS;
    DWORD moved = ERROR_ALREADY_EXISTS;
    std::string aside;
    // A bound, so that a folder full of such names ends in an error.
    for (int n = 0; n < 100 && moved == ERROR_ALREADY_EXISTS; ++n) {
        aside = path + ".folder" + (n == 0 ? std::string() : "-" + std::to_string(n));
        moved = platform::sys::MoveFile(path, aside);
    }
    if (moved == ERROR_SUCCESS) moved = platform::sys::SyncDirectoryOf(path);
    if (moved != ERROR_SUCCESS) return static_cast<long>(moved);
    setAside_ = aside;
    return ERROR_SUCCESS;
}

void AutoImportLedger::RemoveLeftovers()
{
    // Every write anew of these files is made under the lock held now.
    AutoImportJournal::RemoveLeftovers({JournalPath(), LockPath() + ".written"});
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

bool AutoImportLedger::NamesOwner(const std::string& token) const
{
    const std::string mark = std::string(1, kTaking) + token;
    for (const auto& [digest, bytes] : bytes_)
        if (std::find(bytes.patients.begin(), bytes.patients.end(), mark) != bytes.patients.end()) return true;
    for (const auto& [data, owner] : claims_)
        if (owner == token) return true;
    return std::any_of(unreadable_.begin(), unreadable_.end(),
                       [&token](const std::string& text) { return text.find(token) != std::string::npos; });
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
    // Their text, read after the mark to look at them again, ends it.
    lookAgain_.erase(HeadOf(digest));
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
                             std::string& state, const std::string& owner, const std::string& data)
{
    if (!data.empty()) {
        // Her data, in whatever file: settled, or being taken by another.
        if (const char settled = FindPatient(data)) {
            state = std::string(1, settled);
            return false;
        }
        if (const auto claimed = claims_.find(data); claimed != claims_.end() && claimed->second != owner) {
            state = kTaking + claimed->second;
            return false;
        }
    }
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
    if (!data.empty()) {
        claims_[data] = owner;
        handClaims_.erase(data);
        changedClaims_.push_back(data);
    }
    return true;
}

std::string AutoImportLedger::DataClaim(const std::string& data) const
{
    const auto found = claims_.find(data);
    return found == claims_.end() ? std::string() : found->second;
}

bool AutoImportLedger::ClaimData(const std::string& data, const std::string& owner, std::string& other)
{
    other.clear();
    if (data.empty() || FindPatient(data)) return true;
    if (const auto claimed = claims_.find(data); claimed != claims_.end() && claimed->second != owner) {
        other = claimed->second;
        return false;
    }
    claims_[data] = owner;
    handClaims_.insert(data);
    handOwners_.insert(owner);
    changedClaims_.push_back(data);
    changed_ = true;
    return true;
}

void AutoImportLedger::ReleaseData(const std::string& data, const std::string& owner)
{
    const auto found = claims_.find(data);
    if (found == claims_.end() || found->second != owner) return;
    claims_.erase(found);
    handClaims_.erase(data);
    changedClaims_.push_back(data);
    changed_ = true;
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
    // Settled: claimed by no one (the patient text ends the claim when read).
    claims_.erase(digest);
    // Taken since the notes were checked (the patient text says so when read).
    if (state == kTaken) notesChecked_.clear();
    changedPatients_.push_back(digest);
    changed_ = true;
}

void AutoImportLedger::ForEachTaken(const std::function<void(const std::string&)>& each) const
{
    for (const auto& [data, state] : patients_)
        if (state == kTaken) each(data);
}

std::set<std::string> AutoImportLedger::Forget(const std::set<std::string>& unnoted)
{
    std::set<std::string> forgotten;
    for (const std::string& data : unnoted) {
        const auto patient = patients_.find(data);
        if (patient == patients_.end() || patient->second != kTaken) continue;
        forgotten.insert(data);
        forgotten_.insert(HeadOf(data));
        handClaims_.erase(data);
        patients_.erase(patient);
    }
    // No text gives a settled patient back: the journal is written anew without them.
    if (!forgotten.empty()) changed_ = rewrite_ = true;
    return forgotten;
}

void AutoImportLedger::SetNotesChecked(const std::string& version)
{
    if (version.size() != 32 || !IsHex(version) || version == notesChecked_) return;
    notesChecked_ = version;
    notesCheckedChanged_ = changed_ = true;
}

bool AutoImportLedger::LookAgain(const std::string& digest) const
{
    return !lookAgain_.empty() && lookAgain_.count(HeadOf(digest)) != 0;
}

void AutoImportLedger::LookAgainAtAllBut(const std::set<std::string>& listed)
{
    for (const auto& [digest, taken] : bytes_) {
        if (taken.damaged || listed.count(digest)) continue;
        // Only bytes that may hold a patient taken can hold data forgotten.
        if (!taken.patients.empty() &&
            std::find(taken.patients.begin(), taken.patients.end(), std::string(1, kTaken)) == taken.patients.end())
            continue;
        if (lookAgain_.insert(HeadOf(digest)).second) changed_ = rewrite_ = true;
    }
}

bool AutoImportLedger::Reopen(const std::string& digest, const std::vector<std::string>& data)
{
    const auto known = bytes_.find(digest);
    if (known == bytes_.end()) return true;
    if (known->second.damaged) {
        // Nothing of it was taken: looked at.
        if (LookAgain(digest)) MarkBytes(digest);
        return true;
    }
    // A file whose patients cannot be read now is looked at when they can be.
    if (data.empty()) return false;
    std::vector<std::string> states = known->second.patients;
    // Settled whole: each patient as her data were settled.
    if (states.empty())
        for (const std::string& patient : data)
            states.emplace_back(1, FindPatient(patient) ? FindPatient(patient) : kTaken);
    bool opened = false;
    // A record of other patients is not taken apart.
    if (states.size() == data.size())
        for (std::size_t i = 0; i < states.size(); ++i)
            if (states[i] == std::string(1, kTaken) && !data[i].empty() && !FindPatient(data[i]) &&
                forgotten_.count(HeadOf(data[i]))) {
                states[i] = kOpen;
                opened = true;
            }
    if (!opened && !LookAgain(digest)) return true;
    if (opened) known->second.patients = std::move(states);
    MarkBytes(digest);
    return true;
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
