/*
 * Presets a stripe as the target band on the Y axis, keeping the colour chosen at construction
 * when the limits are set.
 */
#include "VelReport/CStripeTargetRange.h"

#include "VelUtilities/COrvScheme.h"

CStripeTargetRange::CStripeTargetRange() { SetColor(COrvScheme::GetPalRGBColor(COrvScheme::CLR_STRIPE_TARGET)); }

void CStripeTargetRange::Initialize(double low, double high)
{
    CStripe::Initialize(platform::chart::AxisIndex::Y, low, high, GetColor(), VELGRIDREPORTSLib::LO_TARGET_BG_RANGE);
}
