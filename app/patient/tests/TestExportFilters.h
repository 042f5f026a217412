#pragma once
// The classes of the test filter library: two export filters whose file
// extensions differ only in letter case ("TXT" and "txt"). Their class
// identifiers sort so that the upper-case one is found first.
#include "platform/com/Guid.h"

inline constexpr CLSID CLSID_TestUpperTxtExport = "{0E7A0001-5A1B-4C3D-8E9F-000000000001}"_guid;
inline constexpr CLSID CLSID_TestLowerTxtExport = "{0E7A0002-5A1B-4C3D-8E9F-000000000002}"_guid;
