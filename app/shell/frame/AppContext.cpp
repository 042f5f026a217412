/*
 * Passes the context's locale to a new object and takes over the caller's reference, which the
 * caller must not release again.
 */
#include "app/shell/frame/AppContext.h"

#include "platform/com/ComError.h"
#include "platform/com/ComPtr.h"

void S_APP_CONTEXT::ApplyLocale(ILocale* locale) const
{
    if (!locale) platform::com::ThrowComError(E_POINTER);
    platform::com::ComPtr<ILocale> owned;
    owned.Attach(locale); // released on every way out
    const HRESULT hr = owned->SetLocale(lcid);
    if (FAILED(hr)) platform::com::ThrowComError(hr);
}
