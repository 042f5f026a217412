#pragma once
// Reading control values in tests: any value as text, so values of
// different VARIANT types compare by what they say.
#include "platform/com/Bstr.h"
#include "platform/com/DispatchBinding.h"
#include "platform/sys/Utf.h"

#include <string>

inline std::string TextOf(const platform::com::Variant& value)
{
    platform::com::Variant text;
    if (FAILED(platform::com::CoerceTo(VT_BSTR, value, text))) return "<not text>";
    return platform::sys::Utf16ToUtf8(platform::com::BstrView(text.bstrVal));
}
