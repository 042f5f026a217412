#pragma once
// Dynamic libraries and module identity.
//
// HMODULE identifies a loaded module (program or shared library) by its base
// address, the same value for every caller in the process; it is what the
// Win32-shaped code calls an instance handle. ThisModule() gives the module
// the calling code is linked into. Library owns one dlopen reference.
#include "platform/sys/WinError.h"

#include <string>

using HMODULE = const void*;
using HINSTANCE = HMODULE;

namespace platform::sys {

namespace detail {
// One anchor per shared object (hidden visibility), so its address names the
// module that includes this header.
[[gnu::visibility("hidden")]] inline const char moduleAnchor = 0;
} // namespace detail

// The module that contains `address` (null when none does).
HMODULE ModuleOfAddress(const void* address);
// The module of the calling code (hidden, so no other library's copy of this
// inline function can stand in for it).
[[gnu::visibility("hidden")]] inline HMODULE ThisModule() { return ModuleOfAddress(&detail::moduleAnchor); }
// The program's own executable.
HMODULE ExecutableModule();
// Full path of a module (the executable for null); empty when unknown.
std::string ModuleFileName(HMODULE module);
// Full path of the calling code's module.
[[gnu::visibility("hidden")]] inline std::string ThisModulePath() { return ModuleFileName(ThisModule()); }

// A shared library loaded with dlopen. Loading the same file twice gives the
// same module; the library stays loaded while any Library holds it.
class Library {
public:
    Library() = default;
    ~Library();
    Library(Library&& other) noexcept;
    Library& operator=(Library&& other) noexcept;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Loads `path`. Failures: ERROR_MOD_NOT_FOUND (126) for a missing file or
    // a missing dependency, ERROR_ACCESS_DENIED (5), ERROR_BAD_EXE_FORMAT (193)
    // for a file that is no loadable library, ERROR_PROC_NOT_FOUND (127) for
    // an unresolved symbol, ERROR_DLL_INIT_FAILED (1114) otherwise. The
    // loader's own text is kept in ErrorText().
    DWORD Load(const std::string& path);
    // A handle to an already-loaded module (no new load); false when it is not loaded.
    bool Attach(HMODULE module);

    // Address of an exported symbol, or null with ERROR_PROC_NOT_FOUND in `error`.
    void* Symbol(const char* name, DWORD* error = nullptr) const;
    template <class F>
    F Function(const char* name, DWORD* error = nullptr) const
    {
        return reinterpret_cast<F>(Symbol(name, error));
    }

    bool IsLoaded() const { return handle_ != nullptr; }
    HMODULE Module() const { return module_; }
    const std::string& Path() const { return path_; }
    const std::string& ErrorText() const { return errorText_; }
    void Close();

private:
    void* handle_ = nullptr;
    HMODULE module_ = nullptr;
    std::string path_;
    std::string errorText_;
};

} // namespace platform::sys
