/*
 * Serves IDispatch calls from a table of members, each with an id, a name, a kind, types and
 * functions to run on the object. GetIDsOfNames turns a name into an id; Invoke finds the member,
 * coerces the arguments to the declared types, runs its function, writes by-reference arguments
 * back and converts the result. Exceptions from those functions stop here and become HRESULTs,
 * with details in EXCEPINFO where there are any.
 */
#include "platform/com/DispatchTable.h"
#include "platform/text/CaseFold.h"

#include <exception>
#include <new>

// Resetting the whole struct after freeing lets it be cleared twice, since SysFreeString accepts
// null.
void ClearExcepInfo(EXCEPINFO& info)
{
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    info = EXCEPINFO{};
}

namespace platform::com {

namespace {

std::string NameText(const OLECHAR* name)
{
    return name ? Bstr(std::u16string_view(name)).ToUtf8() : std::string();
}

// Stores `value` where the by-reference argument `ref` points, converted to
// the type it points to; what was there before is freed.
HRESULT StoreThrough(const VARIANT& ref, const VARIANT& value)
{
    VARTYPE target = ref.vt & ~VT_BYREF;
    // VariantCopy clears the destination itself, so the release of the old value below is not
    // needed here.
    if (target == VT_VARIANT) return VariantCopy(ref.pvarVal, &value);
    Variant typed;
    // Converting comes before anything is freed, so on failure the caller's old value is still
    // intact.
    HRESULT hr = VariantChangeType(&typed, &value, 0, target);
    if (FAILED(hr)) return hr;
    switch (target) {
    case VT_BSTR: SysFreeString(*ref.pbstrVal); break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        // Both interface kinds share the pointer slot in the union, and IDispatch derives from
        // IUnknown, so one Release serves both.
        if (*ref.ppunkVal) (*ref.ppunkVal)->Release();
        break;
    default: break;
    }
    // The converted value moves into the caller's storage: copy its bits, then forget them here.
    VARIANT raw;
    VariantInit(&raw);
    typed.Detach(raw);
    switch (target) {
    case VT_I1: *ref.pcVal = raw.cVal; break;
    case VT_UI1: *ref.pbVal = raw.bVal; break;
    case VT_I2: *ref.piVal = raw.iVal; break;
    case VT_UI2: *ref.puiVal = raw.uiVal; break;
    case VT_I4: *ref.plVal = raw.lVal; break;
    case VT_UI4: *ref.pulVal = raw.ulVal; break;
    case VT_I8: *ref.pllVal = raw.llVal; break;
    case VT_UI8: *ref.pullVal = raw.ullVal; break;
    case VT_INT: *ref.pintVal = raw.intVal; break;
    case VT_UINT: *ref.puintVal = raw.uintVal; break;
    case VT_R4: *ref.pfltVal = raw.fltVal; break;
    case VT_R8: *ref.pdblVal = raw.dblVal; break;
    case VT_CY: *ref.pcyVal = raw.cyVal; break;
    case VT_BOOL: *ref.pboolVal = raw.boolVal; break;
    case VT_ERROR: *ref.pscode = raw.scode; break;
    case VT_DATE: *ref.pdate = raw.date; break;
    case VT_BSTR: *ref.pbstrVal = raw.bstrVal; break;
    case VT_UNKNOWN: *ref.ppunkVal = raw.punkVal; break;
    case VT_DISPATCH: *ref.ppdispVal = raw.pdispVal; break;
    // `typed` gave up ownership above, so the converted value must be cleared by hand.
    default: VariantClear(&raw); return DISP_E_BADVARTYPE;
    }
    return S_OK;
}

// The strings pass to whoever supplied `info`, who frees them as ClearExcepInfo does; old contents
// are overwritten, not freed.
void FillException(EXCEPINFO* info, const std::string& source, HRESULT code, const std::string& text)
{
    if (!info) return;
    *info = EXCEPINFO{};
    info->scode = code;
    info->bstrSource = AllocBstr(source);
    info->bstrDescription = AllocBstr(text);
}

} // namespace

HRESULT CoerceTo(VARTYPE vt, const VARIANT& value, Variant& out)
{
    if (vt == VT_VARIANT) return VariantCopyInd(&out, &value);
    // Colours travel as longs: a long keeps its bits as an unsigned value
    // (0xFFFFFFFF, "no colour", arrives as -1).
    const VARIANT& given = value.vt == (VT_VARIANT | VT_BYREF) && value.pvarVal ? *value.pvarVal : value;
    if (vt == VT_UI4 && (given.vt == VT_I4 || (given.vt == (VT_I4 | VT_BYREF) && given.plVal))) {
        const LONG bits = given.vt == VT_I4 ? given.lVal : *given.plVal;
        out.Clear();
        out.vt = VT_UI4;
        out.ulVal = static_cast<ULONG>(bits);
        return S_OK;
    }
    return VariantChangeType(&out, &value, 0, vt);
}

DispatchTable::DispatchTable(std::string source, std::vector<DispatchMember> members)
    : source_(std::move(source)), members_(std::move(members))
{
}

void DispatchTable::Add(DispatchMember member) { members_.push_back(std::move(member)); }

// An alias entry resolves to the member it points at, so several names and ids can share one set
// of functions; with duplicate ids the first entry wins.
const DispatchMember* DispatchTable::Find(DISPID id) const
{
    for (const DispatchMember& m : members_)
        if (m.id == id) return m.aliasOf == DISPID_UNKNOWN ? &m : Find(m.aliasOf);
    return nullptr;
}

DISPID DispatchTable::IdOfName(std::string_view name) const
{
    // An alias keeps its own id here; Find follows it at call time.
    for (const DispatchMember& m : members_)
        if (platform::text::EqualFolded(m.name, name)) return m.id;
    return DISPID_UNKNOWN;
}

HRESULT DispatchTable::GetIDsOfNames(OLECHAR** names, UINT count, DISPID* ids) const
{
    if (!names || !ids) return E_POINTER;
    if (count == 0) return S_OK;
    ids[0] = IdOfName(NameText(names[0]));
    // Members take no named arguments, so any argument name is unknown.
    for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    // With count 2 and a known member, ids[0] holds its id and ids[1] is DISPID_UNKNOWN, yet the
    // call as a whole reports DISP_E_UNKNOWNNAME.
    return ids[0] == DISPID_UNKNOWN || count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
}

HRESULT DispatchTable::Invoke(void* object, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                              EXCEPINFO* exception, UINT* argError) const
{
    const DispatchMember* m = Find(id);
    if (!m) return DISP_E_MEMBERNOTFOUND;
    static DISPPARAMS none{nullptr, nullptr, 0, 0};
    const DISPPARAMS& p = params ? *params : none;
    if (p.cArgs && !p.rgvarg) return E_POINTER;
    const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    // The one named argument accepted is the DISPID_PROPERTYPUT tag that marks the new value of a
    // put.
    if (p.cNamedArgs > 0 &&
        !(put && p.cNamedArgs == 1 && p.rgdispidNamedArgs && p.rgdispidNamedArgs[0] == DISPID_PROPERTYPUT))
        return DISP_E_NONAMEDARGS;
    // Reports the index as a position in rgvarg, which is the reverse of the declared order.
    auto badArg = [&](UINT index, HRESULT hr) {
        if (argError) *argError = index;
        return hr;
    };

    Variant value;
    try {
        if (m->kind == MemberKind::Method) {
            // Methods also answer to a property get, because automation clients cannot always tell
            // a method without arguments from a property.
            if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;
            if (p.cArgs != m->params.size()) return DISP_E_BADPARAMCOUNT;
            std::vector<Variant> args(p.cArgs);
            for (UINT i = 0; i < p.cArgs; ++i) {
                const UINT index = p.cArgs - 1 - i; // arguments come last first
                // The function sees a plain value of the declared type; a by-reference parameter
                // is written back after the call. With three arguments, i = 0 reads rgvarg[2].
                HRESULT hr = CoerceTo(m->params[i] & ~VT_BYREF, p.rgvarg[index], args[i]);
                if (FAILED(hr)) return badArg(index, hr);
            }
            m->call(object, args, value);
            for (UINT i = 0; i < p.cArgs; ++i) {
                const VARIANT& given = p.rgvarg[p.cArgs - 1 - i];
                // Written back only when both the declaration and the caller's variant are by
                // reference; for an argument passed by value the change is dropped.
                if ((m->params[i] & VT_BYREF) && (given.vt & VT_BYREF)) {
                    HRESULT hr = StoreThrough(given, args[i]);
                    if (FAILED(hr)) return badArg(p.cArgs - 1 - i, hr);
                }
            }
        } else if (put) {
            if (m->kind == MemberKind::ReadOnlyProperty) return DISP_E_MEMBERNOTFOUND;
            if (p.cArgs != 1) return DISP_E_BADPARAMCOUNT;
            Variant typed;
            HRESULT hr = CoerceTo(m->type, p.rgvarg[0], typed);
            if (FAILED(hr)) return badArg(0, hr);
            m->put(object, typed);
            // A put has no result, so `result` is left untouched.
            return S_OK;
        } else if (flags & DISPATCH_PROPERTYGET) {
            if (p.cArgs != 0) return DISP_E_BADPARAMCOUNT;
            m->get(object, value);
        } else {
            return DISP_E_MEMBERNOTFOUND;
        }
    } catch (const ComError& e) {
        FillException(exception, source_, e.Code(), e.Description());
        return DISP_E_EXCEPTION;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::exception& e) {
        FillException(exception, source_, E_FAIL, e.what());
        return DISP_E_EXCEPTION;
    } catch (...) {
        FillException(exception, source_, E_UNEXPECTED, "unknown exception");
        return DISP_E_EXCEPTION;
    }
    if (!result) return S_OK;
    // A declared type of VT_EMPTY or VT_VARIANT passes the value on as the function left it.
    if (m->type != VT_EMPTY && m->type != VT_VARIANT) {
        HRESULT hr = value.ChangeType(m->type);
        if (FAILED(hr)) return hr;
    }
    // The caller's result variant holds nothing yet (it initialised it).
    VariantInit(result);
    value.Detach(*result);
    return S_OK;
}

} // namespace platform::com
