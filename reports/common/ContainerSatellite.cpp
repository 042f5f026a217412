/*
 * Passes the container's ambient locale, coerced to a 32-bit integer, to the module's Init and
 * throws at the first step that fails.
 */
#include "reports/common/ContainerSatellite.h"

#include "reports/common/COrvControlModuleExt.h"

#include "VelUtilities/GenErrors.h"
#include "platform/com/ComError.h"
#include "platform/com/DispatchBinding.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/COleControl.h"

namespace com = platform::com;

void LoadContainerSatellite(const platform::ui::COleControl& control, COrvControlModuleExt& module)
{
    com::Variant ambient, locale;
    // The locale is read before Init is asked, so a container without one fails even when a
    // satellite is already held.
    if (!control.GetAmbientProperty(platform::ui::DISPID_AMBIENT_LOCALEID, ambient))
        throw com::ComError(DISP_E_MEMBERNOTFOUND, "the container gives no locale");
    com::CheckHr(com::CoerceTo(VT_I4, ambient, locale), "the container's locale is no number");
    if (!module.Init(static_cast<unsigned long>(locale.lVal)))
        throw com::ComError(E_GEN_RESOURCE_LOAD_FAILED, "the module's satellite cannot be loaded");
}
