/*
 * Creates a COM object of a given class, runs it and sets the library locale on it, so a caller
 * receives it after each of these steps has succeeded.
 */
#include "VelReport/ReportObjects.h"

#include "VelReport/VelReport.h"
#include "VelUtilities/ILocale.h"

using platform::com::CheckHr;
using platform::com::ComPtr;

namespace VelReport {

namespace {
// Every kind of server: in-process, handler, local and remote.
constexpr DWORD kAnyServer = 23;
} // namespace

ComPtr<IUnknown> CreateLocalisedObject(REFCLSID clsid)
{
    ComPtr<IUnknown> created;
    CheckHr(CoCreateInstance(clsid, nullptr, kAnyServer, IUnknown::Iid, created.ReleaseAndGetVoidAddress()),
            "the report could not create a store object");
    CheckHr(OleRun(created.Get()));
    ComPtr<IUnknown> object;
    CheckHr(created.As(object));
    // Drops the creation reference once the queried pointer holds the object.
    created.Reset();
    const ComPtr<ILocale> locale = Require<ILocale>(object);
    CheckHr(locale->SetLocale(static_cast<std::uint32_t>(GetLocale())));
    return object;
}

} // namespace VelReport
