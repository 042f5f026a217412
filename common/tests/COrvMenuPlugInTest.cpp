/*
 * Checks how COrvMenuPlugIn takes over the items of an attached menu, measures them and draws
 * them. Emitting aboutToShow makes the plug-in attach a record to the items it takes over, so the
 * tests do that before they ask for a size or paint. Sizes are compared with text measured in the
 * menu font. Drawing goes into a QImage, whose pixels are compared with the scheme's colours or
 * with the command image set on the plug-in as a strip.
 */
#include "VelUtilities/COrvMenuPlugIn.h"

#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/Locale.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/SystemMetrics.h"

#include "testing/WidgetApplication.h"

#include <QAction>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace gdi = platform::gdi;
namespace ui = platform::ui;

namespace {

// A COLORREF keeps red in its lowest byte and blue in its third, the reverse of QRgb, so the bytes
// are taken apart.
QRgb Rgb(COrvScheme::E_COLOR color)
{
    const COLORREF c = COrvScheme::GetRGBColor(color);
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

class COrvMenuPlugInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt widgets need an application object, so this comes before the menu is made.
        beacon_testing::EnsureWidgetApplication();
        ASSERT_TRUE(VelUtilities::SetLocale(1033));
        plugIn = std::make_unique<COrvMenuPlugIn>(VelUtilities::GetErrorModule(), COrvScheme::GetPalette());
        menu = std::make_unique<ui::OwnerDrawMenu>("File");
        plugIn->Attach(*menu);
        open = Add("&Open\tCtrl+O", 100);
        separator = menu->addSeparator();
        more = menu->AddSubMenu("&More")->menuAction();
        // The plug-in must leave this id and the action with its own icon below to the menu, while
        // it takes over 65280 again.
        close = Add("&Close", 61536);
        pictured = Add("Print", 101);
        pictured->setIcon(QIcon(QPixmap(16, 16)));
        justAbove = Add("E&xit", 65280);
    }

    QAction* Add(const char* text, unsigned id)
    {
        QAction* action = menu->addAction(text);
        ui::SetCommandId(action, id);
        return action;
    }

    // Call it after aboutToShow, when the plug-in has attached its record to the action.
    const COrvMenuItemInfo& Record(QAction* action)
    {
        return *static_cast<const COrvMenuItemInfo*>(ui::OwnerDrawData(action));
    }

    // The text's size in the menu font, as DrawText measures it.
    static QSize TextSize(const std::string& text)
    {
        gdi::CDC dc;
        dc.CreateIC(gdi::ScreenDeviceCaps());
        gdi::CFont font;
        font.Attach(COrvScheme::CreateFont(dc.GetSafeHdc(), COrvScheme::FNT_MENU, 0, 400, false, false, false, 0, 0, 0));
        dc.SelectObject(static_cast<gdi::HFONT>(font));
        gdi::RECT r{};
        // DT_CALCRECT fits the rectangle to the text and draws nothing.
        dc.DrawText(text, r, gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_CALCRECT);
        return {r.right - r.left, r.bottom - r.top};
    }

    void SetImageSize(int width, int height)
    {
        // All key colour: the image leaves the item's own pixels showing.
        static const unsigned ids[] = {100};
        QImage strip(width, height, QImage::Format_RGB32);
        strip.fill(Rgb(COrvScheme::CLR_TRANSPARENT));
        // The strip holds one image, for command 100, which is the item `open`.
        plugIn->Bitmaps()->SetStrip(gdi::CreateBitmapFromImage(strip), ids, 1, width, height);
    }

    // Declared before the menu and so destroyed after it, which keeps the plug-in alive while the
    // menu it is attached to goes.
    std::unique_ptr<COrvMenuPlugIn> plugIn;
    std::unique_ptr<ui::OwnerDrawMenu> menu;
    QAction *open, *separator, *more, *close, *pictured, *justAbove;
};

TEST_F(COrvMenuPlugInTest, OpeningAPopupTakesOverItsItemsOnceEach)
{
    emit menu->aboutToShow();
    const auto* items = plugIn->FindPopup(menu.get());
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->size(), 4u);
    for (QAction* left : {close, pictured}) EXPECT_FALSE(ui::IsOwnerDrawn(left)) << left->text().toStdString();

    struct Expected {
        QAction* action;
        unsigned id;
        const char* text;
        char mnemonic;
        // Place in the whole menu, counting the entries left alone: `justAbove` has the fourth
        // record but position 5.
        int position;
        bool separator;
    };
    const Expected expected[] = {
        {open, 100, "&Open\tCtrl+O", 'O', 0, false},
        {separator, 0, "", 0, 1, true},
        {more, 0, "&More", 'M', 2, false},
        {justAbove, 65280, "E&xit", 'X', 5, false},
    };
    for (const Expected& e : expected) {
        ASSERT_TRUE(ui::IsOwnerDrawn(e.action)) << e.text;
        const COrvMenuItemInfo& info = Record(e.action);
        EXPECT_EQ(info.m_nID, e.id) << e.text;
        EXPECT_EQ(info.m_strText, e.text);
        EXPECT_EQ(info.m_cMnemonic, e.mnemonic) << e.text;
        EXPECT_EQ(info.m_nPosition, e.position) << e.text;
        EXPECT_EQ(info.m_bSeparator, e.separator) << e.text;
    }

    QAction* added = Add("&Save", 102);
    emit menu->aboutToShow();
    // The second opening adds a record for the new item alone.
    EXPECT_EQ(items->size(), 5u);
    EXPECT_EQ(Record(added).m_nPosition, 6);
    // The record of `open` keeps its address, which matters because the action refers to it.
    EXPECT_EQ(&Record(open), items->front().get());
}

TEST_F(COrvMenuPlugInTest, MeasureRules)
{
    emit menu->aboutToShow();
    const int menuHeight = gdi::GetSystemMetrics(gdi::SM_CYMENU);
    const QSize text = TextSize("&Open\tCtrl+O");
    struct Case {
        const char* name;
        QAction* action;
        int imageWidth, imageHeight;
        QSize expected;
    };
    // The width is a column of 2 plus the image's width, taken twice, then the text and 2 more: 38
    // plus the text for an image 16 wide. The height is the largest of the text, the menu height
    // and the image plus 4, so an image 40 high gives at least 44.
    const Case cases[] = {
        {"separator", separator, 16, 15, QSize(0, 10)},
        {"text and image", open, 16, 15,
         QSize((2 + 16) * 2 + text.width() + 2, std::max(text.height(), std::max(15 + 4, menuHeight)))},
        {"tall image", open, 20, 40, QSize((2 + 20) * 2 + text.width() + 2, std::max(text.height(), 44))},
    };
    for (const Case& c : cases) {
        SetImageSize(c.imageWidth, c.imageHeight);
        const int notices = plugIn->MeasureNotices();
        EXPECT_EQ(menu->ItemSize(c.action), c.expected) << c.name;
        // The count proves that the size was worked out anew; a stored one would not follow the
        // image size changed above.
        EXPECT_EQ(plugIn->MeasureNotices(), notices + 1) << c.name;
    }
}

// The columns of `image` holding a pixel of `color`.
std::vector<int> ColumnsWith(const QImage& image, QRgb color)
{
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) == color) {
                // One hit lists the column once. Columns come in ascending order, so front and
                // back of the result are the outer edges.
                columns.push_back(x);
                break;
            }
    return columns;
}

// The columns of `image` holding a pixel other than `back`: antialiased text
// has few pixels of its exact colour.
std::vector<int> ColumnsWithout(const QImage& image, QRgb back)
{
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != back) {
                columns.push_back(x);
                break;
            }
    return columns;
}

TEST_F(COrvMenuPlugInTest, LabelLeftAcceleratorRightAligned)
{
    emit menu->aboutToShow();
    SetImageSize(16, 15);
    QImage image(220, 22, QImage::Format_RGB32);
    menu->PaintItem(open, 0, image, QRect(0, 0, 220, 22));
    const std::vector<int> text = ColumnsWithout(image, Rgb(COrvScheme::CLR_FRAME_BACK));
    ASSERT_FALSE(text.empty());
    // The label starts after the image, 2 on either side of it and 3 more, at 23. The accelerator
    // ends 23 before the right edge, at 197.
    const int left = 16 + 2 * 2 + 3, right = 220 - 23;
    const int labelWidth = TextSize("Open").width(), acceleratorWidth = TextSize("Ctrl+O").width();
    EXPECT_GE(text.front(), left);
    // A glyph need not touch the edge of its box, hence the small tolerance here and at the right.
    EXPECT_LE(text.front(), left + 2);
    EXPECT_LT(text.back(), right);
    EXPECT_GE(text.back(), right - 3);
    // Nothing between the label's end and the accelerator's start.
    for (int x : text) EXPECT_TRUE(x < left + labelWidth || x >= right - acceleratorWidth) << x;
    EXPECT_EQ(image.pixel(1, 1), Rgb(COrvScheme::CLR_FRAME_BACK));
}

TEST_F(COrvMenuPlugInTest, DisabledSelectedItemDrawsSelectedTextOnTheSelectionBrush)
{
    emit menu->aboutToShow();
    QImage image(160, 22, QImage::Format_RGB32);
    // With both states set, selection decides the colours and the disabled text colour must not
    // appear at all.
    menu->PaintItem(justAbove, ui::ODS_SELECTED | ui::ODS_DISABLED, image, QRect(0, 0, 160, 22));
    EXPECT_FALSE(ColumnsWith(image, Rgb(COrvScheme::CLR_MENU_SELECT_TEXT)).empty());
    EXPECT_TRUE(ColumnsWith(image, Rgb(COrvScheme::CLR_MENU_DISABLED_TEXT)).empty());
    EXPECT_EQ(image.pixel(1, 1), Rgb(COrvScheme::CLR_MENU_SELECT_BACK));
}

TEST_F(COrvMenuPlugInTest, CommandImageFromItsStripInTheButtonAndGreyedWhenDisabled)
{
    emit menu->aboutToShow();
    // The position of an id is its image's place in the strip: command 100 is second, so its image
    // starts at x = 16 and is red.
    const unsigned ids[] = {99, 100};
    QImage strip(32, 15, QImage::Format_RGB32);
    strip.fill(qRgb(255, 0, 0));
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 15; ++y) strip.setPixel(x, y, qRgb(0, 0, 255)); // image 0 blue, image 1 red
    plugIn->Bitmaps()->SetStrip(gdi::CreateBitmapFromImage(strip), ids, 2, 16, 15);

    struct Case {
        const char* name;
        unsigned state;
        int top; // of the item in its popup
        QRgb image;
    };
    // The lower item shows that drawing follows the item's rectangle and not the top of the
    // target. When disabled, the solid red must leave the frame's background at the two corners
    // checked.
    const Case cases[] = {
        {"enabled", 0, 0, qRgb(255, 0, 0)},
        {"enabled lower down", 0, 30, qRgb(255, 0, 0)},
        {"disabled", ui::ODS_DISABLED, 30, Rgb(COrvScheme::CLR_FRAME_BACK)},
    };
    for (const Case& c : cases) {
        QImage image(120, 60, QImage::Format_RGB32);
        menu->PaintItem(open, c.state, image, QRect(0, c.top, 120, 21));
        // Button 20 x 19 centred at the left; the image 2 in from its top left corner.
        EXPECT_EQ(image.pixel(2, c.top + 3), c.image) << c.name;
        // In an item 21 high the 19-high button starts 1 down and the image 2 further, so the
        // image covers columns 2 to 17 and rows 3 to 17. This is its last pixel; the next two
        // checks lie just beyond it.
        EXPECT_EQ(image.pixel(17, c.top + 17), c.image) << c.name;
        EXPECT_EQ(image.pixel(18, c.top + 17), Rgb(COrvScheme::CLR_FRAME_BACK)) << c.name;
        EXPECT_EQ(image.pixel(2, c.top + 18), Rgb(COrvScheme::CLR_FRAME_BACK)) << c.name;
    }
}

TEST_F(COrvMenuPlugInTest, SeparatorLineInTheMiddleInsideTheIndents)
{
    emit menu->aboutToShow();
    QImage image(100, 10, QImage::Format_RGB32);
    menu->PaintItem(separator, 0, image, QRect(0, 0, 100, 10));
    const QRgb line = Rgb(COrvScheme::CLR_BUTTON_SHADOW), back = Rgb(COrvScheme::CLR_FRAME_BACK);
    // The line leaves 2 of the 100 columns free at either end and so runs from 2 to 97. Row 5 is
    // half the height of 10, and the row above it stays background.
    EXPECT_EQ(image.pixel(1, 5), back);
    EXPECT_EQ(image.pixel(2, 5), line);
    EXPECT_EQ(image.pixel(97, 5), line);
    EXPECT_EQ(image.pixel(98, 5), back);
    EXPECT_EQ(image.pixel(50, 4), back);
}

} // namespace
