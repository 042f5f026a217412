// The control library's identifiers reach VelUtilities' clients through
// VelUtilities, with the values the controls register and answer.
#include "VelUtilities/PelControls.h"

#include "platform/com/Guid.h"

#include <gtest/gtest.h>

using namespace PelControlsLib;

TEST(PelControlsHeader, ClientsOfVelUtilitiesReachTheControlsIdentifiers)
{
    EXPECT_EQ(platform::com::GuidToString(CLSID_PelFrame), "{1D18E4A2-6A22-11D4-A1FC-00E0291C5B71}");
    EXPECT_EQ(platform::com::GuidToString(DIID__DPelPushEvents), "{1D18E4A9-6A22-11D4-A1FC-00E0291C5B71}");
    EXPECT_EQ(platform::com::GuidToString(DIID__DPelScrollEvents), "{1D18E4BD-6A22-11D4-A1FC-00E0291C5B71}");
    EXPECT_EQ(PelStockDisp::Click, -600);
    EXPECT_EQ(PelFrameDisp::Picture, 13);
    EXPECT_EQ(frameBorderEtched, 5);
}
