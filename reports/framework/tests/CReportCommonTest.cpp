// The report model over stand-in stores: values in the display units, the
// target, insulin abbreviations, failures passed on (and a delivered array
// freed), long histories, days in a range, the statistics font.
#include "FakeReportStores.h"
#include "ModelCalls.h"
#include "ReportLocaleEnvironment.h"

#include "VelReport/CReportCommon.h"
#include "VelUtilities/COrvScheme.h"
#include "platform/com/ComError.h"
#include "platform/sys/OleDate.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace reporttest;
using platform::com::ComError;
using platform::com::ComPtr;
using platform::sys::MakeDate;

namespace {

// A record in standard units, mg/dL and grams. Apart from the fixed time and the in-range mark its
// other fields are zero.
mp::_S_REPORT_DATA Reading(double bgMgdl, double carbGrams)
{
    mp::_S_REPORT_DATA r{};
    r.dtDateTime = MakeDate(2026, 3, 1, 8);
    r.dValue = bgMgdl;
    r.eMeterRange = MTRANGE_IN_RANGE;
    r.dCarb = carbGrams;
    return r;
}

// Gives each test an initialised model over a fake patient. The member `patient` is a plain
// pointer for arranging the fake after the model has received it; it owns nothing, so the object
// has to be kept alive by the model's reference.
class ModelOverFakes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before Initialize, which creates the store objects.
        UseFakeStores();
        model.Initialize();
        model.PutMetaPatient(FakePatient::Make(&patient));
    }

    std::vector<mp::_S_REPORT_DATA> Read(bool report) { return ReadRecords(model, report); }

    CReportCommon model;
    FakePatient* patient = nullptr;
};

// bgIn and carbIn are the stored values in standard units; bgOut and carbOut are what the model
// must deliver for the display units `bg` and `carb`. `report` chooses between the report data and
// the logbook data, which treat carbohydrates differently.
struct UnitCase {
    const char* name;
    _E_UNIT_OF_MEAS bg;
    _E_UNIT_OF_MEAS carb;
    int bgDecimals;
    bool report;
    double bgIn, carbIn;
    double bgOut, carbOut;
};

void PrintTo(const UnitCase& c, std::ostream* os) { *os << c.name; }

// 100 mg/dL are 100 / 18 = 5.556, which gives 5.6 with one decimal and 5.56 with two; 250 mg/dL
// give 13.9. A bread unit counts 12 grams, so 10 grams become 10 / 12 in a report and stay 10 in
// the logbook.
const UnitCase c_unitCases[] = {
    // mmol/L values carry exactly their display precision
    {"MmolReport", UNIT_MMOL, UNIT_CARB_GRAM, 1, true, 100, 30, 5.6, 30},
    {"MmolTwoDecimals", UNIT_MMOL, UNIT_CARB_GRAM, 2, true, 100, 30, 5.56, 30},
    {"MmolLogbook", UNIT_MMOL, UNIT_CARB_GRAM, 1, false, 250, 30, 13.9, 30},
    // carbohydrates converted, unrounded, in report data only
    {"BreadUnitsReport", UNIT_MMOL, UNIT_CARB_BE, 1, true, 100, 10, 5.6, 10.0 / 12},
    {"BreadUnitsLogbook", UNIT_MMOL, UNIT_CARB_BE, 1, false, 100, 10, 5.6, 10},
    // equal units: values as stored, not rounded
    {"MgdlReport", UNIT_MGDL, UNIT_CARB_BE, 1, true, 123.4, 24, 123.4, 2},
    {"MgdlLogbook", UNIT_MGDL, UNIT_CARB_GRAM, 1, false, 123.4, 24, 123.4, 24},
};

class ModelUnits : public ModelOverFakes, public ::testing::WithParamInterface<UnitCase> {};

TEST_P(ModelUnits, ValuesComeInTheDisplayUnits)
{
    const UnitCase& c = GetParam();
    Settings().bgDisplay = c.bg;
    Settings().carbDisplay = c.carb;
    Settings().bgDecimals = c.bgDecimals;
    // Two equal rows, so that a conversion which stops after the first record is noticed.
    patient->records = {Reading(c.bgIn, c.carbIn), Reading(c.bgIn, c.carbIn)};
    const auto records = Read(c.report);
    ASSERT_EQ(records.size(), 2u);
    for (const auto& r : records) {
        EXPECT_EQ(r.dValue, c.bgOut); // exactly: the display text read back
        // Carbohydrates are the unrounded result of a division, so the comparison allows for the
        // last binary digits.
        EXPECT_DOUBLE_EQ(r.dCarb, c.carbOut);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ModelUnits, ::testing::ValuesIn(c_unitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The C run time switched to a comma locale changes no value read back.
TEST_F(ModelOverFakes, CommaProcessLocaleChangesNoValue)
{
    // A null locale just asks for the current name. It is copied into a string because a later
    // setlocale may overwrite the returned text.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // Systems list the same locale under either spelling, so both are tried before the test is
    // skipped.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
        GTEST_SKIP() << "no German locale installed";
    Settings().bgDisplay = UNIT_MMOL;
    patient->records = {Reading(100, 30)};
    patient->target = {PARAM_BG, 180, 70, 50};
    const auto records = Read(true);
    mp::_S_TARGET_INFO target{PARAM_BG, 0, 0, 0};
    model.GetTarget(target);
    // Restored ahead of the first assertion: a failing ASSERT returns from the test and would
    // leave the comma locale set for the tests after it.
    std::setlocale(LC_ALL, previous.c_str());
    ASSERT_EQ(records.size(), 1u);
    // A reading that followed the process locale would stop at the point of "5.6" and give 5.
    EXPECT_EQ(records[0].dValue, 5.6);
    EXPECT_EQ(target.dHighLevel, 10.0);
    EXPECT_EQ(target.dLowLevel, 3.9);
}

// With no rows there is nothing to convert, and the call counter shows that the store is not asked
// for any display text.
TEST_F(ModelOverFakes, NoRecordsConvertNothing)
{
    Settings().bgDisplay = UNIT_MMOL;
    EXPECT_TRUE(Read(true).empty());
    EXPECT_EQ(Settings().csvCalls, 0);
}

// 40000 rows are more than a signed 16-bit count can hold (32767). The last row differs from the
// rest, 90 mg/dL giving 5.0 where 180 gives 10.0, so the end of the array is seen to be converted
// as well.
TEST_F(ModelOverFakes, EveryRowOfALongHistoryIsDelivered)
{
    Settings().bgDisplay = UNIT_MMOL;
    patient->records.assign(40000, Reading(180, 12));
    patient->records.back().dValue = 90;
    const auto records = Read(true);
    ASSERT_EQ(records.size(), 40000u);
    EXPECT_EQ(records.front().dValue, 10.0);
    EXPECT_EQ(records.back().dValue, 5.0);
}

// `stored` is the patient's target in mg/dL, while high, low and hypo are the levels expected in
// the display unit `bg`.
struct TargetCase {
    const char* name;
    _E_UNIT_OF_MEAS bg;
    mp::_S_TARGET_INFO stored;
    double high, low, hypo;
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

// In mmol/L 70 / 18 = 3.89 gives 3.9 and 50 / 18 = 2.78 gives 2.8. In mg/dL the levels lose their
// decimals, 180.4 giving 180 and 69.6 giving 70, whereas a reading of 123.4 in the same unit stays
// as stored.
const TargetCase c_targetCases[] = {
    // converted, then rounded as displayed (converted values are not standard any more)
    {"Mmol", UNIT_MMOL, {PARAM_BG, 180, 70, 50}, 10.0, 3.9, 2.8},
    // equal units: still rounded through the display text
    {"Mgdl", UNIT_MGDL, {PARAM_BG, 180.4, 69.6, 50.2}, 180, 70, 50},
};

class ModelTarget : public ModelOverFakes, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(ModelTarget, LevelsInTheDisplayUnitRounded)
{
    Settings().bgDisplay = GetParam().bg;
    patient->target = GetParam().stored;
    mp::_S_TARGET_INFO target{PARAM_BG, 0, 0, 0};
    model.GetTarget(target);
    EXPECT_EQ(target.dHighLevel, GetParam().high);
    EXPECT_EQ(target.dLowLevel, GetParam().low);
    EXPECT_EQ(target.dHypoLevel, GetParam().hypo);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModelTarget, ::testing::ValuesIn(c_targetCases),
                         [](const auto& info) { return std::string(info.param.name); });

// patientList keeps the order in which the patient's insulins are delivered, and this order
// decides between two entries for the same insulin.
struct InsulinCase {
    const char* name;
    std::vector<std::pair<_E_INSULIN, std::string>> patientList;
    _E_INSULIN asked;
    const char* expected;
};

void PrintTo(const InsulinCase& c, std::ostream* os) { *os << c.name; }

// The last entry of the patient that has a text wins, so N-1, R-1, N-2 give N-2 for NPH. Without
// such an entry the system's abbreviation is used, and an insulin known to neither gives an empty
// text.
const InsulinCase c_insulinCases[] = {
    {"LaterOfTwoPatientEntries", {{INSULIN_NPH, "N-1"}, {INSULIN_REGULAR, "R-1"}, {INSULIN_NPH, "N-2"}},
     INSULIN_NPH, "N-2"},
    {"EmptyEntryOverridesNothing", {{INSULIN_NPH, "N-1"}, {INSULIN_NPH, ""}}, INSULIN_NPH, "N-1"},
    {"SystemWhenThePatientHasNone", {{INSULIN_NPH, ""}}, INSULIN_NPH, "N"},
    {"SystemForAnotherInsulin", {{INSULIN_NPH, "N-1"}}, INSULIN_REGULAR, "R"},
    {"EmptyWhenNeitherKnowsIt", {}, INSULIN_LANTUS, ""},
};

class ModelInsulin : public ModelOverFakes, public ::testing::WithParamInterface<InsulinCase> {};

TEST_P(ModelInsulin, AbbreviationFromPatientThenSystem)
{
    patient->insulins = GetParam().patientList;
    EXPECT_EQ(model.GetInsulinAbbrev(GetParam().asked), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModelInsulin, ::testing::ValuesIn(c_insulinCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A call that fails: the model throws the store's HRESULT, and an array the
// store had already delivered is freed and not handed on.
struct FailureCase {
    const char* name;
    const char* failing; // stand-in method made to fail
    HRESULT code;
    bool delivered;      // the store had delivered the array
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// GetReportData fails before there is an array. The other four fail while the records already read
// are being converted, so in those cases an array has been delivered.
const FailureCase c_failureCases[] = {
    {"StoreRead", "GetReportData", static_cast<HRESULT>(0x8FEA0010), false},
    {"DisplayUnit", "GetDisplayUnit", E_FAIL, true},
    {"StandardUnit", "GetStandardUnit", E_UNEXPECTED, true},
    {"Conversion", "FromStandard", E_INVALIDARG, true},
    {"DisplayText", "GetCSVMeasDisplayText", E_OUTOFMEMORY, true},
};

class ModelFailure : public ModelOverFakes, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ModelFailure, ErrorPassesOnAndTheArrayIsFreed)
{
    // The display unit has to differ from the standard one: readings in equal units are left as
    // stored, so the failures of the conversion and of the display text would not come up.
    Settings().bgDisplay = UNIT_MMOL;
    patient->records = {Reading(100, 10), Reading(200, 20)};
    Settings().failing[GetParam().failing] = GetParam().code;
    mp::_S_REPORT_DATA* records = nullptr;
    // Starts at a value that is no valid count, so that the 0 checked below must have been written
    // by the model.
    std::int32_t count = -1;
    DATE start = 0, end = 0;
    try {
        model.GetReportData(DATERANGE_ALL, &start, &end, &records, &count);
        ADD_FAILURE() << "no error";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Code(), GetParam().code);
    }
    // A caller that finds a null pointer after the error has nothing to free. lastArray tells
    // whether the fake had made an array at all, so a null pointer here can be told from one that
    // was never filled.
    EXPECT_EQ(records, nullptr);
    EXPECT_EQ(patient->lastArray != nullptr, GetParam().delivered);
    if (GetParam().delivered) {
        // Asked for just where an array was delivered; if the read itself fails, this test leaves
        // the count open.
        EXPECT_EQ(count, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ModelFailure, ::testing::ValuesIn(c_failureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each patient-side question, made of the model.
const std::pair<const char*, std::function<void(CReportCommon&)>> c_patientCalls[] = {
    {"GetLogbookData",
     [](CReportCommon& m) {
         mp::_S_REPORT_DATA* r = nullptr;
         std::int32_t n = 0;
         m.GetLogbookData(DATERANGE_ALL, nullptr, nullptr, &r, &n);
         // Runs after a successful call, when the array belongs to the caller. If the call throws,
         // this line is skipped and the model has handed out no array.
         CoTaskMemFree(r);
     }},
    {"GetReportData",
     [](CReportCommon& m) {
         mp::_S_REPORT_DATA* r = nullptr;
         std::int32_t n = 0;
         m.GetReportData(DATERANGE_ALL, nullptr, nullptr, &r, &n);
         CoTaskMemFree(r);
     }},
    {"GetTarget",
     [](CReportCommon& m) {
         mp::_S_TARGET_INFO t{PARAM_BG, 0, 0, 0};
         m.GetTarget(t);
     }},
    {"GetWorkdays",
     [](CReportCommon& m) {
         mp::_S_WORKDAYS w{};
         m.GetWorkdays(w);
     }},
    {"GetTimeBlocks",
     [](CReportCommon& m) {
         mp::_S_TIME_BLOCK* b = nullptr;
         std::int16_t n = 0;
         m.GetTimeBlockData(&b, &n);
         CoTaskMemFree(b);
     }},
    {"GetInsulinsInfo", [](CReportCommon& m) { m.GetInsulinAbbrev(INSULIN_NPH); }},
};

// A model without a patient and one whose patient lacks the needed interface must fail alike, with
// E_POINTER and not with the result of the failed query.
TEST_F(ModelOverFakes, PatientCallsWithoutAPatientOrItsInterfaceAreEPointer)
{
    CReportCommon withoutPatient;
    withoutPatient.Initialize();
    CReportCommon withSystemObjectAsPatient;
    withSystemObjectAsPatient.Initialize();
    // The system-data object is a live COM object but no patient, so PutMetaPatient accepts it and
    // the error comes with the later calls.
    withSystemObjectAsPatient.PutMetaPatient(withSystemObjectAsPatient.GetOrvDataInterface());
    for (const auto& [name, call] : c_patientCalls) {
        EXPECT_EQ(Thrown([&] { call(withoutPatient); }), E_POINTER) << name;
        EXPECT_EQ(Thrown([&] { call(withSystemObjectAsPatient); }), E_POINTER) << name;
    }
}

TEST_F(ModelOverFakes, FailingPatientCallsPassTheirResultOn)
{
    const HRESULT code = static_cast<HRESULT>(0xCFCF0002);
    // The name of an entry is also the fake method that is made to fail, so it has to be the
    // store's name where the model's differs: GetTimeBlocks stands behind GetTimeBlockData, and
    // GetInsulinsInfo behind GetInsulinAbbrev.
    for (const auto& [name, call] : c_patientCalls) {
        Settings().failing = {{name, code}};
        EXPECT_EQ(Thrown([&] { call(model); }), code) << name;
    }
}

TEST_F(ModelOverFakes, PassesTheStoreThroughForBlocksAndWorkdays)
{
    // Start times are fractions of a day, so 0.25 is 06:00 and 0.0 is midnight.
    patient->blocks = {{TMBLK_BEFORE_BFAST, 0.25}, {TMBLK_NIGHT, 0.0}};
    mp::_S_TIME_BLOCK* blocks = nullptr;
    std::int16_t count = 0;
    model.GetTimeBlockData(&blocks, &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(blocks[0].eTimeBlk, TMBLK_BEFORE_BFAST);
    EXPECT_EQ(blocks[1].dtStartTime, 0.0);
    // The block array is task memory that passes to the caller, who has to free it.
    CoTaskMemFree(blocks);

    mp::_S_WORKDAYS workdays{};
    model.GetWorkdays(workdays);
    EXPECT_EQ(workdays.bMonday, 1);
    EXPECT_EQ(workdays.bSunday, 0);
}

TEST(CReportCommonObjects, InitializeFailuresLeaveNoObject)
{
    UseFakeStores();
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"creation", [] { Settings().create = static_cast<HRESULT>(0x80040154); }},
        {"no ILocale", [] { Settings().withoutLocale = true; }},
        {"SetLocale", [] { Settings().failing = {{"SetLocale", E_INVALIDARG}}; }},
    };
    // Listed in the order of `cases`, as the loop index ties the two together. An object without
    // ILocale is reported as E_POINTER.
    const HRESULT expected[] = {static_cast<HRESULT>(0x80040154), E_POINTER, E_INVALIDARG};
    for (int i = 0; i < 3; ++i) {
        // Each case changes settings shared by the fakes, so they are set up afresh; otherwise the
        // failure of one case would reach into the next.
        UseFakeStores();
        CReportCommon model;
        cases[i].second();
        EXPECT_EQ(Thrown([&] { model.Initialize(); }), expected[i]) << cases[i].first;
        EXPECT_EQ(model.GetOrvMeasInterface(), nullptr) << cases[i].first;
        // For the object without ILocale just the measurement interface is checked; the test
        // leaves the data interface open there.
        if (i != 1) {
            EXPECT_EQ(model.GetOrvDataInterface(), nullptr) << cases[i].first;
        }
    }
}

// Follows a model from its unnamed state through naming, copying and clearing. The name is copied
// per model while the store objects are shared, so renaming one model leaves its copies alone, but
// both work on the same COM objects.
TEST(CReportCommonObjects, NameTitleAndCopies)
{
    UseFakeStores();
    CReportCommon model;
    // An unset name is a null pointer and an unset title has no value, so a caller has to test
    // both before use.
    EXPECT_EQ(model.GetName(), nullptr);
    EXPECT_FALSE(model.GetTitle().has_value());
    EXPECT_EQ(model.GetTitleAdornments(), "");
    model.Initialize();
    model.PutName("Trend");
    const char* stored = model.GetName();
    EXPECT_EQ(model.GetName(), stored); // the stored text itself
    EXPECT_EQ(model.GetTitle(), "Trend");

    CReportCommon copy(model);
    EXPECT_NE(copy.GetName(), stored); // a copy of its own
    EXPECT_STREQ(copy.GetName(), "Trend");
    EXPECT_EQ(copy.GetOrvDataInterface(), model.GetOrvDataInterface());
    EXPECT_EQ(copy.GetOrvMeasInterface(), model.GetOrvMeasInterface());
    // Clearing the original's name would reach the copy if the two shared a buffer.
    model.PutName(nullptr);
    EXPECT_STREQ(copy.GetName(), "Trend");
    // An assignment that released its own name before copying would lose the text here.
    copy = copy;
    EXPECT_STREQ(copy.GetName(), "Trend");
}

// A range value holds a base range and may add weekday or workday bits. For the custom range
// GetDaysInRange goes by the dates alone, hence the repeated 15, while GetDaysInRangeEx applies
// the bits: the same two weeks hold 10 workdays, 4 other days or 2 Mondays.
struct DaysCase {
    const char* name;
    _E_DATE_RANGE range;
    DATE start, end;
    int days;   // GetDaysInRange
    int daysEx; // GetDaysInRangeEx with Monday to Friday workdays
};

// GetDaysInRange counts calendar days with both ends included, so 1 March 10:00 to 3 March 08:00
// gives 3. GetDaysInRangeEx counts elapsed days, a part counting as one: that range is 1.92 days
// and gives 2, one hour gives 1 and equal ends give 0. The plain past 24 and 48 hours give 1 and 2
// in GetDaysInRange whatever the dates are; with a weekday bit added the dates count again.
const DaysCase c_daysCases[] = {
    {"Past24Hours", DATERANGE_PAST_24_HR, MakeDate(2026, 3, 1), MakeDate(2026, 3, 9), 1, 8},
    {"Past48Hours", DATERANGE_PAST_48_HR, MakeDate(2026, 3, 1, 10), MakeDate(2026, 3, 1, 11), 2, 1},
    {"CustomPartDays", DATERANGE_RANGE, MakeDate(2026, 3, 1, 10), MakeDate(2026, 3, 3, 8), 3, 2},
    // 2 March 2026 is a Monday: 14 whole days hold two of every weekday
    {"FourteenDays", DATERANGE_RANGE, MakeDate(2026, 3, 2), MakeDate(2026, 3, 16), 15, 14},
    {"Workdays", static_cast<_E_DATE_RANGE>(DATERANGE_RANGE | DATERANGE_WORKDAYS), MakeDate(2026, 3, 2),
     MakeDate(2026, 3, 16), 15, 10},
    {"NonWorkdays", static_cast<_E_DATE_RANGE>(DATERANGE_RANGE | DATERANGE_NONWORKDAYS), MakeDate(2026, 3, 2),
     MakeDate(2026, 3, 16), 15, 4},
    {"Monday", static_cast<_E_DATE_RANGE>(DATERANGE_RANGE | DATERANGE_MONDAY), MakeDate(2026, 3, 2),
     MakeDate(2026, 3, 16), 15, 2},
    {"OneWeekdayBeforeWorkdayBits",
     static_cast<_E_DATE_RANGE>(DATERANGE_RANGE | DATERANGE_MONDAY | DATERANGE_NONWORKDAYS), MakeDate(2026, 3, 2),
     MakeDate(2026, 3, 16), 15, 2},
    {"TwoWeekdaysGiveTheBase",
     static_cast<_E_DATE_RANGE>(DATERANGE_RANGE | DATERANGE_MONDAY | DATERANGE_TUESDAY | DATERANGE_WORKDAYS),
     MakeDate(2026, 3, 2), MakeDate(2026, 3, 16), 15, 10},
    {"Past24HoursMasked", static_cast<_E_DATE_RANGE>(DATERANGE_PAST_24_HR | DATERANGE_SUNDAY),
     MakeDate(2026, 3, 1), MakeDate(2026, 3, 2), 2, 1},
    {"EmptyRange", DATERANGE_RANGE, MakeDate(2026, 3, 2), MakeDate(2026, 3, 2), 1, 0},
};

// One weekday bit goes before the workday bits, so Monday with the non-workday bit gives the 2
// Mondays. Two weekday bits are set aside and the workday bit decides, which gives 10.
TEST(CReportCommonDays, AsTheRangeCountsThem)
{
    // The model is not initialised and has no patient, as the counts follow from the arguments
    // alone.
    const CReportCommon model;
    // The fields run from Sunday to Saturday.
    const mp::_S_WORKDAYS mondayToFriday{0, 1, 1, 1, 1, 1, 0};
    for (const DaysCase& c : c_daysCases) {
        EXPECT_EQ(model.GetDaysInRange(c.range, c.start, c.end), c.days) << c.name;
        EXPECT_EQ(model.GetDaysInRangeEx(c.range, c.start, c.end, mondayToFriday), c.daysEx) << c.name;
    }
}

TEST(CReportCommonFont, StatisticsFontFromTheScheme)
{
    std::uint8_t charSet = 0;
    double points = 0;
    char face[64] = {};
    COrvScheme::GetFontInf(charSet, points, face, sizeof face, COrvScheme::FNT_STATISTICS);
    // Without a face name from the scheme the comparison with the font's name below would prove
    // nothing.
    ASSERT_NE(face[0], '\0');

    // The font comes without Initialize, so it needs none of the store objects.
    CReportCommon model;
    const ComPtr<IFontDisp> font = model.GetStatsFont();
    ASSERT_TRUE(font);
    // IFontDisp gives its properties through dispatch calls, so the font is asked for IFont, which
    // has typed getters.
    ComPtr<IFont> described;
    ASSERT_EQ(font.As(described), S_OK);
    platform::com::Bstr name;
    CY size{};
    SHORT weight = 0, set = 0;
    // These start as TRUE because the results of their getters are not checked: a getter that
    // wrote nothing would then fail the last expectation.
    BOOL italic = TRUE, underline = TRUE, strike = TRUE;
    ASSERT_EQ(described->get_Name(name.GetAddress()), S_OK);
    ASSERT_EQ(described->get_Size(&size), S_OK);
    ASSERT_EQ(described->get_Weight(&weight), S_OK);
    ASSERT_EQ(described->get_Charset(&set), S_OK);
    described->get_Italic(&italic);
    described->get_Underline(&underline);
    described->get_Strikethrough(&strike);
    EXPECT_EQ(name.ToUtf8(), face);
    // CY counts in ten-thousandths, so a size of 9.75 points is held as 97500.
    EXPECT_EQ(size.int64, std::llround(points * 10000));
    // 400 is the normal weight, neither light nor bold.
    EXPECT_EQ(weight, 400);
    EXPECT_EQ(set, charSet);
    EXPECT_FALSE(italic || underline || strike);
}

} // namespace
