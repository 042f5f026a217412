#pragma once
// The Units object: the unit definitions of the measurement kinds in the
// order added, written through the gateway it is bound to.
#include <vector>

#include "JXComObj/JXComObj.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

namespace JXComObj {

using namespace JXCOMOBJLib;

class CUnits : public platform::com::ComObjectRoot, public IUnits {
public:
    static constexpr CLSID Clsid = CLSID_Units;
    static HRESULT UpdateRegistry(bool registering);
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CUnits, IUnits>();
    }

    HRESULT SetComDB(IComLorantDB* pIComLorantDB) override;
    HRESULT Add(tagUNITRANGEENTRY* pEntries, INT nCount) override;
    HRESULT GetUnit(tagUNITRANGEENTRY** pUnit, ULONG dwMID) override;
    HRESULT InsertUnit(tagUNITRANGEENTRY** pUnit) override;
    HRESULT StoreUnit(tagUNITRANGEENTRY** pUnit) override;
    HRESULT Reload(IUnits** pIUnits) override;

private:
    std::vector<tagUNITRANGEENTRY> m_Entries;
    platform::com::ComPtr<IComLorantDB> m_pGateway;
};

} // namespace JXComObj
