#pragma once
// The web addresses of the web-links screen: value "URL" of the subkeys 1
// and 2 of the machine's application key WebLinks, where the installation
// creates them (empty) and the user or the installer sets them.
#include "platform/com/HResult.h"

#include <string>

// Reads link `n` into `address`: S_OK; E_GEN_KEY_FAILED_OPEN when the key
// cannot be opened; E_GEN_VALUE_QUERY_FAILED when the value is missing or
// unreadable. `address` changes only on success.
HRESULT ReadWebLinkAddress(int n, std::string& address);
