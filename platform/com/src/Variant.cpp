/*
 * Implements the VARIANT operations (init, clear, copy, change of type) and the members of the
 * Variant class that rest on them. A change of type runs through Convert, which resolves a
 * reference, settles the empty, null and interface cases, and passes numbers through one long
 * double that WriteNumber checks for range and stores. Strings and interface pointers belong to
 * the variant that holds them, while a VT_BYREF variant owns nothing. New values are completed in
 * a local variant before the destination is cleared, so a failed copy or conversion leaves the
 * destination as it was.
 */
#include "platform/com/Variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

using platform::com::AllocBstr;
using platform::com::BstrToUtf8;

// This list has to agree with ReadNumber and WriteNumber. A type added only here would read as 0
// and be refused on writing with DISP_E_TYPEMISMATCH.
bool IsNumeric(VARTYPE vt)
{
    switch (vt) {
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_R8:
    case VT_BOOL:
    case VT_CY:
    case VT_DATE: return true;
    default: return false;
    }
}

bool IsSupportedValue(VARTYPE vt)
{
    return vt == VT_EMPTY || vt == VT_NULL || vt == VT_BSTR || vt == VT_UNKNOWN || vt == VT_DISPATCH ||
           vt == VT_ERROR || IsNumeric(vt);
}

bool IsSupported(VARTYPE vt)
{
    // VT_VARIANT is valid only behind a reference, and VT_EMPTY and VT_NULL only without one,
    // since they have no value to point at. So VT_BYREF|VT_I4 passes, but VT_BYREF|VT_NULL and a
    // bare VT_VARIANT do not.
    if (vt & VT_BYREF) {
        VARTYPE target = vt & ~VT_BYREF;
        return target == VT_VARIANT || (IsSupportedValue(target) && target != VT_EMPTY && target != VT_NULL);
    }
    return IsSupportedValue(vt);
}

// The value a reference points to, as a plain variant that shares what it
// owns (no copy of strings or interfaces).
bool Dereference(const VARIANT& ref, VARIANT& value)
{
    // The result only borrows strings and interfaces, so callers must not pass it to VariantClear:
    // that would free what the referenced variable still holds.
    VariantInit(&value);
    if (!ref.byref) return false;
    VARTYPE vt = ref.vt & ~VT_BYREF;
    if (vt == VT_VARIANT) {
        if (ref.pvarVal->vt & VT_BYREF) return false; // one level of reference only
        value = *ref.pvarVal;
        return true;
    }
    value.vt = vt;
    switch (vt) {
    case VT_I1: value.cVal = *ref.pcVal; break;
    case VT_UI1: value.bVal = *ref.pbVal; break;
    case VT_I2: value.iVal = *ref.piVal; break;
    case VT_UI2: value.uiVal = *ref.puiVal; break;
    case VT_I4: value.lVal = *ref.plVal; break;
    case VT_UI4: value.ulVal = *ref.pulVal; break;
    case VT_I8: value.llVal = *ref.pllVal; break;
    case VT_UI8: value.ullVal = *ref.pullVal; break;
    case VT_INT: value.intVal = *ref.pintVal; break;
    case VT_UINT: value.uintVal = *ref.puintVal; break;
    case VT_R4: value.fltVal = *ref.pfltVal; break;
    case VT_R8: value.dblVal = *ref.pdblVal; break;
    case VT_CY: value.cyVal = *ref.pcyVal; break;
    case VT_BOOL: value.boolVal = *ref.pboolVal; break;
    case VT_ERROR: value.scode = *ref.pscode; break;
    case VT_DATE: value.date = *ref.pdate; break;
    case VT_BSTR: value.bstrVal = *ref.pbstrVal; break;
    case VT_UNKNOWN: value.punkVal = *ref.ppunkVal; break;
    case VT_DISPATCH: value.pdispVal = *ref.ppdispVal; break;
    default: return false;
    }
    return true;
}

// A numeric value read out of a variant: integers exactly, fractions as double.
struct Number {
    bool isInteger;
    long double value;
};

Number ReadNumber(const VARIANT& v)
{
    switch (v.vt) {
    case VT_I1: return {true, static_cast<long double>(v.cVal)};
    case VT_UI1: return {true, static_cast<long double>(v.bVal)};
    case VT_I2: return {true, static_cast<long double>(v.iVal)};
    case VT_UI2: return {true, static_cast<long double>(v.uiVal)};
    case VT_I4: return {true, static_cast<long double>(v.lVal)};
    case VT_UI4: return {true, static_cast<long double>(v.ulVal)};
    case VT_I8: return {true, static_cast<long double>(v.llVal)};
    case VT_UI8: return {true, static_cast<long double>(v.ullVal)};
    case VT_INT: return {true, static_cast<long double>(v.intVal)};
    case VT_UINT: return {true, static_cast<long double>(v.uintVal)};
    // Any non-zero boolVal reads as -1, the numeric value of VARIANT_TRUE, so a stored 1 also
    // converts to -1.
    case VT_BOOL: return {true, v.boolVal ? -1.0L : 0.0L};
    case VT_R4: return {false, static_cast<long double>(v.fltVal)};
    case VT_R8: return {false, static_cast<long double>(v.dblVal)};
    case VT_DATE: return {false, static_cast<long double>(v.date)};
    // Currency is an integer count of ten-thousandths: a stored 12345 reads as 1.2345.
    case VT_CY: return {false, static_cast<long double>(v.cyVal.int64) / 10000.0L};
    default: return {true, 0.0L};
    }
}

template <class T>
HRESULT ToInteger(long double value, T& out)
{
    // Rounding comes before the range check, so for VT_UI1 255.4 becomes 255 and fits, while 255.5
    // becomes 256 and overflows. A tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    long double rounded = std::nearbyint(value); // half to even under the default rounding mode
    // NaN needs its own test because both comparisons are false for it. The check must precede the
    // cast, as casting a value outside the range of T is undefined behaviour.
    if (std::isnan(rounded) || rounded < static_cast<long double>(std::numeric_limits<T>::min()) ||
        rounded > static_cast<long double>(std::numeric_limits<T>::max()))
        return DISP_E_OVERFLOW;
    out = static_cast<T>(rounded);
    return S_OK;
}

// Writes a number into `out` as type `vt`.
HRESULT WriteNumber(long double value, VARTYPE vt, VARIANT& out)
{
    // The tag is set before the value is known to fit, so after a failure `out` has a type but no
    // valid value. VariantChangeType then clears it, which frees nothing because the types stored
    // here own nothing.
    out.vt = vt;
    switch (vt) {
    case VT_I1: return ToInteger(value, out.cVal);
    case VT_UI1: return ToInteger(value, out.bVal);
    case VT_I2: return ToInteger(value, out.iVal);
    case VT_UI2: return ToInteger(value, out.uiVal);
    case VT_I4: return ToInteger(value, out.lVal);
    case VT_UI4: return ToInteger(value, out.ulVal);
    case VT_I8: return ToInteger(value, out.llVal);
    case VT_UI8: return ToInteger(value, out.ullVal);
    case VT_INT: return ToInteger(value, out.intVal);
    case VT_UINT: return ToInteger(value, out.uintVal);
    // Tests the unrounded value, so 0.4 becomes TRUE here although it becomes 0 as an integer.
    case VT_BOOL: out.boolVal = value != 0 ? VARIANT_TRUE : VARIANT_FALSE; return S_OK;
    case VT_R4:
        if (std::fabs(value) > std::numeric_limits<float>::max()) return DISP_E_OVERFLOW;
        out.fltVal = static_cast<float>(value);
        return S_OK;
    case VT_R8: out.dblVal = static_cast<double>(value); return S_OK;
    // Scaling comes before rounding, which keeps four decimals: 1.23456 becomes 12345.6, is stored
    // as 12346 and reads back as 1.2346.
    case VT_CY: return ToInteger(value * 10000.0L, out.cyVal.int64);
    case VT_DATE: {
        // The broken-down time is thrown away; the call serves only to find out whether the value
        // lies in the range of dates.
        SYSTEMTIME t{};
        if (!VariantTimeToSystemTime(static_cast<double>(value), &t)) return DISP_E_OVERFLOW;
        out.date = static_cast<double>(value);
        return S_OK;
    }
    default: return DISP_E_TYPEMISMATCH;
    }
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Reads "MM/DD/YYYY[ HH:MM[:SS]]", "HH:MM[:SS]" or "YYYY-MM-DD[ HH:MM[:SS]]".
bool ParseDate(std::string_view text, DATE& date)
{
    // sscanf needs a terminating null, which a string_view does not promise, hence the copy.
    std::string s(Trim(text));
    int a = 0, b = 0, c = 0, h = 0, mi = 0, sec = 0, used = 0;
    // Fills h, mi and sec from what follows the date. An empty rest is accepted and leaves them at
    // 0, meaning midnight. %n reports how many characters were read, and comparing it with the
    // length turns down trailing text such as "10:30x".
    auto timePart = [&](const char* rest) {
        std::string_view r = Trim(rest);
        if (r.empty()) return true;
        std::string t(r);
        int n = 0;
        if (std::sscanf(t.c_str(), "%d:%d:%d%n", &h, &mi, &sec, &n) == 3 && n == static_cast<int>(t.size()))
            return true;
        sec = 0;
        return std::sscanf(t.c_str(), "%d:%d%n", &h, &mi, &n) == 2 && n == static_cast<int>(t.size());
    };
    DATE day = 0;
    // `used` marks where the date ends and the time begins. The minimum of 8 is the length of
    // "2024-1-5", the shortest form with a four-digit year.
    if (std::sscanf(s.c_str(), "%d-%d-%d%n", &a, &b, &c, &used) == 3 && used >= 8) {
        day = platform::sys::MakeDate(a, b, c);
    } else if (std::sscanf(s.c_str(), "%d/%d/%d%n", &a, &b, &c, &used) == 3 && used >= 5) {
        // Month comes first with slashes, whatever the locale: "3/4/2024" is the 4th of March.
        day = platform::sys::MakeDate(c, a, b);
    } else {
        used = 0;
        // timePart accepts an empty string, so empty input has to be refused separately. A time
        // alone falls on day 0: "06:00" gives 21600 / 86400 = 0.25.
        if (!timePart(s.c_str()) || s.empty()) return false;
        if (h > 23 || mi > 59 || sec > 59 || h < 0 || mi < 0 || sec < 0) return false;
        date = (h * 3600.0 + mi * 60.0 + sec) / 86400.0;
        return true;
    }
    if (day == 0.0 && !(a == 1899 && b == 12 && c == 30)) return false;
    if (!timePart(s.c_str() + used) || h > 23 || mi > 59 || sec > 59 || h < 0 || mi < 0 || sec < 0) return false;
    double fraction = (h * 3600.0 + mi * 60.0 + sec) / 86400.0;
    // The fraction counts forward from midnight even when the day number is negative, so it is
    // added to the magnitude. Six o'clock on 1899-12-29, day -1, is -1.25 and not -0.75.
    date = day >= 0 ? day + fraction : day - fraction;
    return true;
}

std::string FormatDate(DATE date)
{
    SYSTEMTIME t{};
    if (!VariantTimeToSystemTime(date, &t)) return {};
    char text[64];
    bool hasTime = t.wHour || t.wMinute || t.wSecond;
    if (std::trunc(date) == 0 && hasTime)
        std::snprintf(text, sizeof text, "%02u:%02u:%02u", t.wHour, t.wMinute, t.wSecond);
    else if (!hasTime)
        std::snprintf(text, sizeof text, "%02u/%02u/%04u", t.wMonth, t.wDay, t.wYear);
    else
        std::snprintf(text, sizeof text, "%02u/%02u/%04u %02u:%02u:%02u", t.wMonth, t.wDay, t.wYear, t.wHour, t.wMinute,
                      t.wSecond);
    return text;
}

// Significant digits as %G would give, but always with "." whatever the locale.
std::string FormatReal(double value, int digits)
{
    char text[64];
    auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
    std::string s(text, r.ptr);
    for (char& c : s)
        if (c == 'e') c = 'E';
    return s;
}

std::string FormatNumber(const VARIANT& v, USHORT flags)
{
    switch (v.vt) {
    // 7 digits for float and 15 for double stay within what the types hold exactly, so 0.1 prints
    // as "0.1" without binary noise.
    case VT_R4: return FormatReal(v.fltVal, 7);
    case VT_R8: return FormatReal(v.dblVal, 15);
    case VT_CY: return FormatReal(static_cast<double>(ReadNumber(v).value), 15);
    case VT_DATE: return FormatDate(v.date);
    case VT_BOOL:
        if (flags & VARIANT_ALPHABOOL) return v.boolVal ? "True" : "False";
        return v.boolVal ? "-1" : "0";
    // Values from 2^63 up do not fit the long long used by the default branch.
    case VT_UI8: return std::to_string(v.ullVal);
    default: return std::to_string(static_cast<long long>(ReadNumber(v).value));
    }
}

// Words and dates are tried first, and text that matches neither falls through to the number
// parser. So "1" converts to a TRUE boolean, and "2.5" to the date with serial value 2.5.
HRESULT FromText(std::string_view raw, VARTYPE vt, VARIANT& out)
{
    std::string_view text = Trim(raw);
    if (vt == VT_BOOL) {
        if (EqualsNoCase(text, "true") || EqualsNoCase(text, "false")) {
            out.vt = VT_BOOL;
            out.boolVal = EqualsNoCase(text, "true") ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        }
    }
    if (vt == VT_DATE) {
        DATE d = 0;
        if (ParseDate(text, d)) {
            out.vt = VT_DATE;
            out.date = d;
            return S_OK;
        }
    }
    // std::from_chars does not accept a leading plus sign.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number. Syntax is judged before range, so "1e999" overflows but
    // "1e999x" is a type mismatch.
    if (text.empty() || r.ec == std::errc::invalid_argument || r.ptr != text.data() + text.size())
        return DISP_E_TYPEMISMATCH;
    if (r.ec == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
    return WriteNumber(value, vt, out);
}

// Converts src into a fresh variant `out` (EMPTY on entry).
HRESULT Convert(const VARIANT& src, VARTYPE vt, USHORT flags, VARIANT& out)
{
    if (!IsSupported(vt) || !IsSupported(src.vt)) return DISP_E_BADVARTYPE;
    if (vt & VT_BYREF) return DISP_E_TYPEMISMATCH; // a reference needs a target, not a conversion
    if (src.vt & VT_BYREF) {
        VARIANT value;
        if (!Dereference(src, value)) return DISP_E_BADVARTYPE;
        // Dereference never returns another reference, so this goes one level deep. The second
        // pass also checks the type found inside a referenced VARIANT.
        return Convert(value, vt, flags, out);
    }
    // Stands before the null and error tests so that VT_NULL to VT_NULL and VT_ERROR to VT_ERROR
    // succeed as plain copies.
    if (src.vt == vt) return VariantCopy(&out, &src);
    if (vt == VT_EMPTY) return S_OK;
    if (src.vt == VT_NULL || vt == VT_NULL || src.vt == VT_ERROR || vt == VT_ERROR) return DISP_E_TYPEMISMATCH;
    // An empty source acts as the neutral value of the target type: "", a null pointer, 0, FALSE
    // or date 0.0.
    if (src.vt == VT_EMPTY) {
        if (vt == VT_BSTR) {
            out.vt = VT_BSTR;
            out.bstrVal = SysAllocStringLen(nullptr, 0);
            return out.bstrVal ? S_OK : E_OUTOFMEMORY;
        }
        if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
            out.vt = vt;
            out.punkVal = nullptr;
            return S_OK;
        }
        return WriteNumber(0, vt, out);
    }
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        if (src.vt != VT_UNKNOWN && src.vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
        void* itf = nullptr;
        if (src.punkVal) {
            // QueryInterface returns a counted reference, which `out` takes over, so no AddRef
            // follows. A null source pointer skips the call and stays null.
            HRESULT hr = src.punkVal->QueryInterface(vt == VT_UNKNOWN ? IID_IUnknown : IID_IDispatch, &itf);
            if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
        }
        out.vt = vt;
        out.punkVal = static_cast<IUnknown*>(itf);
        return S_OK;
    }
    if (src.vt == VT_UNKNOWN || src.vt == VT_DISPATCH) return DISP_E_TYPEMISMATCH;
    if (vt == VT_BSTR) {
        // Only numeric sources get this far, because the other types have been dealt with above.
        // The tag is set after the allocation succeeds, so a failure leaves `out` empty.
        out.bstrVal = AllocBstr(FormatNumber(src, flags));
        if (!out.bstrVal) return E_OUTOFMEMORY;
        out.vt = VT_BSTR;
        return S_OK;
    }
    if (src.vt == VT_BSTR) return FromText(BstrToUtf8(src.bstrVal), vt, out);
    return WriteNumber(ReadNumber(src).value, vt, out);
}

} // namespace

// Releases nothing. It is meant for raw memory or for a variant whose contents have been handed
// on; on one that still owns a string or interface it would leak.
void VariantInit(VARIANT* v)
{
    if (!v) return;
    std::memset(v, 0, sizeof *v);
    v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v)
{
    if (!v) return E_INVALIDARG;
    if (!IsSupported(v->vt)) return DISP_E_BADVARTYPE;
    if (v->vt & VT_BYREF)
        ; // the referenced value belongs to whoever made the reference
    else if (v->vt == VT_BSTR)
        SysFreeString(v->bstrVal);
    else if ((v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) && v->punkVal)
        v->punkVal->Release();
    // Resetting to VT_EMPTY makes a second clear harmless. A variant with an unsupported type has
    // already been turned away above and keeps its contents.
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src)
{
    if (!dest || !src) return E_INVALIDARG;
    if (!IsSupported(src->vt)) return DISP_E_BADVARTYPE;
    if (dest == src) return S_OK;
    // A VT_BYREF source matches neither branch below, as the flag is part of vt, so only its
    // pointer is copied and both variants refer to the same target.
    VARIANT copy = *src;
    if (src->vt == VT_BSTR && src->bstrVal) {
        // Passing the stored length keeps null characters inside the string, which a search for
        // the terminator would cut off.
        copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
        if (!copy.bstrVal) return E_OUTOFMEMORY;
    } else if ((src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH) && src->punkVal) {
        src->punkVal->AddRef();
    }
    // Clearing comes last because dest may hold the only other reference to the same object;
    // releasing it before AddRef could destroy the object being copied.
    VariantClear(dest);
    *dest = copy;
    return S_OK;
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src)
{
    if (!dest || !src) return E_INVALIDARG;
    if (!IsSupported(src->vt)) return DISP_E_BADVARTYPE;
    if (!(src->vt & VT_BYREF)) return VariantCopy(dest, src);
    VARIANT value;
    if (!Dereference(*src, value)) return DISP_E_BADVARTYPE;
    // Turns the borrowed value into an owned one. As `value` is separate from both arguments, dest
    // may be src itself, which replaces a reference by its value in place.
    return VariantCopy(dest, &value);
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt)
{
    if (!dest || !src) return E_INVALIDARG;
    VARIANT result;
    VariantInit(&result);
    HRESULT hr = Convert(*src, vt, flags, result);
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    // The result is complete by now, so dest and src may be the same variant.
    VariantClear(dest);
    *dest = result;
    return S_OK;
}

// The locale argument is ignored; text is read and written in the same fixed formats for each
// locale.
HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* src, DWORD, USHORT flags, VARTYPE vt)
{
    return VariantChangeType(dest, src, flags, vt);
}

namespace platform::com {

// Delegating to the default constructor gives VariantCopy a valid destination to clear. Only lack
// of memory throws; an unsupported source type leaves the new object as that constructor made it.
Variant::Variant(const VARIANT& other) : Variant()
{
    HRESULT hr = VariantCopy(this, &other);
    if (hr == E_OUTOFMEMORY) throw std::bad_alloc();
}

// Takes the bits and then resets the source, so a string or interface keeps exactly one owner.
Variant::Variant(Variant&& other) noexcept : VARIANT(other) { VariantInit(&other); }

Variant& Variant::operator=(const Variant& other)
{
    if (this != &other && VariantCopy(this, &other) == E_OUTOFMEMORY) throw std::bad_alloc();
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept
{
    // Without this test a self-move would free the value and then lose it.
    if (this != &other) {
        VariantClear(this);
        static_cast<VARIANT&>(*this) = other;
        VariantInit(&other);
    }
    return *this;
}

Variant Variant::Null()
{
    Variant v;
    v.vt = VT_NULL;
    return v;
}

// The target is neither copied nor owned: it must outlive the variant and be of the type that vt
// names.
Variant Variant::ByRef(VARTYPE vt, void* target)
{
    Variant v;
    v.vt = static_cast<VARTYPE>(vt | VT_BYREF);
    v.byref = target;
    return v;
}

Variant Variant::FromDate(DATE value)
{
    Variant v;
    v.vt = VT_DATE;
    v.date = value;
    return v;
}

void Variant::Attach(VARIANT& v)
{
    VariantClear(this);
    static_cast<VARIANT&>(*this) = v;
    VariantInit(&v);
}

void Variant::Detach(VARIANT& v)
{
    // Whatever v held is released first, so v must be an initialised variant and not raw memory.
    VariantClear(&v);
    v = *this;
    VariantInit(this);
}

// With flags of 0 booleans come out as "-1" and "0". On failure, as for VT_NULL, `text` is left
// unchanged.
HRESULT Variant::ToUtf8(std::string& text) const
{
    Variant copy;
    HRESULT hr = VariantChangeType(&copy, this, 0, VT_BSTR);
    if (SUCCEEDED(hr)) text = BstrToUtf8(copy.bstrVal);
    return hr;
}

} // namespace platform::com
