#pragma once
// Class factories and the four entry points of a server library.
//
// A server library lists its classes once and defines its entry points:
//   static const platform::com::ClassEntry kClasses[] = {
//       platform::com::ClassEntryOf<CoDatabaseAccess>(),
//   };
//   BEACON_SERVER_ENTRY_POINTS(kClasses)
// Each class T provides `static constexpr CLSID Clsid` and
// `static HRESULT UpdateRegistry(bool registering)` (usually one call of
// CRegistration::UpdateRegistry with its registrar script's resource id).
// The macro defines DllGetClassObject, DllCanUnloadNow, DllRegisterServer
// and DllUnregisterServer with C linkage, exported from the library.
#include "platform/com/ComObject.h"
#include "platform/com/RegistryPass.h"

#include <cstddef>
#include <new>

namespace platform::com {

struct ClassEntry {
    const CLSID* clsid;
    HRESULT (*getClassObject)(REFIID iid, void** object);
    HRESULT (*updateRegistry)(bool registering);
};

// The class factory of T: creates T objects, aggregated when asked. One
// template per class keeps the factory's code in T's own library.
template <class T>
class ClassFactory : public ComObjectRoot, public IClassFactory {
public:
    static constexpr bool NotAggregatable = true;
    static const InterfaceEntry* InterfaceMap() { return InterfaceMapOf<ClassFactory, IClassFactory>(); }

    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        try {
            return CreateComInstance<T>(outer, iid, object);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_UNEXPECTED; // no exception crosses an interface
        }
    }
    HRESULT LockServer(BOOL lock) override
    {
        lock ? ModuleLock() : ModuleUnlock();
        return S_OK;
    }

    static HRESULT GetClassObject(REFIID iid, void** object)
    {
        return CreateComInstance<ClassFactory>(nullptr, iid, object);
    }
};

template <class T>
constexpr ClassEntry ClassEntryOf()
{
    return ClassEntry{&T::Clsid, &ClassFactory<T>::GetClassObject, &T::UpdateRegistry};
}

template <std::size_t N>
HRESULT ServerGetClassObject(const ClassEntry (&classes)[N], REFCLSID clsid, REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    for (const ClassEntry& c : classes)
        if (*c.clsid == clsid) return c.getClassObject(iid, object);
    return CLASS_E_CLASSNOTAVAILABLE;
}

// Registers every class in order; unregisters in reverse order. The first
// failure is returned (unregistering still visits every class).
// The whole library is one registry pass (RegistryPass.h).
template <std::size_t N>
HRESULT ServerUpdateRegistry(const ClassEntry (&classes)[N], bool registering)
{
    return RunRegistryPass([&] {
        HRESULT result = S_OK;
        for (std::size_t i = 0; i < N; ++i) {
            const ClassEntry& c = classes[registering ? i : N - 1 - i];
            HRESULT hr = c.updateRegistry(registering);
            if (FAILED(hr)) {
                if (registering) return hr;
                if (SUCCEEDED(result)) result = hr;
            }
        }
        return result;
    });
}

// A control module's registration: its type library first, then every class.
// A failing type-library step gives SELFREG_E_TYPELIB (no class is touched),
// a failing class SELFREG_E_CLASS.
template <std::size_t N>
HRESULT ServerUpdateRegistryWithTypeLib(HRESULT (*typeLibrary)(bool registering), const ClassEntry (&classes)[N],
                                        bool registering)
{
    return RunRegistryPass([&] {
        if (FAILED(typeLibrary(registering))) return SELFREG_E_TYPELIB;
        if (FAILED(ServerUpdateRegistry(classes, registering))) return SELFREG_E_CLASS;
        return S_OK;
    });
}

} // namespace platform::com

#define BEACON_SERVER_ENTRY_POINTS(classes)                                                                            \
    extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)                                    \
    {                                                                                                                  \
        return ::platform::com::ServerGetClassObject(classes, clsid, iid, object);                                     \
    }                                                                                                                  \
    extern "C" HRESULT DllCanUnloadNow() { return ::platform::com::ModuleLockCount() == 0 ? S_OK : S_FALSE; }          \
    extern "C" HRESULT DllRegisterServer() { return ::platform::com::ServerUpdateRegistry(classes, true); }            \
    extern "C" HRESULT DllUnregisterServer() { return ::platform::com::ServerUpdateRegistry(classes, false); }
