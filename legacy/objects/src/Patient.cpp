/*
 * Holds one patient in memory and fills it piece by piece through the database gateway. SetID
 * supplies the patient id and the gateway, and the getters then read a record, the visits or the
 * logbook when first asked and keep the result. Interfaces of the data objects reach
 * QueryInterfaceFallback, which creates the matching aggregated part in a fixed slot; SetID passes
 * a new id to the parts that exist by those same slot numbers. GetMealClass sorts a time of day
 * into the windows of the fifth record, and SetBMM uses it to mark logbook readings. Pointers
 * handed out for records, visits, meal flags and insulin codes point into this object, so Reset,
 * Copy or a change to the visits can end them.
 */
#include "Patient.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

#include "LegacySettings.h"
#include "LegacyValues.h"
#include "VelUtilities/Registration.h"
#include "platform/com/Activation.h"
#include "platform/com/ComModule.h"
#include "platform/registry/RegKey.h"

namespace JXComObj {

namespace {

// The data objects a patient aggregates: the interface asked for and the class that implements it.
struct Child {
    const IID* iid;
    const CLSID* clsid;
};
// The position in this table is the slot in m_pChildren, and SetID and GetLogbook use the
// positions as plain numbers: 0 is the logbook, 4 IComplic, 9 INote. A new row belongs at the end,
// together with a larger array in the header; reordering rows would send ids to the wrong parts.
const Child kChildren[] = {
    {&ILogbook::Iid, &CLSID_Logbook},       {&IEducation::Iid, &CLSID_Education}, {&IMedica::Iid, &CLSID_Medica},
    {&IQol::Iid, &CLSID_Qol},               {&IComplic::Iid, &CLSID_Complic},     {&IMeasure::Iid, &CLSID_Measure},
    {&ITherapy::Iid, &CLSID_Therapy},       {&ITherapyPlan::Iid, &CLSID_TherapyPlan},
    {&IBasalRate::Iid, &CLSID_BasalRate},   {&INote::Iid, &CLSID_Note},
};

// A limit of the settings key (mg/dL): the string value as a decimal
// number, `fallback` when it is missing or no number.
float Limit(const char* name, float fallback)
{
    std::string text;
    if (platform::registry::RegGetString(HKEY_LOCAL_MACHINE, kLegacySettingsKey, name, text) != ERROR_SUCCESS)
        return fallback;
    text = text.substr(0, 9); // the value was read into ten bytes
    float value = 0;
    // from_chars stops at the first character that does not fit, so "70.5abc" gives 70.5, while
    // "abc" or an empty text gives the fallback. It ignores the locale, so the decimal sign is a
    // point, and it does not skip leading blanks.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end != text.data() ? value : fallback;
}

} // namespace

HRESULT CPatient::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 102, registering);
}

void CPatient::FinalRelease()
{
    // The lock goes back first, because UnlockIt needs the gateway that this object still holds.
    UnlockIt();
    for (auto& child : m_pChildren) child = nullptr;
}

HRESULT CPatient::QueryInterfaceFallback(REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    for (std::size_t i = 0; i < std::size(kChildren); ++i) {
        if (*kChildren[i].iid != iid) continue;
        if (!m_pChildren[i]) {
            // Created as a part of this object; a class not installed answers no interface.
            platform::com::ComPtr<IUnknown> inner;
            // COM aggregation: this object is passed as the outer unknown, and the class must then
            // be asked for IID_IUnknown. The pointer that comes back is the part's own inner
            // unknown, which keeps the part alive without a reference on the patient.
            if (FAILED(CoCreateInstance(*kChildren[i].clsid, static_cast<IPatient*>(this), CLSCTX_INPROC_SERVER,
                                        IID_IUnknown, inner.ReleaseAndGetVoidAddress())))
                return E_NOINTERFACE;
            m_pChildren[i] = inner;
        }
        // Asking the inner unknown yields an interface whose reference counts on the patient, so a
        // caller that holds only a part's interface keeps the whole patient alive.
        return m_pChildren[i]->QueryInterface(iid, object);
    }
    return E_NOINTERFACE;
}

void CPatient::DefaultFirstRecord()
{
    // Value initialization zeroes the record; the fields below are those where zero would not do
    // as the blank value. The id becomes -1 as well, so after a Reset that includes the records
    // SetID has to run again before anything is read for a patient.
    m_Data1 = tagPATIENTDATA1{};
    m_Data1.m_lID = -1;
    m_Data1.m_lGPID = m_Data1.m_lHPID = -1;
    m_Data1.m_sSinceYear = m_Data1.m_sFirstInsulin = m_Data1.m_sDietSinceYear = m_Data1.m_sOralSinceYear = -1;
    m_Data1.m_fHypo = Limit("TRHypo", 50);
    m_Data1.m_fLow = Limit("TRLow", 80);
    m_Data1.m_fHigh = Limit("TRHigh", 180);
}

HRESULT CPatient::GetID(LONG* plID)
{
    if (plID) *plID = m_Data1.m_lID;
    return S_OK;
}

// Records and visits already loaded are left as they are, since only the id and the gateway change
// here. To move the object to another patient, call Reset first and SetID afterwards.
HRESULT CPatient::SetID(LONG lID, IComLorantDB* pIComLorantDB)
{
    // The id and the gateway are stored before any part is told: PassPatient hands on m_pGateway
    // and this object, so a part that asks back must find the new values.
    m_Data1.m_lID = lID;
    m_pGateway = pIComLorantDB;
    // The parts that exist follow the patient, in this order.
    PassPatient<IComplic>(4);
    PassPatient<IMedica>(2);
    PassPatient<IEducation>(1);
    PassID<ILogbook>(0, lID, pIComLorantDB);
    PassID<IMeasure>(5, lID, pIComLorantDB);
    PassPatient<ITherapy>(6);
    PassPatient<ITherapyPlan>(7);
    PassPatient<IBasalRate>(8);
    PassPatient<IQol>(3);
    PassID<INote>(9, lID, pIComLorantDB);
    return S_OK;
}

template <class Part>
void CPatient::PassID(std::size_t child, LONG lID, IComLorantDB* pIComLorantDB)
{
    // The smart pointer gives its reference back on return. An empty slot is skipped and not
    // filled, so setting the id creates no parts.
    platform::com::ComPtr<Part> part;
    if (m_pChildren[child] && SUCCEEDED(m_pChildren[child]->QueryInterface(Part::Iid, part.ReleaseAndGetVoidAddress())))
        part->SetID(lID, pIComLorantDB);
}

template <class Part>
void CPatient::PassPatient(std::size_t child)
{
    platform::com::ComPtr<Part> part;
    if (m_pChildren[child] && SUCCEEDED(m_pChildren[child]->QueryInterface(Part::Iid, part.ReleaseAndGetVoidAddress())))
        part->SetID(m_pGateway.Get(), this);
}

HRESULT CPatient::GetPatientData1(tagPATIENTDATA1** pPatientData1)
{
    // The flag is set whatever the gateway answers, so there is one read until a Reset with bit 1
    // clears it. The unit goes into this read only, so SetBGUnit has to come after Reset and
    // before the first call here.
    if (!(m_wFlags & PATDATA1)) {
        if (m_pGateway) m_pGateway->GetPatientData1(m_Data1.m_lID, &m_Data1, m_nBGUnit);
        m_wFlags |= PATDATA1;
    }
    if (pPatientData1) *pPatientData1 = &m_Data1;
    return S_OK;
}

// Loads one of the records 2 to 6 on first request. The record type selects the defaults at
// compile time and `read` names the gateway method that fills it. The presence of the record, not
// its flag, decides whether to read, and the result is never null, even without a gateway.
template <class Record>
Record* CPatient::Detail(std::unique_ptr<Record>& record, USHORT flag, HRESULT (IComLorantDB::*read)(LONG, Record*))
{
    if (!record) {
        record = std::make_unique<Record>();
        if constexpr (std::is_same_v<Record, tagPATIENTDATA3>) {
            record->m_lDID1 = record->m_lDID2 = record->m_lDID3 = -1;
        } else if constexpr (std::is_same_v<Record, tagPATIENTDATA5>) {
            record->m_sMealFlag = 1;
        } else if constexpr (std::is_same_v<Record, tagPATIENTDATA6>) {
            // Zero could pass for a real measurement or count, so -1 is put in before the read and
            // stays wherever the gateway writes nothing.
            for (float* f : {&record->m_fWeight, &record->m_fHeight, &record->m_fHbA1, &record->m_fHbA1c,
                             &record->m_fCholesterol, &record->m_fHDL, &record->m_fLDL, &record->m_fTriglyceride,
                             &record->m_fBPDiastolic, &record->m_fBPSystolic, &record->m_fBG1, &record->m_fCreatinin,
                             &record->m_fMicroAlbuminurie})
                *f = -1.0f;
            for (std::int16_t* s : {&record->m_sHeavyHypoQuad, &record->m_sSomeAid, &record->m_sUnconsciousness,
                                    &record->m_sFreqSMWeek, &record->m_sBodyExamination, &record->m_sFreqSMBG,
                                    &record->m_sNotAtSchoolDays, &record->m_sHospitalDays})
                *s = -1;
        }
        const bool read_ok = m_pGateway && (m_pGateway.Get()->*read)(m_Data1.m_lID, record.get()) == S_OK;
        if constexpr (std::is_same_v<Record, tagPATIENTDATA5>) {
            // No windows of its own: the template the settings choose.
            if (!read_ok && m_pGateway) {
                DWORD kind = 0;
                platform::registry::RegGetDword(HKEY_LOCAL_MACHINE, kLegacySettingsKey, "KindMealclass", kind);
                // The template is fetched with the same call, using 0 or -2 in place of a patient
                // id: 0 when KindMealclass is nonzero, otherwise -2.
                m_pGateway->GetPatientData5(kind != 0 ? 0 : -2, record.get());
            }
        }
        m_wFlags |= flag;
    }
    return record.get();
}

HRESULT CPatient::GetPatientData2(tagPATIENTDATA2** p)
{
    tagPATIENTDATA2* r = Detail(m_pData2, PATDATA2, &IComLorantDB::GetPatientData2);
    if (p) *p = r;
    return S_OK;
}

HRESULT CPatient::GetPatientData3(tagPATIENTDATA3** p)
{
    tagPATIENTDATA3* r = Detail(m_pData3, PATDATA3, &IComLorantDB::GetPatientData3);
    if (p) *p = r;
    return S_OK;
}

HRESULT CPatient::GetPatientData4(tagPATIENTDATA4** p)
{
    tagPATIENTDATA4* r = Detail(m_pData4, PATDATA4, &IComLorantDB::GetPatientData4);
    if (p) *p = r;
    return S_OK;
}

HRESULT CPatient::GetPatientData5(tagPATIENTDATA5** p)
{
    tagPATIENTDATA5* r = Detail(m_pData5, PATDATA5, &IComLorantDB::GetPatientData5);
    if (p) *p = r;
    return S_OK;
}

HRESULT CPatient::GetPatientData6(tagPATIENTDATA6** p)
{
    tagPATIENTDATA6* r = Detail(m_pData6, PATDATA6, &IComLorantDB::GetPatientData6);
    if (p) *p = r;
    return S_OK;
}

HRESULT CPatient::GetFlags(USHORT* pwFlags)
{
    if (pwFlags) *pwFlags = m_wFlags;
    return S_OK;
}

// The low bits choose what to drop: 1 the records, 2 the meal flags, 4 the visits; any higher bit
// drops users, lock, gateway and parts. So 7 empties the data but keeps the gateway, 8 cuts the
// connections but keeps the data, and 0 means everything.
HRESULT CPatient::Reset(ULONG dwFlags)
{
    if (dwFlags == 0) dwFlags = 0xFFFFFFFFu;
    if (dwFlags & 1) {
        m_pData2.reset();
        m_pData3.reset();
        m_pData4.reset();
        m_pData5.reset();
        m_pData6.reset();
        DefaultFirstRecord();
        m_wFlags = 0;
        m_nBGUnit = 0;
    }
    if (dwFlags & 2) m_pMealInfo.reset();
    if (dwFlags & 4) m_Visits.clear();
    if (dwFlags > 7) {
        m_pGPUser = nullptr;
        m_pHPUser = nullptr;
        // Must stay ahead of clearing the gateway, which UnlockIt calls. The lock record carries
        // its own patient id, so the unlock still names the right patient although m_Data1 may
        // have been reset above.
        UnlockIt();
        m_pGateway = nullptr;
        for (auto& child : m_pChildren) child = nullptr;
        m_bInsulinCodesValid = false;
    }
    return S_OK;
}

HRESULT CPatient::Copy(IPatient* pIPatient)
{
    if (!pIPatient) return S_OK;
    m_pData2.reset();
    m_pData3.reset();
    m_pData4.reset();
    m_pData5.reset();
    m_pData6.reset();
    USHORT flags = 0;
    pIPatient->GetFlags(&flags);
    tagPATIENTDATA1* first = nullptr;
    pIPatient->GetPatientData1(&first);
    if (first) m_Data1 = *first;
    // Copies one record only when the source's flags say it is loaded. Asking for the others would
    // make the source read them from the database just to be copied.
    auto take = [&](auto& mine, USHORT flag, auto get) {
        using Record = typename std::remove_reference_t<decltype(mine)>::element_type;
        if (!(flags & flag)) return;
        Record* theirs = nullptr;
        (pIPatient->*get)(&theirs);
        if (!theirs) return;
        mine = std::make_unique<Record>(*theirs);
        m_wFlags |= flag;
    };
    take(m_pData2, PATDATA2, &IPatient::GetPatientData2);
    take(m_pData3, PATDATA3, &IPatient::GetPatientData3);
    take(m_pData4, PATDATA4, &IPatient::GetPatientData4);
    take(m_pData5, PATDATA5, &IPatient::GetPatientData5);
    take(m_pData6, PATDATA6, &IPatient::GetPatientData6);
    return S_OK;
}

// Sets at most one flag, for the window that holds the time. sMT picks the group: 1 the windows
// before meals, 2 those after meals, 0 late and night; a nonzero m_sMealFlag in the fifth record
// opens all eight. The result object is reused, so the next call overwrites what an earlier caller
// still points to.
HRESULT CPatient::GetMealClass(tagMEALINFO** pMealinfo, INT sMT, char* szTime)
{
    if (!m_pMealInfo) m_pMealInfo = std::make_unique<tagMEALINFO>();
    tagMEALINFO& info = *m_pMealInfo;
    info.m_bPostBreakfast = info.m_bPostDinner = info.m_bPostLunch = info.m_bPreBreakfast = info.m_bPreDinner =
        info.m_bPreLunch = info.m_bLate = info.m_bNight = 0;
    tagPATIENTDATA5* windows = nullptr;
    GetPatientData5(&windows);
    const std::string time = szTime ? szTime : "";
    const bool meals = windows->m_sMealFlag != 0;
    struct Window {
        const char* from;
        const char* to;
        bool applies;
        bool acrossMidnight;
        std::int32_t* flag;
    };
    // The order is the priority: the loop stops at the first window that fits, so where windows
    // overlap the earlier row wins.
    const Window order[] = {
        {windows->m_szBBFrom, windows->m_szBBTo, sMT == 1 || meals, true, &info.m_bPreBreakfast},
        {windows->m_szABFrom, windows->m_szABTo, sMT == 2 || meals, false, &info.m_bPostBreakfast},
        {windows->m_szBLFrom, windows->m_szBLTo, sMT == 1 || meals, false, &info.m_bPreLunch},
        {windows->m_szALFrom, windows->m_szALTo, sMT == 2 || meals, false, &info.m_bPostLunch},
        {windows->m_szBDFrom, windows->m_szBDTo, sMT == 1 || meals, false, &info.m_bPreDinner},
        {windows->m_szADFrom, windows->m_szADTo, sMT == 2 || meals, false, &info.m_bPostDinner},
        {windows->m_szSleepFrom, windows->m_szSleepTo, sMT == 0 || meals, true, &info.m_bLate},
        {windows->m_szNightFrom, windows->m_szNightTo, sMT == 0 || meals, true, &info.m_bNight},
    };
    for (const Window& w : order) {
        if (!w.applies) continue;
        const std::string from = w.from, to = w.to;
        // Times are compared as text, which needs a fixed width with leading zeros. A window from
        // "22:00" to "02:00" has its end below its start, so "23:30" fits by the first test and
        // "01:15" by the second. In a row not allowed to cross midnight such a window matches
        // nothing.
        const bool inside = w.acrossMidnight && to < from ? (time >= from || time <= to) : (time >= from && time <= to);
        if (inside) {
            *w.flag = 1;
            break;
        }
    }
    if (pMealinfo) *pMealinfo = m_pMealInfo.get();
    return S_OK;
}

HRESULT CPatient::OperatorUser(LONG id, platform::com::ComPtr<IUser>& user, IUser** pIUser)
{
    // The id counts only when the user object is created; later calls return the same object until
    // a Reset with a higher bit drops it.
    if (!user) {
        platform::com::ComPtr<IUser> created;
        if (FAILED(created.CreateInstance(CLSID_User))) return S_FALSE;
        created->SetID(id, m_pGateway.Get());
        user = created;
    }
    if (pIUser) *pIUser = user.Get(); // the object's own: no reference for the caller
    return S_OK;
}

// The operator's id is taken from the first record as it stands and is -1 until that record is
// loaded, so GetPatientData1 has to come first. The same holds for GetHPUser.
HRESULT CPatient::GetGPUser(IUser** pIUser) { return OperatorUser(m_Data1.m_lGPID, m_pGPUser, pIUser); }

HRESULT CPatient::GetHPUser(IUser** pIUser) { return OperatorUser(m_Data1.m_lHPID, m_pHPUser, pIUser); }

HRESULT CPatient::LockIt(LONG lUserID, SHORT sLockNo)
{
    auto lock = std::make_unique<tagLOCKINFO>();
    lock->m_lPatientID = m_Data1.m_lID;
    lock->m_lUserID = lUserID;
    lock->m_sLockNo = sLockNo;
    // The lock is kept only once the gateway has granted it, so m_pLock being set means there is
    // something to unlock. S_FALSE is a success code in COM: callers must compare with S_OK, as
    // SUCCEEDED would also accept a refusal.
    if (!m_pGateway || m_pGateway->LockPatient(lock.get()) != S_OK) return S_FALSE;
    m_pLock = std::move(lock);
    return S_OK;
}

HRESULT CPatient::UnlockIt()
{
    if (m_pLock) {
        if (m_pGateway) m_pGateway->UnlockPatient(m_pLock.get());
        m_pLock.reset();
    }
    return S_OK;
}

HRESULT CPatient::SetBGUnit(LONG nBGUnit)
{
    m_nBGUnit = nBGUnit;
    return S_OK;
}

HRESULT CPatient::GetLogbook(ILogbook** pILogbook, char* szDateFrom, char* szDateTo, LONG bExisting, LONG lFlags)
{
    if (!pILogbook) return S_FALSE;
    *pILogbook = nullptr;
    // Has to be worked out before the QueryInterface below, which fills the empty slot and would
    // make a new logbook look like an old one.
    const bool created = !m_pChildren[0] || m_bLogbookUnread;
    platform::com::ComPtr<ILogbook> logbook;
    if (FAILED(QueryInterface(ILogbook::Iid, logbook.ReleaseAndGetVoidAddress())) || !m_pGateway) return S_FALSE;
    HRESULT read = S_OK;
    if (created) {
        logbook->SetID(m_Data1.m_lID, m_pGateway.Get());
        read = m_pGateway->GetLogbook(logbook.Get(), szDateFrom, szDateTo, 0, lFlags);
    }
    // With bExisting set, a logbook already read is handed out as it is. Otherwise no dates means
    // a full new read and two dates extend it to the window; a single date adds nothing here.
    if (read == S_OK && !bExisting) {
        if (!szDateFrom && !szDateTo) {
            logbook->RemoveAll();
            read = m_pGateway->GetLogbook(logbook.Get(), nullptr, nullptr, 0, lFlags);
        } else if (szDateFrom && szDateTo) {
            // Only the days missing before and after the window are read.
            read = logbook->Init(m_Data1.m_lID, m_pGateway.Get(), szDateFrom, szDateTo, 0, lFlags);
        }
    }
    // The cached codes belong to a date range, and a logbook request may mean a new one, so
    // GetInsulinCodes must work them out again.
    m_bInsulinCodesValid = false;
    // A read that failed part way keeps none of what it read: the logbook
    // is not handed out, and the next request reads it anew.
    m_bLogbookUnread = read != S_OK;
    if (read != S_OK) {
        logbook->RemoveAll();
        return read;
    }
    *pILogbook = logbook.Detach();
    return S_OK;
}
HRESULT CPatient::GetVisits(tagVISIT** pVisitList, SHORT* psVisitCount)
{
    // An empty list counts as not loaded, so a patient without visits is asked for again on each
    // call.
    if (m_Visits.empty()) {
        tagVISIT* list = nullptr;
        SHORT count = 0;
        if (!m_pGateway || m_pGateway->GetVisits(m_Data1.m_lID, &list, &count) != S_OK) return S_FALSE;
        m_Visits.assign(list, list + count);
        // The gateway's array is COM task memory that this side must free once the entries are
        // copied.
        CoTaskMemFree(list);
    }
    if (pVisitList) *pVisitList = m_Visits.empty() ? nullptr : m_Visits.data();
    if (psVisitCount) *psVisitCount = static_cast<SHORT>(m_Visits.size());
    return S_OK;
}

HRESULT CPatient::AddVisit(tagVISIT** Visit, LONG bToDB)
{
    if (!Visit || !*Visit) return S_FALSE;
    // The database comes first: if the insert fails, the list in memory stays unchanged.
    if (bToDB && (!m_pGateway || m_pGateway->InsertVisit(Visit, m_Data1.m_lID) != S_OK)) return S_FALSE;
    // Keeps the list ascending by date text; a visit with a date already present goes in front of
    // the existing one.
    auto at = m_Visits.begin();
    while (at != m_Visits.end() && std::strcmp(at->m_szDate, (*Visit)->m_szDate) < 0) ++at;
    m_Visits.insert(at, **Visit);
    return S_OK;
}

HRESULT CPatient::RemoveVisit(tagVISIT** Visit)
{
    if (!Visit || !*Visit || !m_pGateway) return S_FALSE;
    if (m_pGateway->DeleteVisit((*Visit)->m_szDate, m_Data1.m_lID) != S_OK) return S_FALSE;
    for (auto it = m_Visits.begin(); it != m_Visits.end(); ++it)
        if (std::strcmp(it->m_szDate, (*Visit)->m_szDate) == 0) {
            // Erasing shifts the later visits, and the caller's pointer may lie in this very list,
            // so neither it nor the iterator may be used again; the break sees to that.
            m_Visits.erase(it);
            break;
        }
    return S_OK;
}

// Marks the readings that count as taken before a meal, or takes the marks back. Without logbook
// entries only the wish is stored, for GetBMM to report.
HRESULT CPatient::SetBMM(LONG bSet)
{
    ILogbook* raw = nullptr;
    platform::com::ComPtr<ILogbook> logbook;
    if (SUCCEEDED(QueryInterface(ILogbook::Iid, reinterpret_cast<void**>(&raw)))) logbook.Attach(raw);
    INT n = 0;
    if (logbook) logbook->GetCountEx(&n, nullptr, 2);
    if (n == 0) {
        m_bMarked = bSet != 0;
        return S_OK;
    }
    constexpr std::int32_t kMarked = 0x10000;
    if (!bSet) {
        if (m_bMarked)
            for (INT i = 0; i < n; ++i) {
                tagLOGBOOKENTRYX* e = nullptr;
                logbook->GetAtUnselected(i, &e);
                // The flag bit tells the marks set here from an m_sMT that the entry had already,
                // so only the former go back to 0.
                if (e->m_lFlags & kMarked) {
                    e->m_sMT = 0;
                    e->m_lFlags &= ~kMarked;
                }
            }
        m_bMarked = false;
        return S_OK;
    }
    m_bMarked = true;
    std::string previous = "AbCdEfGh"; // equals no date
    bool breakfast = false, lunch = false, dinner = false;
    for (INT i = 0; i < n; ++i) {
        tagLOGBOOKENTRYX* e = nullptr;
        logbook->GetAtUnselected(i, &e);
        tagMEALINFO* meal = nullptr;
        // The value 1 asks for the windows before meals. `meal` points to the shared result, so it
        // is valid for this entry only.
        GetMealClass(&meal, 1, e->m_szTime);
        e->m_lFlags &= ~kMarked;
        // A day is recognised by the date changing from one entry to the next, so entries of one
        // day must lie together and in time order.
        if (previous != e->m_szDate) {
            breakfast = lunch = dinner = true; // a new day: look for all three meals
            previous = e->m_szDate;
        }
        // The first reading in a meal's window before the meal, once a day.
        auto take = [&]() {
            // A reading without a glucose value is passed over and the search goes on. An entry
            // that is already 1 settles the meal without being marked.
            if (e->m_sMT == 0 && e->m_fBG != 0) {
                e->m_sMT = 1;
                e->m_lFlags |= kMarked;
                return true;
            }
            return e->m_sMT == 1;
        };
        // A later meal also closes the earlier ones. With m_sMT 0 throughout, readings of 0 and
        // 110 before breakfast, then 95 and 130 before lunch, leave 110 and 95 marked: 0 is no
        // value, and lunch is settled when 130 comes.
        if (breakfast && meal->m_bPreBreakfast) {
            if (take()) breakfast = false;
        } else if (lunch && meal->m_bPreLunch) {
            if (take()) breakfast = lunch = false;
        } else if (dinner && meal->m_bPreDinner) {
            if (take()) breakfast = lunch = dinner = false;
        }
    }
    return S_OK;
}

HRESULT CPatient::GetBMM(LONG* bBMM)
{
    if (bBMM) *bBMM = m_bMarked ? 1 : 0;
    return S_OK;
}

HRESULT CPatient::GetInsulinCodes(ISelection* pISelection, LONG** szInsArr)
{
    // The selection is looked at only when the cache is invalid; until GetLogbook or a full Reset
    // clears it, the stored codes are returned for whatever selection is passed.
    if (!m_bInsulinCodesValid) {
        // The insulin types of the therapy in force at the range start;
        // zeros without one or when the therapy changes them in the range.
        m_lInsulinCodes = {0, 0, 0};
        std::string from, to;
        if (pISelection) {
            tagDATEINFO* range = nullptr;
            pISelection->GetDateInfo(&range);
            if (range) {
                from = range->m_szDateFrom;
                to = range->m_szDateTo;
            }
        }
        platform::com::ComPtr<ITherapy> therapy;
        if (SUCCEEDED(QueryInterface(ITherapy::Iid, therapy.ReleaseAndGetVoidAddress()))) {
            therapy->Init(m_pGateway.Get(), this);
            tagTHERAPYENTRY** list = nullptr;
            INT count = 0;
            therapy->GetTherapyList(&list, &count);
            // Counts the entries dated up to the range start, which needs a list ascending by
            // date. With entries on days 1, 10 and 20 and a range from day 5 to 15, next is 1: the
            // first entry is in force, the second is checked for a change and the third lies
            // outside. With no start date the codes stay zero.
            INT next = 0;
            while (next < count && std::strcmp(list[next]->m_szDate, from.c_str()) <= 0) ++next;
            if (next > 0) {
                const tagTHERAPYENTRY* inForce = list[next - 1];
                for (int k = 0; k < 3; ++k) m_lInsulinCodes[static_cast<std::size_t>(k)] = inForce->m_lInsType[k];
                for (INT i = next; i < count && std::strcmp(list[i]->m_szDate, to.c_str()) <= 0; ++i)
                    if (!std::equal(m_lInsulinCodes.begin(), m_lInsulinCodes.end(), list[i]->m_lInsType)) {
                        m_lInsulinCodes = {0, 0, 0};
                        break;
                    }
            }
        }
        m_bInsulinCodesValid = true;
    }
    if (szInsArr) *szInsArr = m_lInsulinCodes.data();
    return S_OK;
}

// Inserts the visits whose dates the given patient does not have yet. Both counters are added to,
// not set, so the caller must start them at zero; either may be null.
HRESULT CPatient::StoreVisits(IPatient* pIPat, ProgressSink*, INT* pnDupls, INT* pnNoSaves)
{
    if (m_Visits.empty() || !m_pGateway) return S_OK;
    tagVISIT* theirs = nullptr;
    SHORT theirCount = 0;
    if (pIPat) pIPat->GetVisits(&theirs, &theirCount);
    for (tagVISIT& visit : m_Visits) {
        bool duplicate = false;
        for (SHORT i = 0; i < theirCount; ++i)
            if (std::strcmp(theirs[i].m_szDate, visit.m_szDate) == 0) {
                duplicate = true;
                if (pnDupls) ++*pnDupls;
            }
        tagVISIT* p = &visit;
        // A failed insert is counted and the loop goes on, so one bad visit does not hold back the
        // rest, and the result is S_OK all the same.
        if (!duplicate && m_pGateway->InsertVisit(&p, m_Data1.m_lID) != S_OK && pnNoSaves) ++*pnNoSaves;
    }
    return S_OK;
}

} // namespace JXComObj
