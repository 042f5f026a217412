#pragma once
// Before a report control makes its window: the satellite of the
// container's language (its ambient locale) is loaded into `module`, unless
// one is loaded already. Throws ComError when the container gives no locale
// (DISP_E_MEMBERNOTFOUND), gives one that is no number, or the satellite
// cannot be loaded (E_GEN_RESOURCE_LOAD_FAILED); the control then makes no
// window.
namespace platform::ui {
class COleControl;
}
class COrvControlModuleExt;

void LoadContainerSatellite(const platform::ui::COleControl& control, COrvControlModuleExt& module);
