#pragma once
// A failed export of the open patient, carrying the failure's code; the
// patient document logs it.
#include "VelUtilities/ExOrvia.h"

class ExExport : public ExOrvia {
public:
    explicit ExExport(HRESULT code) : ExOrvia(code) {}
};
