#include "PelControlsFixture.h"
#include "PelTestDialog.h"

#include "PelControls/PelControlsIds.h"
#include "platform/com/PropertyBag.h"
#include "platform/oleobjects/OlePicture.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/Timers.h"
#include "platform/ui/VirtualTimerClock.h"

#include <QTest>
#include <QWindow>

#include <memory>
#include <vector>

using namespace platform;
using namespace PelControlsLib;

namespace {

class PelPushTest : public PelControlsFixture {
protected:
    void SetUp() override
    {
        PelControlsFixture::SetUp();
        dialog.resize(200, 100);
        site = new ui::ControlSite(&dialog, 1001);
        site->setGeometry(0, 0, 80, 24);
        ASSERT_EQ(site->Create("PelControls.PelPushCtrl.1"), S_OK);
        dialog.show();
        push = site->Driver();
        auto log = [this](DISPID id) {
            return [this, id](SHORT, SHORT, LONG, LONG) { events.emplace_back(clock->NowMs(), id); };
        };
        site->Events()
            .On(PelStockDisp::Click, [this] { events.emplace_back(clock->NowMs(), PelStockDisp::Click); })
            .On(PelStockDisp::MouseDown, log(PelStockDisp::MouseDown))
            .On(PelStockDisp::MouseUp, log(PelStockDisp::MouseUp));
    }
    QWidget* Window() const { return site->ControlWidget(); }
    com::ComPtr<com::IPersistBag> Persist() const
    {
        com::ComPtr<com::IPersistBag> persist;
        EXPECT_EQ(site->Control()->QueryInterface(com::IPersistBag::Iid, persist.ReleaseAndGetVoidAddress()), S_OK);
        return persist;
    }
    using Events = std::vector<std::pair<std::uint64_t, DISPID>>;

    std::shared_ptr<ui::VirtualTimerClock> clock = std::make_shared<ui::VirtualTimerClock>();
    ui::ScopedTimerClock scoped{clock};
    PelTestDialog dialog;
    ui::ControlSite* site = nullptr;
    com::DispatchDriver push;
    Events events;
};

TEST_F(PelPushTest, ClickComesOnlyWithAReleaseInside)
{
    QTest::mouseClick(Window(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(events, (Events{{0, PelStockDisp::Click}}));
    events.clear();
    QTest::mousePress(Window(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(Window(), QPoint(120, 10));
    QTest::mouseRelease(Window(), Qt::LeftButton, {}, QPoint(120, 10));
    EXPECT_TRUE(events.empty());
}

TEST_F(PelPushTest, AHeldButtonRepeatsAtItsRateAndClicksOnceMoreAtTheRelease)
{
    push.Put("RepeatRate", com::Variant(SHORT(100)));
    QTest::mousePress(Window(), Qt::LeftButton, {}, QPoint(10, 10));
    clock->Advance(350);
    QTest::mouseRelease(Window(), Qt::LeftButton, {}, QPoint(10, 10));
    clock->Advance(300);
    const DISPID click = PelStockDisp::Click;
    EXPECT_EQ(events, (Events{{100, click}, {200, click}, {300, click}, {350, click}}));
}

TEST_F(PelPushTest, SpaceAndEnterClick)
{
    QTest::keyClick(Window(), Qt::Key_Space);
    QTest::keyClick(Window(), Qt::Key_Return);
    QTest::keyPress(Window(), Qt::Key_Enter);
    EXPECT_EQ(events.size(), 2u);
    QTest::keyRelease(Window(), Qt::Key_Enter);
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(PelPushTest, APictureOnlyButtonFitsItsPictureAndOffsets)
{
    gdi::CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(32, 20, 1, 32, nullptr));
    PICTDESC desc{sizeof(PICTDESC), UINT(ole::PICTYPE_BITMAP), static_cast<gdi::HBITMAP>(bitmap.Detach()), nullptr};
    com::ComPtr<IDispatch> picture;
    ASSERT_EQ(OleCreatePictureIndirect(&desc, IPictureDisp::Iid, TRUE, picture.ReleaseAndGetVoidAddress()), S_OK);
    push.Put("PicXOffset", com::Variant(SHORT(2)));
    push.Put("PicYOffset", com::Variant(SHORT(3)));
    push.Put("PicOnly", com::Variant(true));
    push.Put("Picture", com::Variant(static_cast<IUnknown*>(picture.Get())));
    EXPECT_EQ(Window()->size(), QSize(44, 34));
    EXPECT_EQ(site->size(), QSize(44, 34));

    const struct {
        const char* name;
        SHORT put, stored;
    } clamps[] = {{"PicPosition", 9, 4}, {"PicPosition", -1, 4}, {"TextPos", 12, 4},
                  {"TextXOffset", -5, 0}, {"PicYOffset", -1, 0}, {"TextYOffset", 6, 6}};
    for (const auto& c : clamps) {
        push.Put(c.name, com::Variant(c.put));
        EXPECT_EQ(push.Get(c.name).iVal, c.stored) << c.name << " " << c.put;
    }
}

TEST_F(PelPushTest, OldStatesKeepTheMouseOverDefaultsAndDropTheirOldFlags)
{
    com::PropertyBag v10;
    v10.SetVersion({1, 0});
    v10.Write("MouseOverColor", com::Variant(LONG(0x123456)));
    v10.Write("ShowMouseOverColor", com::Variant(true));
    v10.Write("TextPos", com::Variant(SHORT(2)));
    ASSERT_EQ(Persist()->LoadFromBag(v10), S_OK);
    EXPECT_EQ(push.Get("MouseOverColor").lVal, 0xA4A0A0);
    EXPECT_FALSE(push.Get("ShowMouseOverColor").boolVal);
    EXPECT_EQ(push.Get("TextPos").iVal, 2);
    EXPECT_EQ(push.Get("PicPosition").iVal, 1); // absent: 1

    com::PropertyBag v19;
    v19.SetVersion({1, 9});
    v19.Write("State", com::Variant(false));
    v19.Write("Toggle", com::Variant(true));
    v19.Write("FocusBorder", com::Variant(false));
    v19.Write("MouseOverColor", com::Variant(LONG(0x123456)));
    ASSERT_EQ(Persist()->LoadFromBag(v19), S_OK);
    EXPECT_FALSE(push.Get("FocusBorder").boolVal);
    EXPECT_EQ(push.Get("MouseOverColor").lVal, 0x123456);

    com::PropertyBag saved;
    ASSERT_EQ(Persist()->SaveToBag(saved), S_OK);
    EXPECT_EQ(saved.Find("State"), nullptr);
    EXPECT_NE(saved.Find("ShowMouseOverPicture"), nullptr);
}

// The welcome screen's buttons switch the screen away: the button clicked is
// hidden with its page while it still keeps the mouse to notice the pointer
// leave. The next click elsewhere in the window reaches its own control.
TEST_F(PelPushTest, AButtonHiddenByItsOwnClickLeavesTheMouseToTheOthers)
{
    QWidget page(&dialog);
    page.setGeometry(0, 30, 100, 30);
    auto* leaving = new ui::ControlSite(&page, 1002);
    leaving->setGeometry(0, 0, 80, 24);
    ASSERT_EQ(leaving->Create("PelControls.PelPushCtrl.1"), S_OK);
    page.show();
    leaving->Events().On(PelStockDisp::Click, [&page] { page.hide(); });

    // Through the window, as the window system delivers them: the window
    // hands each event to the widget that holds the mouse, if any.
    QWindow* window = dialog.windowHandle();
    ASSERT_NE(window, nullptr);
    QTest::mouseMove(window, QPoint(10, 40));
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(10, 40));
    ASSERT_FALSE(page.isVisible());
    QTest::mouseMove(window, QPoint(10, 10));
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(events, (Events{{0, PelStockDisp::Click}}));
}

} // namespace
