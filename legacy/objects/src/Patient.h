#pragma once
// The Patient object: one patient of the older program in memory. Its six
// records load through the gateway on first request (defaults mark what the
// tables leave blank); its per-table data objects are created on first
// request as aggregated parts of it; it holds the patient's lock and its two
// operators as user objects.
#include <array>
#include <memory>
#include <vector>

#include "JXComObj/JXComObj.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

namespace JXComObj {

using namespace JXCOMOBJLib;

class CPatient : public platform::com::ComObjectRoot, public IPatient {
public:
    static constexpr CLSID Clsid = CLSID_Patient;
    static HRESULT UpdateRegistry(bool registering);
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CPatient, IPatient>();
    }
    HRESULT FinalConstruct() { return Reset(0); }
    void FinalRelease();
    // The data objects' interfaces, each answered by its aggregated part.
    HRESULT QueryInterfaceFallback(REFIID iid, void** object);

    HRESULT GetID(LONG* plID) override;
    HRESULT SetID(LONG lID, IComLorantDB* pIComLorantDB) override;
    HRESULT GetPatientData1(tagPATIENTDATA1** pPatientData1) override;
    HRESULT GetPatientData2(tagPATIENTDATA2** pPatientData2) override;
    HRESULT GetPatientData3(tagPATIENTDATA3** pPatientData3) override;
    HRESULT GetPatientData4(tagPATIENTDATA4** pPatientData4) override;
    HRESULT GetPatientData5(tagPATIENTDATA5** pPatientData5) override;
    HRESULT GetPatientData6(tagPATIENTDATA6** pPatientData6) override;
    HRESULT GetFlags(USHORT* pwFlags) override;
    HRESULT GetLogbook(ILogbook** pILogbook, char* szDateFrom, char* szDateTo, LONG bExisting, LONG lFlags) override;
    HRESULT Reset(ULONG dwFlags) override;
    HRESULT GetVisits(tagVISIT** pVisitList, SHORT* psVisitCount) override;
    HRESULT AddVisit(tagVISIT** Visit, LONG bToDB) override;
    HRESULT RemoveVisit(tagVISIT** Visit) override;
    HRESULT Copy(IPatient* pIPatient) override;
    HRESULT GetMealClass(tagMEALINFO** pMealinfo, INT sMT, char* szTime) override;
    HRESULT SetBMM(LONG bSet) override;
    HRESULT GetBMM(LONG* bBMM) override;
    HRESULT GetGPUser(IUser** pIUser) override;
    HRESULT GetHPUser(IUser** pIUser) override;
    HRESULT GetInsulinCodes(ISelection* pISelection, LONG** szInsArr) override;
    HRESULT LockIt(LONG lUserID, SHORT sLockNo) override;
    HRESULT UnlockIt() override;
    HRESULT SetBGUnit(LONG nBGUnit) override;
    HRESULT StoreVisits(IPatient* pIPat, ProgressSink* progress, INT* pnDupls, INT* pnNoSaves) override;

private:
    void DefaultFirstRecord();
    HRESULT OperatorUser(LONG id, platform::com::ComPtr<IUser>& user, IUser** pIUser);
    template <class Record>
    Record* Detail(std::unique_ptr<Record>& record, USHORT flag, HRESULT (IComLorantDB::*read)(LONG, Record*));
    // Hands id and gateway to the part in slot `child` when it exists.
    template <class Part>
    void PassID(std::size_t child, LONG lID, IComLorantDB* pIComLorantDB);
    // Binds the history part in slot `child` to this patient and its gateway.
    template <class Part>
    void PassPatient(std::size_t child);

    // The ten data objects' inner unknowns, in the order of kChildren.
    std::array<platform::com::ComPtr<IUnknown>, 10> m_pChildren;
    LONG m_nBGUnit = 0;
    bool m_bInsulinCodesValid = false;
    // The logbook child's last read failed: it holds nothing and is read anew.
    bool m_bLogbookUnread = false;
    std::array<LONG, 3> m_lInsulinCodes{};
    platform::com::ComPtr<IComLorantDB> m_pGateway;
    platform::com::ComPtr<IUser> m_pGPUser, m_pHPUser;
    std::vector<tagVISIT> m_Visits;
    USHORT m_wFlags = 0;
    tagPATIENTDATA1 m_Data1{};
    std::unique_ptr<tagPATIENTDATA2> m_pData2;
    std::unique_ptr<tagPATIENTDATA3> m_pData3;
    std::unique_ptr<tagPATIENTDATA4> m_pData4;
    std::unique_ptr<tagPATIENTDATA5> m_pData5;
    std::unique_ptr<tagPATIENTDATA6> m_pData6;
    std::unique_ptr<tagMEALINFO> m_pMealInfo;
    std::unique_ptr<tagLOCKINFO> m_pLock;
    bool m_bMarked = false;
};

} // namespace JXComObj
