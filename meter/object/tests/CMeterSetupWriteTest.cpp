// Writing the meter's single settings and options against the scripted
// host: the value texts it gets, what is refused before anything is sent, and
// the log lines of writes that fail part way.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "StubMeterTest.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/sys/OleDate.h"

namespace velmeter::testsupport {
namespace {

using namespace VELMETERLib;
using platform::com::Bstr;
using platform::sys::MakeDate;

using CMeterSetupWriteTest = StubMeterTest;
using Written = std::vector<std::pair<std::int16_t, std::u16string>>;

// The object tells refusals apart by class and ID together: this one means the driver lacks the
// item, and it is not logged.
constexpr StubCom32::Failure kNotSupported{5, 102};
// Becomes S_MTR_OUT_OF_RANGE, logged with the name of the call but without class and ID.
constexpr StubCom32::Failure kRefused{4, 527};
// Shares class 5 with the lacking item but is a real error, E_MTR_METER_ERR, so the class alone
// must not decide.
constexpr StubCom32::Failure kInvalid{5, 104};

// Widens character by character, which is right for ASCII only. Other characters are written as
// u"" literals in the tests.
std::u16string U(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// A set in which every option is valid, so a test can spoil a single field. The backlight is 7 to
// show that a nonzero flag is sent as "1".
_S_METER_OPTIONS Options()
{
    _S_METER_OPTIONS o{};
    o.eDateFmt = DATFMT_EURO;
    o.eTimeFmt = TIMFMT_12HR;
    o.eDecimalFmt = DECFMT_PERIOD;
    o.bBacklightOn = 7;
    o.bBeeperOn = 0;
    o.eInsulinIncmnt = INSINC_WHOLE_UNIT;
    return o;
}

// Checks the exact texts and their order for each setter. Every case must succeed, log nothing and
// leave the meter online and idle.
TEST_F(CMeterSetupWriteTest, ValueTexts)
{
    // The event rows hold bare pointers into these strings, which therefore have to live until the
    // calls are done. The second string mixes a character that can be sent with two that cannot.
    Bstr run(u"Run\tfast\r\nnow"), euro(u"\u20AC \u0101 \U0001F600");
    _S_EVENT_TEXTS events[2] = {{EVNT_ACTIVE, run.Get(), nullptr, euro.Get(), nullptr},
                                {static_cast<_E_EVENT>(-16), nullptr, nullptr, nullptr, nullptr}};
    _E_INSULIN insulins[3] = {INSULIN_REGULAR, INSULIN_NPH, INSULIN_HUMALOG};
    _E_METER_LANGUAGE languages[4] = {MTRLANG_GERMAN, MTRLANG_SWEDISH, MTRLANG_FRENCH, MTRLANG_ENGLISH};
    // The event table has sixteen rows whatever the caller passes. A row is the number, four TABs
    // around the texts, and a CR.
    std::u16string emptyRows;
    for (int i = 0; i < 16; ++i) emptyRows += u"0\t\t\t\t\r";
    // The first row stays empty and the caller's events start in the second: 1 empty row, 2 events
    // and 13 empty rows make 16. TAB, CR and LF inside a text each become one blank, so that they
    // cannot split a row, which is why "now" has two blanks before it. The euro sign is kept, and
    // the other two characters become one "?" each, even the one that takes two UTF-16 units.
    std::u16string eventRows = u"0\t\t\t\t\r" + U(std::to_string(EVNT_ACTIVE)) + u"\tRun fast  now\t\t\u20AC ? ?\t\r" +
                               u"-16\t\t\t\t\r";
    for (int i = 3; i < 16; ++i) eventRows += u"0\t\t\t\t\r";
    struct Case {
        const char* name;
        std::function<HRESULT()> call;
        Written expected;
    };
    // Targets are rounded to whole numbers: 70.5 gives 71, -60.5 gives -61 and 0.49 gives 0.
    // Insulin and language lists carry their count as the first character, a TAB between the
    // numbers and a CR at the end.
    const std::vector<Case> cases = {
        {"targets round halves away from zero", [&] { return setup->PutBGTargets(180.4, 70.5, -60.5); },
         {{SI_HIGHTARGET, u"180"}, {SI_LOWTARGET, u"71"}, {SI_HYPOTHRESHOLD, u"-61"}}},
        {"nine-character target", [&] { return setup->PutBGTargets(123456789.0, 0.49, 2.5); },
         {{SI_HIGHTARGET, u"123456789"}, {SI_LOWTARGET, u"0"}, {SI_HYPOTHRESHOLD, u"3"}}},
        {"date and time", [&] { return setup->PutDateTime(MakeDate(2004, 3, 5, 14, 7, 9)); },
         {{SI_DATE, u"20040305"}, {SI_TIME, u"140709"}}},
        {"no events: sixteen empty rows", [&] { return setup->PutEvents(events, 0); },
         {{SI_TEXTEVENTS, u"\x10" + emptyRows}}},
        {"events: null texts keep their TAB, breaks become blanks", [&] { return setup->PutEvents(events, 2); },
         {{SI_TEXTEVENTS, u"\x10" + eventRows}}},
        {"insulin list", [&] { return setup->PutInsulinTypes(insulins, 3); }, {{SI_INSULINTYPES, u"\x03" "10\t11\t14\r"}}},
        {"insulin status", [&] { return setup->PutInsulinStatus(-3); }, {{SI_INSULINSTATUS, u"1"}}},
        {"language", [&] { return setup->PutLanguage(MTRLANG_SWEDISH); }, {{SI_LANGUAGE, u"7"}}},
        {"messages off", [&] { return setup->PutMessagesStatus(0); }, {{SI_MESSAGESTATUS, u"0"}}},
        {"pump on", [&] { return setup->PutPumpStatus(1); }, {{SI_INSULINPUMPSTATUS, u"1"}}},
        {"options",
         [&] {
             _S_METER_OPTIONS o = Options();
             return setup->PutMeterOptions(&o);
         },
         {{SI_DATEFORMAT, u"1"},
          {SI_TIMEFORMAT, u"2"},
          {SI_DECIMALFORMAT, u"2"},
          {SI_METERBACKLIGHT, u"1"},
          {SI_BEEPER, u"0"},
          {SI_INSULININCREMENT, u"2"}}},
        {"text languages", [&] {
             std::int32_t changed = -1;
             const HRESULT hr = setup->PutTextLanguages(languages, 4, &changed);
             // An EXPECT is needed here, since ASSERT cannot be used in a function that returns a
             // value.
             EXPECT_EQ(changed, 1);
             return hr;
         },
         {{SI_TEXTLANGUAGES, u"\x04" "1\t7\t3\t2\r"}}},
    };
    Online();
    // PutTextLanguages reads the current list first and writes only if it differs. Here 1, 2, 3, 4
    // is compared with 1, 7, 3, 2, so the write takes place.
    stub.setup[SI_TEXTLANGUAGES] = "\x04" "1 2 3 4";
    for (const Case& c : cases) {
        stub.written.clear();
        EXPECT_EQ(c.call(), S_OK) << c.name;
        EXPECT_EQ(stub.written, c.expected) << c.name;
        EXPECT_EQ(MeterStateWord(), METER_ONLINE | METER_IDLE) << c.name;
    }
    EXPECT_TRUE(env.Log().empty());
}

// Arguments are checked before the host is called at all, so a bad value cannot leave the meter
// half set.
TEST_F(CMeterSetupWriteTest, RefusalsSendNothingAndLogNothing)
{
    // Fifteen events are the most that fit, as the first of the sixteen rows stays empty. The case
    // that passes 16 must be refused by its count, before the rows are read, because the vector
    // has no sixteenth element.
    std::vector<_S_EVENT_TEXTS> events(15, _S_EVENT_TEXTS{EVNT_NONE, nullptr, nullptr, nullptr, nullptr});
    const std::u16string long1(140, u'x');
    Bstr longText(long1);
    // Fifteen texts of 140 characters make 2100 and so exceed 2047 bytes even without numbers and
    // separators, although the number of events is allowed.
    std::vector<_S_EVENT_TEXTS> longEvents(15, _S_EVENT_TEXTS{EVNT_NONE, longText.Get(), nullptr, nullptr, nullptr});
    // With two-digit numbers a list takes 1 + 3n characters: six entries make 19 and just fit,
    // seven make 22.
    std::vector<_E_INSULIN> insulins(7, INSULIN_OTHER);
    _E_METER_LANGUAGE languages[4] = {MTRLANG_GERMAN, MTRLANG_ENGLISH, MTRLANG_FRENCH, MTRLANG_SPANISH};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<HRESULT()> call;
    };
    // A ten-character target is the first too long, as nine digits are accepted above. OLE dates
    // count days from 30 December 1899 and run from -657434 to 2958465, so -700000 and 3e6 fall
    // outside on either side.
    const std::vector<Case> cases = {
        {"target not finite", [&] { return setup->PutBGTargets(180, nan, 60); }},
        {"target of ten characters", [&] { return setup->PutBGTargets(1e9, 70, 60); }},
        {"date before year 100", [&] { return setup->PutDateTime(-700000.0); }},
        {"date after 9999", [&] { return setup->PutDateTime(3e6); }},
        {"sixteen events", [&] { return setup->PutEvents(events.data(), 16); }},
        {"negative events", [&] { return setup->PutEvents(events.data(), -1); }},
        {"event table over 2047 bytes", [&] { return setup->PutEvents(longEvents.data(), 15); }},
        {"no insulins", [&] { return setup->PutInsulinTypes(insulins.data(), 0); }},
        {"insulin list over 19 characters", [&] { return setup->PutInsulinTypes(insulins.data(), 7); }},
        {"no language", [&] { return setup->PutLanguage(MTRLANG_NONE); }},
        {"language 8", [&] { return setup->PutLanguage(static_cast<_E_METER_LANGUAGE>(8)); }},
        {"three text languages", [&] {
             std::int32_t changed = -1;
             return setup->PutTextLanguages(languages, 3, &changed);
         }},
    };
    Online();
    for (const Case& c : cases) {
        stub.calls.clear();
        EXPECT_EQ(c.call(), E_MTR_INVALID_ARG) << c.name;
        // Calls are checked, not just writes: even the read that PutTextLanguages needs for its
        // comparison must not happen when the count is wrong.
        EXPECT_TRUE(stub.calls.empty()) << c.name;
        EXPECT_EQ(MeterStateWord(), METER_ONLINE | METER_IDLE) << c.name;
    }
    // An option out of its table refuses the whole set, whichever it is.
    for (int field = 0; field < 4; ++field) {
        // A fresh set on each pass keeps a single field bad at a time.
        _S_METER_OPTIONS o = Options();
        if (field == 0) o.eDateFmt = DATFMT_UNKNOWN;
        if (field == 1) o.eTimeFmt = static_cast<_E_METER_TIME_FMT>(3);
        if (field == 2) o.eDecimalFmt = DECFMT_UNKNOWN;
        if (field == 3) o.eInsulinIncmnt = INSINC_NONE;
        stub.calls.clear();
        EXPECT_EQ(setup->PutMeterOptions(&o), E_MTR_INVALID_ARG) << field;
        // No option may be sent before all are checked. Otherwise a bad insulin increment, written
        // last, would be found after the date format had already changed.
        EXPECT_TRUE(stub.calls.empty()) << field;
    }
    // A text language out of range is found after the comparison: changed, idle, nothing written.
    stub.setup[SI_TEXTLANGUAGES] = "\x04" "1 2 3 4";
    // The list now differs from the meter's 1, 2, 3, 4 in its last entry alone, which is enough to
    // count as changed.
    languages[3] = MTRLANG_NONE;
    std::int32_t changed = -1;
    stub.written.clear();
    EXPECT_EQ(setup->PutTextLanguages(languages, 4, &changed), E_MTR_INVALID_ARG);
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(stub.written.empty());
    EXPECT_EQ(MeterStateWord(), METER_ONLINE | METER_IDLE);
    EXPECT_TRUE(env.Log().empty());
}

// The range check applies only to a list that is about to be written: "none" is accepted here
// because it equals what the meter has, so nothing needs sending.
TEST_F(CMeterSetupWriteTest, TextLanguagesUnchangedAreNotWritten)
{
    Online();
    _E_METER_LANGUAGE languages[4] = {MTRLANG_GERMAN, MTRLANG_ENGLISH, MTRLANG_NONE, MTRLANG_NONE};
    std::int32_t changed = -1;
    stub.setup[SI_TEXTLANGUAGES] = "\x02" "1 2"; // the missing two count as none
    EXPECT_EQ(setup->PutTextLanguages(languages, 4, &changed), S_OK);
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(stub.written.empty());
    // Item 25 is the read of the current list. If the driver lacks it there is nothing to compare
    // with, and the new list is not written on the chance that it differs.
    stub.failures["GetMtrSetup(25)"] = kNotSupported;
    EXPECT_EQ(setup->PutTextLanguages(languages, 4, &changed), S_MTR_NOT_SUPPORTED);
    EXPECT_TRUE(stub.written.empty());
}

// What a lacking item means depends on the setter: insulin status and insulin types report S_OK,
// while messages, language and pump report S_MTR_NOT_SUPPORTED. Among several targets or options,
// a lacking one is skipped and the rest are still sent.
TEST_F(CMeterSetupWriteTest, ItemsTheDriverLacks)
{
    struct Case {
        const char* name;
        std::int16_t item;
        std::function<HRESULT()> call;
        HRESULT result;
    };
    _E_INSULIN insulin = INSULIN_NPH;
    const std::vector<Case> cases = {
        {"insulin status", SI_INSULINSTATUS, [&] { return setup->PutInsulinStatus(1); }, S_OK},
        {"insulin types", SI_INSULINTYPES, [&] { return setup->PutInsulinTypes(&insulin, 1); }, S_OK},
        {"messages", SI_MESSAGESTATUS, [&] { return setup->PutMessagesStatus(1); }, S_MTR_NOT_SUPPORTED},
        {"language", SI_LANGUAGE, [&] { return setup->PutLanguage(MTRLANG_DUTCH); }, S_MTR_NOT_SUPPORTED},
        {"pump", SI_INSULINPUMPSTATUS, [&] { return setup->PutPumpStatus(0); }, S_MTR_NOT_SUPPORTED},
        {"high target passed over", SI_HIGHTARGET, [&] { return setup->PutBGTargets(1, 2, 3); }, S_OK},
        {"beeper passed over", SI_BEEPER, [&] {
             _S_METER_OPTIONS o = Options();
             return setup->PutMeterOptions(&o);
         },
         S_OK},
    };
    Online();
    for (const Case& c : cases) {
        // The map is replaced for each case, so exactly one item is lacking at a time.
        stub.failures = {{"PutMtrSetup(" + std::to_string(c.item) + ")", kNotSupported}};
        EXPECT_EQ(c.call(), c.result) << c.name;
    }
    // A driver that lacks every option: nothing was set, and the caller hears so.
    stub.failures = {{"PutMtrSetup", kNotSupported}};
    _S_METER_OPTIONS o = Options();
    EXPECT_EQ(setup->PutMeterOptions(&o), S_MTR_NOT_SUPPORTED);
    EXPECT_TRUE(env.Log().empty());
}

// A setter that sends several items stops at the first real failure and does not undo the earlier
// writes. A second log line then names the items already written; if there were none, that line is
// left out.
TEST_F(CMeterSetupWriteTest, FailuresPartWayNameWhatWasWritten)
{
    struct Case {
        const char* name;
        std::string failing;
        StubCom32::Failure failure;
        std::function<HRESULT()> call;
        HRESULT result;
        Written written;
        std::vector<std::string> log;
    };
    const auto options = [&] {
        _S_METER_OPTIONS o = Options();
        return setup->PutMeterOptions(&o);
    };
    // Date and time belong together: if the date is refused or lacking, the time is not sent,
    // whereas a lacking target or option is passed over. In the beeper case the time format is
    // lacking, so it appears neither among the writes nor in the list of what was written.
    const std::vector<Case> cases = {
        {"high target refused", "PutMtrSetup(5)", kRefused, [&] { return setup->PutBGTargets(180, 70, 60); },
         S_MTR_OUT_OF_RANGE, {}, {"0xFCA000C\tPutMtrSetup(SI_HIGHTARGET)"}},
        {"low target fails", "PutMtrSetup(4)", {3, 9}, [&] { return setup->PutBGTargets(180, 70, 60); },
         E_MTR_METER_ERR, {{SI_HIGHTARGET, u"180"}},
         {"E_MTR_METER_ERR\tPutMtrSetup(SI_LOWTARGET) Class: 3, ID: 9",
          "E_MTR_METER_ERR\tCMeterSetup::PutBGTargets: written before the failure: PutMtrSetup(SI_HIGHTARGET)"}},
        {"time fails", "PutMtrSetup(2)", {3, 9}, [&] { return setup->PutDateTime(MakeDate(2004, 3, 5)); },
         E_MTR_METER_ERR, {{SI_DATE, u"20040305"}},
         {"E_MTR_METER_ERR\tPutMtrSetup(SI_TIME) Class: 3, ID: 9",
          "E_MTR_METER_ERR\tCMeterSetup::PutDateTime: written before the failure: PutMtrSetup(SI_DATE)"}},
        {"date refused: the time is not sent alone", "PutMtrSetup(1)", kInvalid,
         [&] { return setup->PutDateTime(MakeDate(2004, 3, 5)); }, E_MTR_METER_ERR, {},
         {"E_MTR_METER_ERR\tPutMtrSetup(SI_DATE) Class: 5, ID: 104"}},
        {"date lacking: the time is not sent alone", "PutMtrSetup(1)", kNotSupported,
         [&] { return setup->PutDateTime(MakeDate(2004, 3, 5)); }, S_MTR_NOT_SUPPORTED, {}, {}},
        {"time refused after the date", "PutMtrSetup(2)", kInvalid,
         [&] { return setup->PutDateTime(MakeDate(2004, 3, 5)); }, E_MTR_METER_ERR, {{SI_DATE, u"20040305"}},
         {"E_MTR_METER_ERR\tPutMtrSetup(SI_TIME) Class: 5, ID: 104",
          "E_MTR_METER_ERR\tCMeterSetup::PutDateTime: written before the failure: PutMtrSetup(SI_DATE)"}},
        {"beeper fails after a lacking format", "PutMtrSetup(18)", {3, 9}, options, E_MTR_METER_ERR,
         {{SI_DATEFORMAT, u"1"}, {SI_DECIMALFORMAT, u"2"}, {SI_METERBACKLIGHT, u"1"}},
         {"E_MTR_METER_ERR\tPutMtrSetup(SI_BEEPER) Class: 3, ID: 9",
          "E_MTR_METER_ERR\tCMeterSetup::PutMeterOptions: written before the failure: PutMtrSetup(SI_DATEFORMAT), "
          "PutMtrSetup(SI_DECIMALFORMAT), PutMtrSetup(SI_METERBACKLIGHT)"}},
        {"first option refused", "PutMtrSetup(8)", kRefused, options, S_MTR_OUT_OF_RANGE, {},
         {"0xFCA000C\tPutMtrSetup(SI_DATEFORMAT)"}},
    };
    Online();
    for (const Case& c : cases) {
        // Item 9 is the time format, lacking throughout. It matters only to the cases that write
        // options.
        stub.failures = {{c.failing, c.failure}, {"PutMtrSetup(9)", kNotSupported}};
        stub.written.clear();
        const std::size_t logged = env.Log().size();
        EXPECT_EQ(c.call(), c.result) << c.name;
        EXPECT_EQ(stub.written, c.written) << c.name;
        const std::vector<std::string> log = env.Log();
        // Cuts off the lines of earlier cases, so that the order and number of this case's own
        // lines are compared.
        EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(logged), log.end()), c.log)
            << c.name;
        // A refused or failed write costs neither the connection nor the idle state.
        EXPECT_EQ(MeterStateWord(), METER_ONLINE | METER_IDLE) << c.name;
    }
}

// For options the log names the inner setter of the failing item, here SetInsulinInc, and for
// PutEvents the method itself.
TEST_F(CMeterSetupWriteTest, ExceptionsNameTheMethodOrSetter)
{
    Online();
    const std::string driver = "  Meter driver: " + stub.driverName;
    stub.faults["PutMtrSetup(21)"] = E_FAIL;
    _S_METER_OPTIONS o = Options();
    EXPECT_EQ(setup->PutMeterOptions(&o), E_MTR_VELCOM_EXCEPTION);
    // The log is empty until this call, so its first line is the exception, whatever is logged
    // after it.
    EXPECT_EQ(env.Log().front(), "E_MTR_VELCOM_EXCEPTION\tCMeterSetup::SetInsulinInc: Caught unhandled exception "
                                 "from VELCOM PutMtrSetup(SI_INSULININCREMENT)." + driver);
    // Replacing the map lets item 21 work again. That PutEvents gets through to the host shows
    // that the E_FAIL exception before it left the meter online.
    stub.faults = {{"PutMtrSetup(26)", RPC_E_SERVERFAULT}};
    _S_EVENT_TEXTS event{EVNT_NONE, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(setup->PutEvents(&event, 1), E_MTR_VELCOM_EXCEPTION);
    EXPECT_EQ(env.Log().back(), "E_MTR_VELCOM_EXCEPTION\tCMeterSetup::PutEvents: Caught unhandled exception "
                                "from VELCOM PutMtrSetup(SI_TEXTEVENTS)." + driver);
    EXPECT_EQ(MeterStateWord(), METER_OFFLINE | METER_IDLE);
    // After the server fault the object refuses further writes as offline until it is connected
    // again.
    EXPECT_EQ(setup->PutPumpStatus(1), E_MTR_METER_OFFLINE);
}

} // namespace
} // namespace velmeter::testsupport
