// The main window's tool bar and menu bar painted in the scheme, checked on
// grabbed images: button size, face, raised and sunken edges, the picture's
// transparent colour and its shift when sunken, the etched separator, the
// menu titles' text position and their height.
#include "SchemeRgb.h"
#include "WidgetApplicationFirst.h"
#include "app/shell/bars/COrvMenuBar.h"
#include "app/shell/bars/COrvToolBar.h"
#include "VelUtilities/Locale.h"
#include "platform/gdi/DeviceCaps.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

constexpr QRgb kRed = 0xFFFF0000;

QImage Shot(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The smallest rectangle holding the pixels other than `background`; empty for none.
QRect PaintedBox(const QImage& image, QRgb background, const QRect& within)
{
    QRect box;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF)) box |= QRect(x, y, 1, 1);
    return box;
}

// The box of the text's pixels within `within`: those darker than the button
// edges. Antialiased text has few pixels of its exact colour.
QRect TextBox(const QImage& image, const QRect& within)
{
    QRect box;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
    return box;
}

class ToolBarPaintTest : public WidgetApplicationFirst, public ::testing::Test {
protected:
    void SetUp() override
    {
        bar.SetImageSize(QSize(16, 16));
        // A picture of the transparent colour with one red pixel at its top left.
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(SchemeRgb(COrvScheme::CLR_TRANSPARENT));
        picture.setPixel(0, 0, kRed);
        button = bar.AddButton(QStringLiteral("Diary"), QIcon(QPixmap::fromImage(picture)), 32824);
        separator = bar.AddSeparator();
        bar.resize(300, 40);
        bar.show();
        QApplication::processEvents();
    }

    S_APP_CONTEXT context;
    COrvToolBar bar{&context};
    QAction* button = nullptr;
    QAction* separator = nullptr;
};

TEST_F(ToolBarPaintTest, ButtonsAreTheImageSizePlus7WithTheSchemeFaceAndRaisedEdges)
{
    QWidget* widget = bar.ItemWidget(button);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->size(), QSize(23, 23));
    const QImage shot = Shot(*widget);
    struct Case {
        QPoint at;
        COrvScheme::E_COLOR color;
    };
    const Case cases[] = {
        {{0, 0}, COrvScheme::CLR_BUTTON_FACE},          {{22, 22}, COrvScheme::CLR_BUTTON_SHADOW},
        {{1, 1}, COrvScheme::CLR_FRAME_BACK},           {{21, 21}, COrvScheme::CLR_BUTTON_DARK_SHADOW},
        {{2, 10}, COrvScheme::CLR_FRAME_BACK},          // face
        {{10, 10}, COrvScheme::CLR_FRAME_BACK},         // the picture's transparent colour
    };
    for (const Case& c : cases) EXPECT_EQ(shot.pixel(c.at) & 0xFFFFFF, SchemeRgb(c.color) & 0xFFFFFF) << c.at.x() << "," << c.at.y();
    // The picture is centred: (23 - 16) / 2.
    EXPECT_EQ(shot.pixel(3, 3), kRed);
}

TEST_F(ToolBarPaintTest, APressedButtonIsSunkenWithItsPictureMovedByOnePixel)
{
    auto* widget = static_cast<platform::ui::ToolBarButton*>(bar.ItemWidget(button));
    widget->setDown(true);
    const QImage shot = Shot(*widget);
    EXPECT_EQ(shot.pixel(0, 0) & 0xFFFFFF, SchemeRgb(COrvScheme::CLR_BUTTON_SHADOW) & 0xFFFFFF);
    EXPECT_EQ(shot.pixel(1, 1) & 0xFFFFFF, SchemeRgb(COrvScheme::CLR_BUTTON_DARK_SHADOW) & 0xFFFFFF);
    EXPECT_EQ(shot.pixel(4, 4), kRed);
    EXPECT_NE(shot.pixel(3, 3), kRed);
}

TEST_F(ToolBarPaintTest, AFlatBarRaisesAButtonOnlyUnderTheMouse)
{
    bar.SetFlat(true);
    QWidget* widget = bar.ItemWidget(button);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
    EXPECT_EQ(Shot(*widget).pixel(0, 0) & 0xFFFFFF, SchemeRgb(COrvScheme::CLR_FRAME_BACK) & 0xFFFFFF);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(widget, &enter);
    EXPECT_EQ(Shot(*widget).pixel(0, 0) & 0xFFFFFF, SchemeRgb(COrvScheme::CLR_BUTTON_FACE) & 0xFFFFFF);
}

TEST_F(ToolBarPaintTest, TheSeparatorIsAnEtchedLineOnTheBackground)
{
    QWidget* widget = bar.ItemWidget(separator);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->height(), 23);
    const QImage shot = Shot(*widget);
    const int middle = widget->width() / 2 - 1;
    EXPECT_EQ(shot.pixel(middle, 5) & 0xFFFFFF, SchemeRgb(COrvScheme::CLR_BUTTON_DARK_SHADOW) & 0xFFFFFF);
    EXPECT_EQ(shot.pixel(middle + 1, 5) & 0xFFFFFF, SchemeRgb(COrvScheme::CLR_BUTTON_FACE) & 0xFFFFFF);
    EXPECT_EQ(shot.pixel(0, 5) & 0xFFFFFF, SchemeRgb(COrvScheme::CLR_FRAME_BACK) & 0xFFFFFF);
    // The bar's own background beyond its buttons.
    const QImage whole = Shot(bar);
    EXPECT_EQ(whole.pixel(whole.width() - 2, whole.height() / 2) & 0xFFFFFF,
              SchemeRgb(COrvScheme::CLR_FRAME_BACK) & 0xFFFFFF);
}

TEST_F(ToolBarPaintTest, AButtonWithoutPictureIsWideEnoughForItsWholeCaption)
{
    for (const QString& caption : {QStringLiteral("Patient &List"), QStringLiteral("Download Meter Data"),
                                   QStringLiteral("Print Report")}) {
        QAction* action = bar.AddButton(caption, QIcon(), 32771);
        bar.resize(900, 40);
        QApplication::processEvents();
        QWidget* widget = bar.ItemWidget(action);
        ASSERT_NE(widget, nullptr);
        const QImage shot = Shot(*widget);
        const QRect ink = TextBox(shot, shot.rect().adjusted(1, 1, -1, -1));
        ASSERT_FALSE(ink.isEmpty()) << caption.toStdString();
        // The caption's ink keeps clear of both edges, so nothing of it is cut.
        EXPECT_GE(ink.left(), 3) << caption.toStdString();
        EXPECT_LE(ink.right(), widget->width() - 4) << caption.toStdString();
        EXPECT_GE(ink.top(), 2) << caption.toStdString();
        EXPECT_LE(ink.bottom(), widget->height() - 3) << caption.toStdString();
    }
}

// The program draws with the scheme's fonts, whose faces its texts name:
// the texts are loaded before the bar is made, whichever test ran before.
struct SchemeTextsFirst {
    SchemeTextsFirst() { EXPECT_TRUE(VelUtilities::SetLocale(1033)); }
};

class MenuBarPaintTest : public WidgetApplicationFirst, public SchemeTextsFirst, public ::testing::Test {
protected:
    void SetUp() override
    {
        for (QMenuBar* menu : {static_cast<QMenuBar*>(&bar), static_cast<QMenuBar*>(&plain)}) {
            menu->setFont(bar.font());
            menu->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("Exit"));
            menu->addMenu(QStringLiteral("&Reports"))->addAction(QStringLiteral("Diary"));
            menu->resize(400, 30);
            menu->show();
        }
        QApplication::processEvents();
    }

    S_APP_CONTEXT context;
    COrvMenuBar bar{&context};
    platform::ui::MenuBar plain;
};

TEST_F(MenuBarPaintTest, TitlesAreOnePixelTallerThanTheToolkitMakesThem)
{
    const QRect mine = bar.ButtonRect(bar.actions()[0]);
    const QRect toolkit = plain.ButtonRect(plain.actions()[0]);
    EXPECT_EQ(mine.height(), toolkit.height() + 1);
    EXPECT_EQ(mine.width(), toolkit.width());
}

TEST_F(MenuBarPaintTest, TitleTextSitsAt4And3AndMovesByOnePixelWhenSunken)
{
    const QImage shot = Shot(bar);
    EXPECT_EQ(shot.pixel(shot.width() - 2, 2) & 0xFFFFFF, SchemeRgb(COrvScheme::CLR_FRAME_BACK) & 0xFFFFFF);

    QAction* reports = bar.actions()[1];
    const QRect area = bar.ButtonRect(reports);
    const QRgb face = SchemeRgb(COrvScheme::CLR_FRAME_BACK);
    // What the text looks like drawn by itself at 4, 3 of the title, in colour
    // 5 on the face's colour: smoothed text has few pixels of its own colour,
    // so the title must hold these very pixels.
    QImage expected(area.size(), QImage::Format_RGB32);
    expected.fill(face);
    {
        platform::gdi::CDC dc;
        ASSERT_TRUE(dc.CreateForImage(expected, platform::gdi::ScreenDeviceCaps()));
        dc.SelectObject(bar.ButtonFont());
        dc.SetBkMode(platform::gdi::TRANSPARENT);
        dc.SetTextColor(COrvScheme::GetRGBColor(COrvScheme::CLR_MENU_TEXT));
        platform::gdi::RECT text{4, 3, area.width(), area.height()};
        dc.DrawText("Reports", text, platform::gdi::DT_SINGLELINE | platform::gdi::DT_NOPREFIX);
    }
    const QRect want = PaintedBox(expected, face, expected.rect());
    ASSERT_FALSE(want.isEmpty());
    // The title's face is colour 4 with the text on it, away from the edges.
    const QImage title = shot.copy(area);
    EXPECT_EQ(PaintedBox(title, face, title.rect()), want);
    EXPECT_EQ(title.copy(want), expected.copy(want));
    EXPECT_EQ(shot.pixel(area.left() + 1, area.top() + 1) & 0xFFFFFF, face & 0xFFFFFF);

    // Sunken, drawn with a margin for the moved text.
    QImage sunken(area.size() + QSize(2, 2), QImage::Format_RGB32);
    sunken.fill(Qt::white);
    {
        platform::gdi::CDC dc;
        ASSERT_TRUE(dc.CreateForImage(sunken, platform::gdi::ScreenDeviceCaps()));
        bar.Button(reports).DrawButton(dc, platform::gdi::RECT{0, 0, area.width(), area.height()}, true, false);
    }
    EXPECT_EQ(sunken.copy(want.translated(1, 1)), expected.copy(want));
    EXPECT_EQ(PaintedBox(sunken, face, want.adjusted(-1, -1, 1, 1).translated(1, 1)), want.translated(1, 1));
    EXPECT_EQ(sunken.pixel(0, 0) & 0xFFFFFF, SchemeRgb(COrvScheme::CLR_BUTTON_SHADOW) & 0xFFFFFF);
}

} // namespace
