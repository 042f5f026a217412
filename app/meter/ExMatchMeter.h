#pragma once
// A failure while the meter's settings are matched with the patient's,
// carrying its code; the connection dialog ends with its error code and
// keeps the code.
#include "VelUtilities/ExOrvia.h"

class ExMatchMeter : public ExOrvia {
public:
    explicit ExMatchMeter(HRESULT code) : ExOrvia(code) {}
};
