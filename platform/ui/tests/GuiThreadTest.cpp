#include "platform/ui/GuiThread.h"

#include "testing/WidgetApplication.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace platform::ui;

namespace {

class GuiThread : public ::testing::Test {
protected:
    void SetUp() override { beacon_testing::EnsureWidgetApplication(); }

    // Runs `work` on a worker while the GUI thread does `meanwhile` (given
    // the worker's done flag) until the worker has finished.
    template <class Work, class Meanwhile>
    static void OnWorker(Work work, Meanwhile meanwhile)
    {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            work();
            done = true;
        });
        while (!done) meanwhile();
        worker.join();
    }
};

TEST_F(GuiThread, OnTheGuiThreadTheCallRunsAtOnce)
{
    EXPECT_TRUE(IsGuiThread());
    int runs = 0;
    EXPECT_TRUE(RunOnGuiThread([&] { ++runs; }));
    EXPECT_EQ(runs, 1);
}

TEST_F(GuiThread, AWorkerWaitsForABusyGuiThreadAndGetsTheCallRunThere)
{
    bool workerIsGui = true, handed = false;
    QThread* ranOn = nullptr;
    bool busy = true;
    OnWorker(
        [&] {
            workerIsGui = IsGuiThread();
            handed = RunOnGuiThread([&] { ranOn = QThread::currentThread(); });
        },
        [&] {
            if (busy) { // the GUI thread is at other work before it runs events again
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                busy = false;
            }
            QCoreApplication::processEvents();
        });
    EXPECT_FALSE(workerIsGui);
    EXPECT_TRUE(handed);
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
}

TEST_F(GuiThread, ACallTheApplicationDropsUnrunReleasesTheWorkerWithFalse)
{
    bool handed = true, ran = false;
    OnWorker([&] { handed = RunOnGuiThread([&] { ran = true; }); },
             [] {
                 // As an application closing down does with its pending calls.
                 QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
                 std::this_thread::sleep_for(std::chrono::milliseconds(1));
             });
    EXPECT_FALSE(handed);
    EXPECT_FALSE(ran);
}

} // namespace
