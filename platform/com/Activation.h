#pragma once
// Creating objects by class identifier or ProgID, the task allocator and the
// library initialisation calls.
//
// CoCreateInstance looks up HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32
// (default value: the server library's full path), loads that library once
// per process (it stays loaded), calls its exported DllGetClassObject and asks
// the class factory for the object. Failures: REGDB_E_CLASSNOTREG (class not
// registered, or no server path), HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND /
// ERROR_BAD_EXE_FORMAT / ...) when the library does not load, CO_E_ERRORINDLL
// when it has no DllGetClassObject, otherwise whatever the server returns.
// A few classes of the runtime itself (the component category manager) are
// built in and need no registration. Creation contexts are accepted and ignored.
#include "platform/com/Unknown.h"

#include <cstddef>
#include <string>
#include <string_view>

// Creation contexts (accepted, not distinguished: every server is in-process).
inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
inline constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
inline constexpr DWORD CLSCTX_ALL = CLSCTX_SERVER | CLSCTX_INPROC_HANDLER;

inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
inline constexpr DWORD COINIT_MULTITHREADED = 0x0;

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* serverInfo, REFIID iid, void** object);

// Library initialisation: every thread may call them; they always succeed
// (S_OK), since objects are used on the thread that created them.
HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD model);
void CoUninitialize();
HRESULT OleInitialize(void* reserved);
void OleUninitialize();
// Puts a created object into the running state: nothing to do here.
HRESULT OleRun(IUnknown* object);

// The task allocator: blocks handed across interfaces; the receiver frees them.
void* CoTaskMemAlloc(std::size_t size);
void* CoTaskMemRealloc(void* block, std::size_t size);
void CoTaskMemFree(void* block);
// A zero-ended UTF-16 copy of UTF-8 text from the task allocator; null when out of memory.
OLECHAR* CoTaskMemString(std::string_view utf8);

// Signatures of the four entry points every server library exports with C linkage.
using DllGetClassObjectFn = HRESULT (*)(REFCLSID clsid, REFIID iid, void** object);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();

namespace platform::com {

// ProgID -> CLSID: HKCR\<progId>\CurVer names the current versioned ProgID
// (followed when present), whose CLSID subkey's default value is the class.
// CO_E_CLASSSTRING when the ProgID is not registered or names a malformed CLSID.
HRESULT ClsidFromProgId(const std::string& progId, CLSID& clsid);
// CLSID -> ProgID from HKCR\CLSID\{...}\ProgID; REGDB_E_CLASSNOTREG when missing.
HRESULT ProgIdFromClsid(REFCLSID clsid, std::string& progId);
// The server library registered for a class (InprocServer32's default value).
HRESULT ServerPathOf(REFCLSID clsid, std::string& path);

// A class served by the runtime itself rather than by a registered library.
using BuiltinCreator = HRESULT (*)(IUnknown* outer, REFIID iid, void** object);
void RegisterBuiltinClass(REFCLSID clsid, BuiltinCreator create);

} // namespace platform::com
