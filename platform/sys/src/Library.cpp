/*
 * Offers the dynamic loader through Windows-style module handles and error numbers. A module
 * handle is the base address at which dladdr finds an object mapped, so it can be compared but is
 * not what dlopen returned. A Library therefore keeps both: the dlopen reference it must give
 * back, and the base that tells its own symbols from those of its dependencies. Load and Attach
 * drop the earlier reference before taking a new one, and Symbol works on whichever is held.
 */
#include "platform/sys/Library.h"

#include <dlfcn.h>
#include <link.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>
#include <unistd.h>

namespace platform::sys {

namespace {

// Turns the loader's message into the Windows error number callers test.
DWORD ErrorFromLoaderText(std::string_view text)
{
    struct Rule {
        std::string_view fragment;
        DWORD error;
    };
    // Rules are tried in order and matched by wording: "libx.so: cannot open shared object file:
    // No such file or directory" gives ERROR_MOD_NOT_FOUND. Text that matches none falls through
    // to ERROR_DLL_INIT_FAILED.
    static constexpr Rule rules[] = {
        {"No such file or directory", ERROR_MOD_NOT_FOUND},
        {"Permission denied", ERROR_ACCESS_DENIED},
        {"undefined symbol", ERROR_PROC_NOT_FOUND},
        {"invalid ELF header", ERROR_BAD_EXE_FORMAT},
        {"file too short", ERROR_BAD_EXE_FORMAT},
        {"wrong ELF class", ERROR_BAD_EXE_FORMAT},
        {"only ET_DYN and ET_EXEC can be loaded", ERROR_BAD_EXE_FORMAT},
        {"cannot dynamically load position-independent executable", ERROR_BAD_EXE_FORMAT},
    };
    for (const Rule& r : rules)
        if (text.find(r.fragment) != std::string_view::npos) return r.error;
    return ERROR_DLL_INIT_FAILED;
}

} // namespace

HMODULE ModuleOfAddress(const void* address)
{
    Dl_info info{};
    // dladdr returns 0 for an address outside every loaded object, such as one on the heap.
    if (address == nullptr || ::dladdr(address, &info) == 0) return nullptr;
    return info.dli_fbase;
}

HMODULE ExecutableModule()
{
    // The program's link map entry comes first; its base is found through
    // any of its own symbols, here the dynamic section the loader maps.
    static HMODULE exe = [] {
        // RTLD_NOLOAD and the dlclose below leave the reference count as it was; the program stays
        // mapped, so the base remains valid afterwards.
        void* self = ::dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD);
        HMODULE base = nullptr;
        if (self) {
            struct link_map* map = nullptr;
            if (::dlinfo(self, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_ld) base = ModuleOfAddress(map->l_ld);
            ::dlclose(self);
        }
        return base;
    }();
    return exe;
}

std::string ModuleFileName(HMODULE module)
{
    // Null stands for the program itself. Its path comes from /proc because the loader may know
    // the program only by the name it was started with.
    if (module == nullptr || module == ExecutableModule()) {
        char buffer[PATH_MAX];
        // readlink writes no terminator, so the string is built from the returned length.
        ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }
    Dl_info info{};
    if (::dladdr(module, &info) == 0 || info.dli_fname == nullptr) return {};
    char resolved[PATH_MAX];
    if (::realpath(info.dli_fname, resolved)) return resolved;
    return info.dli_fname;
}

Library::~Library() { Close(); }

Library::Library(Library&& other) noexcept
    : handle_(other.handle_), module_(other.module_), path_(std::move(other.path_)),
      errorText_(std::move(other.errorText_))
{
    // The source must forget the handle, or its destructor would close the library this object now
    // uses.
    other.handle_ = nullptr;
    other.module_ = nullptr;
}

Library& Library::operator=(Library&& other) noexcept
{
    if (this != &other) {
        // The library held so far is released first; without the self check, this would close the
        // very handle about to be copied.
        Close();
        handle_ = other.handle_;
        module_ = other.module_;
        path_ = std::move(other.path_);
        errorText_ = std::move(other.errorText_);
        other.handle_ = nullptr;
        other.module_ = nullptr;
    }
    return *this;
}

DWORD Library::Load(const std::string& path)
{
    Close();
    errorText_.clear();
    path_ = path;
    // Only a path with a slash names a definite file; a bare name is left to the loader's search
    // path.
    if (path.find('/') != std::string::npos && ::access(path.c_str(), F_OK) != 0) {
        errorText_ = path + ": " + std::strerror(errno);
        return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_MOD_NOT_FOUND;
    }
    // RTLD_NOW makes unresolved functions fail here instead of at their first call; RTLD_LOCAL
    // keeps the symbols from libraries loaded later.
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* text = ::dlerror();
        errorText_ = text ? text : "unknown loader error";
        return ErrorFromLoaderText(errorText_);
    }
    struct link_map* map = nullptr;
    // If the base cannot be found, module_ stays null and Symbol skips its ownership check.
    if (::dlinfo(handle_, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_ld) module_ = ModuleOfAddress(map->l_ld);
    return ERROR_SUCCESS;
}

bool Library::Attach(HMODULE module)
{
    Close();
    std::string path = ModuleFileName(module);
    if (path.empty()) return false;
    // RTLD_NOLOAD only adds a reference to a library already loaded, so Attach fails rather than
    // loading one. Close gives that reference back.
    handle_ =
        module == ExecutableModule() ? ::dlopen(nullptr, RTLD_LAZY) : ::dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle_ == nullptr) return false;
    module_ = module;
    path_ = path;
    return true;
}

void* Library::Symbol(const char* name, DWORD* error) const
{
    void* address = handle_ ? ::dlsym(handle_, name) : nullptr;
    // dlsym also searches the library's dependencies: only the library's own
    // export counts.
    if (address && module_ && ModuleOfAddress(address) != module_) address = nullptr;
    if (error) *error = address ? ERROR_SUCCESS : (handle_ ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_HANDLE);
    return address;
}

void Library::Close()
{
    // path_ and errorText_ are left alone, so they can still be read after closing.
    if (handle_) ::dlclose(handle_);
    handle_ = nullptr;
    module_ = nullptr;
}

} // namespace platform::sys
