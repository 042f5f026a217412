// A control drawn by its container into a device context of the container's
// choosing: only there, through the control's own drawing, which sees the
// context's device.
#include "platform/ui/ViewObjectControl.h"

#include "testing/WidgetApplication.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace platform;
using namespace platform::ui;

namespace {

const IID kEvents = com::MakeGuid("{3E1F7A20-5C84-4B6D-9A13-6F0E2D8C4B57}");

// Fills its bounds with its back colour and notes the device it drew on.
class PaintingControl : public ViewObjectControl {
public:
    static const com::InterfaceEntry* InterfaceMap() { return ViewControlInterfaceMap<PaintingControl>(); }
    PaintingControl() : ViewObjectControl(kEvents) {}

    int technology = 0;
    HRESULT failure = S_OK; // thrown by the drawing when set

    const com::DispatchTable& DispatchMap() const override
    {
        // Built on the first call and then shared by all instances of the class.
        static const com::DispatchTable table = [] {
            com::DispatchTableBuilder<PaintingControl> b("PaintingControl");
            StockMembers(b, STOCK_BACKCOLOR);
            return b.Build();
        }();
        return table;
    }
    void* DispatchSelf() override { return this; }

protected:
    void OnDraw(gdi::CDC& dc, const gdi::CRect& bounds, const gdi::CRect&) override
    {
        // Noted before the failure below can be thrown, so it is set even when the drawing fails.
        technology = dc.GetDeviceCaps(gdi::TECHNOLOGY);
        if (FAILED(failure)) throw com::ComError(failure, "drawing failed");
        dc.FillSolidRect(bounds, TranslateColor(GetBackColor()));
    }
};

class ViewObjectControlTest : public ::testing::Test {
protected:
    // The application comes first, then the control, then the interface asked of it. The printer's
    // capabilities are filled in before the context is created with them: the context paints into
    // `page` but reports a printer as its device.
    void SetUp() override
    {
        beacon_testing::EnsureWidgetApplication();
        com::ComObject<PaintingControl>* raw = nullptr;
        ASSERT_EQ(com::ComObject<PaintingControl>::Create(&raw), S_OK);
        control.Attach(raw);
        // Colours are stored as 0x00BBGGRR, so this is pure red, the QColor(255, 0, 0) looked for
        // in the page.
        control->SetBackColor(0x0000FF);
        ASSERT_EQ(control->QueryInterface(IViewObject::Iid, view.ReleaseAndGetVoidAddress()), S_OK);
        printer.technology = gdi::DT_RASPRINTER;
        page.fill(Qt::white);
        ASSERT_TRUE(dc.CreateForImage(page, printer));
    }
    // Fixes the arguments that these tests do not vary and goes through the interface, as a
    // container would.
    HRESULT Draw(DWORD aspect, gdi::HDC target, const gdi::RECT* bounds)
    {
        return view->Draw(aspect, -1, nullptr, nullptr, nullptr, target, bounds, nullptr, nullptr, 0);
    }

    com::ComPtr<com::ComObject<PaintingControl>> control;
    com::ComPtr<IViewObject> view;
    gdi::DeviceCaps printer;
    QImage page{60, 40, QImage::Format_RGB32};
    // Declared after `page`, so it is destroyed before the image it draws on.
    gdi::CDC dc;
};

TEST_F(ViewObjectControlTest, DrawsWithoutAWindowIntoTheBoundsOfTheGivenContextOnly)
{
    // Right and bottom are exclusive: the rectangle covers x from 10 to 29 and y from 5 to 14. The
    // test reads two opposite corners inside, then one pixel just beyond each of the four edges.
    const gdi::RECT bounds{10, 5, 30, 15};
    ASSERT_EQ(Draw(DVASPECT_CONTENT, &dc, &bounds), S_OK);
    // Drawing must not have made a window as a side effect.
    EXPECT_EQ(control->Widget(), nullptr);
    EXPECT_EQ(control->technology, gdi::DT_RASPRINTER);
    EXPECT_EQ(page.pixelColor(10, 5), QColor(255, 0, 0));
    EXPECT_EQ(page.pixelColor(29, 14), QColor(255, 0, 0));
    for (QPoint outside : {QPoint(9, 5), QPoint(30, 14), QPoint(10, 4), QPoint(29, 15)})
        EXPECT_EQ(page.pixelColor(outside), QColor(Qt::white)) << outside.x() << "," << outside.y();
}

TEST_F(ViewObjectControlTest, RefusesWhatItCannotDrawAndPassesDrawingFailuresOn)
{
    const gdi::RECT bounds{0, 0, 10, 10};
    EXPECT_EQ(Draw(2, &dc, &bounds), DV_E_DVASPECT);
    EXPECT_EQ(Draw(DVASPECT_CONTENT, nullptr, &bounds), E_INVALIDARG);
    EXPECT_EQ(Draw(DVASPECT_CONTENT, &dc, nullptr), E_INVALIDARG);
    // The bounds include this pixel, so its white shows that the three refused calls drew nothing.
    EXPECT_EQ(page.pixelColor(0, 0), QColor(Qt::white));
    control->failure = E_OUTOFMEMORY;
    // The exception thrown in OnDraw must not leave Draw; its code comes back as the result.
    EXPECT_EQ(Draw(DVASPECT_CONTENT, &dc, &bounds), E_OUTOFMEMORY);
}

} // namespace
