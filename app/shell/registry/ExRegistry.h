#pragma once
// The main program's registry exception: one result code (E_GEN_KEY_FAILED_CREATE,
// E_GEN_KEY_FAILED_OPEN, E_GEN_VALUE_QUERY_FAILED or E_GEN_VALUE_SET_FAILED of
// VelUtilities/GenErrors.h). Copying it copies the code.
#include "VelUtilities/ExOrvia.h"
#include "VelUtilities/GenErrors.h"

class ExRegistry : public ExOrvia {
public:
    explicit ExRegistry(HRESULT code) : ExOrvia(code) {}
};
