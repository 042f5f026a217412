#pragma once
// What the data objects of a patient's history tables (complications,
// medication, education, quality of life, therapy, therapy plans, basal
// rates) share: the cached records in date order, the binding to a patient
// and a gateway, the load on first need, and the store of the whole cache
// into a patient that drops the entries the patient has already. The cache
// owns the task-allocator texts and detail arrays of its records: Add and
// InsertAt take them over, RemoveAt and destruction free them.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "JXComObj/JXComObj.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

namespace JXComObj {

using namespace JXCOMOBJLib;

// Free(Record&) releases what a record owns.
template <class Record, void (*Free)(Record&)>
class HistoryCache {
public:
    HistoryCache() = default;
    HistoryCache(const HistoryCache&) = delete;
    HistoryCache& operator=(const HistoryCache&) = delete;
    ~HistoryCache() { Clear(); }

    std::vector<Record> entries;
    LONG id = -1;
    bool loaded = false;
    IComLorantDB* gateway = nullptr; // held without a reference, as the patient
    IPatient* patient = nullptr;

    void Add(const Record* records, std::size_t n)
    {
        if (records && n > 0) entries.insert(entries.end(), records, records + n);
    }
    void InsertAt(std::size_t at, const Record& record)
    {
        entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(std::min(at, entries.size())), record);
    }
    void RemoveAt(std::size_t at)
    {
        Free(entries[at]);
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(at));
    }
    void Clear()
    {
        for (Record& r : entries) Free(r);
        entries.clear();
    }
    Record* At(INT index)
    {
        return index >= 0 && static_cast<std::size_t>(index) < entries.size() ? &entries[static_cast<std::size_t>(index)]
                                                                             : nullptr;
    }
    INT Count() const { return static_cast<INT>(entries.size()); }

    HRESULT GetID(LONG* plID) const
    {
        if (plID) *plID = id;
        return S_OK;
    }
    HRESULT SetID(IComLorantDB* pIComLorantDB, IPatient* pIPatient)
    {
        gateway = pIComLorantDB;
        patient = pIPatient;
        LONG patientId = -1;
        if (!pIPatient || FAILED(pIPatient->GetID(&patientId))) return S_FALSE;
        id = patientId;
        for (Record& r : entries) r.m_lID = id;
        return S_OK;
    }
    // Loads once: a patient other than the bound one is read through `load`.
    HRESULT Init(IComLorantDB* pIComLorantDB, IPatient* pIPatient, const std::function<HRESULT()>& load)
    {
        if (loaded) return S_OK;
        LONG patientId = -1;
        if (!pIPatient || FAILED(pIPatient->GetID(&patientId))) return S_FALSE;
        if (patientId != id) {
            SetID(pIComLorantDB, pIPatient);
            if (!gateway || load() != S_OK) return S_FALSE;
        }
        loaded = true;
        return S_OK;
    }
    // Whether the bound patient hands out its visits (the period and
    // date look-ups fail when it does not).
    bool VisitsReachable() const
    {
        if (!patient) return true;
        tagVISIT* visits = nullptr;
        SHORT count = 0;
        return patient->GetVisits(&visits, &count) == S_OK;
    }
    // The visit period from `date` (empty: everything): the entries dated
    // from it up to before the first visit after it (none: open-ended).
    HRESULT PeriodList(const char* date, std::vector<Record*>& list)
    {
        list.clear();
        tagVISIT* visits = nullptr;
        SHORT count = 0;
        if (patient && patient->GetVisits(&visits, &count) != S_OK) return S_FALSE;
        const std::string from = date ? date : "";
        std::string end;
        for (SHORT v = 0; !from.empty() && v < count; ++v)
            if (std::strcmp(visits[v].m_szDate, from.c_str()) > 0) {
                end = visits[v].m_szDate;
                break;
            }
        for (Record& r : entries)
            if (from.empty() || (std::strcmp(r.m_szDate, from.c_str()) >= 0 &&
                                 (end.empty() || std::strcmp(r.m_szDate, end.c_str()) < 0)))
                list.push_back(&r);
        return S_OK;
    }
    // The latest entry dated on or before `date` (the first of several on
    // that date), or -1.
    INT ValidAt(const char* date) const
    {
        INT found = -1;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const int order = std::strcmp(entries[i].m_szDate, date ? date : "");
            if (order > 0) break;
            if (order == 0) return static_cast<INT>(i);
            found = static_cast<INT>(i);
        }
        return found;
    }
    bool HasDate(const char* date) const
    {
        return std::any_of(entries.begin(), entries.end(),
                           [date](const Record& r) { return std::strcmp(r.m_szDate, date) == 0; });
    }
    // The entry valid at a date for a caller's look-up: null and -1 when
    // none (or when the patient's visits cannot be had: S_FALSE).
    template <class Out>
    HRESULT EntryByDate(const char* date, Out** entry, INT* index)
    {
        if (entry) *entry = nullptr;
        if (index) *index = -1;
        if (!VisitsReachable()) return S_FALSE;
        const INT found = ValidAt(date);
        if (entry) *entry = At(found);
        if (index) *index = found;
        return S_OK;
    }
    // Position after the last entry dated on or before `date`.
    std::size_t AfterDate(const char* date) const
    {
        return static_cast<std::size_t>(
            std::upper_bound(entries.begin(), entries.end(), std::string(date),
                             [](const std::string& d, const Record& r) { return std::strcmp(d.c_str(), r.m_szDate) < 0; }) -
            entries.begin());
    }
    // Position of the first entry dated on or after `date`.
    std::size_t BeforeDate(const char* date) const
    {
        return static_cast<std::size_t>(
            std::lower_bound(entries.begin(), entries.end(), std::string(date),
                             [](const Record& r, const std::string& d) { return std::strcmp(r.m_szDate, d.c_str()) < 0; }) -
            entries.begin());
    }

    // Writes the cache into pIPat's own collection (a new empty one of
    // Object when pIPat is null): an entry the target `has` is dropped and
    // counted in plDupls, the others go through `write` (failure: plNoSaves).
    template <class Object, class Interface>
    HRESULT Store(IPatient* pIPat, ProgressSink* progress, LONG* plDupls, LONG* plNoSaves,
                  const std::function<bool(Interface*, Record&)>& has, const std::function<HRESULT(Record&)>& write)
    {
        if (plDupls) *plDupls = 0;
        if (plNoSaves) *plNoSaves = 0;
        platform::com::ComPtr<Interface> target;
        if (!pIPat) {
            if (FAILED(platform::com::CreateComInstance<Object>(nullptr, Interface::Iid, target.ReleaseAndGetVoidAddress())))
                return S_FALSE;
        } else {
            if (FAILED(pIPat->QueryInterface(Interface::Iid, target.ReleaseAndGetVoidAddress()))) return S_FALSE;
            target->Init(gateway, pIPat);
        }
        const auto n = static_cast<int>(entries.size());
        if (progress) {
            progress->SetRange(0, n < 1 ? 1 : n);
            progress->SetPosition(0);
        }
        INT m = 0;
        target->GetCount(&m);
        int examined = 0;
        for (std::size_t i = 0; i < entries.size();) {
            if (progress && ++examined % 10 == 0) progress->Step();
            if (m >= 1 && has(target.Get(), entries[i])) {
                RemoveAt(i);
                if (plDupls) ++*plDupls;
                continue;
            }
            if ((!gateway || write(entries[i]) != S_OK) && plNoSaves) ++*plNoSaves;
            ++i;
        }
        return S_OK;
    }
};

} // namespace JXComObj
