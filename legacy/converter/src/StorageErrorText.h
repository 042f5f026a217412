#pragma once
// The text shown when a patient storage of an exchange file cannot be
// opened during an import, by the structured-storage result; a result
// without a text of its own gives an empty text.
#include <string>

#include "platform/com/HResult.h"

namespace VelKjfConv {

std::string StorageErrorText(HRESULT result);

} // namespace VelKjfConv
