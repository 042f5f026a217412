// Connecting with the port scan, disconnecting, the meter's identity and
// clearing its memory, against the scripted host.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "StubMeterTest.h"
#include "platform/com/Bstr.h"

namespace velmeter::testsupport {
namespace {

using namespace VELMETERLib;
using platform::com::BstrToUtf8;

using CMeterConnectionTest = StubMeterTest;

// Connect tries the asked port first when it exists, then the other existing ports in rising order
// without repeating the asked one. The call lists show that ErrorCode is read after a failed
// scanned port but not after a failed asked port: with 1 asked and the meter on 3, the calls are
// port 1, port 2, ErrorCode, port 3.
TEST_F(CMeterConnectionTest, ConnectTriesTheAskedPortThenTheOthersThatExist)
{
    struct Case {
        const char* name;
        std::set<int> present;
        std::set<std::int16_t> meter;
        std::int16_t asked;
        HRESULT result;
        std::int16_t port;
        // 1 when the meter was found on another port than the asked one, 0 when it was not, and -1
        // when Connect refused the port number and left the output alone.
        std::int32_t changed;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"meter on the asked port", {1, 2, 3, 4}, {2}, 2, S_OK, 2, 0, {"GetMtrOnline(2)"}},
        {"meter on COM3, 1 asked",
         {1, 2, 3, 4},
         {3},
         1,
         S_OK,
         3,
         1,
         {"GetMtrOnline(1)", "GetMtrOnline(2)", "ErrorCode", "GetMtrOnline(3)"}},
        {"absent asked port never tried", {1, 3}, {3}, 2, S_OK, 3, 1, {"GetMtrOnline(1)", "ErrorCode", "GetMtrOnline(3)"}},
        {"no meter anywhere",
         {1, 4},
         {},
         4,
         E_MTR_NO_METER,
         4,
         0,
         {"GetMtrOnline(4)", "GetMtrOnline(1)", "ErrorCode"}},
        {"port 0", {1}, {1}, 0, E_MTR_INVALID_ARG, 0, -1, {}},
        {"port 5", {1}, {1}, 5, E_MTR_INVALID_ARG, 5, -1, {}},
    };
    for (const Case& c : cases) {
        env.Ports(c.present);
        stub.meterPorts = c.meter;
        stub.failures.clear();
        stub.calls.clear();
        std::int16_t port = c.asked;
        // A value Connect does not produce in these rows, so the rows for ports 0 and 5 can tell
        // an untouched output from a written 0.
        std::int32_t changed = -1;
        EXPECT_EQ(connection->Connect(&port, &changed), c.result) << c.name;
        EXPECT_EQ(port, c.port) << c.name;
        EXPECT_EQ(changed, c.changed) << c.name;
        EXPECT_EQ(stub.calls, c.calls) << c.name;
        EXPECT_EQ(IsMeterState(METER_ONLINE | METER_IDLE), c.result == S_OK) << c.name;
        // Each row must end offline, or the next Connect would send SetMtrOffline first and its
        // call list would no longer match. After a failed Connect this is a disconnect while
        // offline, which also answers S_OK.
        EXPECT_EQ(connection->Disconnect(), S_OK) << c.name;
    }
    EXPECT_TRUE(env.Log().empty()); // E_MTR_NO_METER is returned, not logged
}

TEST_F(CMeterConnectionTest, ConnectWhileConnectedDisconnectsFirstAndDisconnectOfflineCallsNothing)
{
    Online(2);
    std::int16_t port = 2;
    std::int32_t changed = -1;
    EXPECT_EQ(connection->Connect(&port, &changed), S_OK);
    EXPECT_EQ(stub.calls, (std::vector<std::string>{"SetMtrOffline", "GetMtrOnline(2)"}));

    stub.calls.clear();
    EXPECT_EQ(connection->Disconnect(), S_OK);
    // The meter is offline by now, so the second call succeeds without reaching the host and the
    // list still holds a single SetMtrOffline.
    EXPECT_EQ(connection->Disconnect(), S_OK);
    EXPECT_EQ(stub.calls, std::vector<std::string>{"SetMtrOffline"});
    EXPECT_EQ(MeterStateWord(), METER_OFFLINE | METER_IDLE);
}

TEST_F(CMeterConnectionTest, AFailedSignOffKeepsTheMeterOnline)
{
    Online();
    // The pair is the error class and ID that the host reports for the failing call; both come
    // back in the log line below.
    stub.failures["SetMtrOffline"] = {3, 102};
    EXPECT_EQ(connection->Disconnect(), E_MTR_METER_ERR);
    EXPECT_EQ(MeterStateWord(), METER_ONLINE | METER_IDLE);
    EXPECT_EQ(env.Log(), std::vector<std::string>{"E_MTR_METER_ERR\tSetMtrOffline() Class: 3, ID: 102"});
    // The meter is still online at this point, so the scripted failure is taken away to let a
    // later sign-off succeed.
    stub.failures.clear();
}

TEST_F(CMeterConnectionTest, AHostFaultDuringConnectEndsTheScanAndNamesThePreviousDriver)
{
    // Longer than the 39 characters that are kept, so the messages below also prove the cut. The
    // connect and disconnect that follow store the name, since the failing connects never get far
    // enough to report one.
    stub.driverName = "VelAVERYLONGDRIVERFILENAMEOFMORETHANTHIRTYNINECHARACTERS32.so";
    Online(1);
    EXPECT_EQ(connection->Disconnect(), S_OK);
    struct Case {
        const char* name;
        std::int16_t asked;
        std::string message;
    };
    const std::string driver = stub.driverName.substr(0, 39); // kept as its first 39 characters
    const std::vector<Case> cases = {
        // The asked port's message ends with a line feed, which the log writer keeps on one line as a blank.
        {"asked port", 1,
         "CMeterConnection::Connect: Caught unhandled exception from VELCOM GetMtrOnline().   Meter driver: " + driver},
        {"scanned port", 2,
         "CMeterConnection::Connect: Caught unhandled exception from VELCOM GetMtrOnline().  Meter driver: " + driver},
    };
    env.Ports({1, 2, 3});
    // The meter waits on port 3, so a scan that went on after the fault would find it and return
    // S_OK. With 1 asked the fault hits the first try; with 2 asked, port 2 has no meter and the
    // fault hits port 1 during the scan.
    stub.meterPorts = {3};
    stub.faults["GetMtrOnline(1)"] = RPC_E_SERVERFAULT;
    for (const Case& c : cases) {
        stub.calls.clear();
        std::int16_t port = c.asked;
        std::int32_t changed = -1;
        EXPECT_EQ(connection->Connect(&port, &changed), E_MTR_VELCOM_EXCEPTION) << c.name;
        EXPECT_EQ(stub.calls.back(), "GetMtrOnline(1)") << c.name; // port 3 is never reached
        EXPECT_EQ(env.Log().back(), "E_MTR_VELCOM_EXCEPTION\t" + c.message) << c.name;
        EXPECT_EQ(MeterStateWord(), METER_OFFLINE | METER_IDLE) << c.name;
    }
}

TEST_F(CMeterConnectionTest, IdentityIsTheModelAndSerialTextsOrNothing)
{
    Online();
    stub.config = {{CI_MODELNUM, "1100"}, {CI_SERIALNUM, "1234567890"}};
    BSTR model = nullptr, serial = nullptr;
    ASSERT_EQ(about->GetMeterIdent(&model, &serial), S_OK);
    EXPECT_EQ(BstrToUtf8(model), "1100");
    EXPECT_EQ(BstrToUtf8(serial), "1234567890");
    SysFreeString(model);
    SysFreeString(serial);
    EXPECT_EQ(stub.calls, (std::vector<std::string>{"GetMtrConfig(4)", "GetMtrConfig(3)"}));

    // The key with its argument fails the serial number alone, the second of the two reads. The
    // model has been read by then and must still not be handed out.
    stub.failures["GetMtrConfig(3)"] = {3, 102};
    EXPECT_EQ(about->GetMeterIdent(&model, &serial), E_MTR_METER_ERR);
    // Both variables held the addresses freed above, so null here shows that the method writes its
    // outputs on failure too.
    EXPECT_EQ(model, nullptr);
    EXPECT_EQ(serial, nullptr);
    EXPECT_EQ(env.Log(), std::vector<std::string>{"E_MTR_METER_ERR\tGetMtrConfig(CI_SERIALNUM) Class: 3, ID: 102"});
    EXPECT_EQ(MeterStateWord(), METER_ONLINE | METER_IDLE);
}

// The number may follow blanks and a sign, and text after it is ignored: "  +12 profiles" gives
// 12. Text without a number gives 0 and still S_OK, whereas an item missing from the driver gives
// S_MTR_NOT_SUPPORTED.
TEST_F(CMeterConnectionTest, PumpProfilesAreCountedFromTheLeadingNumber)
{
    Online();
    struct Case {
        const char* text; // null: the driver has no such item
        HRESULT result;
        std::int16_t profiles;
    };
    const Case cases[] = {{"4", S_OK, 4},       {"  +12 profiles", S_OK, 12}, {"-3", S_OK, -3},
                          {"none", S_OK, 0},    {"", S_OK, 0},                {nullptr, S_MTR_NOT_SUPPORTED, 0}};
    CMeterConfig config;
    for (const Case& c : cases) {
        stub.failures.clear();
        if (c.text) {
            stub.config[CI_MAXPUMPPROFILES] = c.text;
        } else {
            // The bare call name fails GetMtrConfig whatever its argument, here item 11.
            stub.failures["GetMtrConfig"] = {5, 102};
        }
        std::int16_t profiles = 99;
        EXPECT_EQ(config.GetMaxPumpProfiles(&profiles), c.result) << (c.text ? c.text : "none in driver");
        EXPECT_EQ(profiles, c.profiles) << (c.text ? c.text : "none in driver");
    }
    EXPECT_EQ(stub.calls.front(), "GetMtrConfig(11)");
    EXPECT_TRUE(env.Log().empty());
    EXPECT_EQ(MeterStateWord(), METER_ONLINE | METER_IDLE);
}

// The class and ID of the ResetMtr failure decide the answer: 5 and 103 mean that the driver has
// no reset, which is normal and not logged, while 4 and 527 give a success code that is logged all
// the same. Neither these nor a meter error take the meter offline.
TEST_F(CMeterConnectionTest, ClearingAnswersNotSupportedUnloggedAndOutOfRangeLogged)
{
    Online();
    struct Case {
        const char* name;
        std::optional<StubCom32::Failure> failure;
        HRESULT result;
        std::vector<std::string> log;
    };
    const std::vector<Case> cases = {
        {"cleared", std::nullopt, S_OK, {}},
        {"no reset in the driver", StubCom32::Failure{5, 103}, S_MTR_NOT_SUPPORTED, {}},
        {"meter refuses", StubCom32::Failure{4, 527}, S_MTR_OUT_OF_RANGE, {"0xFCA000C\tResetMtr(RI_MEMORY)"}},
        {"meter error", StubCom32::Failure{3, 101}, E_MTR_METER_ERR,
         {"0xFCA000C\tResetMtr(RI_MEMORY)", "E_MTR_METER_ERR\tResetMtr(RI_MEMORY) Class: 3, ID: 101"}},
    };
    for (const Case& c : cases) {
        stub.failures.clear();
        if (c.failure) stub.failures["ResetMtr"] = *c.failure;
        stub.calls.clear();
        EXPECT_EQ(reset->ClearMemory(), c.result) << c.name;
        EXPECT_EQ(stub.calls.front(), "ResetMtr(1)") << c.name;
        // The whole log is compared, so both the lines and their order count.
        EXPECT_EQ(env.Log(), c.log) << c.name;
        EXPECT_EQ(MeterStateWord(), METER_ONLINE | METER_IDLE) << c.name;
    }
}

} // namespace
} // namespace velmeter::testsupport
