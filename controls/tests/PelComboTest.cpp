/*
 * Tests the combo as a hosted control, from its dispatch interface through keys and mouse to its
 * separate drop-down window. Calls such as AddItem and SelectItem change the combo silently, while
 * steps made by the user arrive as SelChange events with the new index. The list is a top-level
 * window, so the fixture has to search for it and match it to its combo. Further tests cover which
 * keys the combo claims, its life after the dialog is gone, and the saving of its properties.
 */
#include "PelControlsFixture.h"
#include "PelTestDialog.h"
#include "PelTestValues.h"

#include "PelControls/PelControlsIds.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/WindowHandles.h"

#include <QApplication>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

using namespace platform;
using namespace PelControlsLib;

namespace {

class PelComboTest : public PelControlsFixture {
protected:
    void SetUp() override
    {
        PelControlsFixture::SetUp();
        dialog.SetFont(10, false);
        dialog.resize(200, 200);
        site = new ui::ControlSite(&dialog, 1001);
        site->setGeometry(10, 10, 120, 22);
        ASSERT_EQ(site->Create("PelControls.PelComboCtrl.1"), S_OK);
        dialog.show();
        combo = site->Driver();
        site->Events().On(PelComboDisp::SelChange, [this](LONG index) { changes.push_back(index); });
    }
    LONG Add(const char* text, LONG data)
    {
        return combo.Call("AddItem", {com::Variant(text), com::Variant(data)}).lVal;
    }
    QWidget* Window() const { return site->ControlWidget(); }
    // The list is not among the combo's children, so all top-level windows are searched. The name
    // alone could match the list of another combo; the owner handle stored as a property tells
    // them apart. Returns null when there is no such window.
    QWidget* List() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "PelComboWndList" && w->property("pelOwner").toUInt() == ui::WindowHandle(Window()))
                return w;
        return nullptr;
    }
    // A combo without a list window counts as closed, which makes this usable before the first
    // drop.
    bool Dropped() const { return List() && List()->isVisible(); }
    std::string Selected() const { return TextOf(combo.Call("GetSelectedText")); }

    PelTestDialog dialog;
    ui::ControlSite* site = nullptr;
    com::DispatchDriver combo;
    std::vector<LONG> changes;
};

TEST_F(PelComboTest, AddItemAnswersTheEntrysPlaceSortedOrNot)
{
    EXPECT_EQ(Add("cherry", 1), 0);
    EXPECT_EQ(Add("apple", 2), 1);
    // Emptied before sorting is switched on, so the places below start again from 0.
    combo.Call("Clear");
    combo.Put("Sorted", com::Variant(true));
    EXPECT_EQ(Add("cherry", 1), 0);
    EXPECT_EQ(Add("Banana", 2), 0);
    EXPECT_EQ(Add("apple", 3), 0);
    EXPECT_EQ(Add("banana", 4), 2); // after the equal text added first
    EXPECT_EQ(combo.Call("GetCount").lVal, 4);
    // An index outside the list answers -1, which a caller cannot tell from an entry whose data is
    // -1.
    EXPECT_EQ(combo.Call("GetItemData", {com::Variant(LONG(-1))}).lVal, -1);
    // "cherry" was added first with data 1 and has been pushed to the last place by the others.
    EXPECT_EQ(combo.Call("GetItemData", {com::Variant(LONG(3))}).lVal, 1);
    combo.Call("RemoveItem", {com::Variant(LONG(99))});
    EXPECT_EQ(combo.Call("GetCount").lVal, 4);
    EXPECT_TRUE(changes.empty());
}

TEST_F(PelComboTest, ArrowKeysOnAClosedComboMoveTheSelectionAndTellOnlyChanges)
{
    Add("one", 1);
    Add("two", 2);
    // Nothing is selected yet, so the first step down lands on entry 0.
    QTest::keyClick(Window(), Qt::Key_Down);
    QTest::keyClick(Window(), Qt::Key_Down);
    QTest::keyClick(Window(), Qt::Key_Down); // at the last entry: nothing
    QTest::keyClick(Window(), Qt::Key_Home);
    // Four keys give three events, because the third step down finds no further entry.
    EXPECT_EQ(changes, (std::vector<LONG>{0, 1, 0}));
    combo.Call("SelectItem", {com::Variant(LONG(1))}); // no event
    EXPECT_EQ(changes.size(), 3u);
    EXPECT_FALSE(Dropped());
}

TEST_F(PelComboTest, TheDroppedListTellsEachStepEnterChoosesEscapeClosesSilently)
{
    Add("one", 1);
    Add("two", 2);
    Add("three", 3);
    combo.Call("SelectItem", {com::Variant(LONG(1))});
    // Press and release are sent apart, because on a real drop the release already goes to the
    // list that has just opened.
    QTest::mousePress(Window(), Qt::LeftButton, {}, QPoint(20, 10)); // the text area drops the list
    ASSERT_TRUE(Dropped());
    QTest::mouseRelease(List(), Qt::LeftButton, {}, QPoint(20, -12)); // the dropping press ends outside
    EXPECT_TRUE(Dropped());
    QTest::keyClick(Window(), Qt::Key_Enter); // the marked entry, already selected
    EXPECT_FALSE(Dropped());
    // Enter reports the choice even though entry 1 was selected before, unlike the arrow keys on a
    // closed combo, which tell changes only.
    EXPECT_EQ(changes, std::vector<LONG>{1});

    QTest::mouseClick(Window(), Qt::LeftButton, {}, QPoint(20, 10));
    QTest::mouseRelease(List(), Qt::LeftButton, {}, QPoint(20, -12));
    QTest::keyClick(Window(), Qt::Key_Down);
    QTest::keyClick(Window(), Qt::Key_Up);
    // With the list open each step is told at once, without waiting for Enter: down to 2, back up
    // to 1.
    EXPECT_EQ(changes, (std::vector<LONG>{1, 2, 1}));
    QTest::keyClick(Window(), Qt::Key_Escape);
    EXPECT_FALSE(Dropped());
    // Escape adds no event, neither for closing nor to take the steps back.
    EXPECT_EQ(changes.size(), 3u);
}

TEST_F(PelComboTest, TheDroppedListClaimsEveryKeyUntilItCloses)
{
    Add("one", 1);
    EXPECT_FALSE(ui::WantsAllKeys(Window()));
    QTest::mouseClick(Window(), Qt::LeftButton, {}, QPoint(20, 10));
    ASSERT_TRUE(Dropped());
    // While the list is open the combo needs Escape and Enter for itself; otherwise the dialog
    // could take them as its own keys.
    EXPECT_TRUE(ui::WantsAllKeys(Window()));
    QTest::keyClick(Window(), Qt::Key_Escape);
    EXPECT_FALSE(Dropped());
    EXPECT_FALSE(ui::WantsAllKeys(Window()));

    // The second round closes with Return, since the claim must end with a choice as well as with
    // Escape.
    QTest::mouseClick(Window(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(ui::WantsAllKeys(Window()));
    QTest::keyClick(Window(), Qt::Key_Return);
    EXPECT_FALSE(Dropped());
    EXPECT_FALSE(ui::WantsAllKeys(Window()));
}

TEST_F(PelComboTest, RemovingAnEntryBeforeTheSelectionKeepsItsTextSelected)
{
    Add("one", 1);
    Add("two", 2);
    Add("three", 3);
    combo.Call("SelectItem", {com::Variant(LONG(2))});
    combo.Call("RemoveItem", {com::Variant(LONG(0))});
    EXPECT_EQ(Selected(), "three");
    // The selected entry moves from index 2 to 1 when the first one goes.
    EXPECT_EQ(combo.Call("GetSelectedIndex").lVal, 1);
    // This removes the selected entry itself; the selection becomes empty and does not pass to the
    // remaining neighbour.
    combo.Call("RemoveItem", {com::Variant(LONG(1))});
    EXPECT_EQ(combo.Call("GetSelectedIndex").lVal, -1);
    EXPECT_EQ(Selected(), "");
}

TEST_F(PelComboTest, AComboStillHeldAfterItsDialogIsGoneKeepsItsEntries)
{
    auto other = std::make_unique<PelTestDialog>();
    auto* otherSite = new ui::ControlSite(other.get(), 2);
    ASSERT_EQ(otherSite->Create("PelControls.PelComboCtrl.1"), S_OK);
    other->show();
    // The driver holds its own reference, so the control outlives the site that created it.
    com::DispatchDriver held = otherSite->Driver();
    held.Call("AddItem", {com::Variant("kept"), com::Variant(LONG(7))});
    other.reset(); // the dialog and the site go; the caller still holds the combo
    // Adding must work without a window, so the entries cannot depend on the list window being
    // there.
    held.Call("AddItem", {com::Variant("more"), com::Variant(LONG(8))});
    EXPECT_EQ(held.Call("GetCount").lVal, 2);
    EXPECT_EQ(held.Call("GetItemData", {com::Variant(LONG(0))}).lVal, 7);
}

TEST_F(PelComboTest, ClampedValuesAndTheBagKeepEveryProperty)
{
    const struct {
        const char* name;
        SHORT put, stored;
    } clamps[] = {{"BorderType", 4, 3}, {"BorderType", 1, 1}, {"ArrowSize", 2, 0}, {"MaxListHeight", -5, 0}};
    for (const auto& c : clamps) {
        combo.Put(c.name, com::Variant(c.put));
        EXPECT_EQ(combo.Get(c.name).iVal, c.stored) << c.name << " " << c.put;
    }
    const std::vector<std::pair<const char*, com::Variant>> values{
        {"TransparentColor", com::Variant(LONG(0x00FF00))}, {"BorderColor", com::Variant(LONG(0x123456))},
        {"ButtonBackColor", com::Variant(LONG(0x222222))},  {"ButtonForeColor", com::Variant(LONG(0x333333))},
        {"ButtonWidth", com::Variant(SHORT(20))},            {"BorderType", com::Variant(SHORT(2))},
        {"ArrowSize", com::Variant(SHORT(1))},               {"Style", com::Variant(SHORT(0))},
        {"UseAmbientFont", com::Variant(false)},             {"MaxListHeight", com::Variant(SHORT(80))},
        {"IntegralHeight", com::Variant(false)},             {"Sorted", com::Variant(true)},
    };
    for (const auto& [name, value] : values) combo.Put(name, value);
    com::ComPtr<com::IPersistBag> persist, otherPersist;
    ASSERT_EQ(site->Control()->QueryInterface(com::IPersistBag::Iid, persist.ReleaseAndGetVoidAddress()), S_OK);
    com::PropertyBag saved;
    ASSERT_EQ(persist->SaveToBag(saved), S_OK);
    // A second combo that has never been given these values, so what it answers after loading can
    // come from the bag.
    ui::ControlSite other(&dialog, 2);
    ASSERT_EQ(other.Create("PelControls.PelComboCtrl.1"), S_OK);
    ASSERT_EQ(other.Control()->QueryInterface(com::IPersistBag::Iid, otherPersist.ReleaseAndGetVoidAddress()), S_OK);
    ASSERT_EQ(otherPersist->LoadFromBag(saved), S_OK);
    // Both sides go through TextOf, so the values are compared as text and not by their variant
    // type.
    for (const auto& [name, value] : values) EXPECT_EQ(TextOf(other.Driver().Get(name)), TextOf(value)) << name;
}

} // namespace
