/*
 * Reaches the per-place settings through IDispatch::Invoke. OnePageSettingsOf gets the interface
 * from a report, and the other two functions pack the place, and for a put the new value, into the
 * call's arguments. A failing result is thrown as a ComError, so callers have no code to test.
 */
#include "reports/graph/src/pages/OnePageSettingsCalls.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/DispatchBinding.h"
#include "platform/com/Variant.h"

namespace com = platform::com;

com::ComPtr<IDispatch> OnePageSettingsOf(IUnknown* report)
{
    com::ComPtr<IDispatch> settings;
    if (!report) throw com::ComError(E_POINTER, "no report");
    com::CheckHr(report->QueryInterface(VELGRAPHREPORTSLib::DIID_IOrvOnePageReportSettings,
                                        settings.ReleaseAndGetVoidAddress()),
                 "the report has no per-place settings");
    return settings;
}

long GetPlaceSetting(IDispatch* settings, DISPID member, int place)
{
    com::Variant args[1] = {com::Variant(LONG(place))};
    DISPPARAMS params{args, nullptr, 1, 0};
    com::Variant result, number;
    com::CheckHr(settings->Invoke(member, IID_NULL, 0, DISPATCH_PROPERTYGET, &params, &result, nullptr, nullptr),
                 "a per-place setting of the report");
    // The answer may come in another type, such as VT_I2; after the coercion lVal is the member
    // that holds the number.
    com::CheckHr(com::CoerceTo(VT_I4, result, number), "a per-place setting of the report");
    return number.lVal;
}

void PutPlaceSetting(IDispatch* settings, DISPID member, int place, long value)
{
    // Last argument first: the new value, then the place.
    com::Variant args[2] = {com::Variant(LONG(value)), com::Variant(LONG(place))};
    // A property put has to name its new value with DISPID_PROPERTYPUT. The one name belongs to
    // args[0]: for value 5 at place 2 the array is {5, 2}, and the place stays positional.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{args, &named, 2, 1};
    com::CheckHr(settings->Invoke(member, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr),
                 "the report refused a per-place setting");
}
