#pragma once
// An owning interface pointer: AddRef on copy, Release on destruction.
//   ComPtr<IAccess> access;
//   HRESULT hr = access.CreateInstance(CLSID_CoDatabaseAccess);   // returns the code
//   access->Open(&key);                      // a null pointer throws ComError(E_POINTER)
//   ComPtr<IDatabase> db = access.As<IDatabase>();   // QueryInterface; null when refused
#include "platform/com/Activation.h"
#include "platform/com/ComError.h"
#include "platform/com/Unknown.h"

#include <cstddef>
#include <utility>

namespace platform::com {

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Shares `p` (AddRef).
    ComPtr(T* p) : p_(p)
    {
        if (p_) p_->AddRef();
    }
    ComPtr(const ComPtr& other) : ComPtr(other.p_) {}
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    // Creates an object of `clsid` and throws ComError when that fails.
    explicit ComPtr(REFCLSID clsid, IUnknown* outer = nullptr, DWORD context = CLSCTX_INPROC_SERVER)
    {
        CheckHr(CreateInstance(clsid, outer, context), "CreateInstance failed");
    }
    ~ComPtr() { Reset(); }

    ComPtr& operator=(ComPtr other) noexcept
    {
        std::swap(p_, other.p_);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t)
    {
        Reset();
        return *this;
    }

    // Takes over a reference the caller owns (no AddRef).
    void Attach(T* p)
    {
        Reset();
        p_ = p;
    }
    // Gives up the reference without releasing it.
    T* Detach() { return std::exchange(p_, nullptr); }
    void Reset()
    {
        if (T* p = std::exchange(p_, nullptr)) p->Release();
    }

    T* Get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    T* operator->() const
    {
        if (!p_) ThrowComError(E_POINTER, "call through a null interface pointer");
        return p_;
    }
    // Address for out-parameters; releases what is held first.
    T** operator&() { return ReleaseAndGetAddressOf(); }
    T** ReleaseAndGetAddressOf()
    {
        Reset();
        return &p_;
    }
    void** ReleaseAndGetVoidAddress() { return reinterpret_cast<void**>(ReleaseAndGetAddressOf()); }

    HRESULT CreateInstance(REFCLSID clsid, IUnknown* outer = nullptr, DWORD context = CLSCTX_INPROC_SERVER)
    {
        return CoCreateInstance(clsid, outer, context, T::Iid, ReleaseAndGetVoidAddress());
    }
    HRESULT CreateInstance(const char* progId, IUnknown* outer = nullptr, DWORD context = CLSCTX_INPROC_SERVER)
    {
        CLSID clsid{};
        HRESULT hr = ClsidFromProgId(progId, clsid);
        return FAILED(hr) ? (Reset(), hr) : CreateInstance(clsid, outer, context);
    }

    // QueryInterface into another pointer.
    template <class U>
    HRESULT As(ComPtr<U>& other) const
    {
        if (!p_) return (other.Reset(), E_POINTER);
        return p_->QueryInterface(U::Iid, other.ReleaseAndGetVoidAddress());
    }
    template <class U>
    ComPtr<U> As() const
    {
        ComPtr<U> other;
        As(other);
        return other;
    }
    // Hands out a new reference.
    HRESULT CopyTo(T** out) const
    {
        if (!out) return E_POINTER;
        *out = p_;
        if (p_) p_->AddRef();
        return S_OK;
    }

    friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.p_ == b.p_; }
    friend bool operator==(const ComPtr& a, std::nullptr_t) { return a.p_ == nullptr; }

private:
    T* p_ = nullptr;
};

// Whether two pointers reach the same object (compared through IUnknown).
bool IsSameObject(IUnknown* a, IUnknown* b);

} // namespace platform::com
