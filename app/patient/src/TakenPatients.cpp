#include "app/patient/TakenPatients.h"

#include "app/patient/AutoImportLedger.h"
#include "platform/registry/RegKey.h"

#include <string_view>
#include <vector>

namespace {

constexpr const char* kAutoImportKey = "Software\\Corvane\\Beacon\\CurrentVersion\\AutoImport";
constexpr std::size_t kDigestLength = 64;

bool IsState(char state)
{
    return state == AutoImportLedger::kTaken || state == AutoImportLedger::kPassed || state == AutoImportLedger::kDamaged;
}

// Reads the value into `settled`; 0 or the registry's code.
long Read(platform::registry::RegKey& key, std::map<std::string, char>& settled)
{
    std::vector<std::string> texts;
    const LONG read = key.QueryMultiString(TakenPatients::kValueName, texts);
    if (read == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    if (read != ERROR_SUCCESS) return read;
    for (const std::string& text : texts) {
        if (text.size() != 2 + kDigestLength || !IsState(text[0]) || text[1] != ' ') continue;
        const std::string digest = text.substr(2);
        if (digest.find_first_not_of("0123456789abcdef") != std::string::npos) continue;
        settled.emplace(digest, text[0]);
    }
    return ERROR_SUCCESS;
}

} // namespace

long TakenPatients::Load()
{
    settled_.clear();
    added_.clear();
    platform::registry::RegKey key;
    if (const LONG opened = key.Open(HKEY_LOCAL_MACHINE, kAutoImportKey); opened != ERROR_SUCCESS)
        return opened == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : opened;
    return Read(key, settled_);
}

long TakenPatients::Save()
{
    platform::registry::RegKey key;
    if (added_.empty()) {
        // Nothing to add: what other runs settled meanwhile is only read; a
        // value that cannot be read leaves what this run knows.
        std::map<std::string, char> now;
        if (key.Open(HKEY_LOCAL_MACHINE, kAutoImportKey) == ERROR_SUCCESS && Read(key, now) == ERROR_SUCCESS)
            settled_.insert(now.begin(), now.end());
        return ERROR_SUCCESS;
    }
    if (const LONG opened = key.Create(HKEY_LOCAL_MACHINE, kAutoImportKey); opened != ERROR_SUCCESS) return opened;
    // What another run settled since this one read the value stays.
    std::map<std::string, char> now;
    if (const long read = Read(key, now); read != ERROR_SUCCESS) return read;
    for (const auto& [digest, state] : added_) now.try_emplace(digest, state);
    std::vector<std::string> texts;
    texts.reserve(now.size());
    for (const auto& [digest, state] : now) texts.push_back(std::string(1, state) + ' ' + digest);
    const LONG set = key.SetMultiString(kValueName, texts);
    // The hive file is written when the key closes: only then is the record kept.
    const LONG closed = key.Close();
    if (set != ERROR_SUCCESS || closed != ERROR_SUCCESS) return set != ERROR_SUCCESS ? set : closed;
    settled_ = std::move(now);
    added_.clear();
    return ERROR_SUCCESS;
}

char TakenPatients::Find(const std::string& digest) const
{
    const auto found = settled_.find(digest);
    return found == settled_.end() ? 0 : found->second;
}

void TakenPatients::Settle(const std::string& digest, char state)
{
    if (digest.empty() || !IsState(state) || settled_.count(digest)) return;
    settled_.emplace(digest, state);
    added_.emplace(digest, state);
}
