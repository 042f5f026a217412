// The system data object through its interfaces: names of time blocks,
// events and insulins from the satellite bundle, date ranges from the clock,
// pointer checks, and the areas served later.
#include "OrviaServerFixture.h"

#include "platform/com/Bstr.h"
#include "platform/sys/Clock.h"

using namespace VELORVIADATALib;
using platform::com::Bstr;
using platform::com::ComPtr;

namespace {

// Each test gets a new system data object without a locale. Tests that read names call SetEnglish
// first; the others depend on none being set.
class CoOrviaDataTest : public OrviaData::testing::OrviaServerFixture {
protected:
    void SetUp() override
    {
        OrviaServerFixture::SetUp();
        data = Create<ILocale>(CLSID_CoOrviaData);
        ASSERT_TRUE(data);
    }
    void SetEnglish() { ASSERT_EQ(data->SetLocale(1033), S_OK); }
    template <class I>
    ComPtr<I> As()
    {
        return data.As<I>();
    }

    // The only lasting reference to the object. Interfaces obtained through As are temporary in
    // most tests, so clearing this member lets the object go.
    ComPtr<ILocale> data;
};

// A new object answers no names until it is given a locale, also after an
// object that spoke English went: the last object takes the language with
// it, though the bundle stays loaded.
class NamesNeedALocale : public CoOrviaDataTest, public ::testing::WithParamInterface<bool> {};

// Runs once on a first object and once after an English one has been released. Both runs must give
// the same refusals, so neither the locale nor the names of the earlier object may remain visible.
TEST_P(NamesNeedALocale, UntilTheObjectIsGivenOne)
{
    Bstr name, abbr;
    if (GetParam()) {
        SetEnglish();
        ASSERT_EQ(As<ITimeBlocks>()->GetTimeBlockName(TMBLK_NIGHT, name.GetAddress(), abbr.GetAddress()), S_OK);
        // The old object has to go before the new one is created. Assigning the result of Create
        // directly would keep the old one alive until the new one existed, and there would never
        // be a moment without any object.
        data = nullptr;
        data = Create<ILocale>(CLSID_CoOrviaData);
    }
    EXPECT_EQ(As<ITimeBlocks>()->GetTimeBlockName(TMBLK_NIGHT, name.GetAddress(), abbr.GetAddress()),
              E_ODT_LOCALE_NOT_SET);
    EXPECT_EQ(As<IEvents>()->GetEventName(EVNT_SNACK, name.GetAddress()), E_ODT_LOCALE_NOT_SET);
    _S_INSULIN* insulins = nullptr;
    // Starts at -1, so the 0 checked below must have been written by the failing call. A caller
    // that ignores the result then loops over nothing and has no array to free.
    std::int16_t count = -1;
    EXPECT_EQ(As<IInsulins>()->GetAllInsulins(&insulins, &count), E_ODT_LOCALE_NOT_SET);
    EXPECT_EQ(insulins, nullptr);
    EXPECT_EQ(count, 0);
    count = -1;
    EXPECT_EQ(As<IInsulins>()->GetTesseraMeterSpecificInsulins(&insulins, &count), E_ODT_LOCALE_NOT_SET);
    EXPECT_EQ(insulins, nullptr);
    EXPECT_EQ(count, 0);
    _S_EVENT* events = nullptr;
    count = -1;
    EXPECT_EQ(As<IEvents>()->GetAllEvents(&events, &count), E_ODT_LOCALE_NOT_SET);
    EXPECT_EQ(events, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(As<IInsulins>()->GetInsulinName(INSULIN_NPH, name.GetAddress(), abbr.GetAddress()), E_ODT_LOCALE_NOT_SET);
    // In the second run both strings held the texts for the night block before, so null here shows
    // that a refused call clears its outputs.
    EXPECT_EQ(name.Get(), nullptr);
    EXPECT_EQ(abbr.Get(), nullptr);
    // Conversions of old values need no texts.
    _E_INSULIN old = static_cast<_E_INSULIN>(-3);
    // The old value -3 is mapped to the third unknown insulin by number alone, which is why this
    // works where the name calls are refused.
    EXPECT_EQ(As<IInsulins>()->ConvertOldInsulin(&old), S_OK);
    EXPECT_EQ(old, INSULIN_UNK_THREE);
}

// Bool() supplies false and true, giving the tests TheFirst and AfterAnEnglishOneWent.
INSTANTIATE_TEST_SUITE_P(Objects, NamesNeedALocale, ::testing::Bool(), [](const auto& info) {
    return info.param ? std::string("AfterAnEnglishOneWent") : std::string("TheFirst");
});

TEST_F(CoOrviaDataTest, TimeBlockNames)
{
    SetEnglish();
    Bstr name, abbr;
    ASSERT_EQ(As<ITimeBlocks>()->GetTimeBlockName(TMBLK_NIGHT, name.GetAddress(), abbr.GetAddress()), S_OK);
    EXPECT_EQ(name.ToUtf8(), "Night");
    EXPECT_EQ(abbr.ToUtf8(), "NT");
    // TMBLK_NONE is a value of the enumeration but has no name. The outputs still hold "Night" and
    // "NT" at this point and must come back null.
    EXPECT_EQ(As<ITimeBlocks>()->GetTimeBlockName(TMBLK_NONE, name.GetAddress(), abbr.GetAddress()), E_ODT_INVALID_ARG);
    EXPECT_EQ(name.Get(), nullptr);
    EXPECT_EQ(abbr.Get(), nullptr);
}

TEST_F(CoOrviaDataTest, EventNames)
{
    SetEnglish();
    // The call allocates the array and one BSTR for each event, and the caller owns them all. The
    // checks on single entries must come before the loop below, which frees the strings.
    _S_EVENT* events = nullptr;
    std::int16_t count = 0;
    ASSERT_EQ(As<IEvents>()->GetAllEvents(&events, &count), S_OK);
    ASSERT_EQ(count, 43);
    EXPECT_EQ(events[0].eEvent, EVNT_NONE);
    EXPECT_EQ(events[40].eEvent, EVNT_L2_CONTROL);
    EXPECT_EQ(events[41].eEvent, EVNT_L3_CONTROL);
    EXPECT_EQ(events[42].eEvent, EVNT_NEW_PUMP_TUBING);
    EXPECT_EQ(platform::com::BstrToUtf8(events[40].pszEventName), "Level 2 Control");
    for (std::int16_t i = 0; i < count; ++i) {
        EXPECT_GE(events[i].eEvent, 0);
        SysFreeString(events[i].pszEventName);
    }
    CoTaskMemFree(events);

    Bstr name;
    // 7 is a gap in the numbering and is unknown, while the placeholder event EVNT_UNK_TWENTY
    // counts as known and has a text.
    EXPECT_EQ(As<IEvents>()->GetEventName(static_cast<_E_EVENT>(7), name.GetAddress()), E_ODT_UNKNOWN_EVENT);
    EXPECT_EQ(As<IEvents>()->GetEventName(EVNT_UNK_TWENTY, name.GetAddress()), S_OK);
    EXPECT_FALSE(name.Empty());
}

// An old negative value and the insulin that replaced it must show the same name and abbreviation,
// so records stored with either number look alike to the user.
TEST_F(CoOrviaDataTest, InsulinNames)
{
    SetEnglish();
    Bstr oldName, oldAbbr, name, abbr;
    ASSERT_EQ(As<IInsulins>()->GetInsulinName(static_cast<_E_INSULIN>(-2), oldName.GetAddress(), oldAbbr.GetAddress()),
              S_OK);
    ASSERT_EQ(As<IInsulins>()->GetInsulinName(INSULIN_UNK_TWO, name.GetAddress(), abbr.GetAddress()), S_OK);
    EXPECT_EQ(oldName.ToUtf8(), "Unknown Insulin 2");
    EXPECT_EQ(oldName, name);
    EXPECT_EQ(oldAbbr, abbr);
    // INSULIN_TOTAL_INS is part of the enumeration but is not an insulin with a name, so it is
    // refused.
    EXPECT_EQ(As<IInsulins>()->GetInsulinName(INSULIN_TOTAL_INS, name.GetAddress(), abbr.GetAddress()),
              E_ODT_INVALID_ARG);

    _S_INSULIN* insulins = nullptr;
    std::int16_t count = 0;
    ASSERT_EQ(As<IInsulins>()->GetTesseraMeterSpecificInsulins(&insulins, &count), S_OK);
    ASSERT_EQ(count, 16);
    EXPECT_EQ(insulins[14].eInsulin, INSULIN_HUMALOG);
    EXPECT_EQ(insulins[15].eInsulin, INSULIN_OTHER);
    // Every entry owns two strings, and both must be freed before the array that points to them.
    for (std::int16_t i = 0; i < count; ++i) {
        SysFreeString(insulins[i].pszInsName);
        SysFreeString(insulins[i].pszInsAbbr);
    }
    CoTaskMemFree(insulins);
    EXPECT_EQ(As<IInsulins>()->IsTesseraSupportedInsulin(INSULIN_LANTUS), S_FALSE);
    EXPECT_EQ(As<IInsulins>()->IsTesseraSupportedInsulin(INSULIN_NPH), S_OK);
}

TEST_F(CoOrviaDataTest, DateRangesFromTheClock)
{
    // Fixes the current time at 10 March 2024, 14:25:37, so the ranges do not depend on the day
    // the test runs. The third field is the day of the week, where 0 stands for Sunday, which that
    // date was.
    platform::sys::ScopedClock clock(SYSTEMTIME{2024, 3, 0, 10, 14, 25, 37, 0});
    auto ranges = As<IDateTimeRange>();
    DATE start = 0, end = 0, plainStart = 0, plainEnd = 0;
    ASSERT_EQ(ranges->GetDateTimeForRange(DATERANGE_PAST_7_DAYS, &plainStart, &plainEnd), S_OK);
    ASSERT_EQ(
        ranges->GetDateTimeForRange(static_cast<_E_DATE_RANGE>(DATERANGE_PAST_7_DAYS | DATERANGE_MONDAY), &start, &end),
        S_OK);
    // The Monday flag combined with the range must not move either end.
    EXPECT_EQ(start, plainStart);
    EXPECT_EQ(end, plainEnd);
    // 2024-03-04 00:00:00 to 2024-03-10 23:59:59.
    EXPECT_DOUBLE_EQ(plainStart, 45355.0);
    // A DATE counts days from 30 December 1899, with the time as a fraction. 45362 is midnight at
    // the start of 11 March, and one second less is the end of the 10th. The range therefore
    // covers seven calendar days, today included, and not seven times 24 hours back from the
    // clock.
    EXPECT_NEAR(plainEnd, 45362.0 - 1.0 / 86400, 1e-9);

    // Both start at 7 to show that a refused range sets them to zero instead of leaving old dates
    // behind. DATERANGE_ALL has no start or end to compute.
    start = end = 7;
    EXPECT_EQ(ranges->GetDateTimeForRange(DATERANGE_ALL, &start, &end), E_ODT_INVALID_ARG);
    EXPECT_EQ(start, 0.0);
    EXPECT_EQ(end, 0.0);
}

// No locale is set, so the name calls would otherwise answer E_ODT_LOCALE_NOT_SET; the pointer
// check has to come first.
TEST_F(CoOrviaDataTest, NullOutputsAreRefusedFirst)
{
    DATE date = 0;
    BSTR text = nullptr;
    std::int16_t count = 0;
    const HRESULT results[] = {
        As<IDateTimeRange>()->GetDateTimeForRange(DATERANGE_PAST_24_HR, nullptr, &date),
        As<ITimeBlocks>()->GetTimeBlockName(TMBLK_NIGHT, &text, nullptr),
        As<IEvents>()->GetAllEvents(nullptr, &count),
        As<IEvents>()->GetEventName(EVNT_NONE, nullptr),
        As<IInsulins>()->GetAllInsulins(nullptr, &count),
        As<IInsulins>()->GetTesseraMeterSpecificInsulins(nullptr, &count),
        As<IInsulins>()->GetInsulinName(INSULIN_NPH, nullptr, &text),
        As<IInsulins>()->ConvertOldInsulin(nullptr),
        As<ISysConfig>()->GetBackupDirectory(nullptr),
        As<ISysConfig>()->GetMeterSerialPort(nullptr),
        As<ISysConfig>()->ValidateMeterSerialPort(2, nullptr),
        As<ITips>()->GetAllTips(nullptr, &count),
        As<ITips>()->AddTip(nullptr),
    };
    for (std::size_t i = 0; i < std::size(results); ++i) EXPECT_EQ(results[i], E_POINTER) << "call " << i;
    // Two calls receive this string next to a null output. Neither may fill it, since a caller
    // that sees a failure would not free it.
    EXPECT_EQ(text, nullptr);
}

// An empty table is no failure: each call gives S_OK, a count of 0 and no array, so there is
// nothing to free. The count is put back to -1 before each call, so a zero left by the call before
// cannot pass for a new answer.
TEST_F(CoOrviaDataTest, PhysiciansReportsAndShortcutItemsAnswerFromTheDatabase)
{
    std::int16_t count = -1;
    _S_PHYSICIAN_INFO* physicians = nullptr;
    _S_REPORT_INFO_MINI* reports = nullptr;
    _S_MY_ORVIA_ITEM* items = nullptr;
    // A new database holds none of them.
    EXPECT_EQ(As<IPhysicians>()->GetAllPhysicians(&physicians, &count), S_OK);
    EXPECT_EQ(count, 0);
    count = -1;
    EXPECT_EQ(As<IReports>()->GetAllReportsForGroup(RPTGRP_STANDARD, &reports, &count), S_OK);
    EXPECT_EQ(count, 0);
    count = -1;
    EXPECT_EQ(As<IMyOrvia>()->GetAllItems(&items, &count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(physicians, nullptr);
    EXPECT_EQ(reports, nullptr);
    EXPECT_EQ(items, nullptr);
}

} // namespace
