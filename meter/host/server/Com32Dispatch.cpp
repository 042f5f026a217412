// ICom32 by name: the methods whose arguments are numbers and texts, at
// their dispatch identifiers 1 to 46, for callers that reach Com32 through
// IDispatch. Each calls the same method as the interface does; a failed
// HRESULT (RPC_E_SERVERFAULT) becomes the dispatch exception. The methods
// that take records (ErrorCode and the record-at and record-add methods)
// are reached through the interface only: a VARIANT carries no record.
#include <string>
#include <vector>

#include "Com32.h"
#include "platform/com/ComError.h"

namespace velcom32 {

using platform::com::DispatchMember;
using platform::com::DispatchTable;
using platform::com::MemberKind;
using platform::com::Variant;

namespace {

// One argument of an ICom32 method on its way from a VARIANT (already of the
// declared type) to the method and, by reference, back.
template <class A>
struct Arg;

// Each Arg gives the VARIANT type the table declares (vt), reads the VARIANT in its constructor,
// hands the method its argument through Pass and stores the outcome through Back. A number passed
// by value has nothing to return, so its Back is empty.
template <>
struct Arg<std::int16_t> {
    static constexpr VARTYPE vt = VT_I2;
    explicit Arg(Variant& v) : value(v.iVal) {}
    std::int16_t Pass() const { return value; }
    void Back(Variant&) const {}
    std::int16_t value;
};
template <>
struct Arg<std::int32_t> {
    static constexpr VARTYPE vt = VT_I4;
    explicit Arg(Variant& v) : value(v.lVal) {}
    std::int32_t Pass() const { return value; }
    void Back(Variant&) const {}
    std::int32_t value;
};
// A progress window is the address of a sink, which no caller by name has.
template <>
struct Arg<JX_HWND> {
    static constexpr VARTYPE vt = VT_I4;
    explicit Arg(Variant& v)
    {
        // A window other than 0 is refused while the arguments are still being built, so the
        // method is not entered at all; with 0 it runs without a progress window.
        if (v.lVal != 0) {
            platform::com::ThrowComError(E_INVALIDARG, "A progress window cannot be passed by name");
        }
    }
    JX_HWND Pass() const { return 0; }
    void Back(Variant&) const {}
};
// Holds the number itself, so the pointer from Pass stays good as long as the Arg lives, which in
// CallByName covers both the call and the write-back.
template <class N>
struct NumberRef {
    explicit NumberRef(N value) : value(value) {}
    N* Pass() { return &value; }
    N value;
};
template <>
struct Arg<std::int16_t*> : NumberRef<std::int16_t> {
    // Although vt carries VT_BYREF, the number is read from and written to the VARIANT's own iVal,
    // not through its pointer member.
    static constexpr VARTYPE vt = VT_BYREF | VT_I2;
    explicit Arg(Variant& v) : NumberRef(v.iVal) {}
    void Back(Variant& v) const { v.iVal = value; }
};
template <>
struct Arg<std::int32_t*> : NumberRef<std::int32_t> {
    static constexpr VARTYPE vt = VT_BYREF | VT_I4;
    explicit Arg(Variant& v) : NumberRef(v.lVal) {}
    void Back(Variant& v) const { v.lVal = value; }
};
// The method borrows the VARIANT's string: nothing is copied or freed here, so the argument list
// must outlive the call.
template <>
struct Arg<BSTR> {
    static constexpr VARTYPE vt = VT_BSTR;
    explicit Arg(Variant& v) : value(v.bstrVal) {}
    BSTR Pass() const { return value; }
    void Back(Variant&) const {}
    BSTR value;
};
// An in/out text: the method frees the copy it is given when it sets a new one.
template <>
struct Arg<BSTR*> {
    static constexpr VARTYPE vt = VT_BYREF | VT_BSTR;
    explicit Arg(Variant& v) : value(platform::com::AllocBstr(platform::com::BstrToUtf8(v.bstrVal))) {}
    // Frees whichever string is held at the end, the first copy or the method's replacement, also
    // when CallByName throws.
    ~Arg() { SysFreeString(value); }
    // A copied Arg would free the same string twice, so CallByName's tuple has to build it in
    // place from the VARIANT.
    Arg(const Arg&) = delete;
    Arg& operator=(const Arg&) = delete;
    BSTR* Pass() { return &value; }
    // The VARIANT gets a text of its own; value still belongs to this Arg and is freed by the
    // destructor.
    void Back(Variant& v) const { v = Variant(platform::com::BstrToUtf8(value)); }
    BSTR value;
};

template <class... A, std::size_t... I>
void CallByName(Com32& object, HRESULT (Com32::*method)(A...), std::vector<Variant>& args, std::index_sequence<I...>)
{
    // All arguments are converted before the method runs. The indexing is unchecked, so args must
    // hold an entry for each parameter, nCallResult included.
    std::tuple<Arg<A>...> values(args[I]...);
    const HRESULT hr = (object.*method)(std::get<I>(values).Pass()...);
    // Throwing before the write-back leaves the caller's VARIANTs as they were. S_OK with
    // nCallResult 0 does not count as a failure here; that 0 is written back like any other
    // number.
    if (FAILED(hr)) {
        platform::com::ThrowComError(hr, "The driver host's helper ended during the call");
    }
    (std::get<I>(values).Back(args[I]), ...);
}

// Derives the declared argument types from the method's signature: GetMtrDrv(int16*, int32*) gives
// VT_BYREF | VT_I2 and VT_BYREF | VT_I4. A parameter type without an Arg specialization does not
// compile.
template <class... A>
DispatchMember ByName(DISPID id, const char* name, HRESULT (Com32::*method)(A...))
{
    DispatchMember m{id, name, MemberKind::Method, VT_EMPTY, {Arg<A>::vt...}, DISPID_UNKNOWN, {}, {}, {}};
    m.call = [method](void* object, std::vector<Variant>& args, Variant& result) {
        // The cast from void* adjusts nothing, so object must have been a Com32 pointer when it
        // was converted, not a pointer to one of its bases.
        CallByName(*static_cast<Com32*>(object), method, args, std::index_sequence_for<A...>{});
        // By name the method has no return value; the outcome travels back in the nCallResult
        // argument.
        result.Clear();
    };
    return m;
}

} // namespace

const DispatchTable& Com32::DispatchMap()
{
    // Built once, on the first call, and shared by all objects. Callers may hold on to the
    // identifiers, so existing numbers must not be shifted; the gaps, such as 4 and 14, fall where
    // the interface has its record methods.
    static const DispatchTable table("VelCom32.Com32",
                                     {
                                         ByName(1, "GetMtrDrv", &Com32::GetMtrDrv),
                                         ByName(2, "GetMtrDrvRecordAt", &Com32::GetMtrDrvRecordAt),
                                         ByName(3, "GetMtrConfig", &Com32::GetMtrConfig),
                                         ByName(5, "GetErrorMsg", &Com32::GetErrorMsg),
                                         ByName(6, "GetMtrOnline", &Com32::GetMtrOnline),
                                         ByName(7, "SetMtrOffline", &Com32::SetMtrOffline),
                                         ByName(8, "ResetMtr", &Com32::ResetMtr),
                                         ByName(9, "SetPower", &Com32::SetPower),
                                         ByName(10, "DeleteParameterData", &Com32::DeleteParameterData),
                                         ByName(11, "GetMtrSetup", &Com32::GetMtrSetup),
                                         ByName(12, "PutMtrSetup", &Com32::PutMtrSetup),
                                         ByName(13, "GetParameterConfig", &Com32::GetParameterConfig),
                                         ByName(15, "GetParameterSetup", &Com32::GetParameterSetup),
                                         ByName(17, "ParameterSetupClear", &Com32::ParameterSetupClear),
                                         ByName(19, "PutParameterSetup", &Com32::PutParameterSetup),
                                         ByName(20, "GetTimeBlocks", &Com32::GetTimeBlocks),
                                         ByName(21, "GetTimeBlocksRecordAt", &Com32::GetTimeBlocksRecordAt),
                                         ByName(22, "TimeBlocksClear", &Com32::TimeBlocksClear),
                                         ByName(23, "TimeBlocksRecordAdd", &Com32::TimeBlocksRecordAdd),
                                         ByName(24, "PutTimeBlocks", &Com32::PutTimeBlocks),
                                         ByName(25, "GetBasalProfiles", &Com32::GetBasalProfiles),
                                         ByName(27, "BasalProfileClear", &Com32::BasalProfileClear),
                                         ByName(29, "PutBasalProfiles", &Com32::PutBasalProfiles),
                                         ByName(30, "GetDiaryDefaults", &Com32::GetDiaryDefaults),
                                         ByName(32, "DiaryDefaultsClear", &Com32::DiaryDefaultsClear),
                                         ByName(34, "PutDiaryDefaults", &Com32::PutDiaryDefaults),
                                         ByName(35, "GetMeasData", &Com32::GetMeasData),
                                         ByName(37, "MeasDataClear", &Com32::MeasDataClear),
                                         ByName(39, "PutMeasData", &Com32::PutMeasData),
                                         ByName(40, "GetBolus", &Com32::GetBolus),
                                         ByName(42, "GetTempBasal", &Com32::GetTempBasal),
                                         ByName(44, "GetSqWaveBolus", &Com32::GetSqWaveBolus),
                                         ByName(46, "GetKey", &Com32::GetKey),
                                     });
    return table;
}

} // namespace velcom32
