/*
 * Models a COM result as one signed 32-bit integer and gives the helpers that build, test and
 * split it, followed by the named codes the other headers return. Failure codes carry bit 31, so
 * they become negative once stored as HRESULT, and the success test is just a sign check. The
 * splitting helpers go back to unsigned before shifting, while the composing ones put severity, a
 * 13-bit facility and a 16-bit code together again. Everything is constexpr, so the codes can
 * serve as case labels and in other constant expressions.
 */
#pragma once
// Result codes shared by every module: 32-bit HRESULT values with the
// severity bit on top, as COM defines them. Codes are compared and stored as
// their exact bit patterns, so they are written as unsigned literals.
#include <cstdint>

using HRESULT = std::int32_t;

// Literals such as 0x80004005u do not fit a signed 32-bit integer, so the cast keeps the bits and
// lets the value turn negative: 0x80004005 becomes -2147467259. Without it, comparing a stored
// HRESULT with the wider or unsigned literal would depend on integer promotion.
constexpr HRESULT MakeHResult(std::uint32_t code) { return static_cast<HRESULT>(code); }
// True for S_FALSE and other positive codes too, so a caller that needs to tell a full result from
// a partial one must compare with S_OK.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
// The unsigned cast keeps the shift from copying the sign bit downwards, and the mask drops
// severity and the two bits below it. For 0x80070005 the shift gives 0x8007 and the mask leaves 7,
// FACILITY_WIN32.
constexpr std::uint32_t HRESULT_FACILITY(HRESULT hr) { return (static_cast<std::uint32_t>(hr) >> 16) & 0x1FFF; }
constexpr std::uint32_t HRESULT_CODE(HRESULT hr) { return static_cast<std::uint32_t>(hr) & 0xFFFF; }
constexpr std::uint32_t HRESULT_SEVERITY(HRESULT hr) { return (static_cast<std::uint32_t>(hr) >> 31) & 1; }
constexpr HRESULT MAKE_HRESULT(std::uint32_t severity, std::uint32_t facility, std::uint32_t code)
{
    // Severity needs no mask, because shifting by 31 pushes out all but its lowest bit. The other
    // two fields are masked so that an oversized value cannot spill into its neighbour. Severity
    // 1, facility 4 and code 0x200 give 0x80040200.
    return MakeHResult((severity << 31) | ((facility & 0x1FFF) << 16) | (code & 0xFFFF));
}

// Facilities sit in bits 16 to 28, so they can be read off the literals below: 0x8002xxxx is
// FACILITY_DISPATCH, 0x8003xxxx FACILITY_STORAGE and 0x800Axxxx FACILITY_CONTROL.
inline constexpr std::uint32_t FACILITY_NULL = 0;
inline constexpr std::uint32_t FACILITY_RPC = 1;
inline constexpr std::uint32_t FACILITY_DISPATCH = 2;
inline constexpr std::uint32_t FACILITY_STORAGE = 3;
inline constexpr std::uint32_t FACILITY_ITF = 4;
inline constexpr std::uint32_t FACILITY_WIN32 = 7;
inline constexpr std::uint32_t FACILITY_CONTROL = 10;

// A Windows error number (ERROR_FILE_NOT_FOUND = 2, ...) as an HRESULT of FACILITY_WIN32.
constexpr HRESULT HRESULT_FROM_WIN32(std::uint32_t err)
{
    // Zero must stay S_OK, since wrapping it would give 0x80070000, a failure. Other numbers keep
    // only their low 16 bits, so 2 becomes 0x80070002. The argument has to be a plain error
    // number: an HRESULT passed in would have its own facility replaced by 7.
    return err == 0 ? 0 : MakeHResult((err & 0xFFFF) | 0x80070000u);
}

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = MakeHResult(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = MakeHResult(0x80004002u);
inline constexpr HRESULT E_POINTER = MakeHResult(0x80004003u);
inline constexpr HRESULT E_ABORT = MakeHResult(0x80004004u);
inline constexpr HRESULT E_FAIL = MakeHResult(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = MakeHResult(0x8000FFFFu);
// This code and the next three lie in FACILITY_WIN32, so they equal the wrapped Windows errors:
// HRESULT_FROM_WIN32(5) is E_ACCESSDENIED and HRESULT_FROM_WIN32(87) is E_INVALIDARG. A switch
// cannot list both forms as separate cases.
inline constexpr HRESULT E_ACCESSDENIED = MakeHResult(0x80070005u);
inline constexpr HRESULT E_HANDLE = MakeHResult(0x80070006u);
inline constexpr HRESULT E_OUTOFMEMORY = MakeHResult(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = MakeHResult(0x80070057u);
inline constexpr HRESULT E_PENDING = MakeHResult(0x8000000Au);

// Activation and class registration.
inline constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHResult(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHResult(0x80040111u);
inline constexpr HRESULT CLASS_E_NOTLICENSED = MakeHResult(0x80040112u);
inline constexpr HRESULT REGDB_E_READREGDB = MakeHResult(0x80040150u);
inline constexpr HRESULT REGDB_E_WRITEREGDB = MakeHResult(0x80040151u);
inline constexpr HRESULT REGDB_E_KEYMISSING = MakeHResult(0x80040152u);
inline constexpr HRESULT REGDB_E_INVALIDVALUE = MakeHResult(0x80040153u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHResult(0x80040154u);
inline constexpr HRESULT REGDB_E_IIDNOTREG = MakeHResult(0x80040155u);
inline constexpr HRESULT CO_E_NOTINITIALIZED = MakeHResult(0x800401F0u);
inline constexpr HRESULT CO_E_CLASSSTRING = MakeHResult(0x800401F3u);
inline constexpr HRESULT CO_E_IIDSTRING = MakeHResult(0x800401F4u);
inline constexpr HRESULT CO_E_DLLNOTFOUND = MakeHResult(0x800401F8u);
inline constexpr HRESULT CO_E_ERRORINDLL = MakeHResult(0x800401F9u);
inline constexpr HRESULT CO_E_OBJNOTCONNECTED = MakeHResult(0x800401FDu);
// A call whose server process failed while handling it.
inline constexpr HRESULT RPC_E_SERVERFAULT = MakeHResult(0x80010105u);
inline constexpr HRESULT RPC_E_CHANGED_MODE = MakeHResult(0x80010106u);
inline constexpr HRESULT RPC_E_WRONG_THREAD = MakeHResult(0x8001010Eu);
// Shares its value with CONNECT_E_NOCONNECTION, as SELFREG_E_CLASS does with
// CONNECT_E_ADVISELIMIT. FACILITY_ITF codes take their meaning from the interface that returned
// them, so the number alone cannot tell which is meant, and one switch cannot hold both names.
inline constexpr HRESULT SELFREG_E_TYPELIB = MakeHResult(0x80040200u);
inline constexpr HRESULT SELFREG_E_CLASS = MakeHResult(0x80040201u);

// Connection points.
inline constexpr HRESULT CONNECT_E_NOCONNECTION = MakeHResult(0x80040200u);
inline constexpr HRESULT CONNECT_E_ADVISELIMIT = MakeHResult(0x80040201u);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = MakeHResult(0x80040202u);
inline constexpr HRESULT CONNECT_E_OVERRIDDEN = MakeHResult(0x80040203u);

// Automation: dispatch and VARIANT conversion.
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = MakeHResult(0x80020001u);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeHResult(0x80020003u);
// Automation also uses this value inside a VARIANT of type VT_ERROR to mark an optional argument
// the caller left out, so it can arrive as an argument as well as a result.
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = MakeHResult(0x80020004u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHResult(0x80020005u);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = MakeHResult(0x80020006u);
inline constexpr HRESULT DISP_E_NONAMEDARGS = MakeHResult(0x80020007u);
inline constexpr HRESULT DISP_E_BADVARTYPE = MakeHResult(0x80020008u);
inline constexpr HRESULT DISP_E_EXCEPTION = MakeHResult(0x80020009u);
// Means the value has a convertible type but lies outside the target's range, whereas
// DISP_E_TYPEMISMATCH means that no conversion applies.
inline constexpr HRESULT DISP_E_OVERFLOW = MakeHResult(0x8002000Au);
inline constexpr HRESULT DISP_E_BADINDEX = MakeHResult(0x8002000Bu);
inline constexpr HRESULT DISP_E_UNKNOWNLCID = MakeHResult(0x8002000Cu);
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = MakeHResult(0x8002000Du);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeHResult(0x8002000Eu);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = MakeHResult(0x8002000Fu);
inline constexpr HRESULT DISP_E_BADCALLEE = MakeHResult(0x80020010u);
inline constexpr HRESULT DISP_E_NOTACOLLECTION = MakeHResult(0x80020011u);
inline constexpr HRESULT DISP_E_DIVBYZERO = MakeHResult(0x80020012u);

// Controls: a property refused the value it was given.
inline constexpr HRESULT CTL_E_INVALIDPROPERTYVALUE = MakeHResult(0x800A017Cu);

// Structured storage.
inline constexpr HRESULT STG_E_INVALIDFUNCTION = MakeHResult(0x80030001u);
// Many low words up to STG_E_MEDIUMFULL match Windows error numbers, but the facility differs:
// this is 0x80030002, while HRESULT_FROM_WIN32(2) is 0x80070002. Code handling a missing file from
// both sources has to test for both.
inline constexpr HRESULT STG_E_FILENOTFOUND = MakeHResult(0x80030002u);
inline constexpr HRESULT STG_E_PATHNOTFOUND = MakeHResult(0x80030003u);
inline constexpr HRESULT STG_E_TOOMANYOPENFILES = MakeHResult(0x80030004u);
inline constexpr HRESULT STG_E_ACCESSDENIED = MakeHResult(0x80030005u);
inline constexpr HRESULT STG_E_INVALIDHANDLE = MakeHResult(0x80030006u);
inline constexpr HRESULT STG_E_INSUFFICIENTMEMORY = MakeHResult(0x80030008u);
inline constexpr HRESULT STG_E_INVALIDPOINTER = MakeHResult(0x80030009u);
inline constexpr HRESULT STG_E_NOMOREFILES = MakeHResult(0x80030012u);
inline constexpr HRESULT STG_E_DISKISWRITEPROTECTED = MakeHResult(0x80030013u);
inline constexpr HRESULT STG_E_SEEKERROR = MakeHResult(0x80030019u);
inline constexpr HRESULT STG_E_WRITEFAULT = MakeHResult(0x8003001Du);
inline constexpr HRESULT STG_E_READFAULT = MakeHResult(0x8003001Eu);
inline constexpr HRESULT STG_E_SHAREVIOLATION = MakeHResult(0x80030020u);
inline constexpr HRESULT STG_E_LOCKVIOLATION = MakeHResult(0x80030021u);
inline constexpr HRESULT STG_E_FILEALREADYEXISTS = MakeHResult(0x80030050u);
inline constexpr HRESULT STG_E_INVALIDPARAMETER = MakeHResult(0x80030057u);
inline constexpr HRESULT STG_E_MEDIUMFULL = MakeHResult(0x80030070u);
inline constexpr HRESULT STG_E_ABNORMALAPIEXIT = MakeHResult(0x800300FAu);
inline constexpr HRESULT STG_E_INVALIDHEADER = MakeHResult(0x800300FBu);
inline constexpr HRESULT STG_E_INVALIDNAME = MakeHResult(0x800300FCu);
inline constexpr HRESULT STG_E_UNKNOWN = MakeHResult(0x800300FDu);
inline constexpr HRESULT STG_E_UNIMPLEMENTEDFUNCTION = MakeHResult(0x800300FEu);
inline constexpr HRESULT STG_E_INVALIDFLAG = MakeHResult(0x800300FFu);
inline constexpr HRESULT STG_E_INUSE = MakeHResult(0x80030100u);
inline constexpr HRESULT STG_E_NOTCURRENT = MakeHResult(0x80030101u);
inline constexpr HRESULT STG_E_REVERTED = MakeHResult(0x80030102u);
inline constexpr HRESULT STG_E_CANTSAVE = MakeHResult(0x80030103u);
inline constexpr HRESULT STG_E_OLDFORMAT = MakeHResult(0x80030104u);
inline constexpr HRESULT STG_E_OLDDLL = MakeHResult(0x80030105u);
inline constexpr HRESULT STG_E_SHAREREQUIRED = MakeHResult(0x80030106u);
inline constexpr HRESULT STG_E_NOTFILEBASEDSTORAGE = MakeHResult(0x80030107u);
inline constexpr HRESULT STG_E_EXTANTMARSHALLINGS = MakeHResult(0x80030108u);
inline constexpr HRESULT STG_E_DOCFILECORRUPT = MakeHResult(0x80030109u);
inline constexpr HRESULT STG_E_BADBASEADDRESS = MakeHResult(0x80030110u);
inline constexpr HRESULT STG_E_INCOMPLETE = MakeHResult(0x80030201u);
inline constexpr HRESULT STG_E_TERMINATED = MakeHResult(0x80030202u);
// The severity bit is clear, so this stays positive (197120) and passes SUCCEEDED, unlike the
// STG_E codes above. Only a comparison with the exact value reveals it.
inline constexpr HRESULT STG_S_CONVERTED = MakeHResult(0x00030200u);
