/*
 * Declares the class through which callers read and write the legacy tables. SetDBID chooses the
 * database folder and Init opens the engine; either may come first, but statements on folder
 * tables need both. Statements run through ExecuteSql and ExecuteQuery, while the number series
 * use live records of the engine object, and both ways report through Record. GIDTAB is named
 * without a folder, so its series stay the same whichever database is chosen.
 */
#pragma once
// The database gateway (ComLorantDB): one object per open legacy database.
// It reaches the tables only through the table engine (platform/legacydb),
// with every value bound; texts turn between the records' Windows-1252 and
// the tables' UTF-8; engine failures go to the error log as diagnostics and
// come back to callers as S_FALSE.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FieldMap.h"
#include "JXComObj/JXComObj.h"
#include "platform/com/ComObject.h"
#include "platform/legacydb/LegacyDatabase.h"

namespace JXComObj {

using namespace JXCOMOBJLib;

// The open state is m_pDatabase and m_bOpen together. Code that uses m_pDatabase directly must ask
// IsOpen first, as GetNextID does; ExecuteSql and ExecuteQuery ask for themselves.
class CComLorantDB : public platform::com::ComObjectRoot, public IComLorantDB {
public:
    static constexpr CLSID Clsid = CLSID_ComLorantDB;
    static HRESULT UpdateRegistry(bool registering);
    // A further interface has to be named in this map as well as among the base classes, or
    // clients could not ask the object for it.
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CComLorantDB, IComLorantDB>();
    }
    // Drops the engine object and marks the gateway closed, so a pointer obtained from Database()
    // is dead afterwards.
    void FinalRelease();

    // Only stores the number and the folder name made from it. It does not test whether the folder
    // exists, and a later call redirects the statements that follow without opening the engine
    // again.
    HRESULT SetDBID(LONG nDBID) override;
    // When the gateway is already open it returns S_OK at once and does not read the settings
    // again. After S_FALSE the gateway is closed, and Init may be called once more.
    HRESULT Init() override;
    HRESULT GetPatientData1(LONG lID, tagPATIENTDATA1* pData1, LONG lFlags) override;
    HRESULT GetPatientData2(LONG lID, tagPATIENTDATA2* pData2) override;
    HRESULT GetPatientData3(LONG lID, tagPATIENTDATA3* pData3) override;
    HRESULT GetPatientData4(LONG lID, tagPATIENTDATA4* pData4) override;
    HRESULT GetPatientData5(LONG lID, tagPATIENTDATA5* pData5) override;
    HRESULT GetPatientData6(LONG lID, tagPATIENTDATA6* pData6) override;
    // The table is looked up in the folder chosen by SetDBID. A null or empty szFilter counts all
    // rows, and a null plCount makes the call do nothing.
    HRESULT GetCount(INT* plCount, char* szTable, char* szFilter) override;
    HRESULT DeletePatient(LONG lID, LONG lFlags, char* szDateFrom, char* szDateTo) override;
    HRESULT InsertPatient(IPatient** pIPatient, LONG lFlags) override;
    HRESULT PatientExists(LONG PatientID, LONG* bExists) override;
    HRESULT StorePatient(IPatient** pIPatient, LONG lFlags) override;
    HRESULT CreateCoding(ICoding** pICoding) override;
    HRESULT GetLogbook(ILogbook* pILogbook, char* szDateFrom, char* szDateTo, LONG bInsertAtBegin, LONG lFlags) override;
    HRESULT InsertLogbook(ILogbook* pILogbook, ProgressSink* progress, LONG* plNoSaves) override;
    HRESULT InsertLogbookEntry(tagLOGBOOKENTRYX** pEntry, INT lFlags) override;
    // The series must already have its row in GIDTAB; an unknown name gives S_FALSE and creates
    // nothing. *plID is written only on success, so callers must not read it after S_FALSE.
    HRESULT GetNextID(char* szFieldName, LONG* plID) override;
    // Writes 1 or 0. A failure also writes 0, so only the return value tells a cleared flag from
    // one that could not be read.
    HRESULT GetSecurity(LONG* pbSecurity) override;
    // The CCoding method of the same name changes only the tree in memory and fills in the entry's
    // m_wPosition.
    HRESULT InsertCodingEntry(tagCODINGENTRY** ppCodingEntry) override;
    HRESULT StoreCodingEntry(tagCODINGENTRY** ppCodingEntry) override;
    HRESULT GetPatientList(tagPATIENTDATALIST** pPatientList, LONG* lCount, char* szPID, char* szLastName, LONG lGroup, INT nOrderBy) override;
    HRESULT CreateUnits(IUnits** pIUnits) override;
    HRESULT InsertUnit(tagUNITRANGEENTRY** pUnit) override;
    HRESULT StoreUnit(tagUNITRANGEENTRY** pUnit) override;
    HRESULT GetGroup(char** pText, char** pTempl, ULONG dwID) override;
    HRESULT InsertGroup(char** pText, char** pTempl, ULONG dwID) override;
    HRESULT StoreGroup(char** pText, char** pTempl, ULONG dwID) override;
    HRESULT DIDExistsForDifferentPatient(LONG lDID, LONG lID, LONG* bExists) override;
    HRESULT PIDExistsForDifferentPatient(char* szPID, LONG lID, LONG* bExists) override;
    HRESULT PatientWithSameNameExists(LONG lID, char* szFamily, char* szGiven, char* szDoB, LONG* bExists) override;
    HRESULT GetVisits(LONG lID, tagVISIT** pVisitList, SHORT* psVisitCount) override;
    HRESULT DIDExistsForSamePatient(LONG lDID, SHORT sNr, LONG lID, LONG* bExists) override;
    HRESULT GetPatientIDForDID(char* szDID, LONG* plID) override;
    HRESULT DeleteVisit(char* szDate, LONG lID) override;
    HRESULT InsertVisit(tagVISIT** Visit, LONG lID) override;
    // Meant for a number from GetNextID that was not used after all. S_OK does not say that the
    // number was taken back, as the series stays unchanged when another number has been issued
    // since.
    HRESULT TryResetNextID(char* szFieldName, LONG lNextID) override;
    HRESULT GetERef(LONG lID, LONG lDID, LONG lMID, tagEREFENTRY* pEntries, INT* pnCount) override;
    HRESULT PutERef(LONG lID, LONG lDID, LONG lMID, tagEREFENTRY* pEntries, INT nCount) override;
    HRESULT GetMeasure(IMeasure* pIMeasure, char* szDateFrom, char* szDateTo, LONG bInsertAtBegin) override;
    HRESULT InsertMeasure(IMeasure* pIMeasure, ProgressSink* progress, LONG* plNoSaves) override;
    HRESULT InsertMeasureEntry(tagMEASENTRY** pEntry) override;
    HRESULT GetRecall(SHORT sType, tagRECALLENTRY* pEntries, INT* pnCount) override;
    HRESULT PutRecall(SHORT sType, tagRECALLENTRY* pEntries, INT nCount) override;
    HRESULT GetUserData1(LONG lID, tagUSERDATA1* pData1) override;
    HRESULT GetUserData2(LONG lID, tagUSERDATA2* pData2) override;
    HRESULT GetUserData1ByUserName(char* szUserName, tagUSERDATA1* pData1) override;
    HRESULT GetUserList(tagUSERDATA1** pUserList, LONG* lCount) override;
    HRESULT DeleteUser(LONG lID) override;
    HRESULT InsertUser(IUser** pIUser) override;
    HRESULT StoreUser(IUser** pIUser) override;
    HRESULT UserWithSameNameExists(LONG lID, char* szLast, char* szFirst, LONG* bExists) override;
    HRESULT UserNameExists(LONG lID, char* szUserName, LONG* bExists) override;
    HRESULT GetDatabaseList(tagDATABASE** pDatabaseList, LONG* lCount) override;
    HRESULT GetDatabase(LONG lID, tagDATABASE* pDatabase) override;
    HRESULT GetDatabaseByName(char* szName, tagDATABASE* pDatabase) override;
    HRESULT DeleteDatabase(LONG lID) override;
    HRESULT InsertDatabase(tagDATABASE* pDatabase) override;
    HRESULT InsertUseDB(LONG lDBID, LONG lUID) override;
    HRESULT DeleteUseDB(LONG lDBID) override;
    HRESULT UseDBEntryExists(LONG lDBID, LONG lUID, LONG* bExists) override;
    HRESULT DeleteMeasEntry(LONG lPatID, ULONG dwMID, char* szDate, char* szTime) override;
    HRESULT GetNoteList(LONG lID, INote* pINote) override;
    HRESULT InsertNoteEntry(tagNOTE* pNote) override;
    HRESULT DeleteNoteEntry(tagNOTE* pNote) override;
    HRESULT StoreNoteEntry(tagNOTE* pNote) override;
    HRESULT GetComplic(IComplic* pIComplic, char* szDateFrom, char* szDateTo) override;
    HRESULT DeleteComplicDataEntry(LONG lEID, tagCOMPLICDATA* pData) override;
    HRESULT DeleteComplicEntry(tagCOMPLIC* pEntry) override;
    HRESULT InsertComplicEntry(tagCOMPLIC* pEntry) override;
    HRESULT InsertComplicDataEntry(LONG lEID, tagCOMPLICDATA* pData) override;
    HRESULT StoreComplicEntry(tagCOMPLIC* pEntry) override;
    HRESULT DeleteLogbookEntry(tagLOGBOOKENTRYX* pEntry) override;
    HRESULT StoreLogbookEntry(tagLOGBOOKENTRYX* pEntry, char* szOldDate, char* szOldTime, INT lFlags) override;
    HRESULT StoreMeasEntry(tagMEASENTRY* pEntry, char* szOldDate, char* szOldTime, ULONG dwOldMID) override;
    HRESULT GetBasalRate(IBasalRate* pIBasalRate) override;
    HRESULT GetTherapy(ITherapy* pITherapy) override;
    HRESULT GetTherapyPlan(ITherapyPlan* pITherapyPlan) override;
    HRESULT DeleteTherapyEntry(LONG lID, char* szDate) override;
    HRESULT InsertTherapyEntry(tagTHERAPYENTRY* pEntry) override;
    HRESULT StoreTherapyEntry(tagTHERAPYENTRY* pEntry, char* szOldDate) override;
    HRESULT LockPatient(tagLOCKINFO* pLockInfo) override;
    HRESULT UnlockPatient(tagLOCKINFO* pLockInfo) override;
    HRESULT GetPatientIDForName(char* szLastName, char* szFirstName, char* szDoB, LONG* plID, LONG* plNum) override;
    HRESULT GetMedication(IMedica* pIMedica, char* szDateFrom, char* szDateTo) override;
    HRESULT DeleteMediDataEntry(LONG lEID, tagMEDIDATA* pData) override;
    HRESULT DeleteMedicatnEntry(tagMEDICATN* pEntry) override;
    HRESULT InsertMedicatnEntry(tagMEDICATN* pEntry) override;
    HRESULT InsertMediDataEntry(LONG lEID, tagMEDIDATA* pData) override;
    HRESULT StoreMedicatnEntry(tagMEDICATN* pEntry) override;
    HRESULT GetEducation(IEducation* pIEducation, char* szDateFrom, char* szDateTo) override;
    HRESULT InsertEducatnEntry(tagEDUCATN* pEntry) override;
    HRESULT StoreEducatnEntry(tagEDUCATN* pEntry) override;
    HRESULT DeleteEducatnEntry(tagEDUCATN* pEntry) override;
    HRESULT GetQol(IQol* pIQol, char* szDateFrom, char* szDateTo) override;
    HRESULT InsertQolEntry(tagQOL* pEntry) override;
    HRESULT StoreQolEntry(tagQOL* pEntry) override;
    HRESULT DeleteQolEntry(tagQOL* pEntry) override;
    HRESULT InsertBasalRateEntry(tagBASALRATEENTRY* pEntry) override;
    HRESULT DeleteBasalRateEntry(tagBASALRATEENTRY* pEntry) override;
    HRESULT StoreBasalRateEntry(tagBASALRATEENTRY* pEntry) override;
    HRESULT StoreTherapyPlanEntry(tagTHERAPYPLANENTRY* pEntry) override;
    HRESULT InsertTherapyPlanEntry(tagTHERAPYPLANENTRY* pEntry) override;
    HRESULT DeleteTherapyPlanEntry(tagTHERAPYPLANENTRY* pEntry) override;
    HRESULT StorePatientData5(LONG lID, tagPATIENTDATA5* pData5) override;
    HRESULT SetLogbookEntrySecondsToNull(LONG lID, char* szDate, char* szTime) override;
    HRESULT GetPatientIDForPID(char* szPID, LONG* plID) override;
    HRESULT ExecuteEx(void* pParam, ULONG dwFlags) override;
    HRESULT UserExists(LONG lUID, LONG* pbExists) override;
    HRESULT BeginWrite(char* szTables) override;
    HRESULT EndWrite(LONG bCommit) override;
    // Shared with the data objects of this module.
    bool IsOpen() const { return m_bOpen && m_pDatabase; }
    // The reference follows the member: it is empty before SetDBID and shows the new folder after
    // each further call, so copy the text if the old name is still needed.
    const std::string& DatabaseFolder() const { return m_szDBDir; }
    // A table of the database folder as statements name it ("DB000007\LOGBOOK").
    std::string FolderTable(const char* table) const { return m_szDBDir + "\\" + table; }
    // A borrowed pointer, null while no engine object is held. The gateway keeps ownership, so
    // callers must not delete it or keep it beyond the gateway's release.
    platform::legacydb::LegacyDatabase* Database() { return m_pDatabase.get(); }

    // Runs a statement without answer: false (reported) when it fails.
    bool ExecuteSql(const std::string& sql, const std::vector<std::string>& tables,
                    const platform::legacydb::Row& values, long long* changed = nullptr);
    // Runs a query: false (reported) when it fails.
    bool ExecuteQuery(const std::string& sql, const std::vector<std::string>& tables,
                      const platform::legacydb::Row& values, std::unique_ptr<platform::legacydb::Answer>& answer);
    // Field 1 of the first row as a whole number (-1 without rows); false when the query fails.
    bool QueryValue(const std::string& sql, const std::vector<std::string>& tables,
                    const platform::legacydb::Row& values, long long& value);
    // Records an engine result; a failure is written to the error log.
    bool Record(int result);
    // The diagnostic of the last engine failure, written to the error log.
    void ReportEngineError();
    // Refuses an operation whose date or time argument is not one.
    HRESULT RefuseValue(const char* operation, const std::string& what);

    // Writes n rows (rowAt fills row i; false: not written) in blocks of 100
    // inside one transaction whose commit follows the last block; plNoSaves
    // receives the number not written (a row whose key exists is left out).
    // S_FALSE when a block or the commit fails: nothing is written then, and
    // plNoSaves counts every row.
    HRESULT InsertInBlocks(const char* operation, const std::string& table, const std::vector<std::string>& columns,
                           INT n, const std::function<bool(INT, platform::legacydb::Row&)>& rowAt,
                           ProgressSink* progress, LONG* plNoSaves);

private:
    // Reads the data path, opens the engine and then gives it a private folder; this order is
    // needed because the folder is set on the opened engine. A false return can leave m_pDatabase
    // filled, which Init clears.
    bool OpenDatabase();
    // Shared failure exit of GetSecurity: it sets the flag to 0 and returns S_FALSE. pbSecurity
    // must not be null, which GetSecurity checks before its first use.
    HRESULT SecurityFailure(const char* text, LONG* pbSecurity);
    // Whole-patient writes of InsertPatient and StorePatient.
    bool BeginPatientWrite(IPatient** pIPatient, LONG lFlags, const char* operation, IPatient*& patient, LONG& id,
                           platform::legacydb::Row& values);
    HRESULT EndPatientWrite(bool ok);
    bool InsertDetailRow(IPatient* patient, std::size_t table, LONG id);
    // The record comes as void*, so the compiler cannot check that it is the type the map was
    // built for; the caller must pass the two as a matching pair.
    HRESULT ReadPatientRecord(const char* table, bool shared, const std::vector<FieldMap>& map, LONG lID,
                              void* record, bool withId);
    // The tables travel beside the statement, which names them by place: {0} stands for the first
    // of the list. The values are likewise kept out of the text and bound to its question marks.
    HRESULT ExistsAnswer(const std::string& sql, const std::vector<std::string>& tables,
                         const platform::legacydb::Row& values, LONG* bExists);
    // `condition` is statement text, so a value to compare with belongs in `values` and must not
    // be written into it.
    HRESULT ReadUser(const std::string& condition, const platform::legacydb::Row& values, tagUSERDATA1* pData1);
    HRESULT ReadDatabase(const std::string& condition, const platform::legacydb::Row& values,
                         tagDATABASE* pDatabase);

    // Sole owner of the engine object. Both FinalRelease and a failed Init reset it.
    std::unique_ptr<platform::legacydb::LegacyDatabase> m_pDatabase;
    // Set by SetDBID together with m_szDBDir. Changing one without the other would send statements
    // to a folder that does not belong to the number.
    LONG m_lDBID = 0;
    // Becomes true only once the engine is open and has accepted a private folder, so an existing
    // m_pDatabase alone does not mean open.
    bool m_bOpen = false;
    // Result of the last engine call that was recorded, successes included: a kOk overwrites an
    // earlier failure, so read it before the next call.
    int m_nLastError = 0;
    // Folder name without a closing backslash, which FolderTable adds. Until SetDBID has run it is
    // empty, and FolderTable would return a name that begins with the backslash.
    std::string m_szDBDir;
};

} // namespace JXComObj
