// A small filter library for the discovery tests: two export filters that
// claim one extension in different letter case and write nothing.
#include "TestExportFilters.h"

#include "VelImportExport/VelImportExport.h"
#include "platform/com/ClassFactory.h"

namespace {

// The parameters are character pointers, so their arguments must be arrays with static storage, as
// below; a string literal is not allowed there. Each pair of arrays gives its own base class.
template <const char* Extension, const char* Description>
class TestTxtExport : public platform::com::ComObjectRoot, public VELIMPORTEXPORTLib::IOrvSnapExport {
public:
    HRESULT Export(BSTR, VELIMPORTEXPORTLib::_E_DATE_RANGE, DATE, DATE, IUnknown*) override { return E_NOTIMPL; }
    HRESULT GetExportFilterDescr(BSTR* description) override
    {
        // Checked before the write below. On success the caller owns the string and frees it, by
        // the usual COM rule for returned strings.
        if (!description) return E_POINTER;
        *description = platform::com::AllocBstr(Description);
        return *description ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT GetExportFilterFileExt(BSTR* extension) override
    {
        if (!extension) return E_POINTER;
        *extension = platform::com::AllocBstr(Extension);
        // A null string here means the allocation failed, so success is reported only together
        // with a string.
        return *extension ? S_OK : E_OUTOFMEMORY;
    }
    // Writes nothing for either value of the flag and still reports success.
    static HRESULT UpdateRegistry(bool) { return S_OK; }
};

constexpr char kUpper[] = "TXT", kUpperText[] = "Upper-case text";
constexpr char kLower[] = "txt", kLowerText[] = "Lower-case text";

class UpperTxtExport : public TestTxtExport<kUpper, kUpperText> {
public:
    static constexpr CLSID Clsid = CLSID_TestUpperTxtExport;
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<UpperTxtExport, VELIMPORTEXPORTLib::IOrvSnapExport>();
    }
};

class LowerTxtExport : public TestTxtExport<kLower, kLowerText> {
public:
    static constexpr CLSID Clsid = CLSID_TestLowerTxtExport;
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<LowerTxtExport, VELIMPORTEXPORTLib::IOrvSnapExport>();
    }
};

// The entry points below are given only this table, so a further filter class needs its own entry
// here.
const platform::com::ClassEntry kClasses[] = {platform::com::ClassEntryOf<UpperTxtExport>(),
                                              platform::com::ClassEntryOf<LowerTxtExport>()};

} // namespace

BEACON_SERVER_ENTRY_POINTS(kClasses)
