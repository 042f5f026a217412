#include "PelControlsFixture.h"
#include "PelTestDialog.h"

#include "PelControls/PelControlsIds.h"
#include "platform/com/PropertyBag.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/Timers.h"
#include "platform/ui/VirtualTimerClock.h"

#include <QTest>

#include <memory>
#include <utility>
#include <vector>

using namespace platform;
using namespace PelControlsLib;

namespace {

class PelScrollTest : public PelControlsFixture {
protected:
    void SetUp() override
    {
        PelControlsFixture::SetUp();
        dialog.resize(200, 260);
        // A vertical bar whose shaft is 200 pixels long (16..216).
        site = new ui::ControlSite(&dialog, 1001);
        site->setGeometry(0, 0, 16, 232);
        ASSERT_EQ(site->Create("PelControls.PelScrollCtrl.1"), S_OK);
        dialog.show();
        scroll = site->Driver();
        site->Events().On(PelScrollDisp::Scroll,
                          [this](LONG position) { reports.emplace_back(clock->NowMs(), position); });
    }
    QWidget* Window() const { return site->ControlWidget(); }
    QImage Pixels() const { return Window()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    using Reports = std::vector<std::pair<std::uint64_t, LONG>>;

    std::shared_ptr<ui::VirtualTimerClock> clock = std::make_shared<ui::VirtualTimerClock>();
    ui::ScopedTimerClock scoped{clock};
    PelTestDialog dialog;
    ui::ControlSite* site = nullptr;
    com::DispatchDriver scroll;
    Reports reports;
};

TEST_F(PelScrollTest, SettingThePositionReportsOnlyRealChangesClampedToTheRange)
{
    const std::pair<LONG, LONG> puts[] = {{30, 30}, {30, 30}, {500, 100}, {500, 100}, {-4, 0}};
    for (const auto& [put, stored] : puts) {
        scroll.Put("ScrollPosition", com::Variant(put));
        EXPECT_EQ(scroll.Get(PelScrollDisp::_ScrollPosition).lVal, stored);
    }
    EXPECT_EQ(reports, (Reports{{0, 30}, {0, 100}, {0, 0}}));
}

TEST_F(PelScrollTest, AHeldArrowReportsAtOnceThenAfterTheDelayThenEveryIntervalUntilTheEnd)
{
    scroll.Put("TopPosition", com::Variant(LONG(4)));
    QTest::mousePress(Window(), Qt::LeftButton, {}, QPoint(8, 4));
    clock->Advance(600);
    QTest::mouseRelease(Window(), Qt::LeftButton, {}, QPoint(8, 4));
    EXPECT_EQ(reports, (Reports{{0, 1}, {200, 2}, {250, 3}, {300, 4}}));
}

TEST_F(PelScrollTest, ADragFarOutSnapsBackAndWithoutTrackingOnlyTheReleaseReports)
{
    scroll.Put("ScrollPosition", com::Variant(LONG(100))); // thumb at the top, 16..56
    reports.clear();
    QTest::mousePress(Window(), Qt::LeftButton, {}, QPoint(8, 20));
    QTest::mouseMove(Window(), QPoint(8, 36));
    QTest::mouseMove(Window(), QPoint(80, 36)); // more than 40 pixels right of the shaft
    QTest::mouseRelease(Window(), Qt::LeftButton, {}, QPoint(80, 36));
    EXPECT_EQ(reports, (Reports{{0, 90}, {0, 100}}));

    reports.clear();
    scroll.Put("TrackThumb", com::Variant(false));
    QTest::mousePress(Window(), Qt::LeftButton, {}, QPoint(8, 20));
    QTest::mouseMove(Window(), QPoint(8, 36));
    QTest::mouseMove(Window(), QPoint(8, 52));
    EXPECT_TRUE(reports.empty());
    QTest::mouseRelease(Window(), Qt::LeftButton, {}, QPoint(8, 52));
    EXPECT_EQ(reports, (Reports{{0, 80}}));
}

TEST_F(PelScrollTest, ARaisedBorderInsetsTheBarByTwoARegularOneByOne)
{
    scroll.Put("ShaftColor", com::Variant(LONG(0x00FF00)));
    const QRgb shaft = qRgb(0, 0xFF, 0);
    scroll.Put("BorderType", com::Variant(SHORT(1)));
    EXPECT_EQ(Pixels().pixel(0, 100), qRgb(0, 0, 0));
    EXPECT_EQ(Pixels().pixel(1, 100), shaft);
    scroll.Put("BorderType", com::Variant(SHORT(2)));
    EXPECT_NE(Pixels().pixel(1, 100), shaft);
    EXPECT_EQ(Pixels().pixel(2, 100), shaft);
    scroll.Put("BorderType", com::Variant(SHORT(0)));
    EXPECT_EQ(Pixels().pixel(0, 100), shaft);
}

TEST_F(PelScrollTest, OldStatesReadTheirRangeUnderTheOldNamesAndAMissingPageStepIsAHundred)
{
    EXPECT_EQ(scroll.Get("ScrollPageChange").lVal, 10);
    com::ComPtr<com::IPersistBag> persist;
    ASSERT_EQ(site->Control()->QueryInterface(com::IPersistBag::Iid, persist.ReleaseAndGetVoidAddress()), S_OK);
    com::PropertyBag old;
    old.SetVersion({1, 10});
    old.Write("MaxScrollPosition", com::Variant(LONG(50)));
    old.Write("TopPosition", com::Variant(LONG(70))); // not read from an old state
    ASSERT_EQ(persist->LoadFromBag(old), S_OK);
    EXPECT_EQ(scroll.Get("TopPosition").lVal, 50);
    EXPECT_EQ(scroll.Get("BottomPosition").lVal, 0);
    EXPECT_EQ(scroll.Get("ScrollPageChange").lVal, 100);
    EXPECT_TRUE(reports.empty());

    const std::vector<std::pair<const char*, LONG>> values{
        {"BottomPosition", -20}, {"TopPosition", 80},  {"ScrollPosition", 12}, {"ScrollPageChange", 7},
        {"ScrollLineChange", 3}, {"BorderType", 3},    {"ScrollType", 0},      {"ButtonWidth", 20},
        {"BorderColor", 0x123456}, {"ShaftColor", 0x654321}, {"TrackThumb", 0}};
    for (const auto& [name, value] : values) scroll.Put(name, com::Variant(value));
    com::PropertyBag saved;
    ASSERT_EQ(persist->SaveToBag(saved), S_OK);
    ui::ControlSite other(&dialog, 2);
    ASSERT_EQ(other.Create("PelControls.PelScrollCtrl.1"), S_OK);
    com::ComPtr<com::IPersistBag> otherPersist;
    ASSERT_EQ(other.Control()->QueryInterface(com::IPersistBag::Iid, otherPersist.ReleaseAndGetVoidAddress()), S_OK);
    ASSERT_EQ(otherPersist->LoadFromBag(saved), S_OK);
    for (const auto& [name, value] : values) {
        com::Variant read = other.Driver().Get(name), number;
        ASSERT_EQ(com::CoerceTo(VT_I4, read, number), S_OK) << name;
        EXPECT_EQ(number.lVal, value) << name;
    }
}

} // namespace
