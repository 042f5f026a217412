// The type library's identifiers as registered, and the layouts the lists
// share with the driver records.
#include <gtest/gtest.h>

#include "VelCom32/VelCom32.h"
#include "platform/com/Guid.h"

namespace {

using namespace VELCOM32Lib;

TEST(Com32Header, IdentifiersAsRegistered)
{
    EXPECT_EQ(platform::com::GuidToString(LIBID_VELCOM32Lib), "{C8367F71-6040-11D3-8A53-00C04FC8C0E2}");
    EXPECT_EQ(platform::com::GuidToString(IID_ICom32), "{C8367F72-6040-11D3-8A53-00C04FC8C0E2}");
    EXPECT_EQ(platform::com::GuidToString(CLSID_Com32), "{C8367F74-6040-11D3-8A53-00C04FC8C0E2}");
}

// The add and read methods pass parameter records to the driver as they stand.
static_assert(sizeof(PARAMETERINFO) == PARAMETERINFOSIZE1);
static_assert(sizeof(PARAMETERSETUPINFO) == PARAMETERSETUPINFOSIZE1);
static_assert(MAXMEASRECS == 1680 && MF_CB == 5 && CF_CB == 15 && LI_SWEDISH == 7);

} // namespace
