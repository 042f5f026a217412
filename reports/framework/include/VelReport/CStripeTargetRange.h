#pragma once
// The target range: a light yellow horizontal band.
#include "VelReport/CStripe.h"

class CStripeTargetRange : public CStripe {
public:
    CStripeTargetRange();
    void Initialize(double low, double high);
};
