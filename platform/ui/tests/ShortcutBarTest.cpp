// The shortcut-bar stand-in offscreen: groups, item lists, their notices,
// the redraw lock, labels and context menus, checked on grabbed images.
#include "platform/ui/ListBar.h"
#include "platform/ui/NotifyRecorder.h"
#include "platform/ui/OwnerDrawMenu.h"
#include "platform/ui/PopupMenus.h"
#include "platform/ui/ShortcutBar.h"
#include "platform/ui/ShortcutList.h"
#include "platform/ui/CommandMessages.h"
#include "platform/ui/WindowHandles.h"
#include "platform/gdi/SystemMetrics.h"

#include "testing/WidgetApplication.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace platform::ui;
namespace gdi = platform::gdi;

namespace {

constexpr COLORREF kBack = gdi::RGB(0, 0, 128);
constexpr COLORREF kText = gdi::RGB(255, 255, 0);
constexpr COLORREF kKey = gdi::RGB(255, 0, 255);

// A picture of `w` x `h` in one colour with its top-left pixel in the key colour.
gdi::HBITMAP Picture(int w, int h, QRgb color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    image.setPixel(0, 0, qRgb(255, 0, 255));
    return gdi::CreateBitmapFromImage(image);
}

// Answers popups by command id after opening them, and keeps what each looked like.
class ChoosingRunner : public PopupMenuRunner {
public:
    explicit ChoosingRunner(unsigned choose) : choose_(choose) {}
    QAction* Track(QMenu& menu, const QPoint&) override
    {
        emit menu.aboutToShow();
        opened.push_back(&menu);
        for (QAction* a : menu.actions())
            if (CommandId(a) == choose_) return a;
        return nullptr;
    }
    std::vector<QMenu*> opened;

private:
    unsigned choose_;
};

// Counts popups set up through it.
class CountingPlugIn : public OwnerDrawPlugIn {
public:
    void InitMenuPopup(QMenu&) override { ++setUps; }
    void MeasureItem(MeasureItemData&) override {}
    void DrawItem(const DrawItemData&) override {}
    int setUps = 0;
};

// A list whose items stay in place and whose context menu is `menu`.
class FixedList : public ShortcutList {
public:
    using ShortcutList::ShortcutList;
    OwnerDrawMenu menu;
    unsigned chosen = 0;

protected:
    bool AllowItemDrag() const override { return false; }
    void OnContextMenu(const QPoint& globalPos) override { chosen = TrackMenu(menu, globalPos); }
};

// Records the commands that reach it.
class CommandWindow : public QWidget {
public:
    std::vector<UINT> commands;

protected:
    bool event(QEvent* e) override
    {
        if (const auto id = CommandOf(*e)) {
            commands.push_back(*id);
            SetCommandResult(*e, true);
            return true;
        }
        return QWidget::event(e);
    }
};

class ShortcutBarTest : public ::testing::Test {
protected:
    void SetUp() override { beacon_testing::EnsureWidgetApplication(); }
    void TearDown() override { SetPopupMenuRunner(nullptr); }

    // Three items "A", "B", "C" with data 10, 11, 12 and 32-pixel pictures in a 100-pixel list.
    template <class List>
    List* Fill(List* list)
    {
        list->resize(100, 300);
        list->SetBkColor(kBack);
        list->SetTextColor(kText);
        auto images = std::make_unique<ImageList>(32, 32);
        for (int i = 0; i < 3; ++i) {
            gdi::HBITMAP bitmap = Picture(32, 32, qRgb(0, 200, 0));
            list->InsertItem(i, QString(QChar('A' + i)), images->Add(bitmap, kKey));
            gdi::DeleteObject(bitmap);
            list->SetItemData(i, 10u + unsigned(i));
        }
        list->SetImageList(std::move(images));
        return list;
    }
    static QPoint Centre(const ShortcutList& list, int item) { return list.IconRect(item).center(); }
};

TEST_F(ShortcutBarTest, ImageListSlicesAWideBitmapAndLeavesTheKeyColourOut)
{
    ImageList images(4, 4);
    QImage strip(8, 4, QImage::Format_RGB32);
    strip.fill(qRgb(10, 20, 30));
    strip.setPixel(5, 1, qRgb(255, 0, 255));
    gdi::CBitmap bitmap;
    bitmap.Attach(gdi::CreateBitmapFromImage(strip));
    EXPECT_EQ(images.Add(static_cast<gdi::HBITMAP>(bitmap.GetSafeHandle()), kKey | 0x02000000), 0);
    ASSERT_EQ(images.Count(), 2);
    EXPECT_EQ(images.Image(1).pixel(1, 1), 0u); // see-through
    EXPECT_EQ(images.Image(1).pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(images.Add(nullptr, kKey), -1);
    EXPECT_EQ(images.Count(), 2);
}

TEST_F(ShortcutBarTest, PicturesShowTheListBackgroundWhereTheyHoldTheKeyColour)
{
    auto list = std::make_unique<ShortcutList>();
    Fill(list.get());
    const QImage shot = list->grab().toImage();
    const QRect icon = list->IconRect(1);
    EXPECT_EQ(shot.pixel(icon.topLeft()), qRgb(0, 0, 128));
    EXPECT_EQ(shot.pixel(icon.center()), qRgb(0, 200, 0));
    EXPECT_EQ(shot.pixel(list->width() - 1, list->height() - 1), qRgb(0, 0, 128));
}

TEST_F(ShortcutBarTest, AClickCountsOnlyWhenPressAndReleaseHitOneItem)
{
    struct Case {
        int pressItem; // -1: below the items
        int releaseItem;
        bool clicked;
    };
    const Case cases[] = {{1, 1, true}, {0, 1, false}, {1, 0, false}, {-1, -1, false}};
    for (const Case& c : cases) {
        NotifyRecorder parent;
        parent.resize(100, 300);
        auto* list = Fill(new ShortcutList(&parent, 7));
        parent.show();
        const QPoint below(50, 290);
        QTest::mousePress(list, Qt::LeftButton, {}, c.pressItem < 0 ? below : Centre(*list, c.pressItem));
        QTest::mouseRelease(list, Qt::LeftButton, {}, c.releaseItem < 0 ? below : Centre(*list, c.releaseItem));
        const std::vector<NotifyHeader> expected =
            c.clicked ? std::vector<NotifyHeader>{{WindowHandle(list), 7, SCN_CLICKED}} : std::vector<NotifyHeader>{};
        EXPECT_EQ(parent.Notifications(), expected) << c.pressItem << " " << c.releaseItem;
        EXPECT_EQ(list->GetSelectedItem(), c.clicked ? c.releaseItem : -1);
    }
}

TEST_F(ShortcutBarTest, ADragMovesTheItemAndTellsAReorderWhereTheListAllowsIt)
{
    NotifyRecorder parent;
    parent.resize(200, 300);
    auto* list = Fill(new ShortcutList(&parent, 3));
    auto* fixed = Fill(new FixedList(&parent, 4));
    fixed->move(100, 0);
    parent.show();
    for (ShortcutList* l : {list, static_cast<ShortcutList*>(fixed)}) {
        QTest::mousePress(l, Qt::LeftButton, {}, Centre(*l, 0));
        QTest::mouseMove(l, Centre(*l, 1));
        QTest::mouseMove(l, Centre(*l, 2));
        QTest::mouseRelease(l, Qt::LeftButton, {}, Centre(*l, 2));
    }
    EXPECT_EQ(list->GetItemText(0), "B");
    EXPECT_EQ(list->GetItemText(2), "A");
    EXPECT_EQ(list->GetItemData(2), 10u);
    EXPECT_EQ(list->GetSelectedItem(), 2);
    EXPECT_EQ(fixed->GetItemText(0), "A"); // neither moved nor clicked
    EXPECT_EQ(fixed->GetSelectedItem(), -1);
    EXPECT_EQ(parent.Notifications(), (std::vector<NotifyHeader>{{WindowHandle(list), 3, SCN_REORDERED}}));
}

TEST_F(ShortcutBarTest, WhileRedrawingIsOffTheListKeepsShowingWhatItShowed)
{
    auto list = std::make_unique<ShortcutList>();
    Fill(list.get());
    const QImage before = list->grab().toImage();
    list->SetRedraw(false);
    list->DeleteAllItems();
    EXPECT_EQ(list->grab().toImage(), before);
    list->SetRedraw(true);
    const QImage after = list->grab().toImage();
    EXPECT_NE(after, before);
    EXPECT_EQ(after.pixel(Centre(*list, 0) - QPoint(0, 0)), qRgb(0, 0, 128));
    EXPECT_EQ(list->GetImageList(), nullptr);
}

// Rows of the image holding text-coloured pixels inside `rect`.
std::vector<int> TextRows(const QImage& image, const QRect& rect)
{
    std::vector<int> rows;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixel(x, y) == qRgb(255, 255, 0)) {
                rows.push_back(y);
                break;
            }
    return rows;
}

TEST_F(ShortcutBarTest, OneLineLabelsShowTheFirstLineOnlyOthersWrap)
{
    auto list = std::make_unique<ShortcutList>();
    list->resize(100, 200);
    list->SetBkColor(kBack);
    list->SetTextColor(kText);
    list->InsertItem(0, "Top\nBottom", -1);
    const QRect label = list->LabelRect(0);
    const int middle = label.top() + label.height() / 2;
    const std::vector<int> wrapped = TextRows(list->grab().toImage(), label);
    ASSERT_FALSE(wrapped.empty());
    EXPECT_LT(wrapped.front(), middle);
    EXPECT_GE(wrapped.back(), middle);

    list->SetSingleLineLabels(true);
    const QRect line = list->LabelRect(0);
    EXPECT_LT(line.height(), label.height());
    const QImage shot = list->grab().toImage();
    EXPECT_FALSE(TextRows(shot, line).empty());
    EXPECT_TRUE(TextRows(shot, QRect(0, line.bottom() + 1, 100, 40)).empty());

    // A label too long for its line ends inside the list's margins.
    list->InsertItem(1, "Averylongwordthatdoesnotfit andmore", -1);
    const QImage cut = list->grab().toImage();
    const QRect second = list->LabelRect(1);
    EXPECT_FALSE(TextRows(cut, second).empty());
    EXPECT_TRUE(
        TextRows(cut, QRect(second.right() + 1, second.top(), 100 - second.right() - 1, second.height())).empty());
}

TEST_F(ShortcutBarTest, TheWheelScrollsItemsThatDoNotFitIntoView)
{
    auto list = std::make_unique<ShortcutList>();
    Fill(list.get());
    const int itemHeight = list->ItemRect(0).height();
    list->resize(100, itemHeight * 2);
    list->show();
    auto wheel = [&](int notches) {
        QWheelEvent event(QPointF(50, 10), list->mapToGlobal(QPointF(50, 10)), QPoint(),
                          QPoint(0, notches * QWheelEvent::DefaultDeltasPerStep), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(list.get(), &event);
    };
    wheel(-3); // down, as far as the last item
    EXPECT_EQ(list->GetScrollOffset(), itemHeight);
    EXPECT_EQ(list->HitTest(QPoint(50, 5)), 1);
    EXPECT_EQ(list->ItemRect(1).top(), 0);
    const QImage shot = list->grab().toImage();
    EXPECT_EQ(shot.pixel(list->IconRect(2).center()), qRgb(0, 200, 0));
    wheel(1);
    EXPECT_EQ(list->GetScrollOffset(), 0);
    EXPECT_EQ(list->HitTest(QPoint(50, 5)), 0);
    // A list grown to hold every item scrolls back.
    list->ScrollTo(itemHeight);
    list->resize(100, itemHeight * 3);
    EXPECT_EQ(list->GetScrollOffset(), 0);
}

TEST_F(ShortcutBarTest, OneGroupIsOpenAtATimeAndItsTitleOpensIt)
{
    ShortcutBar bar;
    bar.resize(120, 400);
    for (const char* title : {"One", "Two", "Three"})
        bar.AddBar(std::make_unique<ListBar>(), std::make_unique<ShortcutList>(), title);
    bar.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(bar.GetActiveIndex(), 0);
    EXPECT_TRUE(bar.GetBar(0)->IsOpen());
    EXPECT_FALSE(bar.GetBar(1)->IsOpen());
    // The closed groups' titles stack below the open list.
    EXPECT_EQ(bar.GetBar(2)->geometry().bottom(), 399);

    ListBar* second = bar.GetBar(1);
    const QPoint title = second->TitleRect().center();
    second->SetTitleFaceColor(gdi::RGB(0, 128, 0));
    QTest::mousePress(second, Qt::LeftButton, {}, title);
    EXPECT_TRUE(second->IsTitlePressed());
    const QImage pressed = second->grab().toImage();
    QTest::mouseRelease(second, Qt::LeftButton, {}, title);
    const QImage raised = second->grab().toImage();
    QCoreApplication::processEvents();
    EXPECT_EQ(bar.GetActiveIndex(), 1);
    EXPECT_TRUE(second->IsOpen());
    EXPECT_FALSE(bar.GetBar(0)->IsOpen());
    EXPECT_EQ(bar.GetBar(0)->geometry().top(), 0);
    EXPECT_EQ(second->GetList()->geometry().top(), second->TitleRect().height());
    // Sunken while held: dark top-left edge; raised after: light.
    const auto dark = gdi::GetSysColor(gdi::COLOR_BTNSHADOW);
    EXPECT_EQ(pressed.pixel(0, 0), qRgb(gdi::GetRValue(dark), gdi::GetGValue(dark), gdi::GetBValue(dark)));
    EXPECT_EQ(raised.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(raised.pixel(title.x(), 2), qRgb(0, 128, 0));

    bar.RemoveAllBars();
    EXPECT_EQ(bar.GetBarCount(), 0);
    EXPECT_EQ(bar.GetActiveIndex(), -1);
}

TEST_F(ShortcutBarTest, ContextMenusAreDrawnByThePlugInAndTheirCommandsReachTheWindow)
{
    auto runner = std::make_shared<ChoosingRunner>(42);
    SetPopupMenuRunner(runner);
    CountingPlugIn plugIn;

    CommandWindow window;
    window.resize(200, 300);
    auto* list = Fill(new FixedList(&window));
    list->SetMenuPlugIn(&plugIn);
    SetCommandId(list->menu.addAction("Open"), 41);
    SetCommandId(list->menu.addAction("Copy"), 42);
    QContextMenuEvent request(QContextMenuEvent::Mouse, Centre(*list, 0), list->mapToGlobal(Centre(*list, 0)));
    QCoreApplication::sendEvent(list, &request);
    EXPECT_EQ(list->chosen, 42u);
    EXPECT_EQ(plugIn.setUps, 1);

    // The bar floats in a window of its own, as a dock does.
    ShortcutBar* bar = new ShortcutBar(&window);
    bar->setWindowFlag(Qt::Tool);
    bar->move(100, 0);
    bar->resize(100, 300);
    auto group = std::make_unique<ListBar>();
    OwnerDrawMenu groupMenu;
    SetCommandId(groupMenu.addAction("Hide"), 42);
    group->SetMenu(&groupMenu);
    bar->AddBar(std::move(group), std::make_unique<ShortcutList>(), "Group");
    window.show();
    ListBar* added = bar->GetBar(0);
    QContextMenuEvent onTitle(QContextMenuEvent::Mouse, added->TitleRect().center(),
                              added->mapToGlobal(added->TitleRect().center()));
    QCoreApplication::sendEvent(added, &onTitle);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.commands, std::vector<UINT>{42});
    ASSERT_EQ(runner->opened.size(), 2u);
    EXPECT_EQ(runner->opened[1], &groupMenu);
}

} // namespace
