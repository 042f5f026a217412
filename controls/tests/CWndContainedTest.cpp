/*
 * Checks the window base class through a small subclass that draws its own state, and the
 * windowless element base through its font handling. The window tests share an owner widget with
 * one contained child, and they look at the global mouse capture and at painted pixels. Create
 * leaves the child hidden, so the fixture shows it before a test can see it paint.
 */
#include "controls/CWndContained.h"

#include "platform/com/EventSinkMap.h"
#include "platform/gdi/CDC.h"
#include "platform/ui/MouseCapture.h"
#include "platform/ui/WindowHandles.h"

#include "testing/WidgetApplication.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Paints its back colour, grey when disabled, and counts its paints.
class Window : public CWndContained {
public:
    int paints = 0;
    // The colour depends on the base's own enabled flag, so a pixel tells which state the window
    // was painted in.
    void Draw(gdi::CDC& dc, const gdi::CRect& client) override
    {
        ++paints;
        dc.FillSolidRect(client, IsBaseEnabled() ? GetBackColor() : gdi::RGB(0x80, 0x80, 0x80));
    }
};

struct WidgetApplicationFirst {
    WidgetApplicationFirst() { beacon_testing::EnsureWidgetApplication(); }
};

// The application comes from a base because both members are widgets and are constructed before
// SetUp.
class CWndContainedTest : public ::testing::Test, private WidgetApplicationFirst {
protected:
    void SetUp() override
    {
        owner.resize(100, 100);
        owner.show();
        ASSERT_TRUE(list.Create(&owner, 7, gdi::RECT{0, 20, 50, 60}));
        EXPECT_FALSE(list.isVisible());
        EXPECT_EQ(list.GetDlgCtrlID(), 7u);
        list.show();
    }
    // The capture is kept outside the fixture, so it is dropped here while both windows still
    // exist.
    void TearDown() override { ui::ReleaseCapture(); }

    QWidget owner;
    Window list;
};

TEST_F(CWndContainedTest, ReleasingGivesTheCaptureBackOnlyWhenAsked)
{
    const ui::HWND other = ui::WindowHandle(&owner);
    for (bool restore : {true, false}) {
        ui::SetCapture(other);
        list.SetCapture();
        list.SetCapture(); // still remembers the owner, not itself
        EXPECT_EQ(ui::GetCapture(), ui::WindowHandle(&list));
        list.ReleaseCapture(restore);
        // With restore the owner, which held the capture before, gets it back; without it nobody
        // holds the capture.
        EXPECT_EQ(ui::GetCapture(), restore ? other : 0u) << "restore " << restore;
    }
}

TEST_F(CWndContainedTest, DisablingRepaintsInTheDisabledLook)
{
    list.SetBackColor(gdi::RGB(0, 0, 0xFF));
    // Delivers the paints still pending from showing and from the new colour, so that the count
    // taken next grows just by what disabling causes.
    QApplication::processEvents();
    const int before = list.paints;
    list.EnableWindow(false);
    EXPECT_FALSE(list.IsBaseEnabled());
    EXPECT_FALSE(list.isEnabled());
    QApplication::processEvents();
    // This has to come before grab(), which renders the window itself and would raise the count.
    EXPECT_GT(list.paints, before);
    EXPECT_EQ(list.grab().toImage().pixelColor(5, 5), QColor(0x80, 0x80, 0x80));
}

TEST(CPelElementBase, AFontObjectWithoutIFontLeavesNoFont)
{
    struct Listener : CPelElementListener {};
    Listener listener;
    class Element : public CPelElementBase {
    public:
        using CPelElementBase::CPelElementBase;
    } element(&listener);
    element.SetFont(nullptr);
    EXPECT_FALSE(element.HasFont());
    // Any dispatch object that is no font, a sink here.
    com::ComPtr<com::EventSinkMap> notAFont = com::EventSinkMap::Create(IID_NULL);
    // A null pointer and an object of another kind end the same way: the element has no font and
    // nothing is thrown.
    EXPECT_NO_THROW(element.SetFont(notAFont.Get()));
    EXPECT_FALSE(element.HasFont());
    EXPECT_EQ(element.GetListener(), &listener);
    // The colour was not set here, so this is the default, untouched by the failed font calls.
    EXPECT_EQ(element.GetBackColor(), 0x00A4A0A0u);
}

} // namespace
