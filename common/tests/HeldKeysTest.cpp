// A held or bouncing key in a dialog: the key events as an X server makes
// them (time stamps in ms; a held key's repeats as a release and a press of
// one time stamp, marked as repeats or not, or as presses alone), sent to
// the focused control. Each press of the key presses a button once, however
// long it is held, and a key held since before the dialog was shown presses
// none there.
#include "VelUtilities/CDlgOrvBase.h"

#include "testing/WidgetApplication.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace {

enum class At { Button, Edit, Outside };

struct KeyEvent {
    bool press;
    std::uint64_t at; // ms after the case's start
    bool marked = false; // marked as a repeat
};

struct HeldCase {
    const char* name;
    Qt::Key key;
    At at;
    std::vector<KeyEvent> events;
    int clicks;   // of the focused button or, from the edit, the default one
    std::optional<At> heldFrom = {}; // where the first press went, when not to `at`; the dialog is shown after it
    const char* typed = "";          // what the dialog's edit holds afterwards
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

class HeldKeysInADialog : public ::testing::TestWithParam<HeldCase> {
protected:
    void SetUp() override
    {
        beacon_testing::EnsureWidgetApplication();
        outside = std::make_unique<QLineEdit>();
        dialog = std::make_unique<CDlgOrvBase>(nullptr, 1033, 100, nullptr, 0, HF_APPLICATION);
        edit = new QLineEdit(dialog.get());
        button = new QPushButton("Next", dialog.get());
        ok = new QPushButton("OK", dialog.get());
        dialog->SetDefaultButton(ok);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        QObject::connect(ok, &QPushButton::clicked, [this] { ++clicks; });
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }

    QWidget* Target(At at) const
    {
        switch (at) {
        case At::Button: return button;
        case At::Edit: return edit;
        case At::Outside: return outside.get();
        }
        return nullptr;
    }

    // Each case's time stamps lie apart from the others'.
    static std::uint64_t Start()
    {
        static std::uint64_t start = 1000000;
        return start += 100000;
    }

    std::unique_ptr<QLineEdit> outside; // a control of another window
    std::unique_ptr<CDlgOrvBase> dialog;
    QLineEdit* edit = nullptr;
    QPushButton* button = nullptr;
    QPushButton* ok = nullptr;
    int clicks = 0;
};

TEST_P(HeldKeysInADialog, PressAButtonOncePerPress)
{
    const HeldCase& c = GetParam();
    Target(c.at)->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), Target(c.at));
    const std::uint64_t start = Start();
    bool first = true;
    for (const KeyEvent& e : c.events) {
        QKeyEvent key(e.press ? QEvent::KeyPress : QEvent::KeyRelease, c.key, Qt::NoModifier,
                      c.key == Qt::Key_Space ? QStringLiteral(" ") : QString(), e.marked);
        key.setTimestamp(start + e.at);
        QApplication::sendEvent(Target(first ? c.heldFrom.value_or(c.at) : c.at), &key);
        if (first && c.heldFrom) {
            // The key pressed elsewhere opens the dialog, as a press on a list or a button does.
            dialog->hide();
            dialog->show();
            dialog->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
            Target(c.at)->setFocus();
        }
        first = false;
    }
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(edit->text().toStdString(), c.typed);
}

constexpr bool P = true, R = false, kMarked = true;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, HeldKeysInADialog,
    ::testing::Values(
        HeldCase{"EnterPressedTwiceClicksTwice", Qt::Key_Return, At::Button,
                 {{P, 0}, {R, 90}, {P, 400}, {R, 480}}, 2},
        HeldCase{"EnterHeldWithMarkedRepeatsClicksOnce", Qt::Key_Return, At::Button,
                 {{P, 0}, {R, 660, kMarked}, {P, 660, kMarked}, {R, 700, kMarked}, {P, 700, kMarked}, {R, 760}}, 1},
        HeldCase{"EnterHeldWithUnmarkedRepeatsClicksOnce", Qt::Key_Return, At::Button,
                 {{P, 0}, {R, 660}, {P, 660}, {R, 700}, {P, 700}, {R, 740}, {P, 740}, {R, 790}}, 1},
        HeldCase{"EnterHeldWithPressesAloneClicksOnce", Qt::Key_Return, At::Button,
                 {{P, 0}, {P, 660}, {P, 700}, {P, 740}, {R, 790}}, 1},
        HeldCase{"EnterBouncingClicksOnce", Qt::Key_Return, At::Button,
                 {{P, 0}, {R, 6}, {P, 11}, {R, 90}}, 1},
        HeldCase{"EnterHeldInAFieldPressesTheDefaultButtonOnce", Qt::Key_Return, At::Edit,
                 {{P, 0}, {R, 660}, {P, 660}, {R, 700}, {P, 700}, {R, 750}}, 1},
        HeldCase{"KeypadEnterHeldClicksOnce", Qt::Key_Enter, At::Button,
                 {{P, 0}, {R, 660}, {P, 660}, {R, 700}, {P, 700}, {R, 750}}, 1},
        HeldCase{"EnterHeldSinceBeforeTheDialogClicksNothing", Qt::Key_Return, At::Button,
                 {{P, 0}, {R, 660}, {P, 660}, {R, 700}, {P, 700}, {R, 750}}, 0, At::Outside},
        HeldCase{"EnterHeldSinceBeforeTheDialogWithoutReleasesClicksNothing", Qt::Key_Return, At::Edit,
                 {{P, 0}, {P, 660}, {P, 700}, {R, 750}}, 0, At::Outside},
        HeldCase{"EnterWhoseReleaseWentElsewhereClicksAgainLater", Qt::Key_Return, At::Button,
                 {{P, 0}, {P, 5000}, {R, 5090}}, 2},
        HeldCase{"SpaceHeldOnAButtonClicksOnce", Qt::Key_Space, At::Button,
                 {{P, 0}, {R, 660}, {P, 660}, {R, 700}, {P, 700}, {R, 740}, {P, 740}, {R, 790}}, 1},
        // A text takes the repeats of a key held in it, but not of one held since before the dialog was shown.
        HeldCase{"SpaceHeldInAFieldTypesItsRepeats", Qt::Key_Space, At::Edit,
                 {{P, 0}, {R, 660}, {P, 660}, {R, 700}, {P, 700}, {R, 750}}, 0, {}, "   "},
        HeldCase{"SpaceHeldSinceBeforeTheDialogTypesNothingInIt", Qt::Key_Space, At::Edit,
                 {{P, 0}, {R, 660}, {P, 660}, {R, 700}, {P, 700}, {R, 750}}, 0, At::Outside, ""}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Shift+Tab reaches the program as a press of Backtab and a release of Tab
// from the one physical key: the release ends the press, so a second
// Shift+Tab half a second later moves the focus again.
TEST_F(HeldKeysInADialog, AShiftTabReleasedAsTabIsNoHeldKey)
{
    constexpr quint32 kTabScanCode = 23;
    ok->setFocus();
    const std::uint64_t start = Start();
    for (const std::uint64_t at : {std::uint64_t{0}, std::uint64_t{500}}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier, kTabScanCode, 0, 0);
        press.setTimestamp(start + at);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::ShiftModifier, kTabScanCode, 0, 0);
        release.setTimestamp(start + at + 20);
        QApplication::sendEvent(QApplication::focusWidget(), &release);
    }
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

// A bar-code scanner or a text expander types a path at 2 ms a key into a
// field whose completer pops up its list once a folder is typed, as a file
// name's does: a letter typed again right after another key (the "s" after
// "results/") is fresh, not a bounce, and reaches the field through the
// list just shown. Every key's press and release, as the X server sends
// them, go where Qt would take them: to the list while it is up.
TEST_F(HeldKeysInADialog, ALetterTypedAgainFastWhereAListPopsUpIsTyped)
{
    auto* model = new QStringListModel(edit);
    auto* completer = new QCompleter(model, edit);
    edit->setCompleter(completer);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [=](const QString& text) {
        if (!text.endsWith('/')) return;
        model->setStringList({text + "summary.pdf", text + "sales.pdf"});
        completer->setCompletionPrefix(text);
        completer->complete();
    });
    edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    const QString typed = QStringLiteral("results/summary");
    std::uint64_t at = Start();
    for (const QChar ch : typed) {
        const auto key = static_cast<Qt::Key>(ch == '/' ? Qt::Key_Slash : Qt::Key_A + (ch.unicode() - 'a'));
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, Qt::NoModifier, QString(ch));
            event.setTimestamp(at++);
            QWidget* popup = QApplication::activePopupWidget();
            QApplication::sendEvent(popup ? popup : QApplication::focusWidget(), &event);
        }
    }
    EXPECT_TRUE(completer->popup()->isVisible());
    EXPECT_EQ(edit->text().toStdString(), typed.toStdString());
}

} // namespace
