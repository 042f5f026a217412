#pragma once
// The system's table of standard result-code texts: E_FAIL "Unspecified
// error", E_OUTOFMEMORY, E_INVALIDARG, the CLASS_E/REGDB_E/CO_E/DISP_E/STG_E
// codes and every Windows error number wrapped as HRESULT_FROM_WIN32. Texts
// carry no line break. The error log looks codes up here first.
#include "platform/locale/MessageTable.h"

namespace platform::com {

const platform::locale::MessageTable& SystemMessageTable();

} // namespace platform::com
