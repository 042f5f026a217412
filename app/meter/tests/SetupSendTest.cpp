// The set-up pages' sends run through a meter connection, on its worker
// thread, against the simulated Solenne: a meter without the set-up items
// answers them as not supported, and the send goes through without a
// failure or a log line.
#include "SetupPageFixture.h"

#include "app/meter/CDlgDiaryDefaults.h"
#include "app/meter/CDlgMeterGenProps.h"
#include "app/meter/CDlgPumpProfilePage.h"
#include "app/meter/CDlgTips.h"
#include "platform/com/ComError.h"

#include <functional>

namespace {

using namespace meter_testing;

class SetupSend : public SetupPageFixture {
protected:
    void SetUp() override
    {
        SetupPageFixture::SetUp();
        if (HasFatalFailure()) return;
        Solenne(1);
        AddMeter("Kitchen", kSolenneModel, kSolenneSerial);
    }
    // Runs `send` as the operation's step with the meter's set-up interface.
    void RunSend(const std::function<void(VELMETERLib::ISetup*)>& send)
    {
        TestOperation operation(&context);
        operation.doOperation = SetupStep(send);
        const std::size_t logged = env.Log().size();
        EXPECT_EQ(RunConnection(operation), kDone);
        EXPECT_EQ(result, S_OK);
        ASSERT_EQ(operation.threads.size(), 1u);
        EXPECT_NE(operation.threads[0], QThread::currentThreadId());
        EXPECT_EQ(env.Log().size(), logged);
    }
};

TEST_F(SetupSend, EveryPageSendsOnTheWorkerToAMeterWithoutTheItems)
{
    {
        SCOPED_TRACE("general");
        auto& page = Show(std::make_unique<CDlgMeterGenProps>(&context));
        ASSERT_EQ(page.Validate(), S_OK);
        page.PrepareSend();
        RunSend([&page](VELMETERLib::ISetup* setup) { page.SendToMeter(setup); });
    }
    {
        SCOPED_TRACE("diary defaults");
        auto& page = Show(std::make_unique<CDlgDiaryDefaults>(&context));
        ASSERT_EQ(page.Validate(), S_OK);
        page.PrepareSend();
        RunSend([&page](VELMETERLib::ISetup* setup) { page.SendToMeter(setup); });
    }
    {
        SCOPED_TRACE("tips");
        auto& page = Show(std::make_unique<CDlgTips>(&context));
        ASSERT_EQ(page.Validate(), S_OK);
        page.PrepareSend();
        RunSend([&page](VELMETERLib::ISetup* setup) { page.SendToMeter(setup); });
    }
    {
        SCOPED_TRACE("pump profile");
        auto& page = Show(std::make_unique<CDlgPumpProfilePage>(&context));
        ASSERT_EQ(page.Validate(), S_OK);
        RunSend([&page](VELMETERLib::ISetup* setup) { page.SendToMeter(setup); });
    }
}

} // namespace
