// The frame every operation shares: the state word, the check after a host
// call, the error log line, null outputs, a meter that is offline or busy,
// and the host shared by the objects of a process.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MeterCall.h"
#include "StubMeterTest.h"

namespace velmeter::testsupport {
namespace {

using namespace VELMETERLib;

// Tests the rules that surround an operation by driving the state word and CheckCallResult
// directly, and by calling the object over a stub host. The stub records the calls it receives,
// can be told to fail, and counts its references, so a test can show that a refused operation
// never got as far as the host. The state word and the shared host belong to the whole process,
// not to one object; what one case leaves there would be seen by the next unless it is reset.
TEST(MeterStateTest, RequestsChangeTheWordPairByPairOrNotAtAll)
{
    struct Case {
        std::uint32_t before; // reached from offline and idle by this request
        std::uint32_t request;
        std::uint32_t after;
    };
    // A request naming one pair leaves the other alone: busy on an offline, idle meter gives
    // offline and busy. The same two bits in a single request are refused, so the rule judges the
    // request and not the resulting word. Refusal is total: in the last case the valid idle bit is
    // not applied either, and the meter stays busy.
    const Case cases[] = {
        {0, METER_BUSY, METER_OFFLINE | METER_BUSY},
        {METER_BUSY, METER_IDLE, METER_OFFLINE | METER_IDLE},
        {0, METER_ONLINE | METER_IDLE, METER_ONLINE | METER_IDLE},
        {METER_ONLINE | METER_IDLE, METER_OFFLINE | METER_IDLE, METER_OFFLINE | METER_IDLE},
        {METER_ONLINE | METER_BUSY, METER_OFFLINE | METER_IDLE, METER_OFFLINE | METER_IDLE},
        // Refused whole: both bits of a pair, or offline with busy.
        {METER_ONLINE, METER_OFFLINE | METER_BUSY, METER_ONLINE | METER_IDLE},
        {METER_ONLINE, METER_OFFLINE | METER_ONLINE, METER_ONLINE | METER_IDLE},
        {METER_ONLINE, METER_IDLE | METER_BUSY, METER_ONLINE | METER_IDLE},
        {METER_BUSY, METER_ONLINE | METER_OFFLINE | METER_IDLE, METER_OFFLINE | METER_BUSY},
    };
    for (const Case& c : cases) {
        // Brings the word back to offline and idle, so no case starts from the result of the one
        // before it.
        ResetMeterState();
        if (c.before) SetMeterState(c.before);
        // The returned word and the stored one are checked separately; after a refused request
        // both must show the unchanged state.
        EXPECT_EQ(SetMeterState(c.request), c.after) << c.before << " + " << c.request;
        EXPECT_EQ(MeterStateWord(), c.after) << c.before << " + " << c.request;
    }
    ResetMeterState();
}

using CoMeterFrameTest = StubMeterTest;

TEST_F(CoMeterFrameTest, CallCheckToleratesNotSupportedOnlyWhenAskedAndLogsTheRest)
{
    struct Case {
        const char* name;
        std::int16_t classId;
        std::int16_t number;
        // With strict set, codes that would otherwise pass as not supported or out of range become
        // E_MTR_METER_ERR.
        bool strict;
        bool errorRecordUnreadable;
        HRESULT code; // S_OK: returned as "not supported"
        std::string logged;
    };
    // The same 527 of class 4 shows both ways: normally it is thrown as S_MTR_OUT_OF_RANGE, a
    // success code that is logged all the same, and under strict it is a meter error with class
    // and ID. If the error record cannot be read there is no class or ID to judge by, so that
    // failure gets its own code.
    const std::vector<Case> cases = {
        {"tolerated 102", 5, 102, false, false, S_OK, ""},
        {"tolerated 105", 5, 105, false, false, S_OK, ""},
        {"other dll error", 5, 106, false, false, E_MTR_METER_ERR, "E_MTR_METER_ERR\tCall(X) Class: 5, ID: 106"},
        {"strict 103", 5, 103, true, false, E_MTR_METER_ERR, "E_MTR_METER_ERR\tCall(X) Class: 5, ID: 103"},
        {"out of range", 4, 527, false, false, S_MTR_OUT_OF_RANGE, "0xFCA000C\tCall(X)"},
        {"strict out of range", 4, 527, true, false, E_MTR_METER_ERR, "E_MTR_METER_ERR\tCall(X) Class: 4, ID: 527"},
        {"record unreadable", 5, 102, false, true, E_MTR_ERRORCODE_FAILED, "0xCFCA0005\tCall(X)"},
    };
    for (const Case& c : cases) {
        // Tells the stub which class and number to report. The call below still returns S_OK,
        // because a driver's failure arrives in result, not in the HRESULT.
        stub.failures["ResetMtr"] = {c.classId, c.number};
        stub.errorCodeFails = c.errorRecordUnreadable;
        std::int32_t result = 1;
        ASSERT_EQ(stub.ResetMtr(1, &result), S_OK);
        // The log grows over all cases, so each is judged by how many lines it added.
        const std::size_t logged = env.Log().size();
        HRESULT code = S_OK;
        try {
            // Three outcomes are possible: true for success, false for a tolerated failure, or an
            // exception. Only false is acceptable without an exception, and code then stays S_OK.
            EXPECT_FALSE(CheckCallResult(result, c.strict, "Call(X)")) << c.name;
        } catch (const ExMeter& e) {
            code = e.GetCode();
            // Reporting is a separate step after the throw, done here as an operation's own
            // handler would have to do it; the expected line depends on it.
            ReportMeterError(e);
        }
        EXPECT_EQ(code, c.code) << c.name;
        const auto log = env.Log();
        ASSERT_EQ(log.size(), logged + (c.logged.empty() ? 0 : 1)) << c.name;
        if (!c.logged.empty()) {
            EXPECT_EQ(log.back(), c.logged) << c.name;
        }
    }
}

TEST_F(CoMeterFrameTest, LogLinesCarryTheCodeFieldAndAMessageOfAtMost255Bytes)
{
    Online();
    const std::string euro = "\xe2\x82\xac"; // three bytes, one character
    std::string euros;
    for (int i = 0; i < 90; ++i) euros += euro; // 270 bytes
    struct Case {
        ExMeter error;
        std::string code;
        std::string message;
    };
    // Some codes are logged by name and others in hexadecimal without leading zeros, so 0x0FCA000C
    // appears as 0xFCA000C. Class and ID are added only when the error carries them. In the last
    // case the text is cut to 1 + 84 * 3 = 253 bytes before the addition, which then has room for
    // just its first two bytes, " C".
    const std::vector<Case> cases = {
        {ExMeter(E_MTR_METER_ERR, "GetMtrSetup(SI_TIME)", 4, 527), "E_MTR_METER_ERR",
         "GetMtrSetup(SI_TIME) Class: 4, ID: 527"},
        {ExMeter(S_MTR_OUT_OF_RANGE, "GetMtrSetup(SI_TIME)"), "0xFCA000C", "GetMtrSetup(SI_TIME)"},
        {ExMeter(E_MTR_METER_OFFLINE), "E_MTR_METER_OFFLINE", ""},
        {ExMeter(E_MTR_METER_BUSY), "E_MTR_METER_BUSY", ""},
        {ExMeter(E_OUTOFMEMORY), "E_OUTOFMEMORY", ""},
        {ExMeter(E_MTR_BAD_DATETIME, "Fill_S_PUMP_DATA(TEMP_BASAL)"), "0xCFCA0007", "Fill_S_PUMP_DATA(TEMP_BASAL)"},
        {ExMeter(E_MTR_VELCOM_EXCEPTION, "X."), "E_MTR_VELCOM_EXCEPTION", "X.  Meter driver: VelSTUB32.so"},
        // Cut between characters: 85 euro signs are 255 bytes, the 86th would
        // not fit; after "a" and 84 of them only two bytes of an addition fit.
        {ExMeter(E_MTR_BAD_VALUE, euros), "0xCFCA0008", euros.substr(0, 255)},
        {ExMeter(E_MTR_METER_ERR, "a" + euros, 5, 103), "E_MTR_METER_ERR", "a" + euros.substr(0, 252) + " C"},
    };
    for (const Case& c : cases) {
        ReportMeterError(c.error);
        EXPECT_EQ(env.Log().back(), c.code + "\t" + c.message) << c.code;
    }
}

TEST_F(CoMeterFrameTest, NullOutputsAreRefusedWithoutTouchingStateOrLog)
{
    Online();
    // Taken after Online, so the comparison at the end also catches a Connect that signed the
    // meter off before checking its pointers.
    const std::uint32_t word = MeterStateWord();
    BSTR text = nullptr;
    std::int16_t count = 0, port = 1;
    std::int32_t changed = 0;
    _S_DIARY_DATA* diary = nullptr;
    _S_PARAM_DATA* params = nullptr;
    _S_PUMP_DATA* pump = nullptr;
    double value = 0;
    _E_INSULIN* insulins = nullptr;
    _S_TIME_BLOCK* blocks = nullptr;
    // Valid input, so that the null last argument is the only reason for the refusal.
    _E_METER_LANGUAGE languages[4] = {MTRLANG_GERMAN, MTRLANG_GERMAN, MTRLANG_GERMAN, MTRLANG_GERMAN};
    // The calls run while the array is being filled, in the order written, and the results are
    // checked afterwards.
    const HRESULT results[] = {
        connection->Connect(nullptr, &changed),
        connection->Connect(&port, nullptr),
        about->GetMeterIdent(nullptr, &text),
        about->GetMeterIdent(&text, nullptr),
        download->GetBGMeas(nullptr, &count, 12.0),
        download->GetBGMeas(&diary, nullptr, 12.0),
        download->GetParamMeas(PARAM_KETONES, nullptr, &count),
        download->GetParamMeas(PARAM_KETONES, &params, nullptr),
        download->GetPumpMeas(PUMP_BOLUS, nullptr, &count),
        download->GetPumpMeas(PUMP_BOLUS, &pump, nullptr),
        setup->GetBGTargets(&value, &value, nullptr),
        setup->GetDateTime(nullptr),
        setup->GetInsulinTypes(&insulins, nullptr),
        setup->GetTimeBlocks(nullptr, &count),
        setup->GetTimeBlocks(&blocks, nullptr),
        setup->PutEvents(nullptr, 0),
        setup->PutMeterOptions(nullptr),
        setup->PutTextLanguages(languages, 4, nullptr),
        setup->PutTimeBlocks(nullptr, 8),
        setup->PutBasalProfiles(nullptr, 1, 1),
        setup->PutRegimen(nullptr, blocks, 8),
        setup->PutTextMessages(nullptr, 10),
    };
    // The printed index is the position in the list above, from 0; a failure at 4 is GetBGMeas
    // without a records pointer.
    for (std::size_t i = 0; i < std::size(results); ++i) EXPECT_EQ(results[i], E_POINTER) << i;
    EXPECT_EQ(MeterStateWord(), word);
    EXPECT_TRUE(env.Log().empty());
    // The pointers must be checked before anything is asked of the host.
    EXPECT_TRUE(stub.calls.empty());
}

TEST_F(CoMeterFrameTest, OperationsNeedAConnectedMeter)
{
    // Values that are neither null nor usable, so the checks below show that a refused call clears
    // its outputs and does not leave a caller with something to free.
    BSTR model = reinterpret_cast<BSTR>(1), serial = reinterpret_cast<BSTR>(1);
    _S_DIARY_DATA* diary = reinterpret_cast<_S_DIARY_DATA*>(1);
    _S_PARAM_DATA* params = reinterpret_cast<_S_PARAM_DATA*>(1);
    _S_PUMP_DATA* pump = reinterpret_cast<_S_PUMP_DATA*>(1);
    std::int16_t count = 7;
    struct Case {
        const char* name;
        HRESULT result;
    };
    // Online is not called in this test, so the meter is still offline. The unknown kind 4 gets
    // the same answer as a known one, which fixes the order: the connection is checked before the
    // argument.
    const Case cases[] = {
        {"GetMeterIdent", about->GetMeterIdent(&model, &serial)},
        {"GetBGMeas", download->GetBGMeas(&diary, &count, 12.0)},
        {"GetParamMeas", download->GetParamMeas(PARAM_HBA1C, &params, &count)},
        {"GetPumpMeas", download->GetPumpMeas(PUMP_BOLUS, &pump, &count)},
        {"GetPumpMeas of an unknown kind", download->GetPumpMeas(static_cast<_E_PUMP_DATA>(4), &pump, &count)},
        {"ClearMemory", reset->ClearMemory()},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, E_MTR_METER_OFFLINE) << c.name;
    EXPECT_EQ(model, nullptr);
    EXPECT_EQ(serial, nullptr);
    EXPECT_EQ(diary, nullptr);
    EXPECT_EQ(params, nullptr);
    EXPECT_EQ(pump, nullptr);
    EXPECT_EQ(count, 0);
    // One identical line per call, six in all, so each refusal is logged exactly once.
    EXPECT_EQ(env.Log(), std::vector<std::string>(std::size(cases), "E_MTR_METER_OFFLINE\t"));
    EXPECT_TRUE(stub.calls.empty());
    // A refused operation must not leave a busy mark behind, or the next one would be refused for
    // the wrong reason.
    EXPECT_EQ(MeterStateWord(), METER_OFFLINE | METER_IDLE);
}

TEST_F(CoMeterFrameTest, ABusyMarkRefusesOperationsUntilConnectClearsIt)
{
    Online();
    // Names only the busy bit, so the online bit set before stays.
    SetMeterState(METER_BUSY); // an operation that never finished
    EXPECT_EQ(reset->ClearMemory(), E_MTR_METER_BUSY);
    // The refused call must leave the mark alone, as it did not set it; clearing it would let the
    // next call in beside an unfinished one.
    EXPECT_EQ(MeterStateWord(), METER_ONLINE | METER_BUSY);
    EXPECT_EQ(env.Log(), std::vector<std::string>{"E_MTR_METER_BUSY\t"});
    EXPECT_TRUE(stub.calls.empty());

    std::int16_t port = 1;
    std::int32_t changed = -1;
    EXPECT_EQ(connection->Connect(&port, &changed), S_OK);
    EXPECT_EQ(MeterStateWord(), METER_ONLINE | METER_IDLE);
    // Connect signs the meter off before it tries the port, and it does so although the word says
    // busy. That makes it the way out of a stuck mark.
    EXPECT_EQ(stub.calls, (std::vector<std::string>{"SetMtrOffline", "GetMtrOnline(1)"}));
    EXPECT_EQ(reset->ClearMemory(), S_OK);
}

TEST_F(CoMeterFrameTest, NoHostMeansNoObject)
{
    // All five pointers lead to the fixture's object. While one is held, the shared host lives on,
    // and a new object would use it instead of asking the factory.
    connection = nullptr;
    about = nullptr;
    download = nullptr;
    reset = nullptr;
    setup = nullptr;
    SetHostFactory([](ICom32** host) {
        *host = nullptr;
        return REGDB_E_CLASSNOTREG;
    });
    platform::com::ComPtr<IConnection> other;
    // The factory's own error is not passed on; the caller sees the one code for a missing host.
    EXPECT_EQ(Create(other), E_MTR_NO_COM32);
    EXPECT_EQ(SharedCom32(), nullptr);
}

TEST_F(CoMeterFrameTest, TheHostOutlivesEveryObjectButTheLast)
{
    stub.measurements.resize(2);
    platform::com::ComPtr<IConnection> second;
    ASSERT_EQ(Create(second), S_OK);
    EXPECT_EQ(stub.refs, 1); // one host for both
    // The meter goes online while two objects exist, so the release of the second can be seen to
    // leave that state alone.
    Online();
    second = nullptr;
    EXPECT_EQ(stub.refs, 1);
    _S_DIARY_DATA* diary = nullptr;
    std::int16_t count = 0;
    // Would be refused as offline if releasing the second object had reset the state word.
    ASSERT_EQ(download->GetBGMeas(&diary, &count, 12.0), S_OK);
    EXPECT_EQ(count, 2);
    CoTaskMemFree(diary);

    // The last object signs the meter off, releases the host and resets the word.
    stub.calls.clear();
    // The object lives until the last of these five is dropped, and only then may the sign-off
    // come, once.
    connection = nullptr;
    about = nullptr;
    download = nullptr;
    reset = nullptr;
    setup = nullptr;
    EXPECT_EQ(stub.calls, std::vector<std::string>{"SetMtrOffline"});
    // Zero shows that the process gave up its reference as well; a later object has to get a new
    // host from the factory.
    EXPECT_EQ(stub.refs, 0);
    EXPECT_EQ(SharedCom32(), nullptr);
    EXPECT_EQ(MeterStateWord(), METER_OFFLINE | METER_IDLE);
}

} // namespace
} // namespace velmeter::testsupport
