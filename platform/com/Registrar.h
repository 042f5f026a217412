#pragma once
// The registrar: runs registration scripts against the registry.
//
// Script language (as server libraries write their .rgs files):
//   HKCR                                   root: HKCR, HKCU, HKLM or their long names
//   {
//       VelDBAccess.CoDatabaseAccess = s 'CoDatabaseAccess Class'
//       {
//           CurVer = s 'VelDBAccess.CoDatabaseAccess.1'
//       }
//       NoRemove CLSID
//       {
//           ForceRemove {4150B493-6A2C-11D5-9FAF-00E029102EFB} = s 'CoDatabaseAccess Class'
//           {
//               InprocServer32 = s '%MODULE%'
//               {
//                   val ThreadingModel = s 'Apartment'
//               }
//           }
//       }
//   }
// Tokens are separated by blanks; a name is a bare word or a quoted string.
// Strings are quoted with single quotes, a quote inside doubled ('it''s').
// A key is `[NoRemove|ForceRemove|Delete] name [= type value] [{ ... }]`; a
// named value is `val name = type value`. Types: s (string), e (expandable
// string), d (DWORD: decimal or 0x hexadecimal), b (binary: hexadecimal
// digits), m (multi-string: quoted strings separated by commas).
// %NAME% is replaced by the replacement NAME (AddReplacement; names compare
// without case) before parsing, "%%" stands for one "%"; an unknown name is
// an error.
//
// Registering creates keys and sets values; ForceRemove first deletes the key
// with everything below it; Delete deletes the key (and does nothing when
// unregistering). Unregistering deletes ForceRemove keys with their
// subtrees, never deletes NoRemove keys (but visits their children), and
// deletes other keys once their script-named values and children are gone,
// when nothing else is left in them.
//
// The whole script is parsed before anything is written: a malformed script
// gives DISP_E_EXCEPTION and ErrorText() tells where and why, with the
// registry unchanged. A registry failure while registering gives its code as
// HRESULT_FROM_WIN32 and what was registered is taken back. A script is one
// registry pass (RegistryPass.h): its changes are written together at its end.
#include "platform/com/HResult.h"
#include "platform/sys/Library.h"

#include <map>
#include <string>
#include <string_view>

namespace platform::com {

class Registrar {
public:
    void AddReplacement(const std::string& name, const std::string& value);
    void ClearReplacements() { replacements_.clear(); }

    HRESULT StringRegister(std::string_view script);
    HRESULT StringUnregister(std::string_view script);
    // The script is the module's resource of `type` with id `id` (see ModuleResources.h).
    HRESULT ResourceRegister(HMODULE module, unsigned id, std::string_view type = "REGISTRY");
    HRESULT ResourceUnregister(HMODULE module, unsigned id, std::string_view type = "REGISTRY");

    // Why the last call failed ("" after success).
    const std::string& ErrorText() const { return error_; }

private:
    HRESULT Run(std::string_view script, bool registering);
    HRESULT RunResource(HMODULE module, unsigned id, std::string_view type, bool registering);

    std::map<std::string, std::string> replacements_; // upper-case name -> value
    std::string error_;
};

} // namespace platform::com
