#pragma once
// Implementing components: reference counting, QueryInterface over an
// ordered interface map, aggregation.
//
//   class CoThing : public platform::com::ComObjectRoot, public IFoo, public IBar {
//   public:
//       static const platform::com::InterfaceEntry* InterfaceMap()
//       {
//           return platform::com::InterfaceMapOf<CoThing, IFoo, IBar>();
//       }
//       HRESULT FinalConstruct();   // optional: runs after construction, may fail
//       void FinalRelease();        // optional: runs before destruction
//       ... IFoo and IBar methods, not the IUnknown ones ...
//   };
//   ComPtr<IFoo> foo;
//   HRESULT hr = platform::com::CreateComInstance<CoThing>(nullptr, IFoo::Iid, foo.ReleaseAndGetVoidAddress());
//
// QueryInterface answers exactly the listed interfaces (IUnknown gives the
// first one) and refuses everything else with E_NOINTERFACE, unless the class
// defines QueryInterfaceFallback (e.g. to hand out an aggregated inner
// object's interfaces). An interface reachable through two bases is listed
// as Via<IDispatch, IFoo> (reach IDispatch through IFoo).
//
// Aggregation: created with a controlling outer unknown, the object's
// interfaces forward AddRef/Release/QueryInterface to the outer, and the
// creator holds the inner, non-delegating IUnknown. A class that must not be
// aggregated declares `static constexpr bool NotAggregatable = true;`.
//
// Every live object of a server library counts towards DllCanUnloadNow of
// that library (ModuleLockCount).
#include "platform/com/Unknown.h"

#include <atomic>
#include <new>
#include <utility>

namespace platform::com {

namespace detail {
// One count per shared object: objects and server locks of this library.
[[gnu::visibility("hidden")]] inline std::atomic<long> moduleLocks{0};
} // namespace detail

// Hidden, so that each library counts its own objects even where the same
// inline code exists in several libraries of the process.
[[gnu::visibility("hidden")]] inline void ModuleLock() { ++detail::moduleLocks; }
[[gnu::visibility("hidden")]] inline void ModuleUnlock() { --detail::moduleLocks; }
[[gnu::visibility("hidden")]] inline long ModuleLockCount() { return detail::moduleLocks.load(); }

struct InterfaceEntry {
    const IID* iid;
    void* (*cast)(void* object); // from the implementing class to the interface
};

// Reach interface I through base Through (for interfaces inherited twice).
template <class I, class Through>
struct Via {};

namespace detail {
template <class C, class I>
struct MapItem {
    static const IID& Iid() { return I::Iid; }
    static void* Cast(void* p) { return static_cast<I*>(static_cast<C*>(p)); }
};
template <class C, class I, class Through>
struct MapItem<C, Via<I, Through>> {
    static const IID& Iid() { return I::Iid; }
    static void* Cast(void* p) { return static_cast<I*>(static_cast<Through*>(static_cast<C*>(p))); }
};
} // namespace detail

// The interface map of class C listing interfaces Is in order.
template <class C, class... Is>
const InterfaceEntry* InterfaceMapOf()
{
    static const InterfaceEntry map[] = {{&detail::MapItem<C, Is>::Iid(), &detail::MapItem<C, Is>::Cast}...,
                                         {nullptr, nullptr}};
    return map;
}

class ComObjectRoot {
public:
    HRESULT FinalConstruct() { return S_OK; }
    void FinalRelease() {}
    HRESULT QueryInterfaceFallback(REFIID, void** object)
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }

    // Looks `iid` up in `map`; `self` is the implementing object.
    static HRESULT InternalQueryInterface(void* self, const InterfaceEntry* map, REFIID iid, void** object)
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        for (const InterfaceEntry* e = map; e->iid; ++e) {
            if (*e->iid == iid || (iid == IID_IUnknown && e == map)) {
                void* itf = e->cast(self);
                static_cast<IUnknown*>(itf)->AddRef();
                *object = itf;
                return S_OK;
            }
        }
        return E_NOINTERFACE;
    }

protected:
    ComObjectRoot() = default;
    ~ComObjectRoot() = default;
    // The controlling unknown when aggregated, else null.
    IUnknown* OuterUnknown() const { return outer_; }

private:
    template <class T>
    friend class AggregatedObject;
    IUnknown* outer_ = nullptr;
};

// A stand-alone object of class T.
template <class T>
class ComObject final : public T {
public:
    template <class... A>
    explicit ComObject(A&&... args) : T(std::forward<A>(args)...)
    {
        ModuleLock();
    }
    ~ComObject()
    {
        this->FinalRelease();
        ModuleUnlock();
    }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        HRESULT hr = ComObjectRoot::InternalQueryInterface(static_cast<T*>(this), T::InterfaceMap(), iid, object);
        return hr == E_NOINTERFACE ? this->QueryInterfaceFallback(iid, object) : hr;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

    // Creates an object holding one reference for the caller (FinalConstruct done).
    template <class... A>
    static HRESULT Create(ComObject** out, A&&... args)
    {
        *out = nullptr;
        auto* p = new (std::nothrow) ComObject(std::forward<A>(args)...);
        if (!p) return E_OUTOFMEMORY;
        p->AddRef();
        HRESULT hr = p->FinalConstruct();
        if (FAILED(hr)) {
            p->Release();
            return hr;
        }
        *out = p;
        return S_OK;
    }

private:
    std::atomic<ULONG> refs_{0};
};

// An object of class T aggregated into `outer`; this is its inner unknown.
template <class T>
class AggregatedObject final : public IUnknown {
public:
    explicit AggregatedObject(IUnknown* outer)
    {
        inner_.outer_ = outer;
        ModuleLock();
    }
    ~AggregatedObject()
    {
        inner_.FinalRelease();
        ModuleUnlock();
    }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        if (iid == IID_IUnknown) {
            *object = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        HRESULT hr = ComObjectRoot::InternalQueryInterface(static_cast<T*>(&inner_), T::InterfaceMap(), iid, object);
        return hr == E_NOINTERFACE ? inner_.QueryInterfaceFallback(iid, object) : hr;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

    static HRESULT Create(IUnknown* outer, AggregatedObject** out)
    {
        *out = nullptr;
        auto* p = new (std::nothrow) AggregatedObject(outer);
        if (!p) return E_OUTOFMEMORY;
        p->AddRef();
        HRESULT hr = p->inner_.FinalConstruct();
        if (FAILED(hr)) {
            p->Release();
            return hr;
        }
        *out = p;
        return S_OK;
    }

private:
    // T's interfaces, delegating to the outer unknown.
    class Inner final : public T {
    public:
        HRESULT QueryInterface(REFIID iid, void** object) override
        {
            return this->OuterUnknown()->QueryInterface(iid, object);
        }
        ULONG AddRef() override { return this->OuterUnknown()->AddRef(); }
        ULONG Release() override { return this->OuterUnknown()->Release(); }
    };
    Inner inner_;
    std::atomic<ULONG> refs_{0};
};

template <class T>
concept NotAggregatableClass = requires
{
    requires T::NotAggregatable;
};

// Creates an object of class T and asks it for `iid`; with `outer` it is
// aggregated and `iid` must be IID_IUnknown.
template <class T>
HRESULT CreateComInstance(IUnknown* outer, REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) {
        if constexpr (NotAggregatableClass<T>) {
            return CLASS_E_NOAGGREGATION;
        } else {
            if (iid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
            AggregatedObject<T>* p = nullptr;
            HRESULT hr = AggregatedObject<T>::Create(outer, &p);
            if (SUCCEEDED(hr)) *object = static_cast<IUnknown*>(p);
            return hr;
        }
    }
    ComObject<T>* p = nullptr;
    HRESULT hr = ComObject<T>::Create(&p);
    if (FAILED(hr)) return hr;
    hr = p->QueryInterface(iid, object);
    p->Release();
    return hr;
}

} // namespace platform::com
