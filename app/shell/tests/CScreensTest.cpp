// The screen tables, a screen's name and pictures from the satellite bundle,
// and the searches of the screen list.
#include "Raised.h"
#include "app/shell/frame/AppContext.h"
#include "app/shell/screens/CScreens.h"
#include "app/shell/navigation/ExNavigation.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/sys/Utf.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <functional>
#include <optional>
#include <string>

using namespace VELORVIADATALib;
using platform::gdi::SIZE;

namespace {

// A context whose satellite holds the names 1000-1008 and the bitmaps 333 and 335.
class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bundle = platform::locale::SatelliteBundle::Load(SCREENS_FIXTURE_BUNDLE);
        ASSERT_TRUE(bundle);
        // The context gets a plain pointer; the bundle stays owned by the fixture and has to
        // outlive the use of the context.
        context.hResources = bundle.get();
    }
    // The standard screens as the navigation lists them.
    CScreens StandardList()
    {
        CScreens list;
        // The loop has no count and relies on the end row, whose nCmdId is 0.
        for (const S_SCREEN_INF* row = c_standardScreens; row->nCmdId; ++row) list.AddTail(CScreen(&context, row));
        return list;
    }
    template <class Call>
    static std::optional<HRESULT> Raised(Call call)
    {
        // Fixes the exception type to ExNavigation; the result is empty when the call raises
        // nothing.
        return shell_testing::Raised<ExNavigation>(call);
    }

    // Declared before the context, so it is destroyed after it and hResources does not dangle
    // while the context exists.
    std::unique_ptr<platform::locale::SatelliteBundle> bundle;
    S_APP_CONTEXT context;
};

} // namespace

TEST(ScreenTables, StandardRowsInMenuOrderThenAnEndRow)
{
    const struct {
        const char* clsid;
        std::uint32_t name, bitmaps[3];
        _E_REPORT_GROUP group;
    } rows[] = {
        {"{64E09EA2-1AAC-11D4-A1D6-00E0291C5B71}", 1000, {333, 335, 358}, RPTGRP_PERSONAL},
        {"{406D74A4-1F5D-11D4-A1DA-00E0291C5B71}", 1002, {317, 316, 361}, RPTGRP_PERSONAL},
        {"{255643E6-623C-11D4-A1FA-00E0291C5B71}", 1001, {331, 330, 360}, RPTGRP_PERSONAL},
        {"{799BBD22-46B1-11D4-82B8-0000C0445AE9}", 1004, {325, 324, 324}, RPTGRP_STANDARD},
        {"{FEE3DBD4-388A-11D4-87A6-00E02922FE4C}", 1003, {323, 322, 322}, RPTGRP_STANDARD},
        {"{C9EABE92-2CF8-11D4-B6DD-00E02922F55B}", 1005, {329, 328, 328}, RPTGRP_STANDARD},
        {"{C9324629-43BD-11D4-82B5-0000C0445AE9}", 1006, {313, 312, 312}, RPTGRP_STANDARD},
        {"{C9324622-43BD-11D4-82B5-0000C0445AE9}", 1007, {315, 314, 314}, RPTGRP_STANDARD},
        {"{C932462B-43BD-11D4-82B5-0000C0445AE9}", 1008, {327, 326, 326}, RPTGRP_STANDARD},
        {"{74870802-4625-11D4-82B7-0000C0445AE9}", 1009, {320, 319, 319}, RPTGRP_STANDARD},
    };
    // Keeps the expected rows as long as the real table, so one index serves both and a row added
    // on one side only stops the build.
    static_assert(std::size(rows) == c_standardScreenCount);
    for (int i = 0; i < c_standardScreenCount; ++i) {
        const S_SCREEN_INF& s = c_standardScreens[i];
        EXPECT_STREQ(s.szClsid, rows[i].clsid) << i;
        // The command ids follow the row order without gaps: row 0 has 32823, row 5 has 32828 and
        // row 9 has 32832. Moving a row therefore changes its command.
        EXPECT_EQ(s.nCmdId, 32823u + i) << i;
        EXPECT_EQ(s.nNameId, rows[i].name) << i;
        EXPECT_EQ(s.nBitmap0, rows[i].bitmaps[0]) << i;
        EXPECT_EQ(s.nBitmap1, rows[i].bitmaps[1]) << i;
        EXPECT_EQ(s.nBitmap2, rows[i].bitmaps[2]) << i;
        EXPECT_EQ(s.eGroup, rows[i].group) << i;
        EXPECT_EQ(s.nSequence, -1) << i;
        // The three personal screens cannot be saved; the seven standard ones can.
        EXPECT_EQ(s.bSavable, rows[i].group == RPTGRP_STANDARD) << i;
    }
    // One row past the count must exist and carry command 0, since loops such as the one in
    // StandardList stop there.
    EXPECT_EQ(c_standardScreens[c_standardScreenCount].nCmdId, 0u);
}

TEST(ScreenTables, PrintOnlyRowsKeepTheirStoredLetterCase)
{
    const char* clsids[] = {"{79E44340-7DA7-11d4-9C32-00105AC9707C}", "{B2D88861-7A8D-11d4-A207-00E0291C5B71}",
                            "{B2D88860-7A8D-11d4-A207-00E0291C5B71}"};
    for (int i = 0; i < c_printOnlyScreenCount; ++i) {
        const S_SCREEN_INF& s = c_printOnlyScreens[i];
        // The comparison is case-sensitive, so the small d in "11d4" has to stay as it is.
        EXPECT_STREQ(s.szClsid, clsids[i]) << i;
        // The OR is 0 only if all five numbers are 0. As nCmdId is 0 in real rows here, this table
        // has to be walked by its count, not up to an end row.
        EXPECT_EQ(s.nCmdId | s.nNameId | s.nBitmap0 | s.nBitmap1 | s.nBitmap2, 0u) << i;
        EXPECT_EQ(s.eGroup, RPTGRP_UNKNOWN) << i;
        EXPECT_EQ(s.nSequence, -1) << i;
        EXPECT_FALSE(s.bSavable) << i;
    }
}

TEST_F(ScreensTest, NamesComeFromTheOwnNameOrTheBundle)
{
    CScreen welcome(&context, &c_standardScreens[0]);
    EXPECT_EQ(welcome.GetName(), "Welcome");
    welcome.SetName("My morning view");
    EXPECT_EQ(welcome.GetName(), "My morning view");
    // Setting an empty name does not blank the screen: it removes the own name, and the bundle's
    // name shows again.
    welcome.SetName("");
    EXPECT_EQ(welcome.GetName(), "Welcome");

    // 1009 is missing from the bundle.
    EXPECT_EQ(CScreen(&context, &c_standardScreens[9]).GetName(), "");
    // Without a bundle there is no name either.
    S_APP_CONTEXT bare;
    EXPECT_EQ(CScreen(&bare, &c_standardScreens[0]).GetName(), "");

    // A name is read into 50 characters: 49 and the end, counted in characters.
    const std::string cut = CScreen(&context, &c_standardScreens[3]).GetName();
    EXPECT_EQ(platform::sys::Utf8Length(cut), 49u);
    // The cut falls between whole characters, so a character of several UTF-8 bytes is never
    // split.
    EXPECT_EQ(cut, platform::sys::Utf8Prefix(*bundle->FindString(1004), 49));
}

TEST_F(ScreensTest, BitmapsAtTheirOwnOrTheAskedSize)
{
    const CScreen welcome(&context, &c_standardScreens[0]); // bitmaps 333 (16 x 16), 335 (32 x 24), 358 (missing)
    const struct {
        int kind;
        // A 0 in the asked size means the bitmap's own measure in that direction: asking 8 x 0 of
        // the 32 x 24 bitmap gives 8 x 24. A missing bitmap and the kinds 3 and -1, outside the
        // three pictures, give 0 x 0.
        SIZE asked, loaded;
    } cases[] = {
        {0, {0, 0}, {16, 16}},  {1, {0, 0}, {32, 24}}, {1, {64, 48}, {64, 48}}, {1, {8, 0}, {8, 24}},
        {1, {0, 12}, {32, 12}}, {2, {16, 16}, {0, 0}}, {3, {16, 16}, {0, 0}},   {-1, {0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        // The size goes in as the wish and comes back as the loaded size, so each case works on a
        // copy.
        SIZE size = c.asked;
        platform::gdi::HBITMAP bitmap = welcome.LoadBitmap(c.kind, size);
        EXPECT_EQ(size, c.loaded) << c.kind << " " << c.asked.cx << "x" << c.asked.cy;
        // A null handle and a size of 0 x 0 must come together, so a caller can test either one.
        EXPECT_EQ(bitmap != nullptr, c.loaded.cx != 0) << c.kind;
        if (!bitmap) continue;
        const QImage image = platform::gdi::ImageFromBitmap(bitmap);
        EXPECT_EQ(image.width(), c.loaded.cx);
        EXPECT_EQ(image.height(), c.loaded.cy);
        // 333 is red, 335 green.
        EXPECT_EQ(image.pixelColor(0, 0), c.kind == 0 ? QColor(200, 0, 0) : QColor(0, 160, 0)) << c.kind;
        // The handle belongs to the caller, who has to delete it; here that happens after the last
        // look at the image.
        platform::gdi::DeleteObject(bitmap);
    }
}

TEST_F(ScreensTest, SearchesFindTheFirstMatchOrRaise)
{
    CScreens list = StandardList();
    // The copy keeps command 32828 and the class id of row 5. Only the group and the sequence
    // number set it apart from the standard screen.
    S_SCREEN_INF custom = c_standardScreens[5]; // a trend screen saved as a custom report
    custom.eGroup = RPTGRP_CUSTOM;
    custom.nSequence = 12;
    // AddTail returns the screen inside the list, so the name is given to the stored one.
    list.AddTail(CScreen(&context, &custom)).SetName("Trend since spring");
    ASSERT_EQ(list.GetCount(), 11u);
    // The expected results are addresses of list elements, so a search has to return the listed
    // screen itself. The list is not changed after this point.
    const CScreen* trend = &*std::next(list.begin(), 5);
    const CScreen* customTrend = &*std::next(list.begin(), 10);

    // RPTGRP_UNKNOWN as the group matches any group, and then the first hit wins: 32828 gives the
    // standard screen at position 5, not the custom one at 10. The search for sequence -1 among
    // the standard screens gives position 3, because positions 0 to 2 are personal.
    const struct {
        const char* what;
        std::function<CScreen*()> search;
        const CScreen* expected; // null: not found
    } cases[] = {
        {"command, any group", [&] { return list.Find(32828, RPTGRP_UNKNOWN); }, trend},
        {"command, its group", [&] { return list.Find(32828, RPTGRP_CUSTOM); }, customTrend},
        {"command, another group", [&] { return list.Find(32823, RPTGRP_STANDARD); }, nullptr},
        {"command unknown", [&] { return list.Find(32900, RPTGRP_UNKNOWN); }, nullptr},
        {"sequence", [&] { return list.FindBySequence(RPTGRP_CUSTOM, 12); }, customTrend},
        {"sequence of another group", [&] { return list.FindBySequence(RPTGRP_STANDARD, 12); }, nullptr},
        {"sequence -1 of a group", [&] { return list.FindBySequence(RPTGRP_STANDARD, -1); },
         &*std::next(list.begin(), 3)},
        {"class id in lower case",
         [&] { return list.FindByClsid("{c9eabe92-2cf8-11d4-b6dd-00e02922f55b}", RPTGRP_UNKNOWN); }, trend},
        {"class id of a group",
         [&] { return list.FindByClsid("{C9EABE92-2CF8-11D4-B6DD-00E02922F55B}", RPTGRP_CUSTOM); }, customTrend},
        {"class id unknown", [&] { return list.FindByClsid("{00000000-0000-0000-0000-000000000000}", RPTGRP_UNKNOWN); },
         nullptr},
        {"class id without braces",
         [&] { return list.FindByClsid("C9EABE92-2CF8-11D4-B6DD-00E02922F55B", RPTGRP_UNKNOWN); }, nullptr},
    };
    for (const auto& c : cases) {
        // Stays null when the search raises, as the assignment is then not reached.
        CScreen* found = nullptr;
        const auto raised = Raised([&] { found = c.search(); });
        if (c.expected) {
            EXPECT_EQ(raised, std::nullopt) << c.what;
            EXPECT_EQ(found, c.expected) << c.what;
        } else {
            // These searches report a miss by raising and never by returning null, unlike
            // FindByName.
            EXPECT_EQ(raised, E_NAV_SCREEN_NOT_FOUND) << c.what;
        }
    }
}

TEST_F(ScreensTest, FindByNameComparesShownNamesAndGivesNullWhenNone)
{
    CScreens list = StandardList();
    S_SCREEN_INF custom = c_standardScreens[4];
    custom.eGroup = RPTGRP_CUSTOM;
    list.AddTail(CScreen(&context, &custom)).SetName("Ärztliche Übersicht");
    // Position 7 takes its name, "Average Week", from the bundle. The search compares the shown
    // name and ignores case.
    EXPECT_EQ(list.FindByName("average WEEK", RPTGRP_UNKNOWN), &*std::next(list.begin(), 7));
    // Ignoring case has to work beyond ASCII as well: the capital Ä and Ü match their small forms.
    EXPECT_EQ(list.FindByName("ärztliche übersicht", RPTGRP_CUSTOM), &*std::next(list.begin(), 10));
    // The name exists, but on a standard screen, so the custom group gives null.
    EXPECT_EQ(list.FindByName("Average Week", RPTGRP_CUSTOM), nullptr);
    EXPECT_EQ(list.FindByName("Nowhere", RPTGRP_UNKNOWN), nullptr);
    // The screen without a name string is found by the empty name.
    EXPECT_EQ(list.FindByName("", RPTGRP_STANDARD), &*std::next(list.begin(), 9));
}

TEST_F(ScreensTest, RemoveDestroysTheFirstMatchOnly)
{
    CScreens list = StandardList();
    S_SCREEN_INF custom = c_standardScreens[6];
    custom.eGroup = RPTGRP_CUSTOM;
    list.AddTail(CScreen(&context, &custom));
    // Two screens now carry command 32829. The group picks the custom one at the end although the
    // standard one comes first.
    list.Remove(32829, RPTGRP_CUSTOM);
    EXPECT_EQ(list.GetCount(), 10u);
    EXPECT_EQ(list.Find(32829, RPTGRP_UNKNOWN)->eGroup, RPTGRP_STANDARD);
    // With any group allowed, the remaining standard screen goes, and 10 screens become 9. The
    // same call then finds nothing and raises.
    list.Remove(32829, RPTGRP_UNKNOWN);
    EXPECT_EQ(Raised([&] { list.Remove(32829, RPTGRP_UNKNOWN); }), E_NAV_SCREEN_NOT_FOUND);
    EXPECT_EQ(list.GetCount(), 9u);
    // Command 32823 is in the list, but as a personal screen. A wrong group therefore raises and
    // removes nothing.
    EXPECT_EQ(Raised([&] { list.Remove(32823, RPTGRP_STANDARD); }), E_NAV_SCREEN_NOT_FOUND);
    EXPECT_EQ(list.GetCount(), 9u);
}

TEST_F(ScreensTest, ListsCopyTheirScreensByValue)
{
    CScreens list = StandardList();
    list.begin()->SetName("Start");
    CScreens copy;
    // Assigned to a list that already exists, so this checks assignment and not construction from
    // another list.
    copy = list;
    copy.begin()->SetName("Changed");
    copy.begin()->nSequence = 4;
    // The name and the sequence number belong to each copy, so changes in one list do not show in
    // the other.
    EXPECT_EQ(list.begin()->GetName(), "Start");
    EXPECT_EQ(list.begin()->nSequence, -1);
    EXPECT_EQ(copy.GetCount(), list.GetCount());
    // The context is shared: the copied screen points to the same one and does not get its own.
    EXPECT_EQ(copy.begin()->GetContext(), &context);
    EXPECT_EQ(copy.begin()->GetView(), nullptr);
}
