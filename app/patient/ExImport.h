#pragma once
// A failed import or automatic import, carrying the failure's code; the
// patient document and the navigation's start-up log it.
#include "VelUtilities/ExOrvia.h"

class ExImport : public ExOrvia {
public:
    explicit ExImport(HRESULT code) : ExOrvia(code) {}
};
