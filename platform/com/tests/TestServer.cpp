// A small server library: one class with two interfaces, aggregatable.
#include "TestServerInterfaces.h"

#include "platform/com/ClassFactory.h"

#include <atomic>

namespace {

// Counts constructions across the library and never goes down, as no destructor touches it. It is
// atomic so that objects may be created on several threads.
std::atomic<LONG> created{0};

class CoTestCounter : public platform::com::ComObjectRoot, public ITestCounter, public ITestNamed {
public:
    static constexpr CLSID Clsid = CLSID_TestCounter;
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<CoTestCounter, ITestCounter, ITestNamed>();
    }
    // Reports success without writing anything.
    static HRESULT UpdateRegistry(bool) { return S_OK; }

    CoTestCounter() { ++created; }

    HRESULT Increment(LONG* value) override
    {
        if (!value) return E_POINTER;
        *value = ++count_;
        return S_OK;
    }
    HRESULT CreatedInLibrary(LONG* count) override
    {
        if (!count) return E_POINTER;
        *count = created;
        return S_OK;
    }
    HRESULT GetName(BSTR* name) override
    {
        if (!name) return E_POINTER;
        *name = platform::com::AllocBstr("Zähler");
        // A null string means that the allocation failed. On success the caller owns the string
        // and frees it.
        return *name ? S_OK : E_OUTOFMEMORY;
    }

private:
    // Belongs to one object, unlike created, so each new counter returns 1 from its first
    // Increment.
    LONG count_ = 0;
};

const platform::com::ClassEntry kClasses[] = {platform::com::ClassEntryOf<CoTestCounter>()};

} // namespace

BEACON_SERVER_ENTRY_POINTS(kClasses)
