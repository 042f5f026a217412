#pragma once
// A failed clearing of a meter's memory, carrying the failure's code; the
// patient document logs it and offers to try again.
#include "VelUtilities/ExOrvia.h"

class ExClearMeter : public ExOrvia {
public:
    explicit ExClearMeter(HRESULT code) : ExOrvia(code) {}
};
