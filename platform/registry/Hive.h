#pragma once
// Where the hive files live, and their text format.
//
// Files: with BEACON_REGISTRY_DIR set, "Machine.reg" and "User.reg" in that
// folder (tests give each case its own). Otherwise the machine hive is
// "<installation root>/Registry/Machine.reg", the user hive "<config
// folder>/beacon/User.reg" (platform/sys/UserFolders.h: absolute, the home
// from the password database when HOME is unset). Resolved when a key is
// opened; a missing file is an empty hive; no home at all fails every call.
//
// Format (UTF-8 text, one item a line):
//   Beacon Registry 1                       first line, always
//   ; comment
//   [Software\Corvane\Beacon\CurrentVersion] a key, by its full path
//   @=sz:"text"                             the key's default value
//   "Name"=sz:"text"                        REG_SZ
//   "Name"=expand:"%HOME%/x"                REG_EXPAND_SZ
//   "Name"=dword:00000409                   REG_DWORD (8 hexadecimal digits)
//   "Name"=hex:01,02,ff                     REG_BINARY
//   "Name"=multi:"one","two"                REG_MULTI_SZ
//   "Name"=hex(11):00,01                    any other type, as bytes
// A value of any type may be given as bytes, "hex(<type>):..."; a text's
// bytes may end with its zero. Bytes the forms above cannot hold (a text
// with a zero inside, a multi-string with an empty text or without its
// final zeros) are kept and written back as bytes.
// Texts escape \\ \" \n \r \t and other control bytes as \xHH. Every key has
// its own section (empty keys too); values follow their key's section.
// Anything else makes the file damaged: every operation on it fails with
// ERROR_BADDB and it is never rewritten, until it is repaired by hand or set
// aside (SetDamagedHiveAside), which keeps the damaged copy beside it.
//
// Writers take an exclusive flock on "<hive file>.lock", re-read the file,
// change it and replace it atomically; readers need no lock.
#include "platform/sys/WinTypes.h"

#include <cstddef>
#include <string>

namespace platform::registry {

enum class Hive { Machine, User };

// The file that holds `hive` under the current environment.
std::string HiveFilePath(Hive hive);

// Where a hive file is damaged: the file, its line (counted from 1) and what
// is wrong there.
struct HiveDamage {
    std::string path;
    std::size_t line = 0;
    std::string what;

    // "registry file <path> is damaged at line <line> (<what>)"
    std::string Text() const;
};

// Whether the file of `hive` is damaged, and where. A missing file is an
// empty hive, not a damaged one; a file that cannot be read is no damage
// either (the registry calls tell why it cannot be read).
bool FindHiveDamage(Hive hive, HiveDamage& damage);

// The name SetDamagedHiveAside gives the damaged copy of `hive` as things
// stand: "<file>.damaged", or "<file>.damaged-2", "-3", ... when taken.
std::string DamagedHiveCopyName(Hive hive);

// The damaged copy of `hive` the last set-aside kept (the last of the names
// DamagedHiveCopyName gives in turn that a file has); "" when none.
std::string KeptDamagedHiveCopyName(Hive hive);

// Sets the file of `hive` aside while it is damaged, so that the hive can be
// used again: under the hive's writer lock it reads the file once more and,
// still damaged, renames it beside itself (DamagedHiveCopyName; a copy is
// never replaced and never deleted) and syncs the folder. The hive then
// reads as empty until it is written. ERROR_SUCCESS with the copy's name in
// `keptAs`, or with `keptAs` empty when the file was no longer damaged
// (repaired, or set aside by another process meanwhile): nothing was moved.
// Otherwise the failure, told in RegLastErrorText(); the file stays.
LONG SetDamagedHiveAside(Hive hive, std::string& keptAs);

} // namespace platform::registry
