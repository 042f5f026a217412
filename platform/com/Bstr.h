#pragma once
// BSTR: a length-prefixed UTF-16 string allocated by the Sys* functions. A
// null BSTR is a valid empty string everywhere. The callee allocates strings
// it hands out; the receiver frees them with SysFreeString (or holds them in
// a Bstr).
#include "platform/com/Guid.h"
#include "platform/sys/WinTypes.h"

#include <string>
#include <string_view>

using BSTR = OLECHAR*;

// Allocation (null when out of memory; SysAllocString(null) gives null).
BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);       // text may be null: zeroed characters
BSTR SysAllocStringByteLen(const char* bytes, UINT byteLength); // raw bytes
// Replaces *target with a copy of text; FALSE when out of memory (target unchanged).
BOOL SysReAllocString(BSTR* target, const OLECHAR* text);
BOOL SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
// Length in characters / bytes (0 for null).
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);

namespace platform::com {

// UTF-8 <-> BSTR.
BSTR AllocBstr(std::string_view utf8);
std::string BstrToUtf8(BSTR text);
std::u16string_view BstrView(BSTR text);

// An owned BSTR: deep copies, frees itself.
class Bstr {
public:
    Bstr() = default;
    Bstr(std::string_view utf8);
    Bstr(const char* utf8) : Bstr(std::string_view(utf8 ? utf8 : "")) {}
    Bstr(const std::string& utf8) : Bstr(std::string_view(utf8)) {}
    explicit Bstr(std::u16string_view text);
    Bstr(const Bstr& other);
    Bstr(Bstr&& other) noexcept : b_(other.Detach()) {}
    ~Bstr() { SysFreeString(b_); }
    Bstr& operator=(Bstr other) noexcept
    {
        std::swap(b_, other.b_);
        return *this;
    }

    // Takes ownership of `text`.
    static Bstr Attach(BSTR text);
    BSTR Detach();
    BSTR Get() const { return b_; }
    // Address for [out] parameters; frees what is held first.
    BSTR* GetAddress();
    // A new copy for handing out through an [out] parameter.
    BSTR Copy() const;

    UINT Length() const { return SysStringLen(b_); }
    bool Empty() const { return Length() == 0; }
    std::string ToUtf8() const { return BstrToUtf8(b_); }
    std::u16string_view View() const { return BstrView(b_); }

    friend bool operator==(const Bstr& a, const Bstr& b) { return a.View() == b.View(); }

private:
    BSTR b_ = nullptr;
};

} // namespace platform::com
