#pragma once
// A failed meter download, carrying the failure's code; the patient
// document logs it and offers to try again.
#include "VelUtilities/ExOrvia.h"

class ExDownload : public ExOrvia {
public:
    explicit ExDownload(HRESULT code) : ExOrvia(code) {}
};
