/*
 * Hands the application's locale to an object that offers ILocale, leaves one without it
 * untouched, and throws on a null object or a failed query.
 */
#include "app/patient/ApplyAppLocale.h"

void ApplyAppLocale(const S_APP_CONTEXT* context, IUnknown* object)
{
    if (!object) platform::com::ThrowComError(E_POINTER, "no object to hand the locale");
    ILocale* locale = nullptr;
    const HRESULT hr = object->QueryInterface(ILocale::Iid, reinterpret_cast<void**>(&locale));
    if (hr == E_NOINTERFACE) return;
    platform::com::CheckHr(hr, "ILocale could not be asked for");
    // ApplyLocale is not reached here, so the queried reference is released before the throw.
    if (!context) {
        locale->Release();
        platform::com::ThrowComError(E_POINTER, "no application context");
    }
    context->ApplyLocale(locale); // releases it
}
