// Screens' report settings in the database, with stand-in report controls:
// settings texts read from and put into controls of every kind, the standard
// reports stored at first show and applied afterwards, stored texts that
// cannot be used, personal and custom screens, and failures that change
// nothing stored.
#include "ScreenDatabaseFixture.h"

#include "app/shell/screens/ScreenSettingsText.h"
#include "platform/sys/OleDate.h"

#include <functional>
#include <numeric>

using namespace VELORVIADATALib;
using namespace shell_testing;
using platform::sys::MakeDate;

namespace {

std::string Zeros(int count)
{
    // Zeros(3) is "0\t0\t0", with no tab at the end, so pieces are joined with an explicit "\t".
    std::string text;
    for (int i = 0; i < count; ++i) text += i ? "\t0" : "0";
    return text;
}

// Settings every kind of control can hold, all different from the defaults.
ReportState Changed()
{
    ReportState s;
    s.range = VELGRIDREPORTSLib::DATERANGE_RANGE;
    s.start = MakeDate(2002, 3, 1, 14, 0, 0);
    s.end = MakeDate(2002, 3, 7, 23, 59, 59);
    s.level = 1;
    s.compare = 5;
    s.subset = 2048;
    // Three graphs of five numbers each, the last fifteen numbers of a settings text.
    s.graphs = {{{5, 1, 3, 16, 2}, {0, 0, 1, 7, 0}, {3, 1, 8, 6144, 4}}};
    return s;
}

// A date 14:00 as a floating-point sum may hold it: just below.
DATE JustBelow(DATE date) { return date - 1e-10; }

} // namespace

TEST_F(ScreenDatabaseFixture, SettingsTextsRoundTripThroughEveryKindOfControl)
{
    // A settings text has 31 numbers: the range, six for the start, six for the end, then level,
    // compare and subset, which makes 16, and 15 for the graphs. This piece is the first 13.
    const std::string changedRange = "6\t2002\t3\t1\t14\t0\t0\t2002\t3\t7\t23\t59\t59";
    const std::string graphs = "5\t1\t3\t16\t2\t0\t0\t1\t7\t0\t3\t1\t8\t6144\t4";
    const struct {
        const char* what;
        const char* clsid;
        std::string text; // what the changed control reads as
        bool kept;        // a fresh control takes the changed settings from the text
    } cases[] = {
        {"both settings interfaces", c_standardScreens[3].szClsid, changedRange + "\t1\t5\t2048\t" + graphs, true},
        {"date range settings only", c_standardScreens[5].szClsid, changedRange + "\t1\t5\t2048\t" + Zeros(15), true},
        {"levels not implemented", c_standardScreens[4].szClsid, changedRange + "\t0\t0\t0\t" + Zeros(15), true},
        {"per-graph settings only", c_kGraphsOnly, Zeros(16) + "\t" + graphs, false},
        {"no settings", c_standardScreens[0].szClsid, Zeros(31), false},
    };
    for (const auto& c : cases) {
        auto changed = CreateReport(c.clsid);
        ASSERT_TRUE(changed) << c.what;
        StandIn(changed).state = Changed();
        // Dates count in days, so the start is now about nine microseconds short of 14:00. The
        // text must still say 14 0 0; cutting off the fraction would give 13 59 59.
        StandIn(changed).state.start = JustBelow(StandIn(changed).state.start);
        const std::string text = db->GetSettings(changed.Get());
        EXPECT_EQ(text, c.text) << c.what;

        auto fresh = CreateReport(c.clsid);
        db->ApplySettings(fresh.Get(), text);
        // The graphs-only control writes real graph numbers behind sixteen zeros, yet a fresh one
        // is expected to keep its defaults: a start of all zeros is no date, and one unusable
        // field spoils the whole text.
        ReportState expected = c.kept ? Changed() : ReportState{};
        if (StandIn(fresh).kind == StandInKind::GridSettings) { // levels stay as they were
            expected.level = ReportState{}.level;
            expected.compare = ReportState{}.compare;
            expected.subset = ReportState{}.subset;
        }
        // Neither kind writes graph numbers, only fifteen zeros, so the graphs stay at their
        // defaults.
        if (StandIn(fresh).kind == StandInKind::SettingsOnly || StandIn(fresh).kind == StandInKind::GridSettings)
            expected.graphs = ReportState{}.graphs;
        EXPECT_EQ(StandIn(fresh).state, expected) << c.what;
    }
}

TEST_F(ScreenDatabaseFixture, AStandardReportIsStoredAtFirstShowAndAppliedAfterwards)
{
    CScreen trend = Standard(5);
    auto control = CreateReport(trend.szClsid);
    // Taken before the load, to show below that the first show stores the control's own settings
    // as they were.
    const std::string defaults = db->GetSettings(control.Get());
    // With no sequence and nothing stored for the class, the load stores a new report, numbers the
    // screen and names the control.
    db->LoadSettings(trend, control.Get());
    EXPECT_EQ(trend.nSequence, 1);
    EXPECT_EQ(StandIn(control).name, "Trend");
    EXPECT_EQ(StandIn(control).state, ReportState{});
    // A line of Stored() starts with group and sequence, then come the class identifier, the name
    // and the settings text.
    EXPECT_EQ(Stored(), "1/1 {C9EABE92-2CF8-11D4-B6DD-00E02922F55B}|Trend|" + defaults + "\n");

    // The view saves the user's settings when it unloads the control.
    StandIn(control).state = Changed();
    db->SaveSettings(trend, control.Get());
    const std::string saved = Stored();
    // Still a single line: saving replaces the text of the report and adds no second one.
    EXPECT_EQ(saved, "1/1 {C9EABE92-2CF8-11D4-B6DD-00E02922F55B}|Trend|" + db->GetSettings(control.Get()) + "\n");

    // The next run's screen has no sequence yet: it finds the stored report.
    CScreen nextRun = Standard(5);
    auto next = CreateReport(nextRun.szClsid);
    db->LoadSettings(nextRun, next.Get());
    EXPECT_EQ(nextRun.nSequence, 1);
    ReportState expected = Changed();
    // The trend control has no graph settings, so these were never stored and cannot come back.
    expected.graphs = ReportState{}.graphs;
    EXPECT_EQ(StandIn(next).state, expected);
    // Finding and applying a stored report must not write to the store.
    EXPECT_EQ(Stored(), saved);

    // A screen that knows its sequence reads that report.
    auto third = CreateReport(nextRun.szClsid);
    // The sequence was set by the load before, so this call takes the path by number, not by class
    // identifier.
    db->LoadSettings(nextRun, third.Get());
    EXPECT_EQ(StandIn(third).state, expected);
    EXPECT_EQ(Stored(), saved);
}

TEST_F(ScreenDatabaseFixture, UnusableStoredTextsLeaveTheControlsDefaults)
{
    std::string thirtyOne = FormatSettingsText([] {
        SettingsNumbers n{};
        std::iota(n.begin(), n.end(), 1u);
        n[1] = 2002; // a real start and end, so only the changes below spoil it
        n[7] = 2002;
        return n;
    }());
    // Most cases spoil a single field of a good text, to show that one bad field makes the whole
    // text unusable. The year 67538 is 65536 + 2002: cut to 16 bits it would pass as 2002, so the
    // range has to be checked before narrowing. Likewise 99999999999 does not fit into 32 bits.
    // The first case has 16 + 14 numbers, one too few.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"30 numbers", "6\t2002\t3\t1\t14\t0\t0\t2002\t3\t7\t23\t59\t59\t1\t5\t2048\t" + Zeros(14)},
        {"31 zeros, as a control without settings stores", Zeros(31)},
        {"start month 0", "6\t2002\t0\t1\t14\t0\t0\t2002\t3\t7\t23\t59\t59\t1\t5\t2048\t" + Zeros(15)},
        {"end day 32", "6\t2002\t3\t1\t14\t0\t0\t2002\t3\t32\t23\t59\t59\t1\t5\t2048\t" + Zeros(15)},
        {"start hour 24", "6\t2002\t3\t1\t24\t0\t0\t2002\t3\t7\t23\t59\t59\t1\t5\t2048\t" + Zeros(15)},
        {"a year past 16 bits", "6\t67538\t3\t1\t14\t0\t0\t2002\t3\t7\t23\t59\t59\t1\t5\t2048\t" + Zeros(15)},
        {"letters", "six\t2002\t3\t1\t14\t0\t0\t2002\t3\t7\t23\t59\t59\t1\t5\t2048\t" + Zeros(15)},
        {"a number past 32 bits", "6\t2002\t3\t1\t14\t0\t0\t2002\t3\t7\t23\t59\t59\t1\t5\t99999999999\t" + Zeros(15)},
        {"nothing", ""},
    };
    for (const auto& c : cases) {
        const std::int16_t sequence = StoreReport(RPTGRP_CUSTOM, c_standardScreens[3].szClsid, "Stored", c.text);
        // Every round adds a report, so the comparison text is taken after storing and before
        // loading.
        const std::string before = Stored();
        S_SCREEN_INF inf = c_standardScreens[3];
        inf.eGroup = RPTGRP_CUSTOM;
        inf.nSequence = sequence;
        CScreen screen(&context, &inf);
        screen.SetName("Stored");
        auto control = CreateReport(inf.szClsid);
        // An unusable text is no error: the load goes through, and the control still gets its
        // name.
        EXPECT_EQ(Raised([&] { db->LoadSettings(screen, control.Get()); }), std::nullopt) << c.what;
        EXPECT_EQ(StandIn(control).state, ReportState{}) << c.what;
        EXPECT_EQ(StandIn(control).name, "Stored") << c.what;
        // The bad text stays as it is; the defaults are not written over it.
        EXPECT_EQ(Stored(), before) << c.what;
    }
}

TEST_F(ScreenDatabaseFixture, PersonalScreensNeitherReadNorWriteReports)
{
    // A report with the class identifier of row 0 is there to be found, so a load that looked for
    // one would change the control.
    StoreReport(RPTGRP_STANDARD, c_standardScreens[0].szClsid, "Welcome", Zeros(31));
    const std::string before = Stored();
    for (int row : {0, 1, 2}) {
        CScreen screen = Standard(row);
        auto control = CreateReport(screen.szClsid);
        // Settings other than the defaults make an unwanted write to the control visible.
        StandIn(control).state = Changed();
        db->LoadSettings(screen, control.Get());
        // The screen stays without a sequence, so nothing was stored for it either.
        EXPECT_EQ(screen.nSequence, -1) << row;
        EXPECT_EQ(StandIn(control).state, Changed()) << row;
        EXPECT_EQ(StandIn(control).name, "") << row;
    }
    EXPECT_EQ(Stored(), before);
}

TEST_F(ScreenDatabaseFixture, StoredReportsAreFoundByTheExactClassIdentifierText)
{
    // An older program stored the trend report with lower-case digits.
    StoreReport(RPTGRP_STANDARD, "{c9eabe92-2cf8-11d4-b6dd-00e02922f55b}", "Trend", Zeros(31));
    CReportInfoHolder info;
    // The comparison is case-sensitive: the same digits in upper case name a different report, and
    // `info` stays unfilled.
    EXPECT_FALSE(db->FindStoredReport(c_standardScreens[5].szClsid, info.Get()));
    EXPECT_EQ(info->pszRptGUID, nullptr);
    EXPECT_TRUE(db->FindStoredReport("{c9eabe92-2cf8-11d4-b6dd-00e02922f55b}", info.Get()));
    EXPECT_EQ(info->eGroup, RPTGRP_STANDARD);
    EXPECT_EQ(info->nSequence, 1);
    EXPECT_EQ(platform::com::BstrToUtf8(info->pszName), "Trend");

    // So showing the trend screen stores a second standard report.
    CScreen trend = Standard(5);
    auto control = CreateReport(trend.szClsid);
    db->LoadSettings(trend, control.Get());
    // The number 1 belongs to the lower-case report, so the new one gets 2 although both are the
    // trend report.
    EXPECT_EQ(trend.nSequence, 2);
    EXPECT_EQ(Stored(), "1/1 {c9eabe92-2cf8-11d4-b6dd-00e02922f55b}|Trend|" + Zeros(31) +
                            "\n1/2 {C9EABE92-2CF8-11D4-B6DD-00E02922F55B}|Trend|" + db->GetSettings(control.Get()) +
                            "\n");
}

TEST_F(ScreenDatabaseFixture, CustomScreensLoadWithTheirNamesAndSequences)
{
    // This standard report takes sequence 1. It shows that the groups share one numbering, as the
    // first custom report gets 2, and that loading custom screens leaves standard reports out.
    StoreReport(RPTGRP_STANDARD, c_standardScreens[5].szClsid, "Trend", Zeros(31));
    // Custom screens as the custom-report dialog adds them.
    CScreen spring = Standard(6);
    spring.eGroup = RPTGRP_CUSTOM;
    spring.SetName("Spring days");
    auto control = CreateReport(spring.szClsid);
    StandIn(control).state = Changed();
    db->AddReport(spring, control.Get());
    EXPECT_EQ(spring.nSequence, 2);
    StoreReport(RPTGRP_CUSTOM, "{0BADC0DE-0000-0000-0000-000000000000}", "From elsewhere", "");
    // A class identifier text of 91 bytes: at most 78 are kept, ending on a whole character.
    auto euros = [](int count) {
        // The euro sign takes three bytes in UTF-8, so the brace and 30 signs make 1 + 30 * 3 = 91
        // bytes.
        std::string text;
        for (int i = 0; i < count; ++i) text += "\u20AC";
        return text;
    };
    StoreReport(RPTGRP_CUSTOM, "{" + euros(30), "Damaged", "");

    CScreens screens;
    // A screen already in the list shows that loading appends and does not replace.
    screens.AddTail(Standard(0));
    db->LoadCustomScreens(screens);
    // The one from before and three custom ones.
    ASSERT_EQ(screens.GetCount(), 4u);
    // 1 + 25 * 3 = 76 bytes; a 26th sign would end at byte 79, past the limit of 78, so it is
    // dropped whole.
    const std::string cut = "{" + euros(25);
    const struct {
        const char* clsid;
        const char* name;
        std::int32_t sequence;
    } expected[] = {{c_standardScreens[6].szClsid, "Spring days", 2},
                    {"{0BADC0DE-0000-0000-0000-000000000000}", "From elsewhere", 3},
                    {cut.c_str(), "Damaged", 4}};
    // Starts behind the screen that was there before; the loaded ones follow in the order of their
    // sequences.
    auto it = std::next(screens.begin());
    for (const auto& e : expected) {
        const CScreen& s = *it++;
        EXPECT_STREQ(s.szClsid, e.clsid);
        EXPECT_EQ(s.GetName(), e.name);
        EXPECT_EQ(s.nSequence, e.sequence);
        EXPECT_EQ(s.eGroup, RPTGRP_CUSTOM);
        EXPECT_TRUE(s.bSavable);
        // The combined value is zero only if all five are: a custom screen has no command, name
        // string or bitmaps from the resources.
        EXPECT_EQ(s.nCmdId | s.nNameId | s.nBitmap0 | s.nBitmap1 | s.nBitmap2, 0u);
        EXPECT_EQ(s.GetContext(), &context);
    }

    // A loaded custom screen shows the settings it was saved with.
    CScreen loaded = *std::next(screens.begin());
    auto shown = CreateReport(loaded.szClsid);
    db->LoadSettings(loaded, shown.Get());
    ReportState saved = Changed();
    // This class of control keeps no graph settings, so only the other settings return.
    saved.graphs = ReportState{}.graphs;
    EXPECT_EQ(StandIn(shown).state, saved);
    EXPECT_EQ(StandIn(shown).name, "Spring days");

    db->DeleteReport(loaded);
    // A fresh list, because the first still holds the deleted screen; the two other custom reports
    // must remain.
    CScreens after;
    db->LoadCustomScreens(after);
    ASSERT_EQ(after.GetCount(), 2u);
    EXPECT_EQ(after.begin()->GetName(), "From elsewhere");
}

TEST_F(ScreenDatabaseFixture, FailuresRaiseTheirCodesAndChangeNothingStored)
{
    CScreen trend = Standard(5);
    auto control = CreateReport(trend.szClsid);
    // Stores the trend report and gives the screen its sequence, so the cases with a failing or
    // foreign control meet a report that exists.
    db->LoadSettings(trend, control.Get());
    const std::string before = Stored();

    CScreen unnamed = Standard(9); // its name string is missing: the store refuses a nameless report
    CScreen unstored = Standard(6);
    // A number that fits into 16 bits but belongs to no stored report.
    unstored.nSequence = 40;
    auto failing = CreateReport(trend.szClsid);
    StandIn(failing).failure = E_FAIL;
    const struct {
        const char* what;
        std::function<void()> call;
        HRESULT code;
    } cases[] = {
        {"load without a control", [&] { db->LoadSettings(trend, nullptr); }, E_POINTER},
        {"save without a control", [&] { db->SaveSettings(trend, nullptr); }, E_POINTER},
        {"add without a control", [&] { db->AddReport(trend, nullptr); }, E_POINTER},
        {"settings of no control", [&] { db->GetSettings(nullptr); }, E_POINTER},
        {"settings into no control", [&] { db->ApplySettings(nullptr, Zeros(31)); }, E_POINTER},
        {"a nameless report", [&] { db->LoadSettings(unnamed, control.Get()); }, E_ODT_VALIDATION_ERR},
        {"a sequence that is not stored", [&] { db->LoadSettings(unstored, control.Get()); }, E_ODT_RECORD_NOT_FOUND},
        {"saving a report that is not stored", [&] { db->SaveSettings(unstored, control.Get()); },
         E_ODT_RECORD_NOT_FOUND},
        {"a sequence past 16 bits",
         [&] {
             CScreen far = trend;
             // Past 32767, the largest signed 16-bit value. A plain narrowing would turn it into
             // -25536, so the call must refuse it instead.
             far.nSequence = 40000;
             db->SaveSettings(far, control.Get());
         },
         E_INVALIDARG},
        {"a control whose settings fail", [&] { db->SaveSettings(trend, failing.Get()); }, E_FAIL},
        {"applying to a control whose settings fail", [&] { db->LoadSettings(trend, failing.Get()); }, E_FAIL},
        {"an object that is no report control", [&] { db->LoadSettings(trend, store.Get()); }, E_NOINTERFACE},
    };
    for (const auto& c : cases) {
        const auto raised = Raised(c.call);
        EXPECT_EQ(raised, c.code) << c.what;
        // Compared after every case, so a failure that wrote something shows up under its own
        // name.
        EXPECT_EQ(Stored(), before) << c.what;
    }
    // A failed load leaves the screen alone too: no sequence is given out, and a wrong one is not
    // cleared.
    EXPECT_EQ(unnamed.nSequence, -1);
    EXPECT_EQ(unstored.nSequence, 40);
}

TEST(CDbScreen, WithoutTheSystemDataStoreItCannotBeMade)
{
    // The temporary registry has no entry for the data store's class, so creating it fails with
    // COM's code for an unregistered class.
    beacon::testing::TempRegistry registry; // nothing registered
    S_APP_CONTEXT context;
    try {
        CDbScreen db(&context);
        ADD_FAILURE() << "made without a store";
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.Code(), REGDB_E_CLASSNOTREG);
    }
    try {
        // The store is still unregistered here, so E_POINTER shows that the context is checked
        // before the store is created.
        CDbScreen db(nullptr);
        ADD_FAILURE() << "made without a context";
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.Code(), E_POINTER);
    }
}
