// The shipped build carries no unlock: every write stops with 5/102 before
// anything of an unlock reaches the meter.
#include <gtest/gtest.h>

#include "drivers/serial/DriverExceptions.h"
#include "drivers/serial/VelTSR32/tests/TesseraConnection.h"

namespace beacon::tessera {
namespace {

TEST(TsrShippedUnlockTest, WritesStopBeforeAnyUnlockByte)
{
    TesseraConnection c;
    ASSERT_TRUE(c.com.WakeUpTessera());
    c.com.SetBaudRate(19200);
    const size_t before = c.meter.commands().size();
    try {
        c.com.LocalLockout(1);
        FAIL() << "the lockout went through";
    } catch (const serialdrv::ETesseraDLLException& e) {
        EXPECT_EQ(e.Number(), 102);
        EXPECT_STREQ(e.what(), "Feature not implemented in DLL");
    }
    EXPECT_EQ(c.meter.commands().size(), before); // not even the serial number read
    EXPECT_THROW(c.com.PutSetup("7", "1"), serialdrv::ETesseraDLLException);
    EXPECT_THROW(c.com.ResetMemory(), serialdrv::ETesseraDLLException);
    EXPECT_EQ(c.meter.commands().size(), before);
    EXPECT_FALSE(c.meter.unlocked());
}

} // namespace
} // namespace beacon::tessera
