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
// ERROR_BADDB and it is never rewritten until repaired by hand.
//
// Writers take an exclusive flock on "<hive file>.lock", re-read the file,
// change it and replace it atomically; readers need no lock.
#include <string>

namespace platform::registry {

enum class Hive { Machine, User };

// The file that holds `hive` under the current environment.
std::string HiveFilePath(Hive hive);

} // namespace platform::registry
