#pragma once
// Element names inside a compound file: what a name may hold, and finding a
// name among a storage's elements without regard to case.
#include <string>
#include <string_view>

#include "platform/com/HResult.h"

namespace platform::storage::detail {

// The directory of a compound file keeps at most 31 UTF-16 units of a name.
inline constexpr std::size_t c_maxNameUnits = 31;

// S_OK for a name that can be stored as it is, else STG_E_INVALIDNAME: empty,
// not UTF-8, longer than c_maxNameUnits, or holding a zero character, '/',
// '\', ':' or '!'.
HRESULT CheckElementName(std::string_view name);

// `name` with Unicode case folding: two names are the same element when
// their folded forms are equal.
std::string FoldedElementName(std::string_view name);

} // namespace platform::storage::detail
