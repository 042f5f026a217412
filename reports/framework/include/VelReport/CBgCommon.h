#pragma once
// How blood glucose is shown to the user, for the charts and report models
// that mix it in: the display unit, its abbreviation, the axis title, the
// display parameters and number texts, all read from the user's current
// settings on every call through a measurement object of its own.
//
// Texts come in task memory (TaskMemText): UTF-8, never null, an empty text
// a one-byte empty string. Before Initialize, and for a measurement object
// without the interface asked for, every call but GetMeasInterface throws
// ComError E_POINTER; any other failure throws ComError with its HRESULT.
#include "VelOrviaData/VelOrviaData.h"
#include "VelReport/TaskMemText.h"
#include "platform/com/ComPtr.h"

#include <cstdint>

class CBgCommon {
public:
    CBgCommon() = default;
    CBgCommon(const CBgCommon&) = default;
    CBgCommon& operator=(const CBgCommon&) = default;
    virtual ~CBgCommon() = default;

    // Creates the measurement object (replacing any held one) with the
    // library locale; on failure none is held.
    virtual void Initialize();
    // The abbreviation of the unit GetBgDisplayUnits answers.
    virtual VelReport::TaskMemText GetBgAxisUnitsOfMeasure();
    // The name of the blood-glucose measurement category.
    virtual VelReport::TaskMemText GetBgAxisTitle();
    virtual VELORVIADATALib::_E_UNIT_OF_MEAS GetBgDisplayUnits();
    virtual VelReport::TaskMemText GetNumberAsDisplayText(double value, std::int16_t precision);
    virtual VELORVIADATALib::_S_MEAS_DISPLAY_PARAM GetBgDisplayParameters();
    // The measurement object (null before Initialize).
    virtual platform::com::ComPtr<IUnknown> GetMeasInterface();

protected:
    // Value limits of blood-glucose charts by display unit.
    static constexpr std::int32_t MG_BG_MIN = 0;
    static constexpr std::int32_t MG_BG_MAX = 600;
    static constexpr std::int32_t MMOL_BG_MIN = 0;
    static constexpr std::int32_t MMOL_BG_MAX = 35;

private:
    platform::com::ComPtr<IUnknown> measurement_;
};
