// The gateway's shared tables: operators, databases and their operators,
// group templates and patient locks.
#include <cstring>
#include <ctime>

#include "ComLorantDB.h"
#include "LegacySettings.h"
#include "LegacyValues.h"
#include "UserTables.h"
#include "platform/com/Activation.h"
#include "platform/legacydb/EngineCodes.h"
#include "platform/registry/RegKey.h"
#include "platform/sys/Clock.h"

namespace JXComObj {

using namespace platform::legacydb;

namespace {

// The group texts' buffers hold this many bytes, the terminator included.
constexpr std::size_t kGroupTextSize = 256;

// The order matters: GetUserList reads UID as column 1 and Deleted as column 8, and ReadRecord
// fills tagUSERDATA1 from the same rows. Add or move columns only together with those readers.
const char* const kUserColumns = "UID, Title, LastName, FirstName, UserName, PassWd, Admin, Deleted";

// Turns the platform clock's local time into a time_t through mktime, which takes its input as
// local time. LockPatient uses the result as part of a lock's identity.
std::int32_t SecondsSince1970()
{
    const SYSTEMTIME now = platform::sys::GetLocalTime();
    std::tm local{};
    // std::tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    local.tm_year = now.wYear - 1900;
    local.tm_mon = now.wMonth - 1;
    local.tm_mday = now.wDay;
    local.tm_hour = now.wHour;
    local.tm_min = now.wMinute;
    local.tm_sec = now.wSecond;
    // A negative value lets mktime work out whether daylight saving time applies; 0 would shift
    // summer times by the saving.
    local.tm_isdst = -1;
    return static_cast<std::int32_t>(std::mktime(&local));
}

// Builds the name of a numbered registry value: "LockID" with slot 2 gives "LockID2".
std::string SlotValue(const char* name, SHORT slot) { return name + std::to_string(slot); }

} // namespace

// The condition is pasted into the statement, so it must be fixed text with placeholders, and the
// data belongs in values. If several rows match, the one with the lowest rowid wins. With no match
// the result is S_FALSE and pData1 is not written.
HRESULT CComLorantDB::ReadUser(const std::string& condition, const Row& values, tagUSERDATA1* pData1)
{
    if (!pData1) return S_FALSE;
    std::unique_ptr<Answer> answer;
    if (!ExecuteQuery(std::string("SELECT ") + kUserColumns + " FROM {0} WHERE " + condition + " ORDER BY rowid",
                      {"LPUSERS"}, values, answer))
        return S_FALSE;
    Row row;
    if (answer->NextRow(row) != kOk) return S_FALSE;
    ReadRecord(row, UserData1Map(), pData1);
    return S_OK;
}

// Deleted operators are found as well, since their rows stay in the table and the condition does
// not look at Deleted.
HRESULT CComLorantDB::GetUserData1(LONG lID, tagUSERDATA1* pData1)
{
    return ReadUser("UID = ?", {std::int64_t{lID}}, pData1);
}

// DeleteUser clears the stored name, so a deleted operator is no longer found by the name it once
// had.
HRESULT CComLorantDB::GetUserData1ByUserName(char* szUserName, tagUSERDATA1* pData1)
{
    return ReadUser("UserName = ?", {TableText(szUserName)}, pData1);
}

// Reads another set of columns of the same LPUSERS row, the ones StoreUser writes only when the
// UDATA2 flag is set.
HRESULT CComLorantDB::GetUserData2(LONG lID, tagUSERDATA2* pData2)
{
    if (!pData2) return S_FALSE;
    std::unique_ptr<Answer> answer;
    if (!ExecuteQuery("SELECT " + SelectList(UserData2Map()) + " FROM {0} WHERE UID = ? ORDER BY rowid", {"LPUSERS"},
                      {std::int64_t{lID}}, answer))
        return S_FALSE;
    Row row;
    if (answer->NextRow(row) != kOk) return S_FALSE;
    ReadRecord(row, UserData2Map(), pData2);
    return S_OK;
}

// On success the caller owns the array and must release it with CoTaskMemFree. Both outputs are
// cleared first, so a failed query or allocation leaves a null list and a count of 0; a table with
// no operators to show gives the same with S_OK.
HRESULT CComLorantDB::GetUserList(tagUSERDATA1** pUserList, LONG* lCount)
{
    if (!pUserList || !lCount) return S_FALSE;
    *lCount = 0;
    *pUserList = nullptr;
    std::unique_ptr<Answer> answer;
    if (!ExecuteQuery(std::string("SELECT ") + kUserColumns + " FROM {0} ORDER BY rowid", {"LPUSERS"}, {}, answer))
        return S_FALSE;
    // Reserved (ID 0 and 1) and deleted operators are left out; the list
    // holds exactly the operators kept.
    std::vector<Row> kept;
    Row row;
    // An operator with UID 1 is skipped, one with UID 2 and Deleted 0 is kept, and the same one
    // with Deleted 1 is skipped. Rows are collected first because the array's size is known only
    // after filtering.
    while (answer->NextRow(row) == kOk)
        if (AsInteger(FieldOf(row, 1)) > 1 && AsInteger(FieldOf(row, 8)) == 0) kept.push_back(row);
    if (kept.empty()) return S_OK;
    auto* list = static_cast<tagUSERDATA1*>(CoTaskMemAlloc(kept.size() * sizeof(tagUSERDATA1)));
    if (!list) return S_FALSE;
    // CoTaskMemAlloc does not clear its memory, so any field ReadRecord leaves alone would
    // otherwise hold random bytes.
    std::memset(list, 0, kept.size() * sizeof(tagUSERDATA1));
    for (std::size_t i = 0; i < kept.size(); ++i) ReadRecord(kept[i], UserData1Map(), &list[i]);
    *pUserList = list;
    *lCount = static_cast<LONG>(kept.size());
    return S_OK;
}

// The row is marked, not removed, so its UID still leads to the operator's title and names.
// Clearing UserName also frees that name for UserNameExists.
HRESULT CComLorantDB::DeleteUser(LONG lID)
{
    return ExecuteSql("UPDATE {0} SET Deleted = 1, UserName = '', PassWd = '' WHERE UID = ?", {"LPUSERS"},
                      {std::int64_t{lID}})
               ? S_OK
               : S_FALSE;
}

// Works in two steps: the INSERT creates the row with the basic columns, then StoreUser updates
// that row and adds the address if the object has one. A failure in the second step returns
// S_FALSE although the INSERT has already run.
HRESULT CComLorantDB::InsertUser(IUser** pIUser)
{
    if (!pIUser || !*pIUser || !IsOpen()) return S_FALSE;
    tagUSERDATA1* data = nullptr;
    if ((*pIUser)->GetUserData1(&data) != S_OK || !data) return S_FALSE;
    if (!ExecuteSql("INSERT INTO {0} (UID, Title, LastName, FirstName, UserName, PassWd, Admin) VALUES (?, ?, ?, ?, ?, ?, ?)",
                    {"LPUSERS"},
                    {std::int64_t{data->m_lID}, TableText(data->m_szTitle), TableText(data->m_szLastName),
                     TableText(data->m_szFirstName), TableText(data->m_szUserName), TableText(data->m_szPassWord),
                     std::int64_t{data->m_bAdminKZ}}))
        return S_FALSE;
    return StoreUser(pIUser);
}

// Builds one UPDATE from up to two records. The bound values must line up with the placeholders:
// basic fields without the UID, then the address fields if present, and the UID last.
HRESULT CComLorantDB::StoreUser(IUser** pIUser)
{
    if (!pIUser || !*pIUser || !IsOpen()) return S_FALSE;
    IUser* user = *pIUser;
    tagUSERDATA1* data = nullptr;
    if (user->GetUserData1(&data) != S_OK || !data) return S_FALSE;
    Row values;
    std::string bad;
    RecordValues(data, UserData1Map(), values, bad);
    // The UID is the first value and names the row, so it is dropped here to match SetList, which
    // is told to start at field 1.
    values.erase(values.begin());
    std::string sql = "UPDATE {0} SET " + SetList(UserData1Map(), 1);
    // Address columns are written only for an object that loaded its address.
    USHORT flags = 0;
    user->GetFlags(&flags);
    if (flags & UDATA2) {
        tagUSERDATA2* address = nullptr;
        if (user->GetUserData2(&address) == S_OK && address) {
            Row more;
            RecordValues(address, UserData2Map(), more, bad);
            // The address values and the address columns are appended together and from the same
            // map; adding one without the other would shift the values that follow.
            values.insert(values.end(), more.begin(), more.end());
            sql += ", " + SetList(UserData2Map());
        }
    }
    // Belongs to the WHERE clause, the last placeholder, and so must be pushed after the optional
    // address values.
    values.push_back(std::int64_t{data->m_lID});
    return ExecuteSql(sql + " WHERE UID = ?", {"LPUSERS"}, values) ? S_OK : S_FALSE;
}

// Both sides go through FOLD, so spellings that it maps to the same text count as equal. Excluding
// lID keeps an operator who is being edited from matching their own row.
HRESULT CComLorantDB::UserWithSameNameExists(LONG lID, char* szLast, char* szFirst, LONG* bExists)
{
    return ExistsAnswer("SELECT COUNT(*) FROM {0} WHERE FOLD(LastName) = FOLD(?) AND FOLD(FirstName) = FOLD(?)"
                        " AND UID <> ?",
                        {"LPUSERS"}, {TableText(szLast), TableText(szFirst), std::int64_t{lID}}, bExists);
}

// Compares the name without FOLD, unlike the check of first and last names, and leaves out the
// operator lID itself.
HRESULT CComLorantDB::UserNameExists(LONG lID, char* szUserName, LONG* bExists)
{
    return ExistsAnswer("SELECT COUNT(*) FROM {0} WHERE UserName = ? AND UID <> ?", {"LPUSERS"},
                        {TableText(szUserName), std::int64_t{lID}}, bExists);
}

// Tests for the row alone, so a deleted operator still counts as existing. On S_FALSE *pbExists is
// not written.
HRESULT CComLorantDB::UserExists(LONG lUID, LONG* pbExists)
{
    std::unique_ptr<Answer> answer;
    if (!pbExists || !ExecuteQuery("SELECT UID FROM {0} WHERE UID = ?", {"LPUSERS"}, {std::int64_t{lUID}}, answer))
        return S_FALSE;
    *pbExists = answer->RecordCount() > 0 ? 1 : 0;
    return S_OK;
}

// The counterpart of ReadUser for the DATABASE table, with the same rules: fixed condition text,
// bound values, first row by rowid, and S_FALSE without a match.
HRESULT CComLorantDB::ReadDatabase(const std::string& condition, const Row& values, tagDATABASE* pDatabase)
{
    if (!pDatabase) return S_FALSE;
    std::unique_ptr<Answer> answer;
    if (!ExecuteQuery("SELECT " + SelectList(DatabaseMap()) + " FROM {0} WHERE " + condition + " ORDER BY rowid",
                      {"DATABASE"}, values, answer))
        return S_FALSE;
    Row row;
    if (answer->NextRow(row) != kOk) return S_FALSE;
    ReadRecord(row, DatabaseMap(), pDatabase);
    return S_OK;
}

// The caller releases the array with CoTaskMemFree. An empty table gives S_OK with a null list and
// a count of 0.
HRESULT CComLorantDB::GetDatabaseList(tagDATABASE** pDatabaseList, LONG* lCount)
{
    if (!pDatabaseList || !lCount) return S_FALSE;
    *lCount = 0;
    *pDatabaseList = nullptr;
    std::unique_ptr<Answer> answer;
    if (!ExecuteQuery("SELECT " + SelectList(DatabaseMap()) + " FROM {0} ORDER BY rowid", {"DATABASE"}, {}, answer))
        return S_FALSE;
    const std::size_t n = answer->RecordCount();
    if (n == 0) return S_OK;
    auto* list = static_cast<tagDATABASE*>(CoTaskMemAlloc(n * sizeof(tagDATABASE)));
    if (!list) return S_FALSE;
    std::memset(list, 0, n * sizeof(tagDATABASE));
    Row row;
    // The array has room for the n records counted above and the loop has no bound of its own, so
    // it relies on NextRow delivering no more rows than RecordCount reported.
    for (std::size_t i = 0; answer->NextRow(row) == kOk; ++i) ReadRecord(row, DatabaseMap(), &list[i]);
    *pDatabaseList = list;
    *lCount = static_cast<LONG>(n);
    return S_OK;
}

HRESULT CComLorantDB::GetDatabase(LONG lID, tagDATABASE* pDatabase)
{
    return ReadDatabase("DBID = ?", {std::int64_t{lID}}, pDatabase);
}

HRESULT CComLorantDB::GetDatabaseByName(char* szName, tagDATABASE* pDatabase)
{
    return ReadDatabase("KurzText = ?", {TableText(szName)}, pDatabase);
}

// S_OK does not tell whether a row was deleted. The operators assigned in USEDB are not touched;
// DeleteUseDB removes those.
HRESULT CComLorantDB::DeleteDatabase(LONG lID)
{
    ExecuteSql("DELETE FROM {0} WHERE DBID = ?", {"DATABASE"}, {std::int64_t{lID}});
    return S_OK;
}

HRESULT CComLorantDB::InsertDatabase(tagDATABASE* pDatabase)
{
    if (!pDatabase) return S_FALSE;
    Row values;
    std::string bad;
    RecordValues(pDatabase, DatabaseMap(), values, bad);
    // Column list, placeholders and values all come from DatabaseMap, so a field added to the map
    // reaches all three in the same order.
    return ExecuteSql("INSERT INTO {0} (" + SelectList(DatabaseMap()) + ") VALUES (" + Places(values.size()) + ")",
                      {"DATABASE"}, values)
               ? S_OK
               : S_FALSE;
}

HRESULT CComLorantDB::InsertUseDB(LONG lDBID, LONG lUID)
{
    return ExecuteSql("INSERT INTO {0} (DBID, UID) VALUES (?, ?)", {"USEDB"}, {std::int64_t{lDBID}, std::int64_t{lUID}})
               ? S_OK
               : S_FALSE;
}

// Removes the assignments of every operator to this database, not of a single one.
HRESULT CComLorantDB::DeleteUseDB(LONG lDBID)
{
    ExecuteSql("DELETE FROM {0} WHERE DBID = ?", {"USEDB"}, {std::int64_t{lDBID}});
    return S_OK;
}

HRESULT CComLorantDB::UseDBEntryExists(LONG lDBID, LONG lUID, LONG* bExists)
{
    return ExistsAnswer("SELECT COUNT(*) FROM {0} WHERE DBID = ? AND UID = ?", {"USEDB"},
                        {std::int64_t{lDBID}, std::int64_t{lUID}}, bExists);
}

// Both arguments point to buffers the caller has already allocated, each with room for
// kGroupTextSize bytes; nothing is allocated here. The buffers are written only when the group
// exists and both texts fit.
HRESULT CComLorantDB::GetGroup(char** pText, char** pTempl, ULONG dwID)
{
    if (!pText || !*pText || !pTempl || !*pTempl) return S_FALSE;
    std::unique_ptr<Answer> answer;
    if (!ExecuteQuery("SELECT Report, DocTemplate FROM {0} WHERE ID = ? ORDER BY rowid", {"GROUPREP"},
                      {std::int64_t{dwID}}, answer))
        return S_FALSE;
    Row row;
    if (answer->NextRow(row) != kOk) return S_FALSE;
    // One byte more than the caller's buffers, so that a text that is too long can be recognised:
    // 255 characters pass the test below, while 256 still fit here with their terminator, give a
    // length of 256 and are refused.
    char report[kGroupTextSize + 1], templ[kGroupTextSize + 1];
    PutRecordText(report, sizeof report, AsText(FieldOf(row, 1)), "Report");
    PutRecordText(templ, sizeof templ, AsText(FieldOf(row, 2)), "DocTemplate");
    // A text that does not fit the caller's buffer fails whole.
    if (std::strlen(report) >= kGroupTextSize || std::strlen(templ) >= kGroupTextSize) {
        LogDiagnostic("GetGroup: a text of group " + std::to_string(dwID) + " is longer than its buffer.");
        return S_FALSE;
    }
    // Copied only after both lengths have been checked, so the caller gets both texts or neither,
    // and each copy with its terminator takes at most 256 bytes.
    std::strcpy(*pText, report);
    std::strcpy(*pTempl, templ);
    return S_OK;
}

HRESULT CComLorantDB::InsertGroup(char** pText, char** pTempl, ULONG dwID)
{
    if (!pText || !pTempl) return S_FALSE;
    return ExecuteSql("INSERT INTO {0} (ID, Report, DocTemplate) VALUES (?, ?, ?)", {"GROUPREP"},
                      {std::int64_t{dwID}, TableText(*pText), TableText(*pTempl)})
               ? S_OK
               : S_FALSE;
}

// An UPDATE creates no row, so a new group has to go through InsertGroup first.
HRESULT CComLorantDB::StoreGroup(char** pText, char** pTempl, ULONG dwID)
{
    if (!pText || !pTempl) return S_FALSE;
    return ExecuteSql("UPDATE {0} SET Report = ?, DocTemplate = ? WHERE ID = ?", {"GROUPREP"},
                      {TableText(*pText), TableText(*pTempl), std::int64_t{dwID}})
               ? S_OK
               : S_FALSE;
}

// Stamps the caller's record before inserting it, because patient, user and stamp together are
// what UnlockPatient later uses to find the row. The caller must therefore keep the record
// unchanged until then. If the insert fails, the registry is not touched.
HRESULT CComLorantDB::LockPatient(tagLOCKINFO* pLockInfo)
{
    if (!pLockInfo) return S_FALSE;
    pLockInfo->m_lTimeStmp = SecondsSince1970();
    if (!ExecuteSql("INSERT INTO {0} (ID, UserID, Timestmp) VALUES (?, ?, ?)", {"LOCKS"},
                    {std::int64_t{pLockInfo->m_lPatientID}, std::int64_t{pLockInfo->m_lUserID},
                     std::int64_t{pLockInfo->m_lTimeStmp}}))
        return S_FALSE;
    // Slot 0 means that no copy is kept in the registry. Slot 1 writes LockID1 and LockTimeStamp1,
    // from which UnlockPatient can release the lock without a record.
    if (pLockInfo->m_sLockNo != 0) {
        using platform::registry::RegPutDword;
        RegPutDword(HKEY_LOCAL_MACHINE, kLegacySettingsKey, SlotValue("LockID", pLockInfo->m_sLockNo),
                    static_cast<DWORD>(pLockInfo->m_lPatientID));
        RegPutDword(HKEY_LOCAL_MACHINE, kLegacySettingsKey, SlotValue("LockTimeStamp", pLockInfo->m_sLockNo),
                    static_cast<DWORD>(pLockInfo->m_lTimeStmp));
    }
    return S_OK;
}

// Releases the one lock described by pLockInfo or, when that is null, the locks noted in the
// registry for slots 1 and 2.
HRESULT CComLorantDB::UnlockPatient(tagLOCKINFO* pLockInfo)
{
    using platform::registry::RegGetDword;
    std::vector<SHORT> slots;
    if (pLockInfo)
        slots.push_back(pLockInfo->m_sLockNo);
    else
        slots = {1, 2};
    for (SHORT slot : slots) {
        // A patient of -1 stands for no lock, so a slot whose LockID cannot be read causes no
        // delete.
        std::int64_t patient = -1, user = 0, stamp = 0;
        if (pLockInfo) {
            patient = pLockInfo->m_lPatientID;
            user = pLockInfo->m_lUserID;
            stamp = pLockInfo->m_lTimeStmp;
            // Marks the caller's record as released once its values are copied; a second call with
            // the same record then runs no delete.
            pLockInfo->m_lPatientID = -1;
        } else {
            DWORD value = 0;
            // The cast to a signed number turns the stored 0xFFFFFFFF back into -1, the mark
            // written below for a slot that is free.
            if (RegGetDword(HKEY_LOCAL_MACHINE, kLegacySettingsKey, SlotValue("LockID", slot), value) == ERROR_SUCCESS)
                patient = static_cast<std::int32_t>(value);
            // The slots hold no user of their own, so the operator in LastUser is taken for both.
            if (RegGetDword(HKEY_LOCAL_MACHINE, kLegacySettingsKey, "LastUser", value) == ERROR_SUCCESS)
                user = static_cast<std::int32_t>(value);
            if (RegGetDword(HKEY_LOCAL_MACHINE, kLegacySettingsKey, SlotValue("LockTimeStamp", slot), value) ==
                ERROR_SUCCESS)
                stamp = static_cast<std::int32_t>(value);
        }
        // Slot 0 has no registry values to reset. For the others the mark is written before the
        // row is deleted, after the old values have been read.
        if (!pLockInfo || slot != 0)
            platform::registry::RegPutDword(HKEY_LOCAL_MACHINE, kLegacySettingsKey, SlotValue("LockID", slot),
                                            static_cast<DWORD>(-1));
        // All three columns must match, so a lock of another user or with another stamp stays. A
        // failed delete ends the loop, and slot 2 is then not handled if slot 1 failed.
        if (patient != -1 && !ExecuteSql("DELETE FROM {0} WHERE ID = ? AND UserID = ? AND Timestmp = ?", {"LOCKS"},
                                          {patient, user, stamp}))
            return S_FALSE;
    }
    return S_OK;
}

} // namespace JXComObj
