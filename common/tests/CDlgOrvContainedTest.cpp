/*
 * Checks how a contained dialog handles Tab, Shift+Tab and F1 inside a parent that records
 * notifications. The fixture builds a shown, active parent window around the dialog and one edit
 * field, since Qt gives keyboard focus to widgets of the active window. Tests press keys or call
 * the dialog directly, then compare the focus and the codes the parent received. Moves between the
 * dialog's own stops send nothing; a move past either end sends one code.
 */
#include "VelUtilities/CDlgOrvContained.h"

#include "platform/help/HelpRecorder.h"
#include "platform/ui/NotifyRecorder.h"
#include "platform/ui/WindowHandles.h"

#include "testing/WidgetApplication.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using platform::ui::NotifyHeader;
using platform::ui::NotifyRecorder;

namespace {

class CDlgOrvContainedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        beacon_testing::EnsureWidgetApplication();
        parent = std::make_unique<NotifyRecorder>();
        before = new QLineEdit(parent.get());
        contained = new CDlgOrvContained(nullptr, 1033, 300, nullptr);
        ASSERT_TRUE(contained->Create(parent.get(), 300, 55));
        only = new QLineEdit(contained);
        parent->show();
        parent->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(parent.get()));
    }

    // Moves the focus first and sends the key once that is confirmed. A failed ASSERT_EQ leaves
    // just this helper, so the key isn't sent but the calling test carries on.
    void Key(QWidget* focus, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        focus->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), focus);
        QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
    }

    // Checks the sender of each recorded header too: 55 is the id passed to Create in SetUp. These
    // are EXPECT checks because ASSERT can't be used in a function that returns a value.
    std::vector<unsigned> Codes() const
    {
        std::vector<unsigned> codes;
        for (const NotifyHeader& h : parent->Notifications()) {
            EXPECT_EQ(h.from, platform::ui::WindowHandle(contained));
            EXPECT_EQ(h.idFrom, 55u);
            codes.push_back(h.code);
        }
        return codes;
    }

    std::unique_ptr<NotifyRecorder> parent;
    QLineEdit* before = nullptr;
    CDlgOrvContained* contained = nullptr;
    QLineEdit* only = nullptr;
};

struct TabCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool suppressed;
    std::vector<unsigned> codes;
};

TEST_F(CDlgOrvContainedTest, TabKeysWithOneTabStop)
{
    // Backtab with the Shift modifier is how Qt reports Shift+Tab. An empty code list means that
    // the parent must hear nothing, as for Ctrl+Tab or while m_bSuppressNotify is set.
    const TabCase cases[] = {
        {"Tab", Qt::Key_Tab, Qt::NoModifier, false, {CDlgOrvContained::NOTIFY_TAB}},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, false, {CDlgOrvContained::NOTIFY_SHIFT_TAB}},
        {"Tab suppressed", Qt::Key_Tab, Qt::NoModifier, true, {}},
        {"Shift+Tab suppressed", Qt::Key_Backtab, Qt::ShiftModifier, true, {}},
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, false, {}},
        {"F1", Qt::Key_F1, Qt::NoModifier, false, {CDlgOrvContained::NOTIFY_HELP}},
    };
    for (const TabCase& c : cases) {
        parent->Clear();
        contained->m_bSuppressNotify = c.suppressed;
        Key(only, c.key, c.modifiers);
        EXPECT_EQ(Codes(), c.codes) << c.name;
        EXPECT_EQ(QApplication::focusWidget(), only) << c.name;
    }
}

TEST_F(CDlgOrvContainedTest, HelpGoesToTheParentAndOpensNothing)
{
    platform::help::HelpRecorder recorder;
    Key(only, Qt::Key_F1);
    contained->DisplayHelp(12);
    EXPECT_EQ(Codes(), (std::vector<unsigned>{CDlgOrvContained::NOTIFY_HELP, CDlgOrvContained::NOTIFY_HELP}));
    EXPECT_TRUE(recorder.Calls().empty());
}

TEST_F(CDlgOrvContainedTest, TabMovesBetweenItsStopsAndOutAtTheEnds)
{
    auto* second = new QPushButton("Second", contained);
    auto* disabled = new QLineEdit(contained);
    disabled->setEnabled(false);
    auto* third = new QLineEdit(contained);
    // Qt doesn't show children that are added to an already visible parent, and a hidden widget
    // can't be a tab stop.
    second->show();
    disabled->show();
    third->show();
    EXPECT_EQ(contained->GetFirstTabControl(), only);
    EXPECT_EQ(contained->GetLastTabControl(), third);

    Key(only, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), second);
    QTest::keyClick(second, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), third);
    QTest::keyClick(third, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_TRUE(parent->Notifications().empty());
    // The first Shift+Tab goes from second back to only, still silently; the next one leaves the
    // dialog at its front and accounts for the single code.
    QTest::keyClick(second, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(only, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Codes(), std::vector<unsigned>{CDlgOrvContained::NOTIFY_SHIFT_TAB});
}

TEST_F(CDlgOrvContainedTest, FocusOnTheDialogGoesToItsFirstOrLastStop)
{
    auto* last = new QLineEdit(contained);
    last->show();
    contained->SetFocusToTab(false);
    EXPECT_EQ(QApplication::focusWidget(), last);
    contained->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), only);
}

TEST_F(CDlgOrvContainedTest, WithoutTabStopsTabDoesNothing)
{
    // With the sole stop disabled no field could receive a key press, so the handlers are called
    // directly.
    only->setEnabled(false);
    EXPECT_EQ(contained->GetFirstTabControl(), nullptr);
    EXPECT_EQ(contained->GetLastTabControl(), nullptr);
    contained->ProcessTab();
    contained->ProcessShiftTab();
    EXPECT_TRUE(parent->Notifications().empty());
}

} // namespace
