#pragma once
// The main program's access to its registry settings: the machine application
// key (read only) and the user application key (all access) stay open for the
// program's life; every failure is logged and raised as ExRegistry.
//
// Each operation that fails writes an error-log line with its code, the
// context "ExRegistry in COrvRegistry::<operation>" and the messages of the
// context's error module, then raises the ExRegistry again. Keys handed out by
// OpenSubKey are the caller's to close (CRegistryKeyGuard); no operation
// closes a key passed in. Used on the user-interface thread only.
#include "app/shell/registry/ExRegistry.h"
#include "platform/registry/Registry.h"

#include <cstddef>
#include <string>
#include <vector>

struct S_APP_CONTEXT;

// Names of the main program's registry keys and values, by their index in
// COrvRegistry::s_names.
enum E_REGISTRY_NAME : int {
    REG_APP_KEY = 0,
    REG_LANGUAGE,
    REG_LOCALE,
    REG_VERSIONS,
    REG_AUTO_IMPORT,
    REG_AUTO_IMPORT_DIRECTORY,
    REG_LAST_AUTO_IMPORT_DATE,
    REG_PREPARE_METER,
    REG_LAST_PM_SELECTION,
    REG_DEBUG,
    REG_SHOW_SPLASH_SCREEN,
    REG_CHECK_VERSIONS,
    REG_WINDOW_POS,
    REG_LEGEND_ON,
    REG_LEGEND_POS,
    REG_SETTINGS_ON,
    REG_SETTINGS_POS,
    REG_NAV_BAR_ON,
    REG_TOOL_BAR_ON,
    REG_NAME_COUNT
};

class COrvRegistry {
public:
    // The fixed names; index 0 is the application key path below both hives.
    static const char* const s_names[REG_NAME_COUNT];
    // Size of the buffer a string value is read into, terminating zero included.
    static constexpr std::size_t c_stringBufferBytes = 2048;
    // Size of the buffer each value name is enumerated into.
    static constexpr std::size_t c_valueNameBufferBytes = 524;

    explicit COrvRegistry(S_APP_CONTEXT* context) : context_(context) {}
    virtual ~COrvRegistry();
    COrvRegistry(const COrvRegistry&) = delete;
    COrvRegistry& operator=(const COrvRegistry&) = delete;

    // Opens the machine application key for reading (0xCF1F0005 when it
    // cannot be opened) and creates or opens the user application key with
    // all access (0xCF1F0004).
    void Initialize();
    // Key 0: machine, 1: user; null for any other index or before Initialize.
    // The caller must not close it.
    HKEY GetKey(int index) const;
    // Opens `name` below `parent` for reading (read true) or writing; the
    // caller closes it. 0xCF1F0005 when it cannot be opened.
    HKEY OpenSubKey(HKEY parent, const char* name, bool read);
    // As OpenSubKey, but a key that does not exist is no failure: null, and
    // nothing is logged. Any other failure as OpenSubKey.
    HKEY OpenSubKeyIfPresent(HKEY parent, const char* name, bool read);
    // Creates `name` below `parent` (or opens it when it exists) for writing,
    // whatever rights `parent` was opened with: the machine key is held for
    // reading only, yet some of its subkeys are the program's to make. The
    // caller closes it. 0xCF1F0004 when it cannot be created.
    HKEY CreateSubKey(HKEY parent, const char* name);
    // TRUE when read (up to 4 bytes of any type, zero-extended); FALSE when the
    // value does not exist, `value` unchanged; 0xCF1F0007 otherwise.
    BOOL QueryValue(HKEY key, const char* name, DWORD& value);
    // A text value (string or expandable string) of at most 2047 bytes.
    // `value` is always assigned: the text, or "" when the value is missing
    // (FALSE) or unreadable (0xCF1F0007: too long, or not a text).
    BOOL QueryValue(HKEY key, const char* name, std::string& value);
    // Written to the hive file at once (the program keeps its keys open);
    // 0xCF1F0008 when the value cannot be written.
    void SetValue(HKEY key, const char* name, DWORD value);
    void SetValue(HKEY key, const char* name, const std::string& value);
    // Appends the names of the key's values in enumeration order; 0xCF1F0007
    // when one cannot be read (a name of 524 bytes or more among them).
    void EnumKeyValues(HKEY key, std::vector<std::string>& names);
    // What the registry told of the last failure raised here (which hive
    // file, and the system's reason: "... cannot be written: There is not
    // enough space on the disk."); "" when it told nothing.
    const std::string& LastFailureText() const { return lastFailure_; }

private:
    // Logs `error` with the operation's context and raises it again.
    [[noreturn]] void Rethrow(const ExRegistry& error, const char* context) const;
    // As Rethrow, after the line `code`, `text`; `told` is what the registry
    // told of the failure (RegLastErrorText), taken before any log line,
    // whose own registry reads replace it.
    [[noreturn]] void LogAndRethrow(std::string told, const char* code, const char* text, const ExRegistry& error,
                                    const char* context) const;
    // Opens `name` below `parent`; the registry's result.
    static LONG Open(HKEY parent, const char* name, bool read, HKEY& key);
    // Logs a subkey that cannot be opened and raises 0xCF1F0005.
    [[noreturn]] void FailOpen(const char* name) const;

    S_APP_CONTEXT* context_;
    HKEY keys_[2] = {nullptr, nullptr};
    mutable std::string lastFailure_;
};
