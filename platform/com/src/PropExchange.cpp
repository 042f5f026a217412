/*
 * Moves an object's persistent properties to or from a property bag with the same calls in both
 * directions; `loading_` decides which way each one goes.
 */
#include "platform/com/PropExchange.h"

namespace platform::com {

BagVersion PropExchange::ExchangeVersion(BagVersion current)
{
    // When loading, a bag without a version leaves the caller's `current` in effect.
    if (!loading_)
        bag_.SetVersion(current);
    else if (bag_.HasVersion())
        current = bag_.Version();
    version_ = current;
    return version_;
}

bool PropExchange::ExchangeBool(std::string_view name, BOOL& value, BOOL defaultValue)
{
    bool flag = value != FALSE;
    bool ok = Exchange(name, flag, defaultValue != FALSE);
    if (loading_) value = flag ? TRUE : FALSE;
    return ok;
}

bool PropExchange::ExchangeObject(std::string_view name, IUnknown* object)
{
    if (!object) return false;
    ComPtr<IPersistBag> persist;
    if (FAILED(object->QueryInterface(IPersistBag::Iid, persist.ReleaseAndGetVoidAddress()))) return false;
    if (!loading_) return SUCCEEDED(persist->SaveToBag(bag_.WriteObject(name)));
    const PropertyBag* stored = bag_.FindObject(name);
    // An object missing from the bag is no failure; it keeps the state it has.
    return !stored || SUCCEEDED(persist->LoadFromBag(*stored));
}

} // namespace platform::com
