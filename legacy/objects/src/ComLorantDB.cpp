// The gateway's frame: set-up, the shared statement helpers, identifier
// series, the security flag and row counts.
#include "ComLorantDB.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

#include "CountFilter.h"
#include "LegacySettings.h"
#include "LegacyValues.h"
#include "VelUtilities/Registration.h"
#include "platform/com/ComModule.h"
#include "platform/legacydb/EngineCodes.h"
#include "platform/registry/RegKey.h"
#include "platform/sys/UserMessage.h"

namespace JXComObj {

using namespace platform::legacydb;
namespace fs = std::filesystem;

namespace {

// A new folder "LPD<4 hex digits>.TMP" in the temporary folder, made in one
// step so that two processes never share one.
bool MakeTempFolder(std::string& folder)
{
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    if (ec) return false;
    std::random_device seed;
    std::mt19937 random(seed());
    // Masking with 0xFFFF leaves 65536 names, so a clash is possible and another number is tried;
    // the limit of 1000 keeps a crowded folder from holding the loop forever.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char name[16];
        std::snprintf(name, sizeof name, "LPD%04X.TMP", static_cast<unsigned>(random() & 0xFFFF));
        const fs::path candidate = temp / name;
        if (::mkdir(candidate.c_str(), 0700) == 0) {
            folder = candidate.string();
            return true;
        }
        // Only a taken name is a reason to try another; other errors end the search at once.
        if (errno != EEXIST) return false;
    }
    return false;
}

} // namespace

HRESULT CComLorantDB::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 101, registering);
}

void CComLorantDB::FinalRelease()
{
    m_pDatabase.reset();
    m_bOpen = false;
}

HRESULT CComLorantDB::SetDBID(LONG nDBID)
{
    m_lDBID = nDBID;
    char folder[16];
    // The number is padded to at least six digits: 7 gives DB000007, and 1234567 gives DB1234567.
    std::snprintf(folder, sizeof folder, "DB%06ld", static_cast<long>(nDBID));
    m_szDBDir = folder;
    return S_OK;
}

HRESULT CComLorantDB::Init()
{
    // An exception counts as a failed open and reaches the caller as S_FALSE.
    try {
        m_bOpen = OpenDatabase();
    } catch (...) {
        m_bOpen = false;
    }
    // OpenDatabase can fail after the engine was opened, when no private folder could be set; the
    // reset then drops that engine object.
    if (!m_bOpen) m_pDatabase.reset();
    return m_bOpen ? S_OK : S_FALSE;
}

bool CComLorantDB::OpenDatabase()
{
    if (IsOpen()) return true;
    std::string dataPath, privateFolder;
    if (platform::registry::RegGetString(HKEY_LOCAL_MACHINE, kLegacySettingsKey, "DataPath", dataPath) !=
            ERROR_SUCCESS ||
        dataPath.empty()) {
        LogDiagnostic("DB Error: The data folder is not set.");
        return false;
    }
    // Set when the registry gives no usable folder, so that the one chosen instead is written
    // back. A value that is present but empty does not set it: a temporary folder is then used
    // without being stored, unless the engine refuses the first one.
    bool storePrivateFolder = false;
    if (platform::registry::RegGetString(HKEY_LOCAL_MACHINE, kLegacySettingsKey, "PrivateDir", privateFolder) !=
        ERROR_SUCCESS) {
        privateFolder.clear();
        storePrivateFolder = true;
    }
    // "TablePassword" protected the older engine's files; SQLite's have none.

    m_nLastError = LegacyDatabase::Open(dataPath, m_pDatabase);
    if (m_nLastError != kOk) {
        if (m_nLastError == kErrUnknownDatabase)
            LogDiagnostic("DB Error: Unknown database.");
        else
            ReportEngineError();
        return false;
    }

    std::error_code ec;
    if (!privateFolder.empty() && !fs::is_directory(privateFolder, ec)) {
        privateFolder.clear();
        storePrivateFolder = true;
    }
    bool set = false;
    // A stored folder gets the first attempt. When the engine refuses it, the name is cleared and
    // the next attempt makes a new temporary folder. Only a folder the engine has accepted is
    // written to the registry.
    for (int attempt = 0; attempt < 3 && !set; ++attempt) {
        if (privateFolder.empty() && !MakeTempFolder(privateFolder)) break;
        if (m_pDatabase->SetPrivateDirectory(privateFolder) == kOk) {
            if (storePrivateFolder)
                platform::registry::RegPutString(HKEY_LOCAL_MACHINE, kLegacySettingsKey, "PrivateDir", privateFolder);
            set = true;
        } else {
            privateFolder.clear();
            storePrivateFolder = true;
        }
    }
    if (!set) {
        // m_nLastError still holds kOk from the open call here, so this failure needs its own code
        // for the return below to be false.
        m_nLastError = kErrDirectoryBusy;
        ReportEngineError();
    }
    return m_nLastError == kOk;
}

bool CComLorantDB::Record(int result)
{
    // Stored before the report, because ReportEngineError takes the code from m_nLastError.
    m_nLastError = result;
    if (result != kOk) ReportEngineError();
    return result == kOk;
}

void CComLorantDB::ReportEngineError()
{
    std::string text = EngineErrorText(m_nLastError);
    std::string diagnostic = "Lorant DB Error: " + (text.empty() ? std::string("<unknown error>") : text);
    // A failed open can leave no database object, so the pointer is tested before the engine's own
    // message is added.
    if (m_pDatabase && !m_pDatabase->LastMessage().empty()) diagnostic += " (" + m_pDatabase->LastMessage() + ")";
    LogDiagnostic(diagnostic);
}

HRESULT CComLorantDB::RefuseValue(const char* operation, const std::string& what)
{
    LogDiagnostic(std::string(operation) + ": " + what + " is not a valid date or time; nothing was run.");
    return S_FALSE;
}

bool CComLorantDB::ExecuteSql(const std::string& sql, const std::vector<std::string>& tables, const Row& values,
                              long long* changed)
{
    // A closed gateway gives false without a diagnostic and leaves m_nLastError as it was.
    if (!IsOpen()) return false;
    return Record(m_pDatabase->Execute(sql, tables, values, changed));
}

bool CComLorantDB::ExecuteQuery(const std::string& sql, const std::vector<std::string>& tables, const Row& values,
                                std::unique_ptr<Answer>& answer)
{
    if (!IsOpen()) return false;
    return Record(m_pDatabase->Query(sql, tables, values, answer));
}

bool CComLorantDB::QueryValue(const std::string& sql, const std::vector<std::string>& tables, const Row& values,
                              long long& value)
{
    std::unique_ptr<Answer> answer;
    if (!ExecuteQuery(sql, tables, values, answer)) return false;
    Row row;
    // A result other than kOk, not just the end of the rows, gives -1 while the method still
    // returns true, so callers must look at the value as well.
    value = answer->NextRow(row) == kOk ? AsInteger(FieldOf(row, 1)) : -1;
    return true;
}

HRESULT CComLorantDB::GetNextID(char* szFieldName, LONG* plID)
{
    if (!szFieldName || !plID || !IsOpen()) return S_FALSE;
    std::unique_ptr<LiveAnswer> live;
    if (!Record(m_pDatabase->OpenLive("GIDTAB", {"NextID"}, "Name = ?", {TableText(szFieldName)}, live)))
        return S_FALSE;
    Row row;
    if (live->NextRecord(row) != kOk) { // no such series: nothing changed
        LogDiagnostic(std::string("GetNextID: no number series ") + szFieldName + ".");
        return S_FALSE;
    }
    // With 41 stored, the caller gets 41 and 42 is written back. The number reaches *plID only
    // after both the change and the close have succeeded, so a failed call hands out none.
    const std::int64_t next = AsInteger(row[0]);
    // PutField counts fields from 1 and the row counts from 0, so both lines mean NextID.
    live->PutField(1, next + 1);
    if (!Record(live->ModifyRecord()) || !Record(live->Close())) return S_FALSE;
    *plID = static_cast<LONG>(next);
    return S_OK;
}

HRESULT CComLorantDB::TryResetNextID(char* szFieldName, LONG lNextID)
{
    if (!szFieldName || !IsOpen()) return S_FALSE;
    std::unique_ptr<LiveAnswer> live;
    if (!Record(m_pDatabase->OpenLive("GIDTAB", {"NextID"}, "Name = ?", {TableText(szFieldName)}, live)))
        return S_FALSE;
    Row row;
    if (live->NextRecord(row) != kOk) return S_FALSE;
    const std::int64_t next = AsInteger(row[0]);
    // A number can be given back only while it is the last one issued. With 42 stored, 41 sets the
    // series back to 41, while 40 changes nothing, since 41 has gone out after it; both cases can
    // end in S_OK.
    if (lNextID == next - 1) {
        live->PutField(1, next - 1);
        if (!Record(live->ModifyRecord())) return S_FALSE;
    }
    return Record(live->Close()) ? S_OK : S_FALSE;
}

HRESULT CComLorantDB::SecurityFailure(const char* text, LONG* pbSecurity)
{
    // The log takes the text only when it could not be shown to the user.
    if (!platform::sys::ShowUserMessage(text)) LogDiagnostic(text);
    *pbSecurity = 0;
    return S_FALSE;
}

HRESULT CComLorantDB::GetSecurity(LONG* pbSecurity)
{
    if (!pbSecurity) return S_FALSE;
    if (!IsOpen()) return SecurityFailure("Database not open.", pbSecurity);
    std::unique_ptr<Answer> answer;
    // The flag is kept as the NextID of the series Se: a positive number gives 1, while 0 or a
    // negative one gives 0.
    if (!ExecuteQuery("SELECT NextID FROM {0} WHERE Name = 'Se'", {"GIDTAB"}, {}, answer))
        return SecurityFailure("Error Execute live query.", pbSecurity);
    Row row;
    if (answer->NextRow(row) != kOk) return SecurityFailure("No records in table GIDTAB.DB for Security", pbSecurity);
    *pbSecurity = static_cast<std::int32_t>(AsInteger(FieldOf(row, 1))) > 0 ? 1 : 0;
    return S_OK;
}

// Each path returns S_OK, so a failed query, a refused filter or a closed gateway looks the same
// as a table without matching rows.
HRESULT CComLorantDB::GetCount(INT* plCount, char* szTable, char* szFilter)
{
    if (!plCount) return S_OK;
    *plCount = 0;
    if (!szTable || !IsOpen()) return S_OK;
    const std::string table = FolderTable(szTable);
    std::string condition;
    Row values;
    if (szFilter && *szFilter) {
        std::unique_ptr<Answer> shape;
        // LIMIT 0 reads no rows but still brings the column list, which the filter is parsed
        // against.
        if (!ExecuteQuery("SELECT * FROM {0} LIMIT 0", {table}, {}, shape)) return S_OK;
        if (!ParseCountFilter(szFilter, shape->Columns(), condition, values)) {
            LogDiagnostic(std::string("GetCount: filter refused for table ") + szTable + ": " + szFilter);
            return S_OK;
        }
    }
    long long count = 0;
    // The test for a negative count keeps QueryValue's -1 from reaching the caller.
    if (QueryValue("SELECT COUNT(*) FROM {0}" + (condition.empty() ? std::string() : " WHERE " + condition), {table},
                   values, count) &&
        count >= 0)
        *plCount = static_cast<INT>(count);
    return S_OK;
}

} // namespace JXComObj
