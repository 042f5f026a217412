#pragma once
// The version check's exception: 0, or the system error number of a failed
// version read (ERROR_FILE_NOT_FOUND 2, ERROR_RESOURCE_TYPE_NOT_FOUND 1813, ...).
#include "VelUtilities/ExOrvia.h"
#include "platform/sys/WinTypes.h"

class ExVersion : public ExOrvia {
public:
    explicit ExVersion(DWORD code) : ExOrvia(static_cast<HRESULT>(code)) {}
};
