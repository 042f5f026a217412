// The bar the host steps while a driver call runs without a window, on a
// virtual clock: one step per 250 ms until the reply, starting over from 0
// once the position has passed the maximum; the driver gets window 0.
#include <gtest/gtest.h>

#include <poll.h>

#include <fstream>
#include <string>
#include <vector>

#include "DriverHelper.h"
#include "FakeInstall.h"
#include "ProgressSink.h"
#include "testing/LoadedDriver.h"
#include "testing/TempRegistry.h"

namespace velcom32 {
namespace {

using testsupport::ProgressMessage;

TEST(ProgressStepper, StepsEvery250MsAndWrapsPastTheMaximum)
{
    struct Case {
        const char* name;
        int callMs; // how long the driver call takes on the virtual clock
        std::int32_t maximum;
        std::vector<ProgressMessage> expected;
    };
    const ProgressMessage range20{JX_PBM_SETRANGE, 0, 20 << 16}, range1680{JX_PBM_SETRANGE, 0, 1680 << 16};
    const ProgressMessage zero{JX_PBM_SETPOS, 0, 0}, step{JX_PBM_STEPIT, 0, 0};
    const std::vector<Case> cases = {
        {"answer within the first 250 ms", 100, 20, {range20, zero}},
        {"three steps reach the maximum and pass it", 1000, 20, {range20, zero, step, step, step}},
        {"the fourth starts over", 1250, 20, {range20, zero, step, step, step, zero, step}},
        {"a long call wraps again", 2000, 20, {range20, zero, step, step, step, zero, step, step, step, zero, step}},
        {"a large maximum never wraps", 1250, 1680, {range1680, zero, step, step, step, step}},
    };
    beacon::testing::TempRegistry registry;
    beacon::testing::writeDriverKey(0x5EC0A7E1u);
    testsupport::FakeInstall install;
    install.Script("records 3\nstore " + install.Store() + "\n");
    for (const Case& c : cases) {
        DriverHelper helper(install.Bin());
        int nowMs = 0;
        helper.SetReplyWait([&](int socket, int timeoutMs) {
            if (nowMs + timeoutMs < c.callMs) {
                nowMs += timeoutMs;
                return false;
            }
            pollfd wanted{socket, POLLIN, 0};
            return ::poll(&wanted, 1, -1) == 1;
        });
        ASSERT_EQ(helper.Load("VelFAKE32.so").number, 0);
        testsupport::ProgressSink sink;
        ProgressStepper stepper(sink.Sink(), c.maximum);
        DriverCall call;
        call.shape = CallShape::MeasurementsOut;
        call.function = "JX_GetMeasData";
        call.count = 10;
        call.recordSize = sizeof(MEASUREMENTREC);
        const DriverReply reply = helper.CallDriver(call, {nullptr, &stepper});
        EXPECT_EQ(reply.count, 3) << c.name;
        EXPECT_EQ(sink.Messages(), c.expected) << c.name;
    }
    std::ifstream calls(install.Store() + "/calls");
    for (std::string line; std::getline(calls, line);) {
        EXPECT_EQ(line, "JX_GetMeasData 10 none");
    }
}

} // namespace
} // namespace velcom32
