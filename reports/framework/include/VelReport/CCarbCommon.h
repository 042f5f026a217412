#pragma once
// How carbohydrates are shown to the user: the display unit's name and
// abbreviation and the display parameters, read from the user's current
// settings on every call through a measurement object of its own. Texts and
// failures as for CBgCommon.
#include "VelOrviaData/VelOrviaData.h"
#include "VelReport/TaskMemText.h"
#include "platform/com/ComPtr.h"

class CCarbCommon {
public:
    CCarbCommon() = default;
    CCarbCommon(const CCarbCommon&) = default;
    CCarbCommon& operator=(const CCarbCommon&) = default;
    virtual ~CCarbCommon() = default;

    // Creates the measurement object (replacing any held one) with the
    // library locale; on failure none is held.
    virtual void Initialize();
    virtual VelReport::TaskMemText GetCarbName();
    virtual VelReport::TaskMemText GetCarbUnitAbbr();
    virtual VELORVIADATALib::_S_MEAS_DISPLAY_PARAM GetCarbDisplayParameters();

private:
    platform::com::ComPtr<IUnknown> measurement_;
};
