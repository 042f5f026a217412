#pragma once
// A control's exchange of its persistent properties with a bag, one call per
// property serving both directions:
//   void CoFrame::DoPropExchange(PropExchange& px)
//   {
//       px.ExchangeVersion({1, 12});
//       px.Exchange("OuterBorder", outerBorder_, SHORT(2));
//       if (px.Version() >= BagVersion{1, 6}) px.Exchange("BorderColor", borderColor_, ULONG(0));
//       px.ExchangeBool("ShowTop", showTop_, TRUE);
//       px.ExchangeObject("Picture", picture_.Get());
//   }
// Saving writes every value; loading takes the bag's value converted to the
// property's type, or the default when the bag has none or one that does not
// convert (then the call answers false).
#include "platform/com/DispatchBinding.h"
#include "platform/com/PropertyBag.h"

#include <string_view>

namespace platform::com {

class PropExchange {
public:
    static PropExchange Loading(const PropertyBag& bag) { return PropExchange(const_cast<PropertyBag&>(bag), true); }
    static PropExchange Saving(PropertyBag& bag) { return PropExchange(bag, false); }

    bool IsLoading() const { return loading_; }
    // Saving writes `current`; loading takes the bag's version, or `current`
    // when the bag has none. Either way the result is Version() afterwards.
    BagVersion ExchangeVersion(BagVersion current);
    BagVersion Version() const { return version_; }

    template <class T>
    bool Exchange(std::string_view name, T& value, const T& defaultValue)
    {
        if (!loading_) return SUCCEEDED(bag_.Write(name, VarType<T>::To(value)));
        Variant typed;
        const Variant* stored = bag_.Find(name);
        if (stored && SUCCEEDED(CoerceTo(VarType<T>::vt, *stored, typed))) {
            value = VarType<T>::From(typed);
            return true;
        }
        value = defaultValue;
        return stored == nullptr;
    }
    // A BOOL property, kept as a boolean.
    bool ExchangeBool(std::string_view name, BOOL& value, BOOL defaultValue);
    // An object that keeps itself in a bag (IPersistBag); loading from a bag
    // without it leaves the object as it is (the caller sets its defaults first).
    bool ExchangeObject(std::string_view name, IUnknown* object);

private:
    PropExchange(PropertyBag& bag, bool loading) : bag_(bag), loading_(loading) {}

    PropertyBag& bag_; // only read while loading
    bool loading_;
    BagVersion version_;
};

} // namespace platform::com
