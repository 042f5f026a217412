// An owner-drawn popup opened offscreen paints every item where the popup
// lays it out: separators measured 0 wide stay, each item gets the room of a
// check mark beyond what its plug-in measured, and an item that opens a
// submenu gets the arrow drawn over the plug-in's drawing.
#include "platform/ui/BitmapMenuPlugIn.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/SystemMetrics.h"

#include "testing/WidgetApplication.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace platform::ui;
namespace gdi = platform::gdi;

namespace {

constexpr COLORREF kItemFill = gdi::RGB(255, 255, 255);
constexpr COLORREF kSeparatorFill = gdi::RGB(0, 160, 0);

struct Item : BitmapMenuItem {
    int width = 0, height = 0;
};

// Measures items as a menu plug-in does (a separator 0 wide and 10 high, a
// text item as wide as its label); fills each item's rectangle and keeps
// where it was asked to draw.
class RecordingPlugIn : public BitmapMenuPlugIn {
public:
    void MeasureItem(MeasureItemData& m) override
    {
        const auto* item = static_cast<const Item*>(m.itemData);
        m.itemWidth = item->width;
        m.itemHeight = item->height;
    }
    void DrawItem(const DrawItemData& d) override
    {
        drawn[d.action] = QRect(d.rcItem.left, d.rcItem.top, d.rcItem.right - d.rcItem.left,
                                d.rcItem.bottom - d.rcItem.top);
        gdi::CDC::FromHandle(d.dc)->FillSolidRect(d.rcItem, d.action->isSeparator() ? kSeparatorFill : kItemFill);
    }

    std::map<const QAction*, QRect> drawn;

protected:
    void SetupPopupMenu(QMenu& menu, ItemList& items) override
    {
        for (QAction* a : menu.actions()) {
            if (IsOwnerDrawn(a)) continue;
            auto item = std::make_unique<Item>();
            item->width = a->isSeparator() ? 0 : 8 * int(a->text().size());
            item->height = a->isSeparator() ? 10 : 19;
            SetOwnerDraw(a, item.get());
            items.push_back(std::move(item));
        }
    }
};

QRgb Rgb(COLORREF c) { return qRgb(gdi::GetRValue(c), gdi::GetGValue(c), gdi::GetBValue(c)); }

// Pixels of `colour` inside `area` of `image`.
int CountOf(const QImage& image, const QRect& area, QRgb colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++count;
    return count;
}

class OwnerDrawPopupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        beacon_testing::EnsureWidgetApplication();
        owned = std::make_unique<OwnerDrawMenu>();
        plugIn.Attach(menu());
        open = menu().addAction("Open");
        separator = menu().addSeparator();
        more = menu().AddSubMenu("More")->menuAction();
        longest = menu().addAction("Patient Information...");
        menu().addSeparator();
        exit = menu().addAction("Exit");
        menu().popup(QPoint(0, 0));
        QApplication::processEvents();
        shot = menu().grab().toImage();
    }
    void TearDown() override { menu().hide(); }
    OwnerDrawMenu& menu() { return *owned; }

    RecordingPlugIn plugIn;
    std::unique_ptr<OwnerDrawMenu> owned;
    QAction *open = nullptr, *separator = nullptr, *more = nullptr, *longest = nullptr, *exit = nullptr;
    QImage shot;
};

TEST_F(OwnerDrawPopupTest, PaintsEveryItemWhereThePopupPlacesIt)
{
    ASSERT_TRUE(menu().isVisible());
    const int checkRoom = gdi::GetSystemMetrics(gdi::SM_CXMENUCHECK) - 1;
    const QAction* items[] = {open, separator, more, longest, exit};
    for (const QAction* action : items) {
        const QString name = action->isSeparator() ? QStringLiteral("separator") : action->text();
        SCOPED_TRACE(name.toStdString());
        const QRect placed = menu().actionGeometry(const_cast<QAction*>(action));
        ASSERT_FALSE(placed.isEmpty());
        ASSERT_EQ(plugIn.drawn.count(action), 1u);
        EXPECT_EQ(plugIn.drawn.at(action), placed);
        const QSize measured = menu().ItemSize(const_cast<QAction*>(action));
        EXPECT_EQ(placed.height(), measured.height());
        EXPECT_GE(placed.width(), measured.width() + checkRoom);
    }
    // The widest item's room decides the popup's width.
    EXPECT_EQ(menu().actionGeometry(longest).width(), menu().ItemSize(longest).width() + checkRoom);
    // The separator's fill shows on the popup, all 10 rows of it.
    const QRect line = menu().actionGeometry(separator);
    EXPECT_EQ(CountOf(shot, line, Rgb(kSeparatorFill)), line.width() * 10);
}

TEST_F(OwnerDrawPopupTest, ArrowMarksOnlyTheItemThatOpensASubmenu)
{
    const QRgb arrow = Rgb(gdi::GetSysColor(gdi::COLOR_MENUTEXT));
    const int box = gdi::GetSystemMetrics(gdi::SM_CXMENUCHECK);
    struct Case {
        const char* name;
        QAction* action;
        bool arrow;
    };
    const Case cases[] = {{"submenu", more, true}, {"command", open, false}, {"widest command", longest, false}};
    for (const Case& c : cases) {
        const QRect item = menu().actionGeometry(c.action);
        const QRect right(item.right() - box + 1, item.top(), box, item.height());
        const int inked = CountOf(shot, right, arrow);
        if (c.arrow) {
            EXPECT_EQ(inked, 16) << c.name; // a triangle 4 wide and 7 high
            EXPECT_EQ(CountOf(shot, item, arrow), inked) << c.name;
        } else {
            EXPECT_EQ(inked, 0) << c.name;
        }
    }
}

} // namespace
