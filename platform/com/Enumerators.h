#pragma once
// Enumerator interfaces (Next/Skip/Reset/Clone) and a snapshot
// implementation over a vector. Next returns S_FALSE when fewer than asked
// were left; interface items come AddRef'ed and the caller releases them.
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

#include <algorithm>
#include <memory>
#include <vector>

struct IEnumGUID : IUnknown {
    BEACON_INTERFACE_ID("{0002E000-0000-0000-C000-000000000046}")
    virtual HRESULT Next(ULONG count, GUID* items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumGUID** copy) = 0;

protected:
    ~IEnumGUID() = default;
};
using IEnumCLSID = IEnumGUID;
using IEnumCATID = IEnumGUID;

namespace platform::com {

// How a held item is handed out: a plain copy, or an interface pointer with AddRef.
template <class Item, class Held>
struct CopyItem {
    static void Copy(Item& to, const Held& from) { to = from; }
};
template <class I>
struct CopyItem<I*, ComPtr<I>> {
    static void Copy(I*& to, const ComPtr<I>& from) { from.CopyTo(&to); }
};

// The items of an enumeration, shared by an enumerator and its clones.
template <class Held>
using EnumItems = std::shared_ptr<const std::vector<Held>>;

// An enumerator of interface IEnum over a fixed list; Held keeps the items
// alive (ComPtr for interfaces), Item is what Next hands out.
template <class IEnum, class Item, class Held = Item, class Policy = CopyItem<Item, Held>>
class VectorEnumerator : public ComObjectRoot, public IEnum {
public:
    static const InterfaceEntry* InterfaceMap() { return InterfaceMapOf<VectorEnumerator, IEnum>(); }

    static HRESULT Create(EnumItems<Held> items, size_t position, IEnum** out)
    {
        if (!out) return E_POINTER;
        ComObject<VectorEnumerator>* e = nullptr;
        HRESULT hr = ComObject<VectorEnumerator>::Create(&e);
        if (FAILED(hr)) return hr;
        e->items_ = std::move(items);
        e->position_ = position;
        *out = e;
        return S_OK;
    }

    HRESULT Next(ULONG count, Item* items, ULONG* fetched) override
    {
        if (!items || (count > 1 && !fetched)) return E_POINTER;
        ULONG n = 0;
        for (; n < count && position_ < items_->size(); ++n, ++position_) Policy::Copy(items[n], (*items_)[position_]);
        if (fetched) *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        size_t left = items_->size() - position_;
        position_ += std::min<size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        position_ = 0;
        return S_OK;
    }
    HRESULT Clone(IEnum** copy) override { return Create(items_, position_, copy); }

private:
    EnumItems<Held> items_;
    size_t position_ = 0;
};

using GuidEnumerator = VectorEnumerator<IEnumGUID, GUID>;

} // namespace platform::com
