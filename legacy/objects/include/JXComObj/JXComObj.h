/*
 * Declares the constants, flag sets and pure virtual COM interfaces through which callers load,
 * edit and store a patient's data; no behaviour is implemented here. The data objects are tied to
 * a patient and a gateway through SetID or Init, and can then fetch and write rows through
 * IComLorantDB. In the other direction, the gateway's loading calls receive a data object's
 * interface pointer and can reach its list only through its methods, such as Add. ILogbook and
 * INote accept an ISelection for a filtered view, and an IReport keeps IReportObject entries that
 * each give access to a selection. S_FALSE counts as success for the SUCCEEDED macro, so callers
 * must compare results with S_OK.
 */
#pragma once
// The legacy object model (type library JXCOMOBJLib): the database gateway
// over the older program's tables and the data objects per table. Every
// operation returns S_OK (0) or S_FALSE (1) and never throws. Lists the
// gateway hands out belong to the caller (task allocator); records a data
// object hands out belong to the object. Blood-glucose values are stored in
// mg/dL; 1 mmol/L is 18.02 mg/dL.
#include "JXComObj/CodingRecords.h"
#include "JXComObj/HistoryRecords.h"
#include "JXComObj/LogbookRecords.h"
#include "JXComObj/PatientRecords.h"
#include "JXComObj/SelectionRecords.h"
#include "platform/com/Unknown.h"

namespace JXCOMOBJLib {

// Identifies the type library as a whole; the CLSID_ values below identify classes, and the IDs
// inside the interfaces identify interfaces. The three sets are not interchangeable, although all
// of them have the same GUID type and the compiler accepts one for another.
inline constexpr GUID LIBID_JXCOMOBJLib = platform::com::MakeGuid("{FD85FE23-2D98-11D1-8207-00C04FC8C0E6}");

// Class identifiers must stay unchanged, because COM finds a class by comparing all 16 bytes.
// Being inline constexpr, each constant is one object in the whole program even though many source
// files include this header.
inline constexpr CLSID CLSID_ComLorantDB = platform::com::MakeGuid("{F3AB26DF-2B47-11D1-8206-00C04FC8C0E6}");
inline constexpr CLSID CLSID_Patient = platform::com::MakeGuid("{4E421D52-2F26-11D1-A984-0000C07BC9DC}");
inline constexpr CLSID CLSID_Logbook = platform::com::MakeGuid("{4E421D54-2F26-11D1-A984-0000C07BC9DC}");
inline constexpr CLSID CLSID_Coding = platform::com::MakeGuid("{EC02B2D2-34AD-11D1-A989-0000C07BC9DC}");
inline constexpr CLSID CLSID_Selection = platform::com::MakeGuid("{E48C3571-46C8-11D1-A999-0000C07BC9DC}");
inline constexpr CLSID CLSID_Units = platform::com::MakeGuid("{0635D5E4-656C-11D1-93B6-0000C07AC9DC}");
inline constexpr CLSID CLSID_Measure = platform::com::MakeGuid("{8AAC4E02-6BAF-11D1-93BC-0000C07AC9DC}");
inline constexpr CLSID CLSID_User = platform::com::MakeGuid("{94312B33-B4FC-11D1-93F2-0000C07AC9DC}");
inline constexpr CLSID CLSID_Note = platform::com::MakeGuid("{F979BCA5-D368-11D1-8281-00C04FC8C0E6}");
inline constexpr CLSID CLSID_Complic = platform::com::MakeGuid("{494AEA12-D4FE-11D1-9411-0000C07AC9DC}");
// The three therapy-related identifiers differ only in the last digits of their first group, 33,
// 35 and 37. A mixed-up constant still compiles and asks for another class.
inline constexpr CLSID CLSID_Therapy = platform::com::MakeGuid("{3342B033-E966-11D1-942E-0000C07AC9DC}");
inline constexpr CLSID CLSID_TherapyPlan = platform::com::MakeGuid("{3342B035-E966-11D1-942E-0000C07AC9DC}");
inline constexpr CLSID CLSID_BasalRate = platform::com::MakeGuid("{3342B037-E966-11D1-942E-0000C07AC9DC}");
inline constexpr CLSID CLSID_Medica = platform::com::MakeGuid("{E9E415DF-0B31-11D2-944D-0000C07AC9DC}");
inline constexpr CLSID CLSID_Education = platform::com::MakeGuid("{2FA12E32-10B9-11D2-9452-0000C07AC9DC}");
inline constexpr CLSID CLSID_Qol = platform::com::MakeGuid("{2FA12E34-10B9-11D2-9452-0000C07AC9DC}");
inline constexpr CLSID CLSID_ReportObject = platform::com::MakeGuid("{2CFC695A-1181-11D2-82BF-00C04FC8C0E6}");
inline constexpr CLSID CLSID_Report = platform::com::MakeGuid("{2CFC695D-1181-11D2-82BF-00C04FC8C0E6}");

// Unit options: glucose in mmol/L; carbohydrates in one of four exchange
// units instead of grams.
enum ConversionFlags : std::int32_t { mmol = 1, BE = 2, CE = 4, BW = 8, CA = 16 };

// Which records a patient object holds.
enum PatientData : std::uint16_t {
    // Each value is a single bit, so a set of records is a sum: PATDATA1 | PATDATA3 is 1 + 4 = 5,
    // and all six together give 63. The 16-bit base type has the width of the USHORT that
    // IPatient::GetFlags fills. Combining two values with | yields an int, so storing the result
    // in a PatientData again needs a cast.
    PATDATA1 = 1,
    PATDATA2 = 2,
    PATDATA3 = 4,
    PATDATA4 = 8,
    PATDATA5 = 16,
    PATDATA6 = 32,
};

// Which records a user object holds.
enum UserData : std::uint16_t { UDATA1 = 1, UDATA2 = 2 };

// Where long writes report their progress (range, position, steps), in
// place of a progress bar window; null reports nothing.
struct ProgressSink {
    // Gives later positions their meaning, so it belongs before them: after SetRange(0, 200),
    // position 50 is a quarter of the way.
    virtual void SetRange(int low, int high) = 0;
    virtual void SetPosition(int position) = 0;
    // Advances without naming a position, so the sink itself has to remember where it stands
    // between calls.
    virtual void Step() = 0;

protected:
    // Protected and not virtual: code that holds a ProgressSink pointer cannot delete it. The sink
    // stays the property of whoever made it and must outlive the store call it is passed to.
    ~ProgressSink() = default;
};

// The interfaces refer to each other in their signatures, so these names must be known before the
// first use. A declaration is enough here because the signatures use pointers only. IUnits, IUser
// and IMeasure, for example, need none, as their definitions come before their first use.
struct IComLorantDB;
struct ISelection;
struct IPatient;
struct ILogbook;
struct INote;

// The code tree in memory, in tree order: every entry after its parent,
// siblings by position, an entry's descendants before its next sibling.
// Lists point into the tree and stay valid until it changes.
struct ICoding : IUnknown {
    // Ties this identifier to the interface. Callers reach the methods by their position in the
    // virtual table, so adding, removing or reordering one breaks every caller and implementation
    // that is not rebuilt with this header.
    BEACON_INTERFACE_ID("{339ABD59-3096-59C9-81F8-0ED1935BF45D}")
    virtual HRESULT Add(tagCODINGENTRY* pEntries, INT nCount) = 0;
    // The three-level pointer receives an array of pointers to entries, and pnCount receives its
    // length. The entries themselves stay in the tree, so a change made through a list element
    // changes the tree's own entry.
    virtual HRESULT GetCodingList(ULONG Group, LONG bAll, tagCODINGENTRY*** pCodingList, INT* pnCount) = 0;
    // Takes both the old and the new number of entries, since an edited list may have grown or
    // shrunk: 5 before and 7 now means two more entries than the group had. nOldCount must
    // therefore come from the list as it was before the edit.
    virtual HRESULT UpdateCodingList(ULONG Group, INT nOldCount, tagCODINGENTRY** pEntries, INT nNewCount) = 0;
    virtual HRESULT GetCodingEntry(ULONG dwCID, tagCODINGENTRY** pCodingEntry) = 0;
    // Looks up in the opposite direction to GetCodingEntry, from text to code. The code comes back
    // through dwCID, so check the result before using it.
    virtual HRESULT GetCodingID(char* szText, ULONG* dwCID) = 0;
    virtual HRESULT GetCodingListVisible(ULONG Group, LONG bAll, tagCODINGENTRY*** pCodingList, INT* pnCount) = 0;
    // Adding an entry changes the tree, so lists fetched earlier through GetCodingList or
    // GetCodingListVisible must be fetched again afterwards.
    virtual HRESULT InsertCodingEntry(tagCODINGENTRY* pEntry) = 0;

protected:
    // Protected, so an interface pointer cannot be deleted directly. The lifetime is governed by
    // the reference count inherited from IUnknown, and callers end their use with Release.
    ~ICoding() = default;
};

// The unit definitions of the measurement kinds (this library's own IUnits).
struct IUnits : IUnknown {
    // The units object keeps the definitions by measurement kind, the same dwMID that measurements
    // carry. IMeasure receives it through SetUnits and relies on it for conversion and display.
    BEACON_INTERFACE_ID("{13A117CF-73D7-5943-8C5F-1377523B3CAA}")
    virtual HRESULT SetComDB(IComLorantDB* pIComLorantDB) = 0;
    // Takes a plain array of records with its length, while GetUnit, InsertUnit and StoreUnit work
    // on a pointer to a record pointer. An array passed here needs nCount valid elements.
    virtual HRESULT Add(tagUNITRANGEENTRY* pEntries, INT nCount) = 0;
    virtual HRESULT GetUnit(tagUNITRANGEENTRY** pUnit, ULONG dwMID) = 0;
    virtual HRESULT InsertUnit(tagUNITRANGEENTRY** pUnit) = 0;
    virtual HRESULT StoreUnit(tagUNITRANGEENTRY** pUnit) = 0;
    // Takes the address of an interface pointer, so the caller's pointer may be a different one
    // after the call. Use the pointer as it stands afterwards and not a copy saved before.
    virtual HRESULT Reload(IUnits** pIUnits) = 0;

protected:
    ~IUnits() = default;
};

// One operator of the older program, its records loaded on first request.
struct IUser : IUnknown {
    BEACON_INTERFACE_ID("{00D2C925-20D9-5B7B-B0C5-8918B8F970C1}")
    virtual HRESULT GetID(LONG* plID) = 0;
    // Supplies both things that loading on first request needs, the operator's number and the
    // gateway to read from. It therefore comes before GetUserData1 and GetUserData2 on a new
    // object.
    virtual HRESULT SetID(LONG lID, IComLorantDB* pIComLorantDB) = 0;
    // Hands out the address of a record that the object owns, so the caller must not free it.
    // IComLorantDB::GetUserData1 works the other way round and fills a record that the caller
    // supplies.
    virtual HRESULT GetUserData1(tagUSERDATA1** pUserData1) = 0;
    virtual HRESULT GetUserData2(tagUSERDATA2** pUserData2) = 0;
    // The result is a set of UserData bits: 1 for the first record, 2 for the second, 3 for both.
    // Test single bits with & and do not compare the whole value.
    virtual HRESULT GetFlags(USHORT* pwFlags) = 0;
    virtual HRESULT Reset() = 0;

protected:
    ~IUser() = default;
};

// One patient of the older program in memory (not the system's own patient).
struct IPatient : IUnknown {
    BEACON_INTERFACE_ID("{6A3ED057-179A-58C1-A71C-8762DF792DB5}")
    virtual HRESULT GetID(LONG* plID) = 0;
    // Binds the object to one patient number and one gateway. The record getters below take
    // neither, so they depend on this call having been made.
    virtual HRESULT SetID(LONG lID, IComLorantDB* pIComLorantDB) = 0;
    // The record stays in the patient object and its address is handed out, so edits made through
    // it reach the object directly. Do not keep the address longer than the object itself.
    virtual HRESULT GetPatientData1(tagPATIENTDATA1** pPatientData1) = 0;
    virtual HRESULT GetPatientData2(tagPATIENTDATA2** pPatientData2) = 0;
    virtual HRESULT GetPatientData3(tagPATIENTDATA3** pPatientData3) = 0;
    virtual HRESULT GetPatientData4(tagPATIENTDATA4** pPatientData4) = 0;
    virtual HRESULT GetPatientData5(tagPATIENTDATA5** pPatientData5) = 0;
    virtual HRESULT GetPatientData6(tagPATIENTDATA6** pPatientData6) = 0;
    // Reports the records as PatientData bits; a value of 5, for example, stands for PATDATA1 and
    // PATDATA3.
    virtual HRESULT GetFlags(USHORT* pwFlags) = 0;
    // Takes the same date window, bExisting and lFlags as ILogbook::Init, but no patient number or
    // gateway, since the patient object already has both from SetID.
    virtual HRESULT GetLogbook(ILogbook** pILogbook, char* szDateFrom, char* szDateTo, LONG bExisting,
                               LONG lFlags) = 0;
    // Unlike IUser::Reset, this one takes flags, so the caller has to state what the reset covers.
    virtual HRESULT Reset(ULONG dwFlags) = 0;
    // The visits belong to the patient object and must not be freed by the caller.
    // IComLorantDB::GetVisits looks almost the same, but its list belongs to the caller, so the
    // two results need opposite handling. The count is a SHORT and can express at most 32767
    // visits.
    virtual HRESULT GetVisits(tagVISIT** pVisitList, SHORT* psVisitCount) = 0;
    // bToDB distinguishes a change in memory from one that is also written to the database.
    // RemoveVisit has no such switch.
    virtual HRESULT AddVisit(tagVISIT** Visit, LONG bToDB) = 0;
    virtual HRESULT RemoveVisit(tagVISIT** Visit) = 0;
    virtual HRESULT Copy(IPatient* pIPatient) = 0;
    virtual HRESULT GetMealClass(tagMEALINFO** pMealinfo, INT sMT, char* szTime) = 0;
    virtual HRESULT SetBMM(LONG bSet) = 0;
    virtual HRESULT GetBMM(LONG* bBMM) = 0;
    virtual HRESULT GetGPUser(IUser** pIUser) = 0;
    virtual HRESULT GetHPUser(IUser** pIUser) = 0;
    // Despite its sz prefix, szInsArr receives an array of LONG codes and not text, so string
    // functions must not be used on it.
    virtual HRESULT GetInsulinCodes(ISelection* pISelection, LONG** szInsArr) = 0;
    // UnlockIt takes no arguments, so the object itself has to remember the operator and lock
    // number given here. Release a lock through the same patient object that took it.
    virtual HRESULT LockIt(LONG lUserID, SHORT sLockNo) = 0;
    virtual HRESULT UnlockIt() = 0;
    virtual HRESULT SetBGUnit(LONG nBGUnit) = 0;
    // Duplicates and visits that could not be saved are counted separately, so read both counters
    // to know what became of a batch. They are INT here, while the Store methods of the other data
    // objects use LONG, so a shared counter variable does not fit both.
    virtual HRESULT StoreVisits(IPatient* pIPat, ProgressSink* progress, INT* pnDupls, INT* pnNoSaves) = 0;

protected:
    ~IPatient() = default;
};

// Which logbook entries a report or list takes: up to ten criteria, their
// units, a remembered state, and selection files.
struct ISelection : IUnknown {
    // The ten criteria each have a getter and a setter, and both directions take a pointer to a
    // record pointer. The order of the pair varies, with the getter first for meal, date and event
    // and the setter first for the others, which matters to implementers because the order fixes
    // the table positions.
    BEACON_INTERFACE_ID("{CFF81F80-0893-5174-B0B4-7FBDFE2CB406}")
    virtual HRESULT GetMealInfo(tagMEALINFO** pMealinfo) = 0;
    virtual HRESULT SetMealInfo(tagMEALINFO** pMealinfo) = 0;
    virtual HRESULT GetDateInfo(tagDATEINFO** pDateinfo) = 0;
    virtual HRESULT SetDateInfo(tagDATEINFO** pDateinfo) = 0;
    virtual HRESULT GetEventInfo(tagEVENTINFO** pEventinfo) = 0;
    virtual HRESULT SetEventInfo(tagEVENTINFO** pEventinfo) = 0;
    virtual HRESULT SetFoodInfo(tagFOODINFO** pFoodinfo) = 0;
    virtual HRESULT GetFoodInfo(tagFOODINFO** pFoodinfo) = 0;
    // Glucose is stored in mg/dL at 18.02 mg/dL per mmol/L, so a bound of 10 mmol/L corresponds to
    // 180.2 mg/dL. Mixing the two units shifts a limit by a factor of about 18.
    virtual HRESULT SetGlucoseInfo(tagGLUCOSEINFO** pGlucoseinfo) = 0;
    virtual HRESULT GetGlucoseInfo(tagGLUCOSEINFO** pGlucoseinfo) = 0;
    virtual HRESULT SetHypoInfo(tagHYPOINFO** pHypoinfo) = 0;
    virtual HRESULT GetHypoInfo(tagHYPOINFO** pHypoinfo) = 0;
    virtual HRESULT SetInsulinInfo(tagINSULININFO** pInsulininfo) = 0;
    virtual HRESULT GetInsulinInfo(tagINSULININFO** pInsulininfo) = 0;
    virtual HRESULT SetSportInfo(tagSPORTINFO** pSportinfo) = 0;
    virtual HRESULT GetSportInfo(tagSPORTINFO** pSportinfo) = 0;
    virtual HRESULT SetTimeInfo(tagTIMEINFO** pTimeinfo) = 0;
    virtual HRESULT GetTimeInfo(tagTIMEINFO** pTimeinfo) = 0;
    virtual HRESULT SetWeekdayInfo(tagWEEKDAYINFO** pWeekdayinfo) = 0;
    virtual HRESULT GetWeekdayInfo(tagWEEKDAYINFO** pWeekdayinfo) = 0;
    // A new code entry in list slot `index` (sport kinds 0-48, events 0-98);
    // past the list's room S_FALSE and nothing changes.
    virtual HRESULT GetSportInfoNewKind(tagSPORTINFO** pSportinfo, SHORT index) = 0;
    virtual HRESULT GetEventInfoNewEvent(tagEVENTINFO** pEventinfo, SHORT index) = 0;
    virtual HRESULT Set(LONG bSet) = 0;
    // There is no output parameter, so the answer lies in the result code itself. S_OK is 0 and
    // S_FALSE is 1, so a plain if on the result is taken for S_FALSE; compare with S_OK
    // explicitly.
    virtual HRESULT IsSet() = 0;
    // Answers through the result code in the same way as IsSet, here for the one entry passed in.
    virtual HRESULT IsStandard(tagLOGBOOKENTRYX* pLogEntry) = 0;
    // Neither this nor RestoreState takes a handle, so the remembered state lives inside the
    // selection object. Keep the two calls paired on the same object.
    virtual HRESULT SaveState() = 0;
    virtual HRESULT RestoreState() = 0;
    virtual HRESULT Copy(ISelection* pISelection) = 0;
    // Ten criteria fit into the 16 bits of a USHORT with one bit each, leaving six bits free.
    virtual HRESULT GetInfoFlags(USHORT* pwInfoFlags) = 0;
    // The hypo limit and the patient come from the caller on every call and not from the
    // selection. Going through a list with one consistent outcome therefore needs the same fHypo
    // and the same patient for each entry.
    virtual HRESULT MatchCriteria(tagLOGBOOKENTRYX* pLogEntry, float fHypo, IPatient* pIPatient) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT CheckDefault() = 0;
    // Takes narrow characters in spite of the pwcs prefix, so a wide string cannot be passed
    // without conversion. LoadSelection follows the same rule.
    virtual HRESULT SaveSelection(char* pwcsName) = 0;
    virtual HRESULT LoadSelection(char* pwcsName) = 0;
    // Sets the units the criteria are expressed in. ConversionFlags are single bits, so glucose in
    // mmol/L joined with one exchange unit is a sum, for instance mmol | CE = 1 + 4 = 5.
    virtual HRESULT SetOptions(ULONG dwFlags) = 0;

protected:
    ~ISelection() = default;
};

// One patient's logbook entries in memory, sorted by date and time, for a
// window of dates it widens on demand, with a selection view and statistics.
struct ILogbook : IUnknown {
    // Two sets of entries exist side by side: everything in memory for the patient, and the view a
    // selection leaves. An index is meaningful only for the set its method works on, so do not
    // carry one across a change of selection.
    BEACON_INTERFACE_ID("{E16CDDB7-C214-51A3-B801-0455D160922A}")
    virtual HRESULT Add(tagLOGBOOKENTRYX* pEntries, INT nCount) = 0;
    // Sets only the patient and the gateway; Init takes the same two together with the date window
    // and flags.
    virtual HRESULT SetID(LONG lID, IComLorantDB* pIComLorantDB) = 0;
    virtual HRESULT GetID(LONG* plID) = 0;
    // The two counters have different types, INT and LONG, so exchanging the arguments does not
    // compile. GetCountEx uses INT for both, and there a swap goes unnoticed.
    virtual HRESULT GetCount(INT* pnLog, LONG* plPatient) = 0;
    virtual HRESULT SetPatDateRange(char* szFrom, char* szTo) = 0;
    // Both buffers are supplied by the caller and no length is passed. A date in the form
    // "YYYYMMDD" takes nine characters with its terminator.
    virtual HRESULT GetPatDateRange(char* szFrom, char* szTo) = 0;
    virtual HRESULT SetLogDateRange(char* szFrom, char* szTo) = 0;
    virtual HRESULT GetLogDateRange(char* szFrom, char* szTo) = 0;
    virtual HRESULT SetCountPat(LONG lCountPat) = 0;
    virtual HRESULT GetAt(INT nIndex, tagLOGBOOKENTRYX** pEntry) = 0;
    virtual HRESULT GetStatisticEntryAt(INT nIndex, tagDAYSTATISTICENTRYX** pEntry) = 0;
    virtual HRESULT GetStatisticEntryCount(INT* plCount) = 0;
    // Reports duplicates and unsaved entries through two counters, so success of the call alone
    // does not show that every entry became a new row.
    virtual HRESULT Store(IPatient* pIOldPat, ProgressSink* progress, LONG* plDupls, LONG* plNoSaves) = 0;
    // The list is sorted by date and time, so the entries of one day stand together. With
    // GetLastMatch the range is closed at both ends: first 4 and last 7 cover 7 - 4 + 1 = 4
    // entries.
    virtual HRESULT GetFirstMatch(INT* nInd, char* szDate) = 0;
    virtual HRESULT GetLastMatch(INT* nInd, char* szDate) = 0;
    virtual HRESULT InsertArray(ILogbook* pILogbook) = 0;
    virtual HRESULT InsertEntry(tagLOGBOOKENTRYX* pEntry, LONG bToDB) = 0;
    // The caller chooses the position, while the date searches depend on the sort order. The block
    // must therefore be sorted itself and fit between its neighbours at nStartIndex.
    virtual HRESULT InsertEntriesAt(tagLOGBOOKENTRYX* pEntries, INT nStartIndex, INT nCount) = 0;
    virtual HRESULT GetLogStatistic(tagLOGSTATISTIC** pLogStatistic) = 0;
    virtual HRESULT UseSelection(ISelection* pISelection, IPatient* pIPatient) = 0;
    virtual HRESULT DeleteLogbookEntry(LONG lIndex, LONG bDeleteSelected) = 0;
    // Whether the entry went in is told by bInserted, separately from the result code. Check both
    // before treating the entry as part of the list.
    virtual HRESULT TryInsertEntry(tagLOGBOOKENTRYX* pNewEntry, INT lFlags, LONG* bInserted, INT* nChecked) = 0;
    // Needs the old entry beside the new one because an edit may move the date or time. The
    // gateway's StoreLogbookEntry likewise takes the old date and time, to find the row before it
    // is changed.
    virtual HRESULT StoreEntry(tagLOGBOOKENTRYX* pNewEntry, tagLOGBOOKENTRYX* pOldEntry, INT nFlags, LONG* bInserted,
                               INT* nChecked) = 0;
    virtual HRESULT GetI_BE(tagLOGBOOKENTRYX* pLogbookInfo, INT nKindInsulin, double* fI_BE) = 0;
    virtual HRESULT Init(LONG lID, IComLorantDB* pIComLorantDB, char* szDateFrom, char* szDateTo, LONG bExisting,
                         LONG lFlags) = 0;
    virtual HRESULT SetQuotientI_BE(LONG bI_BE) = 0;
    virtual HRESULT RemoveAll() = 0;
    // Counts against a limit given by the caller. Since stored values are mg/dL, a limit of 60
    // there corresponds to 60 / 18.02, about 3.33 mmol/L.
    virtual HRESULT GetHypos(INT* pnHypos, float fHypo) = 0;
    // Gives access to a neighbour that the selection hides, for which GetAt on the view has no
    // index. GetNextIfNotSelected does the same in the other direction.
    virtual HRESULT GetPreviousIfNotSelected(INT nIndex, tagLOGBOOKENTRYX** pEntry) = 0;
    virtual HRESULT GetNextIfNotSelected(INT nIndex, tagLOGBOOKENTRYX** pEntry) = 0;
    virtual HRESULT HandleEvents(IPatient* pIPatient, ProgressSink* progress, INT* pnDupls) = 0;
    virtual HRESULT StoreEvents(LONG bUpdate) = 0;
    virtual HRESULT GetAtUnselected(INT nIndex, tagLOGBOOKENTRYX** pEntry) = 0;
    virtual HRESULT GetCountEx(INT* pnLogCount, INT* pnPatCount, ULONG dwFlags) = 0;

protected:
    ~ILogbook() = default;
};

// One patient's notes with a date and time selection view.
struct INote : IUnknown {
    BEACON_INTERFACE_ID("{109D1978-E217-51A8-BE46-9D4467B394D9}")
    virtual HRESULT UseSelection(ISelection* pISelection) = 0;
    // A negative index -i addresses note i of the whole list.
    virtual HRESULT GetAt(INT nIndex, tagNOTE** pNote) = 0;
    // Both counters are INT, so swapped arguments compile without complaint; the first is pnCount
    // and the second plPatient.
    virtual HRESULT GetCount(INT* pnCount, INT* plPatient) = 0;
    virtual HRESULT SetID(LONG lID, IComLorantDB* pIComLorantDB) = 0;
    virtual HRESULT Add(tagNOTE* pEntries, INT nCount) = 0;
    // nIndex is a pointer because the position is reported back to the caller. DeleteEntry and
    // StoreEntry take such an index by value, and it loses its validity once other notes are
    // inserted or removed.
    virtual HRESULT InsertEntry(INT* nIndex, tagNOTE* pNote, LONG bToDB) = 0;
    virtual HRESULT DeleteEntry(INT nIndex, tagNOTE* pNote) = 0;
    virtual HRESULT StoreEntry(INT nIndex, tagNOTE* pNote) = 0;
    virtual HRESULT GetNoteIndex(INT* nIndex, tagNOTE* pEntry) = 0;
    virtual HRESULT Init(LONG lID, IComLorantDB* pIComLorantDB) = 0;
    virtual HRESULT Store(IPatient* pIPat, ProgressSink* progress, LONG* plDupls, LONG* plNoSaves) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT GetID(LONG* plID) = 0;

protected:
    ~INote() = default;
};

// One patient's measurements in memory, ascending by kind, date and time,
// with unit conversion and display through the units object. Comments belong
// to the list: Add, InsertEntriesAt and InsertEntry take them over.
struct IMeasure : IUnknown {
    // The kind is the first sort key, so a measurement of kind 1013 from 20010305 stands before
    // one of kind 1014 from 19990101. Dates are ordered only within one kind, and the last entry
    // of the list need not be the newest.
    BEACON_INTERFACE_ID("{870E5B31-953F-5513-BB0F-73535E532892}")
    virtual HRESULT Add(tagMEASENTRY* pEntries, INT nCount) = 0;
    virtual HRESULT SetID(LONG lID, IComLorantDB* pIComLorantDB) = 0;
    virtual HRESULT GetID(LONG* plID) = 0;
    virtual HRESULT GetCount(INT* pnAll, INT* pnMeas, ULONG dwMID) = 0;
    virtual HRESULT SetCountPat(LONG lCountPat) = 0;
    virtual HRESULT GetAt(INT nIndex, tagMEASENTRY** pEntry) = 0;
    virtual HRESULT Store(IPatient* pIOldPat, ProgressSink* progress, LONG* plDupls, LONG* plNoSaves) = 0;
    virtual HRESULT InsertArray(IMeasure* pIMeasure) = 0;
    virtual HRESULT InsertEntry(tagMEASENTRY* pEntry, LONG bToDB) = 0;
    virtual HRESULT InsertEntriesAt(tagMEASENTRY* pEntries, INT nStartIndex, INT nCount) = 0;
    virtual HRESULT GetLastMeas(INT nBefore, tagMEASENTRY** pEntry, ULONG dwMID) = 0;
    // Conversion and display go through this object, so it has to be set before ConvertMeas and
    // FormatMeas are used.
    virtual HRESULT SetUnits(IUnits* pIUnits) = 0;
    // bFromStandard picks the direction: nonzero converts from the kind's standard unit, in which
    // m_fValue is kept, and zero converts back to it. Values typed in another unit need the second
    // direction before they are stored in a record.
    virtual HRESULT ConvertMeas(float fIn, float* fOut, LONG bFromStandard, ULONG dwMID) = 0;
    // szOut has no length beside it, so the caller must provide enough room for the formatted
    // text.
    virtual HRESULT FormatMeas(float fIn, char* szOut, ULONG dwMID) = 0;
    // The array belongs to the list and stays valid until the next call.
    virtual HRESULT GetMeasList(ULONG dwMID, char* szDate, char* szPrevDate, tagMEASENTRY*** pMeasList,
                                INT* pnCount) = 0;
    virtual HRESULT DeleteEntry(ULONG dwMID, char* szDate, char* szTime) = 0;
    // Needs the kind as well as the date, because entries of one day are scattered over the list
    // by kind and only those of a single kind stand together.
    virtual HRESULT GetFirstMatch(INT* nInd, char* szDate, ULONG dwMID) = 0;
    virtual HRESULT GetLastMatch(INT* nInd, char* szDate, ULONG dwMID) = 0;
    virtual HRESULT Clear() = 0;
    virtual HRESULT FindIndex(INT* pnIndex, char* szDate, char* szTime, ULONG dwMID, LONG bExact) = 0;
    // The answer comes through pbDupl. Kind 1015 is never merged as a repeat within its minute, so
    // a rule that compares only date and time up to the minute would be wrong for it.
    virtual HRESULT CheckForDuplicate(tagMEASENTRY* pEntry, LONG* pbDupl) = 0;
    virtual HRESULT Init(LONG lID, IComLorantDB* pIComLorantDB) = 0;

protected:
    ~IMeasure() = default;
};

// One patient's complication entries, by date and region code, with their
// details; lists by visit period or by region point into the object.
struct IComplic : IUnknown {
    BEACON_INTERFACE_ID("{F838CEAB-9888-5472-8C06-EBFF34665FAF}")
    virtual HRESULT Add(tagCOMPLIC* pEntries, INT nCount) = 0;
    virtual HRESULT GetID(LONG* plID) = 0;
    // Takes the patient object and no number, unlike IMeasure::SetID, so that object must have its
    // own ID before this call. The argument order also differs, with the gateway first.
    virtual HRESULT SetID(IComLorantDB* pIComLorantDB, IPatient* pIPatient) = 0;
    virtual HRESULT GetAt(INT nIndex, tagCOMPLIC** pEntry) = 0;
    // The details arrive as a separate array with their count, beside the entry record. The
    // position is returned in nPos, since the list is ordered by date and region code and the
    // caller does not choose the place.
    virtual HRESULT InsertEntry(tagCOMPLIC* pComplicEntry, tagCOMPLICDATA* pCompDataEntries, INT nCount, INT* nPos,
                                LONG bToDB) = 0;
    virtual HRESULT GetListByDate(char* szDate, tagCOMPLIC*** pComplicList, INT* pnCount) = 0;
    virtual HRESULT GetListByRegion(ULONG dwRCID, tagCOMPLIC*** pComplicList, INT* pnCount) = 0;
    // The records belong to the object, so pointers from GetAt or the list methods must not be
    // used for a deleted entry. Fetch lists and indexes again after the call.
    virtual HRESULT DeleteAt(INT nIndex) = 0;
    virtual HRESULT GetLastEntry(INT* nIndex) = 0;
    virtual HRESULT UpdateComplicList(tagCOMPLIC*** pComplicList, INT* pnCount) = 0;
    virtual HRESULT UpdateEntry(INT nIndex, tagCOMPLICDATA* pCompDataEntries, INT nCount) = 0;
    virtual HRESULT Init(IComLorantDB* pIComLorantDB, IPatient* pIPatient) = 0;
    virtual HRESULT Store(IPatient* pIPat, ProgressSink* progress, LONG* plDupls, LONG* plNoSaves) = 0;
    virtual HRESULT GetCount(INT* pnCount) = 0;
    // Searches by the code of a detail, dwCID, whereas GetListByRegion uses the region code of the
    // entry, dwRCID. Both are plain ULONG values, so the compiler does not notice a mix-up.
    virtual HRESULT GetLastComplic(tagCOMPLIC** pEntry, ULONG dwCID) = 0;
    virtual HRESULT CheckForDuplicate(tagCOMPLIC* pComplic, LONG* pbExists) = 0;

protected:
    ~IComplic() = default;
};

// One patient's medication entries, by date and control code, with their medications.
struct IMedica : IUnknown {
    BEACON_INTERFACE_ID("{836225D0-2C8C-56EB-AC93-38A146DD8265}")
    virtual HRESULT Add(tagMEDICATN* pEntries, INT nCount) = 0;
    virtual HRESULT GetID(LONG* plID) = 0;
    virtual HRESULT SetID(IComLorantDB* pIComLorantDB, IPatient* pIPatient) = 0;
    virtual HRESULT GetAt(INT nIndex, tagMEDICATN** pEntry) = 0;
    // Follows the pattern of IComplic::InsertEntry, with medications in place of complication
    // details; nCount must match the array passed.
    virtual HRESULT InsertEntry(tagMEDICATN* pMedicatnEntry, tagMEDIDATA* pMediDataEntries, INT nCount, INT* nPos,
                                LONG bToDB) = 0;
    virtual HRESULT GetListByDate(char* szDate, tagMEDICATN*** pMedicatnList, INT* pnCount) = 0;
    virtual HRESULT GetListByControl(ULONG dwTCID, tagMEDICATN*** pMedicatnList, INT* pnCount) = 0;
    virtual HRESULT DeleteAt(INT nIndex) = 0;
    virtual HRESULT GetLastEntry(INT* nIndex) = 0;
    virtual HRESULT UpdateMedicatnList(tagMEDICATN*** pMedicatnList, INT* pnCount) = 0;
    // Identifies the entry by index and hands over its medications as a new array. Take the index
    // after the last insertion or deletion, as earlier ones may have moved.
    virtual HRESULT UpdateEntry(INT nIndex, tagMEDIDATA* pMediDataEntries, INT nCount) = 0;
    virtual HRESULT Init(IComLorantDB* pIComLorantDB, IPatient* pIPatient) = 0;
    virtual HRESULT Store(IPatient* pIPat, ProgressSink* progress, LONG* plDupls, LONG* plNoSaves) = 0;
    virtual HRESULT GetCount(INT* pnCount) = 0;
    virtual HRESULT CheckForDuplicate(tagMEDICATN* pMedicatn, LONG* pbExists) = 0;

protected:
    ~IMedica() = default;
};

// One patient's education sessions, by date.
struct IEducation : IUnknown {
    BEACON_INTERFACE_ID("{4E7F23CF-09E5-5A84-93DA-2E2322C77047}")
    virtual HRESULT Add(tagEDUCATN* pEntries, INT nCount) = 0;
    virtual HRESULT GetID(LONG* plID) = 0;
    virtual HRESULT SetID(IComLorantDB* pIComLorantDB, IPatient* pIPatient) = 0;
    virtual HRESULT GetAt(INT nIndex, tagEDUCATN** pEntry) = 0;
    virtual HRESULT InsertEntry(tagEDUCATN* pEducatnEntry, INT* nPos, LONG bToDB) = 0;
    virtual HRESULT GetListByDate(char* szDate, tagEDUCATN*** pEducatnList, INT* pnCount) = 0;
    virtual HRESULT DeleteAt(INT nIndex) = 0;
    virtual HRESULT GetLastEntry(INT* nIndex) = 0;
    virtual HRESULT UpdateEducatnList(tagEDUCATN*** pEducatnList, INT* pnCount) = 0;
    // Takes only an index, so the new content has to be in the object's own record already. Get it
    // with GetAt, edit it there and then call this.
    virtual HRESULT UpdateEntry(INT nIndex) = 0;
    virtual HRESULT Init(IComLorantDB* pIComLorantDB, IPatient* pIPatient) = 0;
    virtual HRESULT Store(IPatient* pIPat, ProgressSink* progress, LONG* plDupls, LONG* plNoSaves) = 0;
    virtual HRESULT GetCount(INT* pnCount) = 0;
    virtual HRESULT CheckForDuplicate(tagEDUCATN* pEducatn, LONG* pbExists) = 0;

protected:
    ~IEducation() = default;
};

// One patient's quality-of-life questionnaires, by date, with a current one.
struct IQol : IUnknown {
    BEACON_INTERFACE_ID("{BBF783EE-10AC-5150-BF73-9D66C761C164}")
    virtual HRESULT Add(tagQOL* pEntries, INT nCount) = 0;
    virtual HRESULT GetID(LONG* plID) = 0;
    virtual HRESULT SetID(IComLorantDB* pIComLorantDB, IPatient* pIPatient) = 0;
    virtual HRESULT GetAt(INT nIndex, tagQOL** pEntry) = 0;
    virtual HRESULT InsertEntry(tagQOL* pQolEntry, INT* nPos, LONG bToDB) = 0;
    virtual HRESULT GetEntryByDate(char* szDate, tagQOL** pQolEntry, INT* pnIndex) = 0;
    // Has no argument to say which questionnaire is meant; it acts on the object's current one.
    // Make sure that the wanted entry is current first, and the same goes for UpdateEntry.
    virtual HRESULT DeleteEntry() = 0;
    virtual HRESULT GetLastEntry(INT* nIndex) = 0;
    virtual HRESULT UpdateEntry() = 0;
    virtual HRESULT Init(IComLorantDB* pIComLorantDB, IPatient* pIPatient) = 0;
    virtual HRESULT Store(IPatient* pIPat, ProgressSink* progress, LONG* plDupls, LONG* plNoSaves) = 0;
    virtual HRESULT GetCount(INT* pnCount) = 0;
    virtual HRESULT CheckForDuplicate(tagQOL* pQol, LONG* pbExists) = 0;

protected:
    ~IQol() = default;
};

// One patient's therapies, each in force from its date on.
struct ITherapy : IUnknown {
    // An entry has no end date; it ends when the next one begins. With therapies from 20000101 and
    // 20000601, the first is in force on 20000315. Removing the second extends the first beyond
    // June, so a deletion also changes the meaning of its predecessor.
    BEACON_INTERFACE_ID("{C2F049EA-EB22-56F8-AE85-E5E60BE42E17}")
    virtual HRESULT GetID(LONG* plID) = 0;
    virtual HRESULT SetID(IComLorantDB* pIComLorantDB, IPatient* pIPatient) = 0;
    virtual HRESULT Add(tagTHERAPYENTRY* pEntries, LONG lCount) = 0;
    virtual HRESULT GetAt(INT nIndex, tagTHERAPYENTRY** pEntry) = 0;
    virtual HRESULT GetCount(INT* pnAll) = 0;
    virtual HRESULT InsertEntry(tagTHERAPYENTRY* pEntry, INT* nPos, LONG bToDB) = 0;
    virtual HRESULT DeleteEntry(char* szDate) = 0;
    // szOldDate is the date under which the therapy was stored before the edit. Read it before
    // changing m_szDate in the record, because afterwards the old value is gone.
    virtual HRESULT StoreEntry(tagTHERAPYENTRY* pEntry, char* szOldDate) = 0;
    virtual HRESULT GetTherapyList(tagTHERAPYENTRY*** pTherapyList, INT* pnCount) = 0;
    virtual HRESULT Init(IComLorantDB* pIComLorantDB, IPatient* pIPatient) = 0;
    virtual HRESULT Store(IPatient* pIPat, ProgressSink* progress, LONG* plDupls, LONG* plNoSaves) = 0;
    virtual HRESULT GetEntryByDate(char* szDate, tagTHERAPYENTRY** pEntry, INT* pnIndex) = 0;
    virtual HRESULT GetLastEntry(INT* nIndex) = 0;
    virtual HRESULT CheckForDuplicate(tagTHERAPYENTRY* pEntry, LONG* pbExists) = 0;

protected:
    ~ITherapy() = default;
};

// One patient's therapy plans, each in force from its date on.
struct ITherapyPlan : IUnknown {
    // Plans follow the same rule as therapies and run until the next one starts. Deleting and
    // storing take the whole entry here, where ITherapy works with dates.
    BEACON_INTERFACE_ID("{40DA9CEC-4C68-5A90-AE75-56FA53DC0A44}")
    virtual HRESULT SetID(IComLorantDB* pIComLorantDB, IPatient* pIPatient) = 0;
    virtual HRESULT Init(IComLorantDB* pIComLorantDB, IPatient* pIPatient) = 0;
    virtual HRESULT Store(IPatient* pIPat, ProgressSink* progress, LONG* plDupls, LONG* plNoSaves) = 0;
    virtual HRESULT GetID(LONG* plID) = 0;
    virtual HRESULT Add(tagTHERAPYPLANENTRY* pEntries, LONG lCount) = 0;
    virtual HRESULT GetAt(INT nIndex, tagTHERAPYPLANENTRY** pEntry) = 0;
    virtual HRESULT InsertEntry(tagTHERAPYPLANENTRY* pEntry, INT* nPos, LONG bToDB) = 0;
    virtual HRESULT DeleteEntry(tagTHERAPYPLANENTRY* pEntry) = 0;
    virtual HRESULT StoreEntry(tagTHERAPYPLANENTRY* pEntry) = 0;
    virtual HRESULT GetEntryByDate(char* szDate, tagTHERAPYPLANENTRY** pEntry, INT* pnIndex) = 0;
    virtual HRESULT GetCount(INT* pnCount) = 0;
    virtual HRESULT GetLastEntry(INT* nIndex) = 0;
    virtual HRESULT CheckForDuplicate(tagTHERAPYPLANENTRY* pEntry, LONG* pbExists) = 0;

protected:
    ~ITherapyPlan() = default;
};

// One patient's pump basal-rate profiles, by date (then as read or inserted).
struct IBasalRate : IUnknown {
    // Several profiles may share one date, and they then keep the order in which they were read or
    // inserted. A date alone therefore does not single out a profile.
    BEACON_INTERFACE_ID("{FA8771EA-965D-5929-BF1D-9475A126DD0B}")
    virtual HRESULT Add(tagBASALRATEENTRY* pEntries, INT nCount) = 0;
    virtual HRESULT GetID(LONG* plID) = 0;
    virtual HRESULT SetID(IComLorantDB* pIComLorantDB, IPatient* pIPatient) = 0;
    virtual HRESULT GetAt(INT nIndex, tagBASALRATEENTRY** pEntry) = 0;
    virtual HRESULT InsertEntry(tagBASALRATEENTRY* pEntry, INT* nPos, LONG bToDB) = 0;
    virtual HRESULT GetEntryByDate(char* szDate, tagBASALRATEENTRY** pEntry, INT* pnIndex) = 0;
    // Takes the index along with the entry; the two must refer to the same profile, above all
    // where a date occurs more than once.
    virtual HRESULT DeleteEntry(tagBASALRATEENTRY* pEntry, INT nIndex) = 0;
    virtual HRESULT GetLastEntry(INT* nIndex) = 0;
    virtual HRESULT UpdateEntry(tagBASALRATEENTRY* pEntry) = 0;
    virtual HRESULT Init(IComLorantDB* pIComLorantDB, IPatient* pIPatient) = 0;
    virtual HRESULT Store(IPatient* pIOldPat, ProgressSink* progress, LONG* plDupls, LONG* plNoSaves) = 0;
    virtual HRESULT GetCount(INT* pnCount) = 0;
    virtual HRESULT GetBasalRateList(tagBASALRATEENTRY*** pBasalRateList, INT* pnCount) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT CheckForDuplicate(tagBASALRATEENTRY* pEntry, LONG* pbExists) = 0;

protected:
    ~IBasalRate() = default;
};

// Option bits of the analysis kinds.
enum AnalyseInfos : std::uint32_t {
    // Each option is one bit, from bit 0 up to bit 24 (16777216), so the set fits the ULONG of
    // IReportObject::SetOptions. OptionBG with OptionGrid is 1 + 1024 = 1025. A new option needs
    // the next free power of two, 33554432.
    OptionBG = 1, OptionSD = 2, OptionMBG = 4, OptionI1 = 8, OptionI2 = 16, OptionI3 = 32, OptionBE = 64,
    OptionConnect = 128, OptionStatistic = 256, OptionAlign = 512, OptionGrid = 1024, OptionNotes = 2048,
    OptionEvents = 4096, OptionSports = 8192, OptionCSII = 16384, OptionI_BE = 32768, Option12_24 = 65536,
    OptionBMM = 131072, OptionSelectEvents = 262144, Option1 = 524288, Option2 = 1048576, Option3 = 2097152,
    Option4 = 4194304, Option5 = 8388608, Option6 = 16777216,
};
// Classes of report objects.
enum RepObjClasses : std::int32_t { RepObjAnalyse = 1, RepObjAddIn = 2, RepObjDokument = 4 };

struct IReport;

// One entry of a report: an analysis, a document or an add-in graphic with
// its options, its selection and up to 100 codes.
struct IReportObject : IUnknown {
    BEACON_INTERFACE_ID("{7FD82889-DF33-5A0B-8981-B65E599DA6E6}")
    virtual HRESULT GetSelection(ISelection** pISelection) = 0;
    virtual HRESULT SetID(INT nId) = 0;
    virtual HRESULT GetID(INT* nId) = 0;
    virtual HRESULT GetOptions(ULONG* nOptions) = 0;
    virtual HRESULT SetOptions(ULONG nOptions) = 0;
    virtual HRESULT GetCLSID(GUID* strCLSID) = 0;
    // Despite the str prefix the argument is a GUID structure passed by value and not text.
    virtual HRESULT SetCLSID(GUID strCLSID) = 0;
    // Receives an array of pointers to codes, with no count returned. The bound is the fixed range
    // of 100 slots that SetCID works with.
    virtual HRESULT GetCIDList(ULONG*** pCIDList) = 0;
    // Slots 0-99; another slot: S_FALSE and nothing changes.
    virtual HRESULT SetCID(INT nIndex, ULONG dwCID) = 0;
    virtual HRESULT ResetCIDList(ULONG*** pCIDList) = 0;
    // Gives the entry a way back to its report, while the report also keeps its entries. If both
    // sides counted references, neither would ever be released, so mind who holds whom when
    // changing this.
    virtual HRESULT SetReport(IReport* pIReport) = 0;

protected:
    ~IReportObject() = default;
};

// A report of the older program: an ordered list of up to 254 report
// objects, the fixed analysis and document kinds and the add-ins installed.
struct IReport : IUnknown {
    BEACON_INTERFACE_ID("{233C32A9-ED47-5416-940C-D16A1C269CA6}")
    virtual HRESULT GetNewReportObject(IReportObject** pIReportObject, INT* nIndex) = 0;
    virtual HRESULT LoadReport(char* pwcsName) = 0;
    virtual HRESULT SaveReport(char* pwcsName) = 0;
    virtual HRESULT GetAt(INT nIndex, IReportObject** pIReportObject) = 0;
    // Positions are list indexes, so entries behind the removed one move up: after DeleteAt(2),
    // the former entry 3 is entry 2. Delete several entries from the highest index downwards.
    virtual HRESULT DeleteAt(INT nIndex) = 0;
    virtual HRESULT ChangePosition(INT nIndex1, INT nIndex2) = 0;
    virtual HRESULT GetCount(INT* nCount) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT GetClass(INT nId, INT* nClass) = 0;
    virtual HRESULT GetOptionType(INT nType, ULONG* nOptionType) = 0;
    // The table comes without its length; GetNumberAnalysis supplies it. GetDokumentObjects and
    // GetAddinObjects pair in the same way with GetNumberDokuments and GetNumberAddins, and mixing
    // the pairs reads past a table's end.
    virtual HRESULT GetAnalysisObjects(LONG*** pTable) = 0;
    virtual HRESULT GetDokumentObjects(LONG*** pTable) = 0;
    virtual HRESULT GetNumberAnalysis(INT* nCount) = 0;
    virtual HRESULT GetNumberDokuments(INT* nCount) = 0;
    virtual HRESULT GetAddinObjects(GUID*** pTable) = 0;
    virtual HRESULT GetNumberAddins(INT* nCount) = 0;
    // The text stays valid in the report until its next call.
    virtual HRESULT GetAddinName(GUID strObject, char** szName) = 0;
    virtual HRESULT SetGraphicsPerPage(INT nGraphicsPerPage) = 0;
    virtual HRESULT GetGraphicsPerPage(INT* npGraphicsPerPage) = 0;

protected:
    ~IReport() = default;
};

// The database gateway: one object per open legacy database.
struct IComLorantDB : IUnknown {
    BEACON_INTERFACE_ID("{A2A8A328-30AA-5970-B82A-C6D20EDB997A}")
    virtual HRESULT SetDBID(LONG nDBID) = 0;
    // Takes no arguments, so it has no way to name a database itself. The choice is made with
    // SetDBID, which therefore comes first.
    virtual HRESULT Init() = 0;
    // Fills a record supplied by the caller, so pData1 must point to a whole tagPATIENTDATA1.
    // IPatient::GetPatientData1 instead hands out the object's own record.
    virtual HRESULT GetPatientData1(LONG lID, tagPATIENTDATA1* pData1, LONG lFlags) = 0;
    virtual HRESULT GetPatientData2(LONG lID, tagPATIENTDATA2* pData2) = 0;
    virtual HRESULT GetPatientData3(LONG lID, tagPATIENTDATA3* pData3) = 0;
    virtual HRESULT GetPatientData4(LONG lID, tagPATIENTDATA4* pData4) = 0;
    virtual HRESULT GetPatientData5(LONG lID, tagPATIENTDATA5* pData5) = 0;
    virtual HRESULT GetPatientData6(LONG lID, tagPATIENTDATA6* pData6) = 0;
    // Table and filter are passed as text, which lets one method count rows in different tables.
    virtual HRESULT GetCount(INT* plCount, char* szTable, char* szFilter) = 0;
    virtual HRESULT DeletePatient(LONG lID, LONG lFlags, char* szDateFrom, char* szDateTo) = 0;
    virtual HRESULT InsertPatient(IPatient** pIPatient, LONG lFlags) = 0;
    virtual HRESULT PatientExists(LONG PatientID, LONG* bExists) = 0;
    virtual HRESULT StorePatient(IPatient** pIPatient, LONG lFlags) = 0;
    virtual HRESULT CreateCoding(ICoding** pICoding) = 0;
    // Fills a logbook object that already exists. bInsertAtBegin tells on which side the rows join
    // the list: widening a window from March back to January puts the older rows in front, which
    // keeps the list sorted.
    virtual HRESULT GetLogbook(ILogbook* pILogbook, char* szDateFrom, char* szDateTo, LONG bInsertAtBegin,
                               LONG lFlags) = 0;
    virtual HRESULT InsertLogbook(ILogbook* pILogbook, ProgressSink* progress, LONG* plNoSaves) = 0;
    virtual HRESULT InsertLogbookEntry(tagLOGBOOKENTRYX** pEntry, INT lFlags) = 0;
    virtual HRESULT GetNextID(char* szFieldName, LONG* plID) = 0;
    virtual HRESULT GetSecurity(LONG* pbSecurity) = 0;
    virtual HRESULT InsertCodingEntry(tagCODINGENTRY** ppCodingEntry) = 0;
    virtual HRESULT StoreCodingEntry(tagCODINGENTRY** ppCodingEntry) = 0;
    // The list is allocated for the caller, who frees it through the task allocator, for example
    // with CoTaskMemFree. lCount receives the number of records in the block.
    virtual HRESULT GetPatientList(tagPATIENTDATALIST** pPatientList, LONG* lCount, char* szPID, char* szLastName,
                                   LONG lGroup, INT nOrderBy) = 0;
    virtual HRESULT CreateUnits(IUnits** pIUnits) = 0;
    virtual HRESULT InsertUnit(tagUNITRANGEENTRY** pUnit) = 0;
    virtual HRESULT StoreUnit(tagUNITRANGEENTRY** pUnit) = 0;
    virtual HRESULT GetGroup(char** pText, char** pTempl, ULONG dwID) = 0;
    virtual HRESULT InsertGroup(char** pText, char** pTempl, ULONG dwID) = 0;
    virtual HRESULT StoreGroup(char** pText, char** pTempl, ULONG dwID) = 0;
    // lID is the patient to leave out of the search; otherwise a patient being stored again would
    // find its own row. The answer is in bExists and not in the result code.
    virtual HRESULT DIDExistsForDifferentPatient(LONG lDID, LONG lID, LONG* bExists) = 0;
    virtual HRESULT PIDExistsForDifferentPatient(char* szPID, LONG lID, LONG* bExists) = 0;
    virtual HRESULT PatientWithSameNameExists(LONG lID, char* szFamily, char* szGiven, char* szDoB,
                                              LONG* bExists) = 0;
    virtual HRESULT GetVisits(LONG lID, tagVISIT** pVisitList, SHORT* psVisitCount) = 0;
    virtual HRESULT DIDExistsForSamePatient(LONG lDID, SHORT sNr, LONG lID, LONG* bExists) = 0;
    virtual HRESULT GetPatientIDForDID(char* szDID, LONG* plID) = 0;
    virtual HRESULT DeleteVisit(char* szDate, LONG lID) = 0;
    virtual HRESULT InsertVisit(tagVISIT** Visit, LONG lID) = 0;
    virtual HRESULT TryResetNextID(char* szFieldName, LONG lNextID) = 0;
    // Takes a single-level pointer, so the caller provides the array. GetVisits, by contrast,
    // returns a block of its own making.
    virtual HRESULT GetERef(LONG lID, LONG lDID, LONG lMID, tagEREFENTRY* pEntries, INT* pnCount) = 0;
    virtual HRESULT PutERef(LONG lID, LONG lDID, LONG lMID, tagEREFENTRY* pEntries, INT nCount) = 0;
    virtual HRESULT GetMeasure(IMeasure* pIMeasure, char* szDateFrom, char* szDateTo, LONG bInsertAtBegin) = 0;
    virtual HRESULT InsertMeasure(IMeasure* pIMeasure, ProgressSink* progress, LONG* plNoSaves) = 0;
    virtual HRESULT InsertMeasureEntry(tagMEASENTRY** pEntry) = 0;
    virtual HRESULT GetRecall(SHORT sType, tagRECALLENTRY* pEntries, INT* pnCount) = 0;
    virtual HRESULT PutRecall(SHORT sType, tagRECALLENTRY* pEntries, INT nCount) = 0;
    virtual HRESULT GetUserData1(LONG lID, tagUSERDATA1* pData1) = 0;
    virtual HRESULT GetUserData2(LONG lID, tagUSERDATA2* pData2) = 0;
    virtual HRESULT GetUserData1ByUserName(char* szUserName, tagUSERDATA1* pData1) = 0;
    virtual HRESULT GetUserList(tagUSERDATA1** pUserList, LONG* lCount) = 0;
    virtual HRESULT DeleteUser(LONG lID) = 0;
    virtual HRESULT InsertUser(IUser** pIUser) = 0;
    virtual HRESULT StoreUser(IUser** pIUser) = 0;
    virtual HRESULT UserWithSameNameExists(LONG lID, char* szLast, char* szFirst, LONG* bExists) = 0;
    virtual HRESULT UserNameExists(LONG lID, char* szUserName, LONG* bExists) = 0;
    virtual HRESULT GetDatabaseList(tagDATABASE** pDatabaseList, LONG* lCount) = 0;
    virtual HRESULT GetDatabase(LONG lID, tagDATABASE* pDatabase) = 0;
    virtual HRESULT GetDatabaseByName(char* szName, tagDATABASE* pDatabase) = 0;
    virtual HRESULT DeleteDatabase(LONG lID) = 0;
    virtual HRESULT InsertDatabase(tagDATABASE* pDatabase) = 0;
    virtual HRESULT InsertUseDB(LONG lDBID, LONG lUID) = 0;
    virtual HRESULT DeleteUseDB(LONG lDBID) = 0;
    virtual HRESULT UseDBEntryExists(LONG lDBID, LONG lUID, LONG* bExists) = 0;
    // Patient, kind, date and time together identify the measurement, so each must be exactly as
    // stored.
    virtual HRESULT DeleteMeasEntry(LONG lPatID, ULONG dwMID, char* szDate, char* szTime) = 0;
    virtual HRESULT GetNoteList(LONG lID, INote* pINote) = 0;
    virtual HRESULT InsertNoteEntry(tagNOTE* pNote) = 0;
    virtual HRESULT DeleteNoteEntry(tagNOTE* pNote) = 0;
    virtual HRESULT StoreNoteEntry(tagNOTE* pNote) = 0;
    virtual HRESULT GetComplic(IComplic* pIComplic, char* szDateFrom, char* szDateTo) = 0;
    virtual HRESULT DeleteComplicDataEntry(LONG lEID, tagCOMPLICDATA* pData) = 0;
    virtual HRESULT DeleteComplicEntry(tagCOMPLIC* pEntry) = 0;
    virtual HRESULT InsertComplicEntry(tagCOMPLIC* pEntry) = 0;
    // A detail record has no field for its entry, so lEID is passed separately. It must equal the
    // m_lEID of the entry, or the detail is linked to another one. InsertMediDataEntry works in
    // the same way.
    virtual HRESULT InsertComplicDataEntry(LONG lEID, tagCOMPLICDATA* pData) = 0;
    virtual HRESULT StoreComplicEntry(tagCOMPLIC* pEntry) = 0;
    virtual HRESULT DeleteLogbookEntry(tagLOGBOOKENTRYX* pEntry) = 0;
    virtual HRESULT StoreLogbookEntry(tagLOGBOOKENTRYX* pEntry, char* szOldDate, char* szOldTime, INT lFlags) = 0;
    // The old date, time and kind travel beside the record because an edit may change all three,
    // and the record carries only the new values.
    virtual HRESULT StoreMeasEntry(tagMEASENTRY* pEntry, char* szOldDate, char* szOldTime, ULONG dwOldMID) = 0;
    virtual HRESULT GetBasalRate(IBasalRate* pIBasalRate) = 0;
    virtual HRESULT GetTherapy(ITherapy* pITherapy) = 0;
    virtual HRESULT GetTherapyPlan(ITherapyPlan* pITherapyPlan) = 0;
    virtual HRESULT DeleteTherapyEntry(LONG lID, char* szDate) = 0;
    virtual HRESULT InsertTherapyEntry(tagTHERAPYENTRY* pEntry) = 0;
    virtual HRESULT StoreTherapyEntry(tagTHERAPYENTRY* pEntry, char* szOldDate) = 0;
    virtual HRESULT LockPatient(tagLOCKINFO* pLockInfo) = 0;
    virtual HRESULT UnlockPatient(tagLOCKINFO* pLockInfo) = 0;
    // Name and date of birth need not be unique, so plNum reports a number along with plID. Check
    // it before taking the ID as the only match.
    virtual HRESULT GetPatientIDForName(char* szLastName, char* szFirstName, char* szDoB, LONG* plID,
                                        LONG* plNum) = 0;
    virtual HRESULT GetMedication(IMedica* pIMedica, char* szDateFrom, char* szDateTo) = 0;
    virtual HRESULT DeleteMediDataEntry(LONG lEID, tagMEDIDATA* pData) = 0;
    virtual HRESULT DeleteMedicatnEntry(tagMEDICATN* pEntry) = 0;
    virtual HRESULT InsertMedicatnEntry(tagMEDICATN* pEntry) = 0;
    virtual HRESULT InsertMediDataEntry(LONG lEID, tagMEDIDATA* pData) = 0;
    virtual HRESULT StoreMedicatnEntry(tagMEDICATN* pEntry) = 0;
    virtual HRESULT GetEducation(IEducation* pIEducation, char* szDateFrom, char* szDateTo) = 0;
    virtual HRESULT InsertEducatnEntry(tagEDUCATN* pEntry) = 0;
    virtual HRESULT StoreEducatnEntry(tagEDUCATN* pEntry) = 0;
    virtual HRESULT DeleteEducatnEntry(tagEDUCATN* pEntry) = 0;
    virtual HRESULT GetQol(IQol* pIQol, char* szDateFrom, char* szDateTo) = 0;
    virtual HRESULT InsertQolEntry(tagQOL* pEntry) = 0;
    virtual HRESULT StoreQolEntry(tagQOL* pEntry) = 0;
    virtual HRESULT DeleteQolEntry(tagQOL* pEntry) = 0;
    virtual HRESULT InsertBasalRateEntry(tagBASALRATEENTRY* pEntry) = 0;
    virtual HRESULT DeleteBasalRateEntry(tagBASALRATEENTRY* pEntry) = 0;
    virtual HRESULT StoreBasalRateEntry(tagBASALRATEENTRY* pEntry) = 0;
    virtual HRESULT StoreTherapyPlanEntry(tagTHERAPYPLANENTRY* pEntry) = 0;
    virtual HRESULT InsertTherapyPlanEntry(tagTHERAPYPLANENTRY* pEntry) = 0;
    virtual HRESULT DeleteTherapyPlanEntry(tagTHERAPYPLANENTRY* pEntry) = 0;
    virtual HRESULT StorePatientData5(LONG lID, tagPATIENTDATA5* pData5) = 0;
    virtual HRESULT SetLogbookEntrySecondsToNull(LONG lID, char* szDate, char* szTime) = 0;
    virtual HRESULT GetPatientIDForPID(char* szPID, LONG* plID) = 0;
    // pParam is untyped, so the compiler cannot check that it fits dwFlags; caller and
    // implementation have to agree on the pairing.
    virtual HRESULT ExecuteEx(void* pParam, ULONG dwFlags) = 0;
    // Not in the type library: whether operator lUID has a row.
    virtual HRESULT UserExists(LONG lUID, LONG* pbExists) = 0;

protected:
    ~IComLorantDB() = default;
};

} // namespace JXCOMOBJLib
