#pragma once
// VARIANT: a tagged value crossing interfaces. Supported types: EMPTY, NULL,
// I1, UI1, I2, UI2, I4, UI4, I8, UI8, INT, UINT, R4, R8, CY (currency: a
// 64-bit integer of ten-thousandths), BOOL (VARIANT_TRUE is -1), ERROR, DATE,
// BSTR, UNKNOWN, DISPATCH, and a reference (VT_BYREF) to any of them or to a
// VARIANT. A reference owns nothing: clearing it leaves the referenced value
// alone, copying it copies the pointer, and conversions read through it.
// Arrays are not supported (DISP_E_BADVARTYPE).
//
// Conversions (VariantChangeType) never depend on the process locale: numbers
// are read and written with "." and no grouping; dates as text are
// "MM/DD/YYYY HH:MM:SS" (the date alone at midnight, the time alone on day 0)
// and are also read as "YYYY-MM-DD[ HH:MM[:SS]]"; BOOL as text is "-1"/"0",
// or "True"/"False" with VARIANT_ALPHABOOL (both are read, without case).
// Fractions round half to even when converted to integers; values out of the
// target's range give DISP_E_OVERFLOW; text that is no value of the target
// type gives DISP_E_TYPEMISMATCH; NULL converts to nothing but NULL.
#include "platform/com/Bstr.h"
#include "platform/com/Unknown.h"
#include "platform/sys/OleDate.h"

#include <string>

using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using SCODE = std::int32_t;

// Currency: the value times 10000 (so 10.5 is 105000).
struct CY {
    LONGLONG int64;
};

inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
};

// VariantChangeType flags.
inline constexpr USHORT VARIANT_NOVALUEPROP = 0x1;
inline constexpr USHORT VARIANT_ALPHABOOL = 0x2;

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        char cVal;
        USHORT uiVal;
        ULONG ulVal;
        ULONGLONG ullVal;
        INT intVal;
        UINT uintVal;
        CY cyVal;
        // VT_BYREF | type: the address of a value of that type.
        void* byref;
        char* pcVal;
        BYTE* pbVal;
        SHORT* piVal;
        USHORT* puiVal;
        LONG* plVal;
        ULONG* pulVal;
        LONGLONG* pllVal;
        ULONGLONG* pullVal;
        INT* pintVal;
        UINT* puintVal;
        float* pfltVal;
        double* pdblVal;
        CY* pcyVal;
        VARIANT_BOOL* pboolVal;
        SCODE* pscode;
        DATE* pdate;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        VARIANT* pvarVal;
    };
};
using VARIANTARG = VARIANT;

void VariantInit(VARIANT* v);
// Frees what the variant owns (BSTR, interface reference) and makes it EMPTY.
HRESULT VariantClear(VARIANT* v);
// Deep copy (new BSTR, AddRef); clears `dest` first.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
// Copies the value `src` refers to (a plain copy when it is no reference).
HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src);
// Converts `src` to `vt` into `dest` (which may be `src`); on failure `dest` is unchanged.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt);
HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* src, DWORD lcid, USHORT flags, VARTYPE vt);

namespace platform::com {

// An owned VARIANT.
class Variant : public VARIANT {
public:
    Variant() { VariantInit(this); }
    Variant(SHORT value) : Variant()
    {
        Set(VT_I2, [&] { iVal = value; });
    }
    Variant(LONG value) : Variant()
    {
        Set(VT_I4, [&] { lVal = value; });
    }
    Variant(float value) : Variant()
    {
        Set(VT_R4, [&] { fltVal = value; });
    }
    Variant(double value) : Variant()
    {
        Set(VT_R8, [&] { dblVal = value; });
    }
    Variant(bool value) : Variant()
    {
        Set(VT_BOOL, [&] { boolVal = value ? VARIANT_TRUE : VARIANT_FALSE; });
    }
    Variant(const char* utf8) : Variant(Bstr(utf8)) {}
    Variant(const std::string& utf8) : Variant(Bstr(utf8)) {}
    Variant(const Bstr& text) : Variant()
    {
        Set(VT_BSTR, [&] { bstrVal = text.Copy(); });
    }
    Variant(CY value) : Variant()
    {
        Set(VT_CY, [&] { cyVal = value; });
    }
    Variant(IUnknown* object) : Variant()
    {
        Set(VT_UNKNOWN, [&] { punkVal = object; });
        if (object) object->AddRef();
    }
    Variant(const VARIANT& other);
    Variant(const Variant& other) : Variant(static_cast<const VARIANT&>(other)) {}
    Variant(Variant&& other) noexcept;
    ~Variant() { VariantClear(this); }
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;

    static Variant Null();
    static Variant FromDate(DATE value);
    // A reference to `target`, which must outlive the variant; `vt` is the
    // type of the value pointed to (VT_VARIANT for a VARIANT).
    static Variant ByRef(VARTYPE vt, void* target);

    void Clear() { VariantClear(this); }
    // Converts in place; on failure the value is unchanged.
    HRESULT ChangeType(VARTYPE type, USHORT flags = 0) { return VariantChangeType(this, this, flags, type); }
    // Takes over `v` (which becomes EMPTY) / hands the value over to `v`.
    void Attach(VARIANT& v);
    void Detach(VARIANT& v);

    // The value as UTF-8 text (through VariantChangeType to BSTR).
    HRESULT ToUtf8(std::string& text) const;

private:
    template <class F>
    void Set(VARTYPE type, F assign)
    {
        vt = type;
        assign();
    }
};

} // namespace platform::com
