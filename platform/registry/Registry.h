#pragma once
// The registry, shaped like the Win32 registry functions so that code written
// against them carries over with its error codes.
//
// Hives are text files (see Hive.h): HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
// and HKEY_CLASSES_ROOT, which is HKEY_LOCAL_MACHINE\Software\Classes.
// Strings (key names, value names, string data) are UTF-8; lengths counted in
// "characters" are bytes. Key and value names compare without regard to case
// (Unicode's full case folding, not only ASCII) and keep the case they were
// created with. Subkeys enumerate in the code point order of their folded
// names, values in the order they were created. A file written when names
// compared by ASCII case only may hold names alike only beyond ASCII
// ("Müller" and "MÜLLER"): both are kept, and the first listed answers.
//
// Results are Windows error numbers: ERROR_SUCCESS (0), ERROR_FILE_NOT_FOUND
// (2: missing key or value), ERROR_ACCESS_DENIED (5: key opened without the
// right, deleting a key that has subkeys, hive file not writable),
// ERROR_INVALID_HANDLE (6), ERROR_INVALID_PARAMETER (87), ERROR_MORE_DATA
// (234: buffer too small, the needed size is returned), ERROR_NO_MORE_ITEMS
// (259: end of an enumeration), ERROR_BADDB (1009: the hive file is damaged;
// nothing is read from or written to it), ERROR_KEY_DELETED (1018: the key
// of an open handle was deleted), ERROR_CANTWRITE (1013: the hive file could
// not be written). RegLastErrorText() tells the details of the last failure
// of the calling thread (which file, which line is damaged, ...).
//
// Changes are seen by this process at once and written to the hive file in
// batches (the whole file, atomically, under a lock shared with other
// processes, which keeps what they wrote meanwhile): when a key of the hive
// is closed or flushed, when the outermost batch ends (RegBeginBatch /
// RegEndBatch: closing keys within a batch writes nothing), and when the
// process exits normally or forks. A change made straight through a
// predefined root (HKEY_LOCAL_MACHINE, ...) is written at once outside a
// batch. A failure to write comes back from the call that wrote (closing,
// flushing, ending the batch); the pending changes are then dropped and this
// process reads the file as it is. The write before a fork has no caller:
// its failure comes back from the next such call of the forking process. A
// process killed before the write loses the changes that were pending,
// nothing else.
#include "platform/sys/WinError.h"

#include <cstdint>
#include <string>

struct RegKeyHandle;
using HKEY = RegKeyHandle*;
using PHKEY = HKEY*;
using REGSAM = DWORD;

inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t{0x80000000u});
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001u});
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002u});

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

// Access rights; the checks follow the right each operation needs.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
inline constexpr REGSAM DELETE_ACCESS = 0x00010000;
inline constexpr REGSAM KEY_READ = 0x00020019;
inline constexpr REGSAM KEY_WRITE = 0x00020006;
inline constexpr REGSAM KEY_EXECUTE = KEY_READ;
inline constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

// RegCreateKeyEx options and dispositions (volatile keys are kept like others).
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_OPTION_VOLATILE = 1;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

// Opens an existing key below `key` (an empty or null subKey opens `key`
// itself again). Subkey paths use "\" between names.
LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD options, REGSAM access, PHKEY result);
// Opens or creates a key and its missing parents; `disposition` (optional)
// tells which. `keyClass` and `security` are accepted and ignored.
LONG RegCreateKeyEx(HKEY key, const char* subKey, DWORD reserved, const char* keyClass, DWORD options, REGSAM access,
                    const void* security, PHKEY result, DWORD* disposition);
LONG RegCloseKey(HKEY key);

// Reads a value (null or "" name: the default value). String values come
// with their terminating zero. With null `data` only type and size are told.
LONG RegQueryValueEx(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize);
// Writes a value. REG_SZ/REG_EXPAND_SZ data is text up to its first zero;
// REG_MULTI_SZ is zero-separated texts ending with an empty one.
LONG RegSetValueEx(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
LONG RegDeleteValue(HKEY key, const char* valueName);
// Deletes a key that has no subkeys (else ERROR_ACCESS_DENIED).
LONG RegDeleteKey(HKEY key, const char* subKey);
// Deletes a key with all its subkeys and values; a null subKey empties `key`.
LONG RegDeleteTree(HKEY key, const char* subKey);

// Enumeration by index. `nameSize` is the buffer size in, the name's length
// without its zero out; a short buffer gives ERROR_MORE_DATA.
LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, char* keyClass, DWORD* classSize,
                  FILETIME* lastWriteTime);
LONG RegEnumValue(HKEY key, DWORD index, char* valueName, DWORD* valueNameSize, DWORD* reserved, DWORD* type,
                  BYTE* data, DWORD* dataSize);
// Counts and largest sizes (names without their zero, data in bytes); any
// pointer may be null.
LONG RegQueryInfoKey(HKEY key, char* keyClass, DWORD* classSize, DWORD* reserved, DWORD* subKeys, DWORD* maxSubKeyLen,
                     DWORD* maxClassLen, DWORD* values, DWORD* maxValueNameLen, DWORD* maxValueLen,
                     DWORD* securityDescriptorSize, FILETIME* lastWriteTime);
// Writes the pending changes of the key's hive, within a batch too.
LONG RegFlushKey(HKEY key);
// Writes the pending changes of every hive this process changed.
LONG RegFlushAll();
// Batches, counted for the whole process: until the outermost batch ends,
// closing keys writes nothing; its RegEndBatch writes every hive and returns
// the first failure (ERROR_INVALID_FUNCTION without an open batch).
void RegBeginBatch();
LONG RegEndBatch();

// Details of the calling thread's last registry failure ("" after success).
const std::string& RegLastErrorText();
