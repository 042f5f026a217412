/*
 * Reads an operator's two records through the gateway when they are first asked for and hands out
 * pointers to its own copies. SetID must supply the ID and gateway before the first read, and
 * m_wFlags notes which records were requested.
 */
#include "User.h"

#include "VelUtilities/Registration.h"
#include "platform/com/ComModule.h"

namespace JXComObj {

HRESULT CUser::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 103, registering);
}

HRESULT CUser::GetID(LONG* plID)
{
    if (plID) *plID = m_Data1.m_lID;
    return S_OK;
}

HRESULT CUser::SetID(LONG lID, IComLorantDB* pIComLorantDB)
{
    // Clearing the flags makes the next GetUserData1 read again; setting the same ID keeps them.
    if (lID != m_Data1.m_lID) m_wFlags = 0;
    m_Data1.m_lID = lID;
    m_pGateway = pIComLorantDB;
    return S_OK;
}

HRESULT CUser::GetUserData1(tagUSERDATA1** pUserData1)
{
    if (!(m_wFlags & UDATA1)) {
        if (m_pGateway) m_pGateway->GetUserData1(m_Data1.m_lID, &m_Data1);
        m_wFlags |= UDATA1; // loaded, even when the operator has no row
    }
    if (pUserData1) *pUserData1 = &m_Data1;
    return S_OK;
}

HRESULT CUser::GetUserData2(tagUSERDATA2** pUserData2)
{
    if (!m_pData2) {
        // The record starts zeroed, so the caller gets an empty one when there is no gateway.
        m_pData2 = std::make_unique<tagUSERDATA2>();
        if (m_pGateway) m_pGateway->GetUserData2(m_Data1.m_lID, m_pData2.get());
        m_wFlags |= UDATA2;
    }
    if (pUserData2) *pUserData2 = m_pData2.get();
    return S_OK;
}

HRESULT CUser::GetFlags(USHORT* pwFlags)
{
    if (pwFlags) *pwFlags = m_wFlags;
    return S_OK;
}

HRESULT CUser::Reset()
{
    m_pData2.reset();
    m_pGateway = nullptr;
    m_Data1 = tagUSERDATA1{};
    // An ID of -1 stands for no operator; FinalConstruct calls Reset, so new objects start with it
    // too.
    m_Data1.m_lID = -1;
    m_wFlags = 0;
    return S_OK;
}

} // namespace JXComObj
