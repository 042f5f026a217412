// Progress through ICom32: a window passed with a driver that does not ask
// for the simulated bar gets the driver's own messages, relayed from the
// helper and delivered on the calling thread; with "SimulateProgressbar" 1
// the driver gets window 0 and the host sets up and steps the bar itself.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Com32Fixture.h"
#include "ProgressSink.h"
#include "platform/registry/RegKey.h"

namespace velcom32 {
namespace {

using namespace VELCOM32Lib;
using testsupport::ProgressMessage;

// Runs one table of downloads and uploads through the same connect, call and disconnect cycle and
// looks at both ends of the progress path. A ProgressSink collects the window messages, and the
// scripted driver leaves a line in the calls file of its store. Each row puts the registry value
// and the script in place before Online, and goes offline before the next row changes them.
class Com32ProgressTest : public testsupport::Com32Fixture {
protected:
    std::vector<std::string> Calls() const
    {
        // A missing file leaves the stream failed, so the loop ends at once and the result is
        // empty.
        std::ifstream in(install_.Store() + "/calls");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

TEST_F(Com32ProgressTest, TheWindowGetsTheDriversMessagesOrTheHostsBar)
{
    using Download = std::function<HRESULT(ICom32*, JX_HWND, std::int32_t*)>;
    struct Case {
        const char* name;
        DWORD simulate;
        bool window;
        Download call;
        const char* driverWindow; // what the driver was handed
        // Just the start of the sink's messages is compared with this, so an empty list accepts
        // anything.
        std::vector<ProgressMessage> firstMessages;
    };
    const ProgressMessage zero{JX_PBM_SETPOS, 0, 0};
    // The caller offers room for 40 while the script holds 5 records, so a range of 40 << 16 shows
    // that the bar follows the offer. The high word is the bar's upper end, the low word its
    // start.
    const Download measurements = [](ICom32* c, JX_HWND w, std::int32_t* r) {
        std::int16_t count = 40, days = -1;
        return c->GetMeasData(MP_BG, &count, &days, 12, w, 0, r);
    };
    // The count goes in as 0, so the simulated range of 1680 cannot come from it.
    const Download bolus = [](ICom32* c, JX_HWND w, std::int32_t* r) {
        std::int16_t count = 0;
        return c->GetBolus(&count, w, r);
    };
    // Clearing first matters because all rows share one com_: the list then holds exactly two
    // records, hence the range 2 << 16.
    const Download put = [](ICom32* c, JX_HWND w, std::int32_t* r) {
        MEASUREMENTINFO m{};
        std::int32_t added = -1;
        c->MeasDataClear(&added);
        c->MeasDataRecordAdd(&m, &added);
        c->MeasDataRecordAdd(&m, &added);
        return c->PutMeasData(MP_BG, 12, w, r);
    };
    const std::vector<Case> cases = {
        {"relayed download", 0, true, measurements, "window",
         {{JX_PBM_SETRANGE, 0, 3 << 16}, zero, {JX_PBM_STEPIT, 0, 0}, {JX_PBM_STEPIT, 0, 0}, {JX_PBM_STEPIT, 0, 0}}},
        {"relayed pump history", 0, true, bolus, "window", {{JX_PBM_SETRANGE, 0, 3 << 16}, zero}},
        {"relayed upload", 0, true, put, "window", {{JX_PBM_SETRANGE, 0, 3 << 16}, zero}},
        {"simulated download: the caller's count", 1, true, measurements, "none",
         {{JX_PBM_SETRANGE, 0, 40 << 16}, zero}},
        {"simulated pump history: the room", 1, true, bolus, "none", {{JX_PBM_SETRANGE, 0, 1680 << 16}, zero}},
        {"simulated upload: the records", 1, true, put, "none", {{JX_PBM_SETRANGE, 0, 2 << 16}, zero}},
        {"simulated without a window", 1, false, measurements, "none", {}},
        {"no window", 0, false, measurements, "none", {}},
    };
    for (const Case& c : cases) {
        platform::registry::RegPutDword(HKEY_LOCAL_MACHINE, std::string(kDriverListKey) + "\\Meter A",
                                        "SimulateProgressbar", c.simulate);
        install_.Script("store " + install_.Store() + "\nrecords 5\nprogress 3\n");
        ASSERT_EQ(Online("Meter A"), 0) << c.name;
        // Drops whatever connecting logged, since the row requires exactly one line afterwards.
        std::filesystem::remove(install_.Store() + "/calls");
        testsupport::ProgressSink sink;
        std::int32_t result = -1;
        ASSERT_EQ(c.call(com_.Get(), c.window ? sink.Window() : 0, &result), S_OK) << c.name;
        EXPECT_EQ(result, 0) << c.name;
        ASSERT_EQ(Calls().size(), 1u) << c.name;
        // Takes the last word of the line. Without a space, npos + 1 wraps to 0 and the whole line
        // is compared.
        EXPECT_EQ(Calls()[0].substr(Calls()[0].rfind(' ') + 1), c.driverWindow) << c.name;
        // Must hold before the next check, which would otherwise build a range past the end of the
        // messages.
        ASSERT_GE(sink.Messages().size(), c.firstMessages.size()) << c.name;
        EXPECT_EQ(std::vector<ProgressMessage>(sink.Messages().begin(),
                                               sink.Messages().begin() + static_cast<long>(c.firstMessages.size())),
                  c.firstMessages)
            << c.name;
        // The prefix check passes trivially for these rows, so silence is checked separately.
        if (!c.window) {
            EXPECT_TRUE(sink.Messages().empty()) << c.name;
        }
        EXPECT_TRUE(sink.AllOnOwnThread()) << c.name;
        ASSERT_EQ(com_->SetMtrOffline(&result), S_OK);
    }
}

} // namespace
} // namespace velcom32
