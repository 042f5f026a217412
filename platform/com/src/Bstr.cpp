/*
 * Implements length-prefixed strings and their owning wrapper. A BSTR points at the characters,
 * just past a hidden byte count, so its length is read by stepping back and embedded zeros
 * survive. Every allocation here goes through Allocate, and such a pointer must be freed with
 * SysFreeString, not free.
 */
#include "platform/com/Bstr.h"

#include "platform/sys/Utf.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Layout: 4-byte byte length, the characters, a zero character.
constexpr std::size_t kPrefix = sizeof(std::uint32_t);

BSTR Allocate(const void* bytes, UINT byteLength)
{
    // The extra byte matters for odd lengths: with 3 data bytes, the zeros at offsets 3 to 5
    // include a whole aligned zero character at offset 4. Without it that character would end
    // outside the block.
    auto* block = static_cast<char*>(std::malloc(kPrefix + byteLength + sizeof(OLECHAR) + 1));
    if (!block) return nullptr;
    std::uint32_t length = byteLength;
    std::memcpy(block, &length, kPrefix);
    if (bytes)
        std::memcpy(block + kPrefix, bytes, byteLength);
    else
        std::memset(block + kPrefix, 0, byteLength);
    std::memset(block + kPrefix + byteLength, 0, sizeof(OLECHAR) + 1);
    return reinterpret_cast<BSTR>(block + kPrefix);
}

UINT Length(const OLECHAR* text)
{
    UINT n = 0;
    while (text[n]) ++n;
    return n;
}

} // namespace

BSTR SysAllocString(const OLECHAR* text) { return text ? SysAllocStringLen(text, Length(text)) : nullptr; }

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) { return Allocate(text, length * sizeof(OLECHAR)); }

BSTR SysAllocStringByteLen(const char* bytes, UINT byteLength) { return Allocate(bytes, byteLength); }

BOOL SysReAllocString(BSTR* target, const OLECHAR* text)
{
    return SysReAllocStringLen(target, text, text ? Length(text) : 0);
}

BOOL SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length)
{
    if (!target) return FALSE;
    // Allocating before freeing lets `text` point into the old string and leaves the target
    // untouched on failure. A null `text` with length 0 yields an empty string, not a null one.
    BSTR fresh = SysAllocStringLen(text, length);
    if (!fresh) return FALSE;
    SysFreeString(*target);
    *target = fresh;
    return TRUE;
}

void SysFreeString(BSTR text)
{
    if (text) std::free(reinterpret_cast<char*>(text) - kPrefix);
}

UINT SysStringByteLen(BSTR text)
{
    if (!text) return 0;
    std::uint32_t length = 0;
    std::memcpy(&length, reinterpret_cast<char*>(text) - kPrefix, kPrefix);
    return length;
}

// Rounds down: 5 bytes count as 2 characters.
UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(OLECHAR); }

namespace platform::com {

BSTR AllocBstr(std::string_view utf8)
{
    std::u16string wide = sys::Utf8ToUtf16(utf8);
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

std::u16string_view BstrView(BSTR text)
{
    return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view();
}

std::string BstrToUtf8(BSTR text) { return sys::Utf16ToUtf8(BstrView(text)); }

Bstr::Bstr(std::string_view utf8) : b_(AllocBstr(utf8))
{
    if (!b_) throw std::bad_alloc();
}

Bstr::Bstr(std::u16string_view text) : b_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())))
{
    if (!b_) throw std::bad_alloc();
}

Bstr::Bstr(const Bstr& other) : b_(other.Copy())
{
    // Copying a null string rightly gives null; only a null copy of a real string means memory ran
    // out.
    if (other.b_ && !b_) throw std::bad_alloc();
}

Bstr Bstr::Attach(BSTR text)
{
    Bstr b;
    b.b_ = text;
    return b;
}

BSTR Bstr::Detach()
{
    BSTR b = b_;
    b_ = nullptr;
    return b;
}

BSTR* Bstr::GetAddress()
{
    // Frees the old string first, because the callee will overwrite the pointer without looking at
    // it.
    SysFreeString(b_);
    b_ = nullptr;
    return &b_;
}

BSTR Bstr::Copy() const { return b_ ? SysAllocStringLen(b_, SysStringLen(b_)) : nullptr; }

} // namespace platform::com
