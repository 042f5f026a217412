#pragma once
// The User object: one operator of the older program, its records read
// through the gateway on first request and kept until the ID changes or
// the object is reset.
#include <memory>

#include "JXComObj/JXComObj.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

namespace JXComObj {

using namespace JXCOMOBJLib;

class CUser : public platform::com::ComObjectRoot, public IUser {
public:
    static constexpr CLSID Clsid = CLSID_User;
    static HRESULT UpdateRegistry(bool registering);
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CUser, IUser>();
    }
    HRESULT FinalConstruct() { return Reset(); }

    HRESULT GetID(LONG* plID) override;
    HRESULT SetID(LONG lID, IComLorantDB* pIComLorantDB) override;
    HRESULT GetUserData1(tagUSERDATA1** pUserData1) override;
    HRESULT GetUserData2(tagUSERDATA2** pUserData2) override;
    HRESULT GetFlags(USHORT* pwFlags) override;
    HRESULT Reset() override;

private:
    platform::com::ComPtr<IComLorantDB> m_pGateway;
    USHORT m_wFlags = 0;
    tagUSERDATA1 m_Data1{};
    std::unique_ptr<tagUSERDATA2> m_pData2;
};

} // namespace JXComObj
