#pragma once
// Helpers of the module's interface methods: texts out as BSTRs, arrays out
// through the task allocator, and the error-log lines the methods write.
#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "VelOrviaData/VelOrviaData.h"
#include "data/common/ExOrviaData.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "store/FieldValidation.h"

namespace OrviaData {

// A new BSTR holding `text`; throws ExOutOfMemory when it cannot be had.
BSTR NewBstr(std::string_view text);

// A zeroed array of n records from the task allocator; throws ExOutOfMemory.
template <class T>
T* NewTaskArray(std::size_t n)
{
    void* block = CoTaskMemAlloc(sizeof(T) * (n ? n : 1));
    if (!block) throw ExOutOfMemory{};
    return static_cast<T*>(std::memset(block, 0, sizeof(T) * (n ? n : 1)));
}

// Criteria as the type library's descriptor records.
inline VELORVIADATALib::_S_NUMERIC_DESCR ToDescr(const NumericCriteria& c)
{
    return {c.applicable ? 1 : 0, c.minValue, c.maxValue, c.defaultValue, c.precision, c.increment};
}
inline VELORVIADATALib::_S_TEXT_DESCR ToDescr(const TextCriteria& c)
{
    return {c.applicable ? 1 : 0, c.required ? 1 : 0, c.maxLen};
}

// One error-log line: code field and message.
void WriteLogLine(std::string_view code, std::string_view message);
// The line for an allocation failure: "E_OUTOFMEMORY", "In <where>".
HRESULT LogOutOfMemory(std::string_view where);
// A code field "0x%X".
std::string HexCode(HRESULT hr);

// The line for anything else thrown: "E_UNEXPECTED", "In <where>".
HRESULT LogUnexpected(std::string_view where);

// Runs the body of an interface method so that nothing thrown crosses the
// interface: allocation failures are logged "In <where>" and answered with
// E_OUTOFMEMORY, a module exception with its code, anything else with
// E_UNEXPECTED.
template <class Body>
HRESULT MethodShell(std::string_view where, Body&& body)
{
    try {
        return body();
    } catch (const ExOutOfMemory&) {
        return LogOutOfMemory(where);
    } catch (const std::bad_alloc&) {
        return LogOutOfMemory(where);
    } catch (const ExOrvia& e) {
        WriteLogLine(HexCode(e.GetCode()), "In " + std::string(where));
        return e.GetCode();
    } catch (...) {
        return LogUnexpected(where);
    }
}

// A method that hands out one text: E_POINTER for a null output, which is
// otherwise set to null first and receives a new string when `load` succeeds.
template <class Load>
HRESULT TextMethod(BSTR* out, std::string_view where, Load&& load)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    return MethodShell(where, [&] {
        std::string text;
        HRESULT hr = load(text);
        if (SUCCEEDED(hr)) *out = NewBstr(text);
        return hr;
    });
}

} // namespace OrviaData
