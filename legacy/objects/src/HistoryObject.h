#pragma once
// The operations every patient history object answers alike (append, the
// bound patient, entry by position, count, last position), over its cache.
#include "HistoryCache.h"

namespace JXComObj {

template <class Interface, class Record, void (*Free)(Record&), class AddCount = INT>
class HistoryObject : public platform::com::ComObjectRoot, public Interface {
public:
    HRESULT Add(Record* pEntries, AddCount nCount) override
    {
        m_Cache.Add(pEntries, nCount > 0 ? static_cast<std::size_t>(nCount) : 0);
        return S_OK;
    }
    HRESULT GetID(LONG* plID) override { return m_Cache.GetID(plID); }
    HRESULT SetID(IComLorantDB* pIComLorantDB, IPatient* pIPatient) override
    {
        return m_Cache.SetID(pIComLorantDB, pIPatient);
    }
    HRESULT GetAt(INT nIndex, Record** pEntry) override
    {
        if (pEntry) *pEntry = m_Cache.At(nIndex);
        return S_OK;
    }
    HRESULT GetCount(INT* pnCount) override
    {
        if (pnCount) *pnCount = m_Cache.Count();
        return S_OK;
    }
    HRESULT GetLastEntry(INT* nIndex) override
    {
        if (nIndex) *nIndex = m_Cache.Count() - 1;
        return S_OK;
    }

protected:
    HistoryCache<Record, Free> m_Cache;
};

} // namespace JXComObj
