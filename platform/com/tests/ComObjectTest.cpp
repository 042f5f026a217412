/*
 * Tests how COM objects are created, queried, counted, aggregated and destroyed, using three small
 * classes: a working one, one whose construction fails and one that aggregates the first. Each is
 * made by CreateComInstance, which runs FinalConstruct and then answers the requested interface. A
 * shared counter of live CoLocal objects shows whether releasing the last pointer really ends the
 * object. The closing test covers the exceptions thrown by ComPtr and CheckHr.
 */
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

#include "TestServerInterfaces.h"

#include <gtest/gtest.h>

using namespace platform::com;

namespace {

// Raised and lowered by the constructor and destructor of CoLocal, so a test that leaks one would
// also upset the counts of later tests.
int liveObjects = 0;

class CoLocal : public ComObjectRoot, public ITestCounter, public ITestNamed {
public:
    // The order matters: ITestNamed comes first here, so it supplies the IUnknown identity, even
    // though ITestCounter is the earlier base class.
    static const InterfaceEntry* InterfaceMap() { return InterfaceMapOf<CoLocal, ITestNamed, ITestCounter>(); }
    CoLocal() { ++liveObjects; }
    ~CoLocal() { --liveObjects; }
    // The comma expression stores the new count first and then yields S_OK as the return value.
    HRESULT Increment(LONG* value) override { return *value = ++count_, S_OK; }
    HRESULT CreatedInLibrary(LONG* count) override { return *count = 0, S_OK; }
    HRESULT GetName(BSTR* name) override { return (*name = AllocBstr("local")) ? S_OK : E_OUTOFMEMORY; }

private:
    LONG count_ = 0;
};

class CoFailing : public ComObjectRoot, public ITestNamed {
public:
    static const InterfaceEntry* InterfaceMap() { return InterfaceMapOf<CoFailing, ITestNamed>(); }
    // The code returned here must reach the caller of CreateComInstance unchanged, with no object
    // handed out.
    HRESULT FinalConstruct() { return E_ACCESSDENIED; }
    HRESULT GetName(BSTR*) override { return E_NOTIMPL; }
};

// An outer object that aggregates a CoLocal and hands out its ITestCounter.
class CoOuter : public ComObjectRoot, public ITestNamed {
public:
    // Makes CreateComInstance answer CLASS_E_NOAGGREGATION when it is given an outer object for
    // this class.
    static constexpr bool NotAggregatable = true;
    static const InterfaceEntry* InterfaceMap() { return InterfaceMapOf<CoOuter, ITestNamed>(); }
    HRESULT FinalConstruct()
    {
        // This reference lasts only for the method. If the outer object kept a reference to
        // itself, its count could never reach zero.
        ComPtr<IUnknown> self;
        QueryInterface(IID_IUnknown, self.ReleaseAndGetVoidAddress());
        IUnknown* outer = self.Get();
        // The inner object is asked for IUnknown because aggregation permits no other first
        // interface. That pointer is the inner object's own identity, kept in inner_ to reach its
        // other interfaces later.
        return CreateComInstance<CoLocal>(outer, IID_IUnknown, inner_.ReleaseAndGetVoidAddress());
    }
    // Takes the interfaces that the map above does not list. A request for ITestCounter ends up
    // here and is answered by the inner CoLocal.
    HRESULT QueryInterfaceFallback(REFIID iid, void** object) { return inner_->QueryInterface(iid, object); }
    HRESULT GetName(BSTR* name) override { return (*name = AllocBstr("outer")) ? S_OK : E_OUTOFMEMORY; }

private:
    ComPtr<IUnknown> inner_;
};

} // namespace

TEST(ComObject, AnswersExactlyItsInterfaceMap)
{
    long locksBefore = ModuleLockCount();
    {
        ComPtr<ITestCounter> counter;
        ASSERT_EQ(CreateComInstance<CoLocal>(nullptr, ITestCounter::Iid, counter.ReleaseAndGetVoidAddress()), S_OK);
        // A living object holds one module lock, which keeps the server loaded, and gives it back
        // on destruction.
        EXPECT_EQ(ModuleLockCount(), locksBefore + 1);
        ComPtr<ITestNamed> named = counter.As<ITestNamed>();
        ASSERT_TRUE(named);
        ComPtr<ITestNobody> nobody;
        EXPECT_EQ(counter.As(nobody), E_NOINTERFACE);
        EXPECT_FALSE(nobody);
        // IUnknown is the first interface of the map, the same from every interface.
        ComPtr<IUnknown> u1 = counter.As<IUnknown>(), u2 = named.As<IUnknown>();
        EXPECT_EQ(u1.Get(), u2.Get());
        EXPECT_EQ(static_cast<void*>(u1.Get()), static_cast<void*>(named.Get()));
        EXPECT_TRUE(IsSameObject(counter.Get(), named.Get()));
    }
    EXPECT_EQ(liveObjects, 0);
    EXPECT_EQ(ModuleLockCount(), locksBefore);
}

TEST(ComObject, ReferenceCountsEndTheObject)
{
    // A raw pointer is used so that no smart pointer changes the count: creation leaves it at 1,
    // AddRef gives 2, and the two releases give 1 and 0.
    ITestCounter* raw = nullptr;
    ASSERT_EQ(CreateComInstance<CoLocal>(nullptr, ITestCounter::Iid, reinterpret_cast<void**>(&raw)), S_OK);
    EXPECT_EQ(liveObjects, 1);
    EXPECT_EQ(raw->AddRef(), 2u);
    EXPECT_EQ(raw->Release(), 1u);
    EXPECT_EQ(raw->Release(), 0u);
    EXPECT_EQ(liveObjects, 0);
}

TEST(ComObject, FailedConstructionGivesItsCodeAndNoObject)
{
    ComPtr<ITestNamed> named;
    EXPECT_EQ(CreateComInstance<CoFailing>(nullptr, ITestNamed::Iid, named.ReleaseAndGetVoidAddress()), E_ACCESSDENIED);
    EXPECT_FALSE(named);
}

TEST(ComObject, AggregatedObjectDelegatesToItsOuter)
{
    {
        ComPtr<ITestNamed> outer;
        ASSERT_EQ(CreateComInstance<CoOuter>(nullptr, ITestNamed::Iid, outer.ReleaseAndGetVoidAddress()), S_OK);
        EXPECT_EQ(liveObjects, 1);
        ComPtr<ITestCounter> counter = outer.As<ITestCounter>();
        ASSERT_TRUE(counter);
        // The inner object's interfaces report the outer identity and reach its interfaces.
        EXPECT_TRUE(IsSameObject(counter.Get(), outer.Get()));
        // CoLocal implements ITestNamed too, so the name tells which object answered: "outer"
        // proves that the inner object passed the query on to its outer.
        ComPtr<ITestNamed> back = counter.As<ITestNamed>();
        Bstr name;
        ASSERT_EQ(back->GetName(name.GetAddress()), S_OK);
        EXPECT_EQ(name.ToUtf8(), "outer");
        LONG value = 0;
        EXPECT_EQ(counter->Increment(&value), S_OK);
        EXPECT_EQ(value, 1);
    }
    EXPECT_EQ(liveObjects, 0);
    // Aggregation asks for IUnknown only; a class may refuse it.
    ComPtr<IUnknown> dummy;
    ComPtr<ITestNamed> outer;
    ASSERT_EQ(CreateComInstance<CoOuter>(nullptr, ITestNamed::Iid, outer.ReleaseAndGetVoidAddress()), S_OK);
    EXPECT_EQ(CreateComInstance<CoLocal>(outer.Get(), ITestCounter::Iid, dummy.ReleaseAndGetVoidAddress()),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(CreateComInstance<CoOuter>(outer.Get(), IID_IUnknown, dummy.ReleaseAndGetVoidAddress()),
              CLASS_E_NOAGGREGATION);
}

TEST(ComPtr, NullCallThrowsComError)
{
    // Calling through an empty ComPtr throws a ComError with E_POINTER instead of dereferencing
    // null, and the message carries the code in hexadecimal.
    ComPtr<ITestCounter> none;
    LONG value = 0;
    try {
        none->Increment(&value);
        FAIL() << "no exception";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Code(), E_POINTER);
        EXPECT_NE(std::string(e.what()).find("0x80004003"), std::string::npos);
    }
    try {
        CheckHr(E_FAIL);
        FAIL() << "no exception";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Description(), "Unspecified error");
    }
}
