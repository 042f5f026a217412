#pragma once
// What the complication and medication objects share: entries ordered by
// date and code, each with a task-allocator array of details; lists by
// visit period or by code; and writes of an entry's master and detail rows
// that stand or fall together, so a failure leaves the tables (and the
// held details) as they were.
#include <cstring>
#include <string>

#include "HistoryObject.h"
#include "platform/com/Activation.h"

namespace JXComObj {

// Traits give: Detail; Master::*code, Master::*details; the table names
// (masterTable, detailTable, "master,detail" as tables); and the gateway
// calls Read, InsertMaster, InsertDetail, DeleteDetail, DeleteEntry, StoreMaster.
template <class Interface, class Master, void (*Free)(Master&), class Traits>
class MasterDetailObject : public HistoryObject<Interface, Master, Free> {
protected:
    using Detail = typename Traits::Detail;
    using HistoryObject<Interface, Master, Free>::m_Cache;

    // A new task-allocator copy of n details (null for none).
    static Detail* CopyDetails(const Detail* details, INT n)
    {
        if (!details || n <= 0) return nullptr;
        auto* copy = static_cast<Detail*>(::CoTaskMemAlloc(static_cast<std::size_t>(n) * sizeof(Detail)));
        if (copy) std::memcpy(copy, details, static_cast<std::size_t>(n) * sizeof(Detail));
        return copy;
    }

    // The entry's details, then its master row, in one transaction.
    HRESULT WriteEntry(Master& e)
    {
        IComLorantDB* gateway = m_Cache.gateway;
        if (!gateway) return S_FALSE;
        std::string tables = Traits::tables;
        if (gateway->BeginWrite(tables.data()) != S_OK) return S_FALSE;
        bool ok = true;
        for (INT i = 0; ok && i < e.m_nDataCount; ++i)
            ok = Traits::InsertDetail(gateway, e.m_lEID, &(e.*Traits::details)[i]) == S_OK;
        ok = ok && Traits::InsertMaster(gateway, &e) == S_OK;
        return gateway->EndWrite(ok) == S_OK && ok ? S_OK : S_FALSE;
    }

    HRESULT InsertEntryWithDetails(Master* entry, Detail* details, INT nCount, INT* nPos, LONG bToDB)
    {
        if (!entry) return S_FALSE;
        std::size_t at = m_Cache.entries.size();
        if (!m_Cache.entries.empty() && std::strcmp(m_Cache.entries.back().m_szDate, entry->m_szDate) >= 0) {
            for (std::size_t i = 0; i < m_Cache.entries.size(); ++i) {
                const Master& held = m_Cache.entries[i];
                const int order = std::strcmp(held.m_szDate, entry->m_szDate);
                if (order > 0 || (order == 0 && held.*Traits::code > entry->*Traits::code)) {
                    at = i;
                    break;
                }
            }
        }
        Detail* const oldDetails = entry->*Traits::details;
        const std::int32_t oldCount = entry->m_nDataCount;
        entry->*Traits::details = CopyDetails(details, nCount);
        entry->m_nDataCount = entry->*Traits::details ? nCount : 0;
        if (bToDB && WriteEntry(*entry) != S_OK) {
            // Not held: the copy goes and the caller's record is as it was.
            ::CoTaskMemFree(entry->*Traits::details);
            entry->*Traits::details = oldDetails;
            entry->m_nDataCount = oldCount;
            return S_FALSE;
        }
        m_List.clear(); // the list points into the cache
        m_Cache.InsertAt(at, *entry);
        if (nPos) *nPos = static_cast<INT>(at);
        return S_OK;
    }

    HRESULT ListByDate(char* szDate, Master*** list, INT* count)
    {
        m_bByCode = false;
        m_ListDate = szDate ? szDate : "";
        m_ListCode = 0;
        if (list) *list = nullptr;
        if (count) *count = 0;
        if (m_Cache.PeriodList(m_ListDate.c_str(), m_List) != S_OK) return S_FALSE;
        return HandOut(list, count);
    }

    HRESULT ListByCode(ULONG code, Master*** list, INT* count)
    {
        m_bByCode = true;
        m_ListCode = code;
        m_ListDate.clear();
        m_List.clear();
        for (Master& e : m_Cache.entries)
            if (code == 0 || e.*Traits::code == code) m_List.push_back(&e);
        return HandOut(list, count);
    }

    HRESULT UpdateList(Master*** list, INT* count)
    {
        return m_bByCode ? ListByCode(m_ListCode, list, count) : ListByDate(m_ListDate.data(), list, count);
    }

    HRESULT DeleteListed(INT nIndex)
    {
        if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= m_List.size()) return S_FALSE;
        const std::int32_t eid = m_List[static_cast<std::size_t>(nIndex)]->m_lEID;
        for (std::size_t i = 0; i < m_Cache.entries.size(); ++i) {
            if (m_Cache.entries[i].m_lEID != eid) continue;
            if (!m_Cache.gateway || Traits::DeleteEntry(m_Cache.gateway, &m_Cache.entries[i]) != S_OK) return S_FALSE;
            m_List.clear(); // the caller asks for the list again
            m_Cache.RemoveAt(i);
            return S_OK;
        }
        return S_OK;
    }

    HRESULT UpdateListed(INT nIndex, Detail* details, INT nCount)
    {
        if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= m_List.size() || !m_Cache.gateway) return S_FALSE;
        Master& e = *m_List[static_cast<std::size_t>(nIndex)];
        IComLorantDB* gateway = m_Cache.gateway;
        std::string tables = Traits::tables;
        if (gateway->BeginWrite(tables.data()) != S_OK) return S_FALSE;
        bool ok = Traits::StoreMaster(gateway, &e) == S_OK;
        if (nCount > 0) {
            for (INT i = 0; ok && i < e.m_nDataCount; ++i)
                ok = Traits::DeleteDetail(gateway, e.m_lEID, &(e.*Traits::details)[i]) == S_OK;
            for (INT i = 0; ok && i < nCount; ++i)
                ok = Traits::InsertDetail(gateway, e.m_lEID, &details[i]) == S_OK;
        }
        if (gateway->EndWrite(ok) != S_OK || !ok) return S_FALSE; // the old details stay
        if (nCount > 0) {
            ::CoTaskMemFree(e.*Traits::details);
            e.*Traits::details = CopyDetails(details, nCount);
            e.m_nDataCount = e.*Traits::details ? nCount : 0;
        }
        return S_OK;
    }

    bool Holds(const Master& entry) const
    {
        for (const Master& e : m_Cache.entries)
            if (std::strcmp(e.m_szDate, entry.m_szDate) == 0 && e.*Traits::code == entry.*Traits::code) return true;
        return false;
    }

    template <class Object>
    HRESULT StoreInto(IPatient* pIPat, ProgressSink* progress, LONG* plDupls, LONG* plNoSaves)
    {
        m_List.clear(); // the store may drop entries
        return m_Cache.template Store<Object, Interface>(
            pIPat, progress, plDupls, plNoSaves,
            [](Interface* target, Master& e) {
                LONG exists = 0;
                target->CheckForDuplicate(&e, &exists);
                return exists != 0;
            },
            [this](Master& e) { return WriteEntry(e); });
    }

    std::vector<Master*> m_List; // the current list
    bool m_bByCode = false;
    std::string m_ListDate;
    ULONG m_ListCode = 0;

private:
    HRESULT HandOut(Master*** list, INT* count)
    {
        if (list) *list = m_List.empty() ? nullptr : m_List.data();
        if (count) *count = static_cast<INT>(m_List.size());
        return S_OK;
    }
};

} // namespace JXComObj
