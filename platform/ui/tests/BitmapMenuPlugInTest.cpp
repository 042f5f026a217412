/*
 * Checks which menu items a plug-in draws and which stay with the style, how long its record of a
 * popup lasts, how a command's image is found in a strip, and how a checked image's background is
 * lightened. RedPlugIn claims the actions a menu holds when aboutToShow is emitted; from then on
 * ItemSize and PaintItem reach its MeasureItem and DrawItem. The tests emit that signal by hand
 * after Attach, so no menu has to be opened.
 */
#include "platform/ui/BitmapMenuPlugIn.h"

#include "platform/gdi/CDC.h"

#include "testing/WidgetApplication.h"

#include <QAction>
#include <QImage>
#include <gtest/gtest.h>

#include <memory>

using namespace platform::ui;
namespace gdi = platform::gdi;

namespace {

// Takes over every item; measures each as 40 x 12 and paints it red.
class RedPlugIn : public BitmapMenuPlugIn {
public:
    void MeasureItem(MeasureItemData& m) override
    {
        m.itemWidth = 40;
        m.itemHeight = 12;
        // Adds to the count that MeasureNotices returns, so a test can tell how often an item was
        // measured.
        NotifyMeasured();
    }
    void DrawItem(const DrawItemData& d) override
    {
        lastState = d.itemState;
        // A COLORREF keeps red in its lowest byte, so 0x0000FF reads back from the image as
        // qRgb(255, 0, 0).
        gdi::CBrush red(0x0000FF);
        gdi::CDC::FromHandle(d.dc)->FillRect(d.rcItem, red);
    }
    unsigned lastState = 0;
    using BitmapMenuPlugIn::DrawCheckedImage;

protected:
    // The list owns each item and the action is given only its address; the unique_ptr keeps that
    // address fixed when the list grows. Actions already claimed are skipped, so a second showing
    // adds no second item for them.
    void SetupPopupMenu(QMenu& menu, ItemList& items) override
    {
        for (QAction* a : menu.actions())
            if (!IsOwnerDrawn(a)) {
                items.push_back(std::make_unique<BitmapMenuItem>());
                SetOwnerDraw(a, items.back().get());
            }
    }
};

class BitmapMenuPlugInTest : public ::testing::Test {
protected:
    void SetUp() override { beacon_testing::EnsureWidgetApplication(); }
};

TEST_F(BitmapMenuPlugInTest, OwnerDrawnItemsGoToThePlugInOthersToTheStyle)
{
    RedPlugIn plugIn;
    auto menu = std::make_unique<OwnerDrawMenu>("Menu");
    QAction* plain = menu->addAction("Plain");
    // Taken before the plug-in claims the action; afterwards the same call answers 40 x 12.
    const QSize styleSize = menu->ItemSize(plain);
    plugIn.Attach(*menu);
    emit menu->aboutToShow();
    // Added after the signal, so SetupPopupMenu has not seen it and the style still measures it.
    QAction* later = menu->addAction("Later");
    EXPECT_TRUE(IsOwnerDrawn(plain));
    EXPECT_FALSE(IsOwnerDrawn(later));
    EXPECT_EQ(menu->ItemSize(plain), QSize(40, 12));
    EXPECT_EQ(menu->ItemSize(later), styleSize);
    EXPECT_EQ(plugIn.MeasureNotices(), 1);

    QImage image(50, 14, QImage::Format_RGB32);
    image.fill(Qt::white);
    plain->setCheckable(true);
    plain->setChecked(true);
    menu->PaintItem(plain, ODS_SELECTED, image, QRect(0, 0, 50, 14));
    // The last pixel of the 50 x 14 rectangle lies outside the measured 40 x 12: the plug-in
    // paints the rectangle it is given, not the size it asked for.
    EXPECT_EQ(image.pixel(49, 13), qRgb(255, 0, 0));
    // The caller passes only ODS_SELECTED; the checked bit comes from the action's own state.
    EXPECT_EQ(plugIn.lastState, unsigned(ODS_SELECTED | ODS_CHECKED));

    ASSERT_NE(plugIn.FindPopup(menu.get()), nullptr);
    EXPECT_EQ(plugIn.FindPopup(menu.get())->size(), 1u);
    // Kept only as a key for the lookup once the menu is destroyed.
    const QMenu* gone = menu.get();
    menu.reset();
    EXPECT_EQ(plugIn.FindPopup(gone), nullptr);
}

TEST_F(BitmapMenuPlugInTest, APopupMayOutliveThePlugInThatSetItUp)
{
    auto menu = std::make_unique<OwnerDrawMenu>("Menu");
    menu->addAction("Item");
    {
        RedPlugIn plugIn;
        plugIn.Attach(*menu);
        emit menu->aboutToShow();
        ASSERT_NE(plugIn.FindPopup(menu.get()), nullptr);
        // The menu lets go of the plug-in while both still exist; the plug-in ends with this
        // block, the menu later.
        menu->SetPlugIn(nullptr);
    }
    // Nothing is left listening for the popup's end, which would reach the
    // plug-in's freed table.
    EXPECT_FALSE(QObject::disconnect(menu.get(), &QObject::destroyed, nullptr, nullptr));
}

TEST_F(BitmapMenuPlugInTest, BitmapManagerFindsACommandsImageInItsStrip)
{
    MenuBitmaps bitmaps;
    gdi::HBITMAP strip = nullptr;
    int index = -1;
    EXPECT_FALSE(bitmaps.Lookup(7, strip, index));
    EXPECT_FALSE(bitmaps.AddStrip(1, nullptr, 0, 16, 15)); // nothing to load from
    const unsigned ids[] = {7, 9};
    gdi::HBITMAP made = gdi::CreateBitmap(32, 15, 1, 32, nullptr);
    // The 32 pixel wide bitmap holds two images of 16, in the order of the ids: 9 stands second,
    // so its index is 1.
    bitmaps.SetStrip(made, ids, 2, 16, 15);
    ASSERT_TRUE(bitmaps.Lookup(9, strip, index));
    EXPECT_EQ(strip, made);
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(bitmaps.Lookup(8, strip, index));
    EXPECT_EQ(bitmaps.ImageWidth(), 16);
    EXPECT_EQ(bitmaps.ImageHeight(), 15);
}

TEST_F(BitmapMenuPlugInTest, CheckedImageLightensEveryOtherBackgroundPixel)
{
    RedPlugIn plugIn;
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(qRgb(0x40, 0x40, 0x40));
    image.setPixel(2, 0, qRgb(0, 0, 0));
    gdi::CDC dc;
    ASSERT_TRUE(dc.CreateForImage(image));
    // Pixels whose x + y is even turn white if they have the background colour: (0, 0) and (1, 1)
    // do, (1, 0) is odd and stays. (2, 0) is even too, but black.
    plugIn.DrawCheckedImage(dc, gdi::RECT{0, 0, 4, 2}, 0x404040);
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0x40, 0x40, 0x40));
    EXPECT_EQ(image.pixel(2, 0), qRgb(0, 0, 0)); // the image's own pixel stays
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));
}

} // namespace
