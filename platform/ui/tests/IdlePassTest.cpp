/*
 * Checks which events make a window get an idle pass and what the window looks like by then. A
 * recording window writes its edit text and click count into a log on each pass, so an entry shows
 * both that a pass ran and that the event had already been handled. The table test acts on a shown
 * window and compares the whole log; the other tests cover a nested modal dialog and direct calls
 * to RunIdlePass.
 */
#include "platform/ui/IdlePass.h"

#include "platform/ui/CommandMessages.h"
#include "platform/ui/ModalAnswers.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/WindowMessages.h"

#include "testing/WidgetApplication.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace platform::ui;

namespace {

// Passes on every key it gets to a sibling, as controls that wrap an edit do.
class KeyForwarder : public QWidget {
public:
    KeyForwarder(QWidget* target, QWidget* parent) : QWidget(parent), target_(target)
    {
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void keyPressEvent(QKeyEvent* key) override
    {
        // The sibling gets a fresh event sent from inside this handler, so one key press means two
        // nested deliveries within the same window. Only presses are handed on; releases keep the
        // default handling.
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
        QApplication::sendEvent(target_, &copy);
    }

private:
    QWidget* target_;
};

// A window that writes down what each pass sees: the edit's text and the
// clicks of its button. A command writes its id into the edit.
template <class Base>
class Recording : public Base, public IdleHandler {
public:
    // The log is borrowed and must outlive the window. The child widgets belong to the window
    // through their Qt parent.
    explicit Recording(std::vector<std::string>* log) : log_(log)
    {
        edit = new QLineEdit(this);
        button = new QPushButton("Go", this);
        forwarder = new KeyForwarder(edit, this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(edit);
        layout->addWidget(button);
        layout->addWidget(forwarder);
        QObject::connect(button, &QPushButton::clicked, [this] {
            // Counted before onClick runs, so a handler that opens a dialog finds its own click
            // already included.
            ++clicks;
            if (onClick) onClick();
        });
    }

    void OnIdlePass() override
    {
        // An edit holding "a" and no clicks gives "idle a 0". With an empty edit two spaces stand
        // together, as in "idle  0".
        log_->push_back("idle " + edit->text().toStdString() + " " + std::to_string(clicks));
    }

    QLineEdit* edit;
    QPushButton* button;
    KeyForwarder* forwarder;
    int clicks = 0;
    std::function<void()> onClick;

protected:
    bool event(QEvent* event) override
    {
        // A command is answered here and never reaches Base. The result is set to true so that the
        // sender learns it was handled, and the id in the edit lets the following pass prove that
        // it came after the command.
        if (const auto id = CommandOf(*event)) {
            edit->setText(QString::number(*id));
            SetCommandResult(*event, true);
            return true;
        }
        return Base::event(event);
    }

private:
    std::vector<std::string>* log_;
};

using RecordingWindow = Recording<QWidget>;
using RecordingDialog = Recording<QDialog>;

// Made before the fixture's window.
struct ApplicationFirst {
    // Base classes are built before members, so inheriting from this makes the application exist
    // before the fixture's window member is constructed. SetUp would be too late for that.
    ApplicationFirst() { beacon_testing::EnsureWidgetApplication(); }
};

class IdlePass : public ::testing::Test, private ApplicationFirst {
protected:
    void SetUp() override
    {
        window.resize(200, 120);
        window.show();
        // Showing the window gives a pass of its own, which the tests must not see.
        log.clear();
    }

    // Declared before the window, which keeps its address.
    std::vector<std::string> log;
    RecordingWindow window{&log};
};

struct EventCase {
    const char* name;
    std::function<void(RecordingWindow&)> act;
    // What each pass saw, in order.
    std::vector<std::string> passes;
};

// Found by GoogleTest through the argument's namespace, so a failing case is printed by name.
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

class IdlePassAfter : public IdlePass, public ::testing::WithParamInterface<EventCase> {};

TEST_P(IdlePassAfter, EachTriggeringEventOnceItIsHandled)
{
    GetParam().act(window);
    EXPECT_EQ(log, GetParam().passes);
}

// Sent straight to the widget as one event, so exactly one pass is expected from it.
void SendWheel(QWidget* widget)
{
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IdlePassAfter,
    ::testing::Values(
        // Press and release each give one; the press's pass sees the typed text.
        EventCase{"KeyOnAChild", [](RecordingWindow& w) { QTest::keyClick(w.edit, Qt::Key_A); },
                  {"idle a 0", "idle a 0"}},
        // The click happens on the release, whose pass sees it.
        EventCase{"MouseClick", [](RecordingWindow& w) { QTest::mouseClick(w.button, Qt::LeftButton); },
                  {"idle  0", "idle  1"}},
        EventCase{"Wheel", [](RecordingWindow& w) { SendWheel(w.edit); }, {"idle  0"}},
        EventCase{"CommandSent", [](RecordingWindow& w) { SendCommand(WindowHandle(&w), 57); }, {"idle 57 0"}},
        EventCase{"CommandPosted",
                  [](RecordingWindow& w) {
                      PostCommand(WindowHandle(&w), 58);
                      // The posted command waits in the queue until this delivers it; without it
                      // there would be no pass to record.
                      QCoreApplication::sendPostedEvents(&w);
                  },
                  {"idle 58 0"}},
        // A key the child hands on to its sibling is one event, not two.
        EventCase{"KeyPassedOnInsideTheWindow", [](RecordingWindow& w) { QTest::keyClick(w.forwarder, Qt::Key_B); },
                  {"idle b 0", "idle b 0"}},
        EventCase{"WindowShownAgain",
                  [](RecordingWindow& w) {
                      // Hiding gives no entry. The single one expected comes from the show that
                      // follows.
                      w.hide();
                      w.show();
                  },
                  {"idle  0"}},
        // None of these is input, a command or the window being shown.
        EventCase{"NoPassForOtherEvents",
                  [](RecordingWindow& w) {
                      QTest::mouseMove(w.button, QPoint(3, 3));
                      w.resize(220, 140);
                      w.edit->setFocus();
                      w.edit->hide();
                      // Showing a child is not the same as showing the window, so this must stay
                      // without a pass.
                      w.edit->show();
                      SendMessage(WindowHandle(&w), RegisterWindowMessage("IdlePassTest.Other"), 0, 0);
                      w.edit->setText("typed by code");
                  },
                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IdlePass, AModalDialogRunFromAHandlerGetsItsOwnPasses)
{
    std::vector<std::string> dialogLog;
    ScopedModalAnswers answers;
    // Queued before the click, because RunModal does not return to the click handler until the
    // dialog has ended.
    answers->Push([](QDialog& dialog) {
        auto& shown = dynamic_cast<RecordingDialog&>(dialog);
        QTest::keyClick(shown.edit, Qt::Key_X);
        dialog.done(QDialog::Accepted);
    });
    window.onClick = [&dialogLog] {
        RecordingDialog dialog(&dialogLog);
        RunModal(dialog);
    };
    QTest::mouseClick(window.button, Qt::LeftButton);

    // The dialog's three passes come from being shown, the key press and the key release.
    EXPECT_EQ(dialogLog, (std::vector<std::string>{"idle  0", "idle x 0", "idle x 0"}));
    // The press is logged with no clicks. The release runs the dialog inside the click handler,
    // and its pass comes once that returns, with one click counted. None of the dialog's events
    // lands in this log.
    EXPECT_EQ(log, (std::vector<std::string>{"idle  0", "idle  1"}));
    EXPECT_EQ(answers->Unanswered(), 0u);
}

TEST_F(IdlePass, RunIdlePassReachesTheWindowOfAnyChild)
{
    window.edit->setText("now");
    RunIdlePass(window.button);
    QWidget plain;
    // A window that is not an IdleHandler and a null widget are both accepted and do nothing, so
    // only the call through the button leaves an entry.
    RunIdlePass(&plain);
    RunIdlePass(nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"idle now 0"});
}

} // namespace
