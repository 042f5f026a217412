/*
 * Exercises the drop-down list on its own, with a plain widget standing in for the combo that owns
 * it. Tests fill the list by direct calls and read back texts, item data, the selection and the
 * layout. What the list tells its owner arrives as window message events, which the owner records
 * in order. The central rule is that the selection belongs to an entry and not to an index, so it
 * moves along when entries are added, removed or sorted.
 */
#include "controls/combo/CWndList.h"

#include "platform/ui/WindowHandles.h"
#include "platform/ui/WindowMessages.h"

#include "testing/WidgetApplication.h"

#include <QEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// The combo's window as far as the list sees it: it records the messages.
class Owner : public QWidget {
public:
    std::vector<std::pair<unsigned, long>> messages;

protected:
    bool event(QEvent* e) override
    {
        // The cast below is valid for this event type alone; everything else goes to the normal
        // handling of the widget.
        if (e->type() != ui::WindowMessageEvent::EventType()) return QWidget::event(e);
        auto* m = static_cast<ui::WindowMessageEvent*>(e);
        messages.emplace_back(m->Message(), long(m->WParam()));
        return true;
    }
};

struct WidgetApplicationFirst {
    WidgetApplicationFirst() { beacon_testing::EnsureWidgetApplication(); }
};

// Both members below are widgets, so the application has to come from a base, which is constructed
// before them.
class WndList : public ::testing::Test, private WidgetApplicationFirst {
protected:
    void SetUp() override
    {
        owner.resize(120, 20);
        owner.show();
        list.Create(&owner, ui::WindowHandle(&owner));
        list.SetItemHeight(16);
    }
    void Add(std::initializer_list<const char*> texts)
    {
        // The item data is the count before the call, so an entry appended to an unsorted list
        // carries its own index.
        for (const char* t : texts) list.AddItem(t, long(list.GetCount()));
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < list.GetCount(); ++i) texts.push_back(list.TextAt(i));
        return texts;
    }

    Owner owner;
    CWndList list;
};

struct LayoutCase {
    int entries;
    bool integral;
    int rows, height;
    bool bar;
};

TEST_F(WndList, HeightRowsAndScrollBarFollowTheEntries)
{
    // With 16 pixel rows and 2 pixels of border, six full rows give 6 * 16 + 2 = 98 and three
    // entries give 50. Without integral height the long list keeps the 4 pixels of a partial row,
    // hence 102. An empty list stays one row high, 18. The row count is what the list can show, so
    // it is 6 even for three entries or none.
    const LayoutCase cases[] = {{20, true, 6, 98, true}, {20, false, 6, 102, true}, {3, true, 6, 50, false},
                                {0, true, 6, 18, false}};
    for (const LayoutCase& c : cases) {
        list.Clear();
        list.SetIntegralHeight(c.integral);
        for (int i = 0; i < c.entries; ++i) list.AddItem("entry " + std::to_string(i), i);
        EXPECT_EQ(list.VisibleRows(), c.rows) << c.entries;
        EXPECT_EQ(list.ListHeight(), c.height) << c.entries << (c.integral ? " integral" : "");
        EXPECT_EQ(list.ScrollBarNeeded(), c.bar) << c.entries;
    }
}

TEST_F(WndList, SortedEntriesIgnoreCaseAndEqualTextsKeepTheirOrder)
{
    list.SetSorted(true);
    EXPECT_EQ(list.AddItem("cherry", 1), 0);
    EXPECT_EQ(list.AddItem("Banana", 2), 0);
    EXPECT_EQ(list.AddItem("apple", 3), 0);
    // An equal text goes behind the one already there: after "apple" and "Banana", before
    // "cherry".
    EXPECT_EQ(list.AddItem("banana", 4), 2);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"apple", "Banana", "banana", "cherry"}));
    // The data moves with its text; index 2 is the "banana" added last.
    EXPECT_EQ(list.GetItemData(2), 4);
}

TEST_F(WndList, IndicesFollowTheirEntriesAsEntriesComeAndGo)
{
    Add({"d", "b", "c"});
    list.SelectItem(2); // "c"
    // "c" moves from index 2 to 1, and the selection has to follow it.
    list.RemoveItem(0);
    EXPECT_EQ(list.GetSelectedText(), "c");
    list.RemoveItem(1); // the selected one: nothing selected afterwards
    EXPECT_EQ(list.GetSelectedIndex(), -1);
    EXPECT_EQ(list.GetSelectedText(), "");
    list.SelectItem(0); // "b"
    list.SetSorted(true);
    // "a" goes in front, so "b" moves to index 1 and stays selected.
    list.AddItem("a", 9);
    EXPECT_EQ(list.GetSelectedText(), "b");
    list.AddItem("c", 9);
    list.AddItem("e", 9);
    list.AddItem("d", 9);
    // Switching sorting off keeps the present order and affects just the entries added later.
    list.SetSorted(false);
    list.AddItem("0", 9); // at the end when not sorted
    EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "b", "c", "d", "e", "0"}));
    EXPECT_EQ(list.GetSelectedText(), "b");
    // Indices outside the list are ignored and neither clear the selection nor remove anything.
    list.SelectItem(99);
    list.RemoveItem(-1);
    EXPECT_EQ(list.GetSelectedText(), "b");
    // Six entries have the indices 0 to 5, so 6 is the first one past the end.
    EXPECT_EQ(list.GetItemData(6), -1);
}

TEST_F(WndList, SwitchingSortingOnSortsWhatIsThereStably)
{
    Add({"pear", "Apple", "fig", "apple"});
    list.SelectItem(0);
    list.SetSorted(true);
    // "Apple" stood before "apple" and stays there, while the selected "pear" goes from index 0 to
    // 3.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Apple", "apple", "fig", "pear"}));
    EXPECT_EQ(list.GetSelectedText(), "pear");
}

TEST_F(WndList, TheBorderBelowTheLastRowIsNoEntry)
{
    Add({"one", "two"});
    list.DropDown();
    ASSERT_EQ(list.ListHeight(), 34);
    QTest::mouseMove(&list, QPoint(10, 20)); // the second row
    EXPECT_EQ(list.Hot(), 1);
    // Below the 1 pixel top border the rows cover 1..16 and 17..32. Dividing blindly, (33 - 1) /
    // 16 = 2 would name a third entry that does not exist, so the mark stays on the second.
    QTest::mouseMove(&list, QPoint(10, 33)); // the bottom border
    EXPECT_EQ(list.Hot(), 1);
    list.CloseUp();
}

TEST_F(WndList, TheReleaseOfTheDroppingPressIsIgnoredAndEscapeClosesWithoutAChoice)
{
    Add({"one", "two", "three"});
    list.SelectItem(1);
    list.DropDown();
    EXPECT_TRUE(list.isVisible());
    // The press that opens the list happens on the combo, but its release reaches the list at a
    // point above it. Taking that as a click outside would close the list at once.
    QTest::mouseRelease(&list, Qt::LeftButton, {}, QPoint(10, -5));
    EXPECT_TRUE(list.isVisible());
    list.OnKeyDown(27);
    EXPECT_FALSE(list.isVisible());
    // The closed message is the sole one: neither the release nor Escape tells of a selection.
    EXPECT_EQ(owner.messages, (std::vector<std::pair<unsigned, long>>{{CWndList::ClosedMessage(), 0}}));
}

} // namespace
