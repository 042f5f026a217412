// ICom32 by name through IDispatch: numbers and texts go both ways by
// reference, the methods with records are left to the interface, a progress
// window cannot be named, and a helper that ends in a call is the dispatch
// exception RPC_E_SERVERFAULT.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Com32Fixture.h"
#include "platform/com/Dispatch.h"

namespace velcom32 {
namespace {

using namespace VELCOM32Lib;
using platform::com::AllocBstr;
using testsupport::Text;

// The arguments of one call, first to last; by-reference ones point at the test's values.
struct Call {
    // The VARIANTs own nothing and are not cleared here, so a BSTR passed in stays the test's to
    // free and the values pointed at must outlive the call.
    std::vector<VARIANT> args;
    Call& Short(SHORT* value)
    {
        VARIANT v{};
        v.vt = VT_BYREF | VT_I2;
        v.piVal = value;
        args.push_back(v);
        return *this;
    }
    // Zero has to be written SHORT{0} to reach this overload: a bare 0 converts equally well to a
    // null SHORT*, which makes the call ambiguous.
    Call& Short(SHORT value)
    {
        VARIANT v{};
        v.vt = VT_I2;
        v.iVal = value;
        args.push_back(v);
        return *this;
    }
    Call& Long(LONG* value)
    {
        VARIANT v{};
        v.vt = VT_BYREF | VT_I4;
        v.plVal = value;
        args.push_back(v);
        return *this;
    }
    Call& Long(LONG value)
    {
        VARIANT v{};
        v.vt = VT_I4;
        v.lVal = value;
        args.push_back(v);
        return *this;
    }
    // Passes the address of the BSTR variable, so the callee can put another string in it; the
    // test reads and frees what the variable holds afterwards.
    Call& Text(BSTR* value)
    {
        VARIANT v{};
        v.vt = VT_BYREF | VT_BSTR;
        v.pbstrVal = value;
        args.push_back(v);
        return *this;
    }
};

class Com32DispatchTest : public testsupport::Com32Fixture {
protected:
    // A failed lookup yields DISPID_UNKNOWN whatever was written to id, so the table of names can
    // expect that value for the methods left to the interface.
    DISPID Id(const char* name)
    {
        BSTR text = AllocBstr(name);
        DISPID id = DISPID_UNKNOWN;
        const HRESULT hr = com_->GetIDsOfNames(IID_NULL, &text, 1, 0, &id);
        SysFreeString(text);
        return SUCCEEDED(hr) ? id : DISPID_UNKNOWN;
    }
    HRESULT Invoke(const char* name, Call call, HRESULT* exceptionCode = nullptr)
    {
        // DISPPARAMS holds its arguments last to first: for GetMtrDrv the array is result, then
        // count.
        std::vector<VARIANT> reversed(call.args.rbegin(), call.args.rend());
        DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        EXCEPINFO exception{};
        // No result VARIANT is passed, since the methods give their result through the last
        // by-reference argument.
        const HRESULT hr = com_->Invoke(Id(name), IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, &exception, nullptr);
        // Zeroed beforehand, so a call that raised no exception reports S_OK; it is copied before
        // the structure is cleared.
        if (exceptionCode) *exceptionCode = exception.scode;
        ClearExcepInfo(exception);
        return hr;
    }
};

TEST_F(Com32DispatchTest, MethodsAnswerByNameAtTheirIdentifiers)
{
    // The lower-case entry shows that names match without regard to case.
    const std::vector<std::pair<const char*, DISPID>> ids = {
        {"GetMtrDrv", 1}, {"getmtronline", 6}, {"GetMeasData", 35}, {"GetKey", 46},
        {"ErrorCode", DISPID_UNKNOWN}, {"GetMeasDataRecordAt", DISPID_UNKNOWN}, {"MeasDataRecordAdd", DISPID_UNKNOWN},
    };
    for (const auto& [name, id] : ids) {
        EXPECT_EQ(Id(name), id) << name;
    }

    SHORT count = 0;
    // Starts at -1 so that a 0 afterwards shows the method wrote it.
    LONG result = -1;
    ASSERT_EQ(Invoke("GetMtrDrv", Call().Short(&count).Long(&result)), S_OK);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(count, 2);

    BSTR driver = nullptr, meter = AllocBstr("Meter A");
    ASSERT_EQ(Invoke("GetMtrOnline", Call().Text(&driver).Short(SHORT{testsupport::kPort}).Text(&meter).Long(&result)),
              S_OK);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Text(driver), "VelFAKE32.so");
    EXPECT_EQ(Text(meter), "Meter A");

    BSTR text = nullptr;
    ASSERT_EQ(Invoke("GetMtrConfig", Call().Short(SHORT{CI_MAXRECORDS}).Text(&text).Long(&result)), S_OK);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Text(text), "1680");

    // The method's own failure arrives in scode while Invoke itself returns DISP_E_EXCEPTION. The
    // refused call must leave the caller's count of 5 as it was.
    count = 5;
    SHORT days = -1;
    HRESULT code = S_OK;
    EXPECT_EQ(Invoke("GetMeasData", Call()
                                        .Short(SHORT{MP_BG})
                                        .Short(&count)
                                        .Short(&days)
                                        .Short(SHORT{12})
                                        .Long(LONG{1234})
                                        .Long(LONG{0})
                                        .Long(&result),
                     &code),
              DISP_E_EXCEPTION);
    EXPECT_EQ(code, E_INVALIDARG);
    EXPECT_EQ(count, 5);

    // Scripted only now, because the driver connected above must still be loaded for the crash to
    // happen inside JX_ResetMtr.
    install_.Script("crash JX_ResetMtr\n");
    EXPECT_EQ(Invoke("ResetMtr", Call().Short(SHORT{RI_MEMORY}).Long(&result), &code), DISP_E_EXCEPTION);
    EXPECT_EQ(code, RPC_E_SERVERFAULT);
    for (BSTR b : {driver, meter, text}) SysFreeString(b);
}

} // namespace
} // namespace velcom32
