#include "PelControlsFixture.h"
#include "PelHostDialog.h"
#include "PelTestValues.h"

#include "PelControls/PelControlsIds.h"
#include "platform/com/PropertyBag.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/ui/ControlSite.h"

#include <QImage>
#include <QTest>

#include <string>
#include <utility>
#include <vector>

using namespace platform;
using namespace PelControlsLib;

namespace {

using Changes = std::vector<std::pair<SHORT, SHORT>>;

class PelTabsTest : public PelControlsFixture {
protected:
    void SetUp() override
    {
        PelControlsFixture::SetUp();
        dialog.resize(260, 140);
        site = Host(1001, 10);
        dialog.show();
        tabs = site->Driver();
        site->Events().On(PelTabsDisp::TabChanged, [this](SHORT from, SHORT to) {
            changes.emplace_back(from, to);
            selectedDuringEvent = tabs.Get("SelectedTab").iVal;
        });
    }
    ui::ControlSite* Host(int id, int top)
    {
        auto* host = new ui::ControlSite(&dialog, id);
        host->setGeometry(10, top, 200, 60);
        EXPECT_EQ(host->Create("PelControls.PelTabsCtrl.1"), S_OK);
        return host;
    }
    QWidget* Window() const { return site->ControlWidget(); }
    static QImage Pixels(const ui::ControlSite* s)
    {
        return s->ControlWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    QImage Pixels() const { return Pixels(site); }
    SHORT Selected() const { return tabs.Get("SelectedTab").iVal; }
    void Click(int x, int y) { QTest::mouseClick(Window(), Qt::LeftButton, {}, QPoint(x, y)); }
    void SetTabText(SHORT index, const char* text) { tabs.Call("SetTabText", {com::Variant(index), com::Variant(text)}); }
    // Tabs without captions: each unselected tab is 12 + SM_CXEDGE pixels wide.
    void EmptyCaptions(SHORT count)
    {
        tabs.Put("NumTabs", com::Variant(count));
        for (SHORT i = 0; i < count; ++i) SetTabText(i, "");
    }
    com::IPersistBag* Persist(const ui::ControlSite* s)
    {
        persist.Reset();
        s->Control()->QueryInterface(com::IPersistBag::Iid, persist.ReleaseAndGetVoidAddress());
        return persist.Get();
    }

    PelHostDialog dialog;
    ui::ControlSite* site = nullptr;
    com::DispatchDriver tabs;
    com::ComPtr<com::IPersistBag> persist;
    Changes changes;
    SHORT selectedDuringEvent = -1;
};

TEST_F(PelTabsTest, ANewControlShowsOneBoldTabCaptionedTab0)
{
    EXPECT_EQ(tabs.Get("NumTabs").iVal, 1);
    EXPECT_EQ(Selected(), 0);
    const QImage fresh = Pixels();
    SetTabText(0, "Tab 0");
    EXPECT_EQ(Pixels(), fresh);
    tabs.Put("BoldSelectedTab", com::Variant(false));
    EXPECT_NE(Pixels(), fresh);
}

// The tab count: new tabs captioned by their index, the selection kept or moved to the last tab.
struct CountCase {
    SHORT count, selected, put;
    SHORT countAfter, selectedAfter;
};

class PelTabsCount : public PelTabsTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(PelTabsCount, TheCountAddsOrRemovesTabsWithoutAnEvent)
{
    const CountCase& c = GetParam();
    tabs.Put("NumTabs", com::Variant(c.count));
    tabs.Put("SelectedTab", com::Variant(c.selected));
    tabs.Put("NumTabs", com::Variant(c.put));
    EXPECT_EQ(tabs.Get("NumTabs").iVal, c.countAfter);
    EXPECT_EQ(Selected(), c.selectedAfter);
    EXPECT_TRUE(changes.empty());
    // The tabs read "Tab n": captioning them so changes nothing.
    const QImage shown = Pixels();
    for (SHORT i = 0; i < c.countAfter; ++i) SetTabText(i, ("Tab " + std::to_string(i)).c_str());
    EXPECT_EQ(Pixels(), shown);
}

INSTANTIATE_TEST_SUITE_P(Counts, PelTabsCount,
                         ::testing::Values(CountCase{1, 0, 3, 3, 0}, CountCase{5, 4, 2, 2, 1}, CountCase{3, 1, 3, 3, 1},
                                           CountCase{3, 2, 0, 1, 0}, CountCase{3, 2, -7, 1, 0}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(PelTabsTest, SelectingByPropertyRaisesNothingAndAnIndexOutsideTheTabsSelectsTheFirst)
{
    tabs.Put("NumTabs", com::Variant(SHORT(3)));
    const std::pair<SHORT, SHORT> puts[] = {{2, 2}, {3, 0}, {1, 1}, {-1, 0}, {32767, 0}};
    for (const auto& [put, selected] : puts) {
        tabs.Put("SelectedTab", com::Variant(put));
        EXPECT_EQ(Selected(), selected) << put;
    }
    EXPECT_TRUE(changes.empty());
}

TEST_F(PelTabsTest, ArrowKeysStepWithoutWrappingAndTellEachChangeAfterIt)
{
    tabs.Put("NumTabs", com::Variant(SHORT(3)));
    const int keys[] = {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Right, Qt::Key_Left};
    for (int key : keys) QTest::keyClick(Window(), Qt::Key(key));
    EXPECT_EQ(changes, (Changes{{0, 1}, {1, 2}, {2, 1}}));
    EXPECT_EQ(selectedDuringEvent, 1);
}

TEST_F(PelTabsTest, SetTabTextOutsideTheTabsChangesNothing)
{
    tabs.Put("NumTabs", com::Variant(SHORT(2)));
    const QImage shown = Pixels();
    for (SHORT index : {SHORT(2), SHORT(-1), SHORT(32767)}) SetTabText(index, "x");
    EXPECT_EQ(Pixels(), shown);
    EXPECT_EQ(tabs.Get("NumTabs").iVal, 2);
}

// Clicks on tabs without captions (each 12 + E wide, E = SM_CXEDGE): the
// selected tab reaches 2E further at the row's ends and E/2 each way in the
// middle, and a click inside it does nothing.
TEST_F(PelTabsTest, TheSelectedTabIsWiderAndAClickOnItDoesNothing)
{
    EmptyCaptions(3);
    const int e = gdi::GetSystemMetrics(gdi::SM_CXEDGE);
    const int w = 12 + e;
    const struct {
        int x;
        SHORT selected;
    } clicks[] = {
        {w + 2 * e - 1, 0}, {w + 2 * e, 1},                    // first selected: right edge 2E further
        {w - e / 2, 1},     {2 * w + e / 2 - 1, 1}, {2 * w + e / 2, 2}, // middle: E/2 each way
        {2 * w - 2 * e, 2}, {2 * w - 2 * e - 1, 1},            // last: left edge 2E further
        {3 * w + 5, 1},                                        // beside the tabs
    };
    for (const auto& c : clicks) {
        Click(c.x, 5);
        EXPECT_EQ(Selected(), c.selected) << c.x;
    }
    EXPECT_EQ(changes, (Changes{{0, 1}, {1, 2}, {2, 1}}));
}

TEST_F(PelTabsTest, TheSelectedTabReachesOneEdgeBelowTheRow)
{
    EmptyCaptions(2);
    tabs.Put("BackColor", com::Variant(LONG(0x00FF00)));
    const int f = gdi::GetSystemMetrics(gdi::SM_CYEDGE);
    const int height = tabs.Get("TabHeight").iVal;
    const QRgb green = qRgb(0, 255, 0);
    const QImage shown = Pixels();
    EXPECT_EQ(shown.pixel(7, height + f - 1), green);  // the selected tab over the content's top border
    EXPECT_NE(shown.pixel(21, height), green);         // the border under the other tab
    Click(21, height);                                 // below the other tab: no tab
    EXPECT_EQ(Selected(), 0);
    Click(21, height - 1);
    EXPECT_EQ(Selected(), 1);
}

TEST_F(PelTabsTest, AVetoingContainerStopsTheUsersChangeSilentlyButNotTheProperty)
{
    EmptyCaptions(3);
    dialog.vetoed.insert(PelTabsDisp::SelectedTab);
    Click(20, 5);
    QTest::keyClick(Window(), Qt::Key_Right);
    EXPECT_EQ(Selected(), 0);
    EXPECT_TRUE(changes.empty());
    tabs.Put("SelectedTab", com::Variant(SHORT(2)));
    EXPECT_EQ(Selected(), 2);
    dialog.vetoed.clear();
    dialog.changed.clear();
    Click(20, 5);
    EXPECT_EQ(changes, (Changes{{2, 1}}));
    EXPECT_EQ(dialog.changed, std::vector<DISPID>{PelTabsDisp::SelectedTab});
}

TEST_F(PelTabsTest, AReloadKeepsTheCountButCaptionsTheTabsAfresh)
{
    tabs.Put("NumTabs", com::Variant(SHORT(3)));
    tabs.Put("SelectedTab", com::Variant(SHORT(2)));
    SetTabText(1, "Readings");
    const std::vector<std::pair<const char*, com::Variant>> values{
        {"NonTabBackColor", com::Variant(LONG(0x123456))}, {"UseAmbientFont", com::Variant(false)},
        {"TabHeight", com::Variant(SHORT(25))},            {"BoldSelectedTab", com::Variant(false)},
        {"ShowFocus", com::Variant(false)},                {"TransparentNonTabArea", com::Variant(false)}};
    for (const auto& [name, value] : values) tabs.Put(name, value);
    com::PropertyBag saved;
    ASSERT_EQ(Persist(site)->SaveToBag(saved), S_OK);

    ui::ControlSite* loaded = Host(2, 75);
    ASSERT_EQ(Persist(loaded)->LoadFromBag(saved), S_OK);
    for (const auto& [name, value] : values) EXPECT_EQ(TextOf(loaded->Driver().Get(name)), TextOf(value)) << name;
    EXPECT_EQ(loaded->Driver().Get("NumTabs").iVal, 3);
    EXPECT_EQ(loaded->Driver().Get("SelectedTab").iVal, 2);
    SetTabText(1, "Tab 1");
    EXPECT_EQ(Pixels(loaded), Pixels());
}

// States older than 1.2 lack TransparentNonTabArea, which stays on; a stored
// count or selection out of range is replaced.
TEST_F(PelTabsTest, OlderAndDamagedStatesLoadWithTheirDefaults)
{
    const struct {
        com::BagVersion version;
        SHORT count, selected;
        const char* transparent;
        SHORT countAfter, selectedAfter;
    } states[] = {{{1, 1}, 2, 1, "-1", 2, 1}, {{1, 2}, 2, 1, "0", 2, 1}, {{1, 12}, 0, 0, "0", 1, 0},
                  {{1, 12}, 3, 3, "0", 3, 0}, {{1, 12}, -2, -1, "0", 1, 0}};
    for (const auto& s : states) {
        com::PropertyBag bag;
        bag.SetVersion(s.version);
        bag.Write("NumTabs", com::Variant(s.count));
        bag.Write("SelectedTab", com::Variant(s.selected));
        bag.Write("TransparentNonTabArea", com::Variant(false));
        ASSERT_EQ(Persist(site)->LoadFromBag(bag), S_OK);
        EXPECT_EQ(TextOf(tabs.Get("TransparentNonTabArea")), s.transparent) << s.version.minor;
        EXPECT_EQ(tabs.Get("NumTabs").iVal, s.countAfter) << s.count;
        EXPECT_EQ(Selected(), s.selectedAfter) << s.selected;
    }
    EXPECT_TRUE(changes.empty());
}

} // namespace
