// The gateway's patient operations: the six patient tables, patient lists
// and look-ups, inserting, storing and deleting patients, numbered references.
#include <charconv>
#include <cstring>

#include "ComLorantDB.h"
#include "LegacyValues.h"
#include "PatientTables.h"
#include "platform/com/Activation.h"
#include "platform/legacydb/EngineCodes.h"

namespace JXComObj {

using namespace platform::legacydb;

namespace {

// Factor between the two glucose units: a limit of 5 mmol/L is kept as 5 * 18.02 = 90.1 mg/dL.
// Reading divides by the same constant that writing multiplies with; the two must stay the same or
// limits would drift with each load and save.
constexpr float kMgdlPerMmol = 18.02f;

// A record of patient object `patient` for detail table `index` (0 ADDRESS ... 4 TARGET).
void* DetailRecord(IPatient* patient, std::size_t index)
{
    // The index must follow the order of PatientDetailTables, because the record returned here is
    // read through the field map at the same position. The result is untyped, so a mismatch would
    // not be noticed by the compiler. The record stays with the patient object, and null means
    // that the object gave none.
    switch (index) {
    case 0: { tagPATIENTDATA2* r = nullptr; patient->GetPatientData2(&r); return r; }
    case 1: { tagPATIENTDATA3* r = nullptr; patient->GetPatientData3(&r); return r; }
    case 2: { tagPATIENTDATA4* r = nullptr; patient->GetPatientData4(&r); return r; }
    case 3: { tagPATIENTDATA5* r = nullptr; patient->GetPatientData5(&r); return r; }
    default: { tagPATIENTDATA6* r = nullptr; patient->GetPatientData6(&r); return r; }
    }
}

// Limits of the first record as the table keeps them (mg/dL).
tagPATIENTDATA1 StoredPatient(const tagPATIENTDATA1& data, LONG lFlags)
{
    // The conversion works on a copy, so the patient object keeps its limits in the unit the
    // caller uses.
    tagPATIENTDATA1 stored = data;
    if (lFlags & mmol) {
        stored.m_fLow = data.m_fLow * kMgdlPerMmol;
        stored.m_fHigh = data.m_fHigh * kMgdlPerMmol;
        stored.m_fHypo = data.m_fHypo * kMgdlPerMmol;
    }
    return stored;
}

// Names every table that a patient write may touch, for BeginTransaction. Shared tables go by
// their plain name, the others by the name FolderTable gives them.
std::vector<std::string> AllPatientTables(const CComLorantDB& gateway)
{
    std::vector<std::string> tables{gateway.FolderTable("PATIENT")};
    for (const PatientTable& t : PatientDetailTables())
        tables.push_back(t.shared ? std::string(t.name) : gateway.FolderTable(t.name));
    return tables;
}

} // namespace

// Common reader for the six patient records. The map must describe the type behind the record
// pointer, since nothing checks the two against each other. A null record, a failed query and a
// patient without a row all give S_FALSE, and the record is then left as it was.
HRESULT CComLorantDB::ReadPatientRecord(const char* table, bool shared, const std::vector<FieldMap>& map, LONG lID,
                                        void* record, bool)
{
    if (!record) return S_FALSE;
    std::unique_ptr<Answer> answer;
    const std::string name = shared ? std::string(table) : FolderTable(table);
    if (!ExecuteQuery("SELECT " + SelectList(map) + " FROM {0} WHERE ID = ?", {name}, {std::int64_t{lID}}, answer))
        return S_FALSE;
    Row row;
    if (answer->NextRow(row) != kOk) return S_FALSE;
    ReadRecord(row, map, record);
    return S_OK;
}

HRESULT CComLorantDB::GetPatientData1(LONG lID, tagPATIENTDATA1* pData1, LONG lFlags)
{
    // A null pData1 is turned away in here, so the divisions below always have a record to work
    // on.
    if (ReadPatientRecord("PATIENT", false, PatientData1Map(), lID, pData1, true) != S_OK) return S_FALSE;
    // The reverse of StoredPatient: a stored 90.1 becomes 5 again when the caller asks for mmol.
    if (lFlags & mmol) {
        pData1->m_fLow /= kMgdlPerMmol;
        pData1->m_fHigh /= kMgdlPerMmol;
        pData1->m_fHypo /= kMgdlPerMmol;
    }
    return S_OK;
}

HRESULT CComLorantDB::GetPatientData2(LONG lID, tagPATIENTDATA2* pData2)
{
    return ReadPatientRecord("ADDRESS", false, PatientData2Map(), lID, pData2, false);
}

HRESULT CComLorantDB::GetPatientData3(LONG lID, tagPATIENTDATA3* pData3)
{
    return ReadPatientRecord("DEVICE", false, PatientData3Map(), lID, pData3, false);
}

HRESULT CComLorantDB::GetPatientData4(LONG lID, tagPATIENTDATA4* pData4)
{
    return ReadPatientRecord("INSURANC", false, PatientData4Map(), lID, pData4, false);
}

HRESULT CComLorantDB::GetPatientData5(LONG lID, tagPATIENTDATA5* pData5)
{
    // MEALCLAS is the one table here read as shared, so its name is used without FolderTable.
    return ReadPatientRecord("MEALCLAS", true, PatientData5Map(), lID, pData5, false);
}

HRESULT CComLorantDB::GetPatientData6(LONG lID, tagPATIENTDATA6* pData6)
{
    return ReadPatientRecord("TARGET", false, PatientData6Map(), lID, pData6, false);
}

// Returns one task-allocator array that the caller has to free with CoTaskMemFree, and its length
// in lCount. The filters are optional and combine with AND; an order number other than 1, 2 or 3
// gives the order of the rows in the table.
HRESULT CComLorantDB::GetPatientList(tagPATIENTDATALIST** pPatientList, LONG* lCount, char* szPID, char* szLastName,
                                     LONG lGroup, INT nOrderBy)
{
    if (!pPatientList || !lCount) return S_FALSE;
    *lCount = 0;
    INT rows = 0;
    GetCount(&rows, const_cast<char*>("PATIENT"), nullptr);
    if (rows == 0) return S_OK;

    // Beginnings compare by Unicode case folding; what the user typed
    // (% and _ included) matches itself.
    auto prefix = [](const char* text) {
        std::string t = text ? TableText(text) : std::string();
        // Leading blanks are dropped, and a text of blanks only becomes empty, which means no
        // filter. Trailing blanks stay and take part in the comparison.
        t.erase(0, t.find_first_not_of(' ') == std::string::npos ? t.size() : t.find_first_not_of(' '));
        return t;
    };
    std::vector<std::string> conditions;
    Row values;
    if (const std::string pid = prefix(szPID); !pid.empty()) {
        // instr gives the position of the first match counted from 1, so 1 means that the column
        // begins with the text. LIKE would treat % and _ as wildcards.
        conditions.push_back("instr(FOLD(PID), FOLD(?)) = 1");
        values.push_back(pid);
    }
    if (const std::string last = prefix(szLastName); !last.empty()) {
        conditions.push_back("instr(FOLD(LastName), FOLD(?)) = 1");
        values.push_back(last);
    }
    // Group 0 stands for all groups.
    if (lGroup != 0) {
        conditions.push_back("GroupCID = ?");
        values.push_back(std::int64_t{lGroup});
    }
    std::string sql = "SELECT ID, PID, DOB, LastName, FirstName, GroupCID FROM {0}";
    // The first condition gets WHERE, the later ones AND. With a last name and a group but no PID
    // this gives WHERE instr(...) = 1 AND GroupCID = ?. Each condition was added together with its
    // value, so the question marks and the values keep the same order.
    for (std::size_t i = 0; i < conditions.size(); ++i) sql += (i ? " AND " : " WHERE ") + conditions[i];
    // The rowid settles ties, so patients with the same name, PID or group come in the same order
    // each time.
    if (nOrderBy == 1) sql += " ORDER BY LastName, rowid";
    else if (nOrderBy == 2) sql += " ORDER BY PID, rowid";
    else if (nOrderBy == 3) sql += " ORDER BY GroupCID, rowid";
    else sql += " ORDER BY rowid";

    std::unique_ptr<Answer> answer;
    if (!ExecuteQuery(sql, {FolderTable("PATIENT")}, values, answer)) return S_FALSE;
    const std::size_t n = answer->RecordCount();
    if (n == 0) {
        *pPatientList = nullptr;
        return S_OK;
    }
    // The array is sized by the record count of the answer, and the loop below fills one element
    // for each row.
    auto* list = static_cast<tagPATIENTDATALIST*>(CoTaskMemAlloc(n * sizeof(tagPATIENTDATALIST)));
    if (!list) return S_FALSE;
    // Zeroing leaves no random bytes behind the shorter texts.
    std::memset(list, 0, n * sizeof(tagPATIENTDATALIST));
    *pPatientList = list;
    Row row;
    for (std::size_t i = 0; answer->NextRow(row) == kOk; ++i) {
        tagPATIENTDATALIST& e = list[i];
        e.m_lID = static_cast<std::int32_t>(AsInteger(FieldOf(row, 1)));
        // A blank field is written as an empty text and does not go through AsText.
        PutRecordText(e.m_szPID, IsBlank(FieldOf(row, 2)) ? "" : AsText(FieldOf(row, 2)), "PID");
        PutRecordDate(e.m_szDOB, FieldOf(row, 3));
        PutRecordText(e.m_szLastName, IsBlank(FieldOf(row, 4)) ? "" : AsText(FieldOf(row, 4)), "LastName");
        PutRecordText(e.m_szFirstName, IsBlank(FieldOf(row, 5)) ? "" : AsText(FieldOf(row, 5)), "FirstName");
        e.m_lGroup = static_cast<std::int32_t>(AsInteger(FieldOf(row, 6)));
        ++*lCount;
    }
    return S_OK;
}

HRESULT CComLorantDB::PatientExists(LONG PatientID, LONG* bExists)
{
    std::unique_ptr<Answer> answer;
    if (!bExists ||
        !ExecuteQuery("SELECT ID FROM {0} WHERE ID = ?", {FolderTable("PATIENT")}, {std::int64_t{PatientID}}, answer))
        return S_FALSE;
    *bExists = answer->RecordCount() > 0 ? 1 : 0;
    return S_OK;
}

// Common end of the look-ups that count rows. The result is S_OK in every case, so the answer lies
// in *bExists alone, and a query that fails answers 0 like one that finds nothing. With a null
// bExists no query is run.
HRESULT CComLorantDB::ExistsAnswer(const std::string& sql, const std::vector<std::string>& tables, const Row& values,
                                   LONG* bExists)
{
    long long count = 0;
    if (bExists) *bExists = QueryValue(sql, tables, values, count) && count > 0 ? 1 : 0;
    return S_OK;
}

HRESULT CComLorantDB::DIDExistsForSamePatient(LONG lDID, SHORT sNr, LONG lID, LONG* bExists)
{
    // Picks the two slots other than sNr: for slot 2 the query looks at DID1 and DID3. Slot sNr
    // itself is left out, as the meter may well be in the place it is being entered for.
    int a = sNr, b = sNr;
    if (sNr == 1) a = 2, b = 3;
    else if (sNr == 2) a = 1, b = 3;
    else if (sNr == 3) a = 1, b = 2;
    // A number outside 1 to 3 leaves a and b equal to sNr and ends here. The check must come
    // before the SQL is built, because a and b become part of the column names.
    if (a < 1 || a > 3 || b < 1 || b > 3) {
        if (bExists) *bExists = 0; // no such meter slot
        return S_OK;
    }
    const std::string sql = "SELECT COUNT(*) FROM {0} WHERE ( DID" + std::to_string(a) + " = ? OR DID" +
                            std::to_string(b) + " = ? ) AND ID = ?";
    return ExistsAnswer(sql, {FolderTable("DEVICE")}, {std::int64_t{lDID}, std::int64_t{lDID}, std::int64_t{lID}},
                        bExists);
}

HRESULT CComLorantDB::DIDExistsForDifferentPatient(LONG lDID, LONG lID, LONG* bExists)
{
    // The numbered parameter ?1 serves all three comparisons, so the meter's identifier is bound
    // only once.
    return ExistsAnswer("SELECT COUNT(*) FROM {0} WHERE ( DID1 = ?1 OR DID2 = ?1 OR DID3 = ?1 ) AND ID <> ?2",
                        {FolderTable("DEVICE")}, {std::int64_t{lDID}, std::int64_t{lID}}, bExists);
}

HRESULT CComLorantDB::PIDExistsForDifferentPatient(char* szPID, LONG lID, LONG* bExists)
{
    return ExistsAnswer("SELECT COUNT(*) FROM {0} WHERE PID = ? AND ID <> ?", {FolderTable("PATIENT")},
                        {TableText(szPID), std::int64_t{lID}}, bExists);
}

HRESULT CComLorantDB::PatientWithSameNameExists(LONG lID, char* szFamily, char* szGiven, char* szDoB, LONG* bExists)
{
    FieldValue dob;
    // A date that cannot be read answers 0 and is reported, but the call itself still returns
    // S_OK.
    if (!DateValue(szDoB, dob)) {
        if (bExists) *bExists = 0;
        RefuseValue("PatientWithSameNameExists", "the date of birth");
        return S_OK;
    }
    // Names compare without regard to case, and DOB IS ? makes two patients without a date of
    // birth count as equal on that point. The patient lID is left out, so that a record being
    // edited does not find itself.
    return ExistsAnswer("SELECT COUNT(*) FROM {0} WHERE FOLD(LastName) = FOLD(?) AND FOLD(FirstName) = FOLD(?)"
                        " AND DOB IS ? AND ID <> ?",
                        {FolderTable("PATIENT")}, {TableText(szFamily), TableText(szGiven), dob, std::int64_t{lID}},
                        bExists);
}

HRESULT CComLorantDB::GetPatientIDForName(char* szLastName, char* szFirstName, char* szDoB, LONG* plID, LONG* plNum)
{
    if (!plID || !plNum) return S_FALSE;
    // Unlike PatientWithSameNameExists, the names are compared without FOLD here.
    std::string sql = "SELECT ID FROM {0} WHERE LastName = ? AND FirstName = ?";
    Row values{TableText(szLastName), TableText(szFirstName)};
    // Without a date of birth the names alone decide. The condition is added only for a text that
    // is not empty.
    if (szDoB && *szDoB) {
        FieldValue dob;
        if (!DateValue(szDoB, dob)) return RefuseValue("GetPatientIDForName", "the date of birth");
        sql += " AND DOB = ?";
        values.push_back(dob);
    }
    std::unique_ptr<Answer> answer;
    // LIMIT 1 takes the earliest row, so *plNum is 0 or 1 and does not tell how many patients
    // share the name.
    if (!ExecuteQuery(sql + " ORDER BY rowid LIMIT 1", {FolderTable("PATIENT")}, values, answer)) return S_FALSE;
    Row row;
    // No match is a normal result: the call returns S_OK with both outputs 0.
    const bool found = answer->NextRow(row) == kOk;
    *plNum = found ? 1 : 0;
    *plID = found ? static_cast<LONG>(AsInteger(FieldOf(row, 1))) : 0;
    return S_OK;
}

HRESULT CComLorantDB::GetPatientIDForDID(char* szDID, LONG* plID)
{
    if (!szDID || !plID) return S_FALSE;
    // The device identifier is a number; a text that is not one matches no meter.
    std::string text(szDID);
    // Blanks on both sides are removed. For a text of blanks only, find_last_not_of returns npos
    // below, and npos + 1 wraps to 0, so that the erase is valid on the empty string.
    text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    std::int64_t did = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), did);
    // The number must use up the whole text: " 123 " gives 123, while "12a" stops at the a and is
    // refused. A number too large for 64 bits is refused through ec.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return S_FALSE;
    std::unique_ptr<Answer> answer;
    if (!ExecuteQuery("SELECT ID FROM {0} WHERE DID1 = ?1 OR DID2 = ?1 OR DID3 = ?1 ORDER BY rowid",
                      {FolderTable("DEVICE")}, {did}, answer))
        return S_FALSE;
    Row row;
    // When no patient has the meter, *plID keeps its old value, so callers must look at the result
    // first. With several patients the earliest row wins.
    if (answer->NextRow(row) != kOk) return S_FALSE;
    *plID = static_cast<LONG>(AsInteger(FieldOf(row, 1)));
    return S_OK;
}

HRESULT CComLorantDB::GetPatientIDForPID(char* szPID, LONG* plID)
{
    if (!szPID || !plID) return S_FALSE;
    std::unique_ptr<Answer> answer;
    if (!ExecuteQuery("SELECT ID FROM {0} WHERE PID = ? ORDER BY rowid", {FolderTable("PATIENT")}, {TableText(szPID)},
                      answer))
        return S_FALSE;
    Row row;
    // As for the meter look-up, no match gives S_FALSE and leaves *plID alone.
    if (answer->NextRow(row) != kOk) return S_FALSE;
    *plID = static_cast<LONG>(AsInteger(FieldOf(row, 1)));
    return S_OK;
}

// Adds the patient's row to one detail table. InsertPatient and StorePatient call it inside their
// transaction; a false result makes them roll back.
bool CComLorantDB::InsertDetailRow(IPatient* patient, std::size_t index, LONG id)
{
    const PatientTable& table = PatientDetailTables()[index];
    Row values;
    std::string bad;
    const void* record = DetailRecord(patient, index);
    if (!record || !RecordValues(record, table.map, values, bad)) {
        RefuseValue("InsertPatient", std::string(table.name) + "." + bad);
        return false;
    }
    // The detail maps do not contain the ID, so it is put in front, matching the column list of
    // the statement.
    values.insert(values.begin(), std::int64_t{id});
    const std::string sql = "INSERT INTO {0} (ID, " + SelectList(table.map) + ") VALUES (" +
                            Places(values.size()) + ")";
    return ExecuteSql(sql, {table.shared ? std::string(table.name) : FolderTable(table.name)}, values);
}

// Common start of InsertPatient and StorePatient. On true a transaction is open, and the caller
// must finish it with EndPatientWrite on every path; on false nothing is open and nothing may be
// finished. The values come back in the column order of PatientData1Map, with the limits already
// in mg/dL.
bool CComLorantDB::BeginPatientWrite(IPatient** pIPatient, LONG lFlags, const char* operation, IPatient*& patient,
                                     LONG& id, Row& values)
{
    if (!pIPatient || !*pIPatient || !IsOpen()) return false;
    patient = *pIPatient;
    tagPATIENTDATA1* data1 = nullptr;
    if (patient->GetPatientData1(&data1) != S_OK || !data1) return false;
    // Works on the converted copy; the object's own first record stays unchanged.
    const tagPATIENTDATA1 stored = StoredPatient(*data1, lFlags);
    std::string bad;
    // The values are checked before the transaction begins, so a refused record needs no rollback.
    if (!RecordValues(&stored, PatientData1Map(), values, bad)) {
        RefuseValue(operation, bad);
        return false;
    }
    id = stored.m_lID;
    // One transaction: a patient is written whole or not at all.
    return Record(m_pDatabase->BeginTransaction(AllPatientTables(*this)));
}

// Closes the transaction that BeginPatientWrite opened. A failed commit is reported as S_FALSE
// like a rollback.
HRESULT CComLorantDB::EndPatientWrite(bool ok)
{
    if (!ok) {
        m_pDatabase->Rollback();
        return S_FALSE;
    }
    return Record(m_pDatabase->Commit()) ? S_OK : S_FALSE;
}

HRESULT CComLorantDB::InsertPatient(IPatient** pIPatient, LONG lFlags)
{
    IPatient* patient = nullptr;
    LONG id = 0;
    Row values;
    if (!BeginPatientWrite(pIPatient, lFlags, "InsertPatient", patient, id, values)) return S_FALSE;
    bool ok = ExecuteSql("INSERT INTO {0} (" + SelectList(PatientData1Map()) + ") VALUES (" + Places(values.size()) +
                             ")",
                         {FolderTable("PATIENT")}, values);
    // The object's flags say which detail records it holds; tables without their flag get no row.
    USHORT flags = 0;
    patient->GetFlags(&flags);
    // The test of ok stops at the first table that fails, and the rollback then removes the
    // patient's main row as well.
    for (std::size_t i = 0; ok && i < PatientDetailTables().size(); ++i)
        if (flags & PatientDetailTables()[i].flag) ok = InsertDetailRow(patient, i, id);
    return EndPatientWrite(ok);
}

HRESULT CComLorantDB::StorePatient(IPatient** pIPatient, LONG lFlags)
{
    IPatient* patient = nullptr;
    LONG id = 0;
    Row values;
    if (!BeginPatientWrite(pIPatient, lFlags, "StorePatient", patient, id, values)) return S_FALSE;
    // PatientData1Map begins with the ID. It is taken from the front, where SetList skips it, and
    // added at the end for the WHERE clause.
    values.erase(values.begin());
    values.push_back(std::int64_t{id});
    std::string bad;
    long long changed = 0;
    bool ok = ExecuteSql("UPDATE {0} SET " + SetList(PatientData1Map(), 1) + " WHERE ID = ?", {FolderTable("PATIENT")},
                         values, &changed);
    // Updating an unknown patient changes no row without being an error. It is made one here,
    // because the loop below would otherwise add detail rows for a patient who has no main row.
    if (ok && changed == 0) {
        LogDiagnostic("StorePatient: patient " + std::to_string(id) + " has no row; nothing was written.");
        ok = false;
    }
    USHORT flags = 0;
    patient->GetFlags(&flags);
    for (std::size_t i = 0; ok && i < PatientDetailTables().size(); ++i) {
        const PatientTable& table = PatientDetailTables()[i];
        // A table whose flag is not set keeps its stored row; storing never deletes a detail row.
        if (!(flags & table.flag)) continue;
        Row detail;
        const void* record = DetailRecord(patient, i);
        if (!record || !RecordValues(record, table.map, detail, bad)) {
            RefuseValue("StorePatient", std::string(table.name) + "." + bad);
            ok = false;
            break;
        }
        // The detail maps hold no ID, so nothing has to be removed and the ID is simply added for
        // WHERE.
        detail.push_back(std::int64_t{id});
        const std::string name = table.shared ? std::string(table.name) : FolderTable(table.name);
        ok = ExecuteSql("UPDATE {0} SET " + SetList(table.map) + " WHERE ID = ?", {name}, detail, &changed);
        // A patient may lack a row in this table, so an update that found none is followed by an
        // insert. InsertDetailRow collects the values again, since it needs the ID in front.
        if (ok && changed == 0) ok = InsertDetailRow(patient, i, id);
    }
    return EndPatientWrite(ok);
}

// Writes the MEALCLAS record alone, outside the patient transaction. It only updates: unlike
// StorePatient it adds no row where none exists.
HRESULT CComLorantDB::StorePatientData5(LONG lID, tagPATIENTDATA5* pData5)
{
    if (!pData5) return S_FALSE;
    Row values;
    std::string bad;
    if (!RecordValues(pData5, PatientData5Map(), values, bad)) return RefuseValue("StorePatientData5", bad);
    values.push_back(std::int64_t{lID});
    return ExecuteSql("UPDATE {0} SET " + SetList(PatientData5Map()) + " WHERE ID = ?", {"MEALCLAS"}, values)
               ? S_OK
               : S_FALSE;
}

// Deletes the groups of data that lFlags selects, within the date range. Both bounds are converted
// before the first statement, so a bad date leaves all tables unchanged.
HRESULT CComLorantDB::DeletePatient(LONG lID, LONG lFlags, char* szDateFrom, char* szDateTo)
{
    if (!IsOpen()) return S_FALSE;
    FieldValue from, to;
    if (!DateValue(szDateFrom, from) || !DateValue(szDateTo, to))
        return RefuseValue("DeletePatient", "a bound of the date range");
    const Row idOnly{std::int64_t{lID}};
    // An empty bound leaves that side of the range open.
    const Row dated{std::int64_t{lID}, from, to};
    // With both sides open, rows without a date are deleted too. As soon as one bound is set,
    // comparing a null Dat yields null, and such rows stay.
    const std::string range = " WHERE ID = ?1 AND (?2 IS NULL OR Dat >= ?2) AND (?3 IS NULL OR Dat <= ?3)";
    auto table = [&](const char* name, bool shared = false) { return shared ? std::string(name) : FolderTable(name); };
    auto deleteDated = [&](const char* name, bool shared = false) {
        ExecuteSql(std::string("DELETE FROM {0}") + range, {table(name, shared)}, dated);
    };
    // Rows of a dated master table and their detail rows by entry identifier.
    auto deleteWithDetails = [&](const char* master, const char* detail) {
        // The detail rows are found only through the EIDs of the master rows. The masters must
        // therefore go last; once they are gone, nothing here could find their details.
        std::unique_ptr<Answer> answer;
        if (!ExecuteQuery(std::string("SELECT EID FROM {0}") + range, {table(master)}, dated, answer)) return false;
        Row row;
        while (answer->NextRow(row) == kOk)
            ExecuteSql("DELETE FROM {0} WHERE EID = ?", {table(detail)}, {AsInteger(FieldOf(row, 1))});
        deleteDated(master);
        return true;
    };
    // 0 selects every group. Bit 1 is part of every mask below, so it selects all dated groups but
    // not the patient's own tables. With lFlags = 4 only VISIT is cleared, with 24 (8 + 16) the
    // measurements and the therapy group.
    auto selected = [&](LONG bits) { return lFlags == 0 || (lFlags & bits) != 0; };

    // These tables are cleared without regard to the date range, and only for 0. The dated tables
    // below still keep to the range in that case.
    if (lFlags == 0) {
        for (const char* name : {"PATIENT", "ADDRESS", "DEVICE", "INSURANC"})
            ExecuteSql("DELETE FROM {0} WHERE ID = ?", {table(name)}, idOnly);
        ExecuteSql("DELETE FROM {0} WHERE ID = ?", {"MEALCLAS"}, idOnly);
        for (const char* name : {"TARGET", "EREF"}) ExecuteSql("DELETE FROM {0} WHERE ID = ?", {table(name)}, idOnly);
    }
    if (selected(1 | 2)) {
        deleteDated("LOGBOOK");
        deleteDated("NOTE");
    }
    if (selected(1 | 4)) deleteDated("VISIT");
    if (selected(1 | 16)) deleteDated("MEASURE");
    if (selected(1 | 8)) {
        deleteDated("THERAPY");
        deleteDated("THERPLAN");
        // PUMP is shared, so its name must not go through FolderTable.
        deleteDated("PUMP", true);
        // If the entry identifiers cannot be read, the call ends here and the next group is not
        // reached.
        if (!deleteWithDetails("MEDICATN", "MEDIDATA")) return S_FALSE;
    }
    if (selected(1 | 32)) {
        deleteDated("EDUCATN");
        deleteDated("QOL");
        if (!deleteWithDetails("COMPLIC", "COMPDATA")) return S_FALSE;
    }
    return S_OK;
}

// On entry *pnCount is the room in pEntries. A call with 0 and a null array asks for the size: if
// there are rows, it returns S_FALSE with their number in *pnCount.
HRESULT CComLorantDB::GetERef(LONG lID, LONG lDID, LONG lMID, tagEREFENTRY* pEntries, INT* pnCount)
{
    if (!pnCount || (*pnCount > 0 && !pEntries)) return S_FALSE;
    // Every entry starts with its own number and no reference, for example {1, 0}, {2, 0}, {3, 0}
    // for a room of 3. Entries that no row fills keep this.
    for (INT i = 0; i < *pnCount; ++i) pEntries[i] = tagEREFENTRY{static_cast<std::int16_t>(i + 1), 0};
    std::unique_ptr<Answer> answer;
    if (!ExecuteQuery("SELECT ENR, EID FROM {0} WHERE ID = ? AND DID = ? AND MID = ? ORDER BY rowid",
                      {FolderTable("EREF")}, {std::int64_t{lID}, std::int64_t{lDID}, std::int64_t{lMID}}, answer))
        return S_FALSE;
    const auto n = static_cast<INT>(answer->RecordCount());
    // Too little room: the number needed is returned instead of a part of the references.
    if (n > *pnCount) {
        *pnCount = n;
        return S_FALSE;
    }
    if (n == 0) {
        *pnCount = 0;
        return S_OK;
    }
    // Only rows in sequence (the k-th row numbered k + 1) are taken.
    Row row;
    INT next = 0;
    for (INT k = 0; answer->NextRow(row) == kOk; ++k) {
        // The row number k advances for skipped rows too, while next counts only the rows taken.
        // Rows numbered 1, 5, 3 give entries 0 and 1, holding references 1 and 3.
        if (AsInteger(FieldOf(row, 1)) != k + 1) continue;
        pEntries[next].m_sENR = static_cast<std::int16_t>(AsInteger(FieldOf(row, 1)));
        pEntries[next].m_lEID = static_cast<std::int32_t>(AsInteger(FieldOf(row, 2)));
        ++next;
    }
    return S_OK;
}

// Replaces the whole set of references for this patient, device and kind; nothing is merged with
// the rows already stored.
HRESULT CComLorantDB::PutERef(LONG lID, LONG lDID, LONG lMID, tagEREFENTRY* pEntries, INT nCount)
{
    if (!IsOpen() || (nCount > 0 && !pEntries)) return S_FALSE;
    const std::string table = FolderTable("EREF");
    // The old rows go first, or the new set would stand beside them and GetERef would read both.
    ExecuteSql("DELETE FROM {0} WHERE ID = ? AND DID = ? AND MID = ?", {table},
               {std::int64_t{lID}, std::int64_t{lDID}, std::int64_t{lMID}});
    // The values of each row must keep the order of the column names given to InsertBlock below.
    std::vector<Row> rows;
    for (INT i = 0; i < nCount; ++i)
        rows.push_back({std::int64_t{lID}, std::int64_t{lDID}, std::int64_t{lMID}, std::int64_t{pEntries[i].m_sENR},
                        std::int64_t{pEntries[i].m_lEID}});
    std::size_t written = 0;
    return Record(m_pDatabase->InsertBlock(table, {"ID", "DID", "MID", "ENR", "EID"}, rows, written)) ? S_OK : S_FALSE;
}

} // namespace JXComObj
