#pragma once
// A failed meter set-up, carrying the failure's code; the patient
// document logs it and offers to try again.
#include "VelUtilities/ExOrvia.h"

class ExSetup : public ExOrvia {
public:
    explicit ExSetup(HRESULT code) : ExOrvia(code) {}
};
