/*
 * Makes a system-data COM object ready for use. Creation, run, queries and SetLocale are checked
 * in turn, so the pointer is returned once the locale is set.
 */
#include "SystemDataObject.h"

#include "VelOrviaData/VelOrviaData.h"
#include "VelReport/VelReport.h"
#include "platform/com/Activation.h"
#include "platform/com/ComError.h"

namespace VelReport {

platform::com::ComPtr<IUnknown> CreateSystemDataObject()
{
    using platform::com::CheckHr;
    constexpr DWORD kCreationContext = 23; // in-process, handler, local and remote server
    platform::com::ComPtr<IUnknown> created;
    CheckHr(created.CreateInstance(VELORVIADATALib::CLSID_CoOrviaData, nullptr, kCreationContext),
            "the system-data object");
    // Brings a server that can be run into its running state before it is queried; an object
    // without that notion is left as it is.
    CheckHr(OleRun(created.Get()));
    platform::com::ComPtr<IUnknown> unknown;
    CheckHr(created.As(unknown));
    platform::com::ComPtr<ILocale> locale;
    CheckHr(unknown.As(locale), "the system-data object has no locale");
    CheckHr(locale->SetLocale(GetLocale()));
    return unknown;
}

} // namespace VelReport
