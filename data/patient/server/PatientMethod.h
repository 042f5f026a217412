#pragma once
// How the patient store's interface methods run: pointer arguments checked
// before anything else, and nothing thrown crossing the interface.
#include <initializer_list>
#include <new>
#include <string_view>

#include "VelUtilities/ExOrvia.h"
#include "platform/com/HResult.h"

namespace MetaPatient {

// One error-log line: code field and message.
void WriteLogLine(std::string_view code, std::string_view message);
// A code field "0x%X".
const char* HexCode(HRESULT hr, char (&buffer)[16]);

// Runs `body`: E_POINTER without running it when any pointer is missing;
// an exception becomes its code (allocation failures E_OUTOFMEMORY, anything
// unknown E_UNEXPECTED), logged with `where`.
template <class Body>
HRESULT Checked(std::string_view where, std::initializer_list<const void*> pointers, Body&& body)
{
    for (const void* p : pointers)
        if (!p) return E_POINTER;
    try {
        return body();
    } catch (const std::bad_alloc&) {
        WriteLogLine("E_OUTOFMEMORY", where);
        return E_OUTOFMEMORY;
    } catch (const ExOrvia& e) {
        char code[16];
        WriteLogLine(HexCode(e.GetCode(), code), where);
        return e.GetCode();
    } catch (...) {
        WriteLogLine("E_UNEXPECTED", where);
        return E_UNEXPECTED;
    }
}

} // namespace MetaPatient
