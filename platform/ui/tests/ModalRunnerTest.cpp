/*
 * Runs message boxes and dialogs without a user, by means of scripted answers. While a
 * ScopedModalAnswers lives it replaces the modal runner, so each test queues its answers first and
 * then makes the call that would otherwise block. Afterwards the answers object tells what was
 * shown, what was left over and how many runs found no answer.
 */
#include "platform/ui/DialogTags.h"
#include "platform/ui/ModalAnswers.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/MessageBox.h"

#include "testing/WidgetApplication.h"

#include <QDialog>
#include <QPushButton>
#include <QLineEdit>
#include <QMessageBox>
#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

class Modal : public ::testing::Test {
protected:
    void SetUp() override { beacon_testing::EnsureWidgetApplication(); }
};

// Pairs the button pressed in the Qt box with the code that the caller of MessageBox must get
// back.
struct BoxCase {
    const char* name;
    UINT type;
    QMessageBox::StandardButton click;
    int expected;
};

class MessageBoxAnswers : public Modal, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxAnswers, GiveTheButtonsAnswer)
{
    const BoxCase& c = GetParam();
    ScopedModalAnswers answers;
    answers->Push(ModalAnswers::Click(c.click));
    EXPECT_EQ(MessageBox(nullptr, "No registered meter driver found.", "Beacon", c.type), c.expected);
    EXPECT_EQ(answers->Unanswered(), 0u);
    // No run went without an answer and no answer is left in the queue, so exactly one box was
    // shown for the one pushed.
    EXPECT_EQ(answers->Waiting(), 0u);
    EXPECT_EQ(answers->Titles(), std::vector<QString>{"Beacon"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageBoxAnswers,
    ::testing::Values(BoxCase{"Ok", MB_OK, QMessageBox::Ok, IDOK},
                      BoxCase{"OkCancel", MB_OKCANCEL | MB_ICONWARNING, QMessageBox::Cancel, IDCANCEL},
                      BoxCase{"AbortRetryIgnore", MB_ABORTRETRYIGNORE, QMessageBox::Retry, IDRETRY},
                      BoxCase{"YesNoCancel", MB_YESNOCANCEL | MB_ICONQUESTION, QMessageBox::Yes, IDYES},
                      BoxCase{"YesNo", MB_YESNO, QMessageBox::No, IDNO},
                      BoxCase{"RetryCancel", MB_RETRYCANCEL | MB_ICONERROR, QMessageBox::Retry, IDRETRY}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Modal, TheBoxShowsTextButtonsIconAndDefault)
{
    ScopedModalAnswers answers;
    answers->Push([](QDialog& dialog) {
        auto& box = dynamic_cast<QMessageBox&>(dialog);
        EXPECT_EQ(box.text(), "Delete the meter?");
        EXPECT_EQ(box.icon(), QMessageBox::Question);
        EXPECT_EQ(box.standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // MB_DEFBUTTON2 picks the second button of Yes, No, Cancel, which is No. The cast gives
        // both sides the same pointer type for the comparison.
        EXPECT_EQ(static_cast<QAbstractButton*>(box.defaultButton()), box.button(QMessageBox::No));
        box.button(QMessageBox::No)->click();
    });
    EXPECT_EQ(MessageBox(nullptr, "Delete the meter?", "Beacon", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2),
              IDNO);
}

TEST_F(Modal, AnUnansweredBoxIsClosedAndCounted)
{
    ScopedModalAnswers answers;
    // A box nobody answers still has to return a code its button set allows: IDOK with OK alone,
    // IDCANCEL where there is a Cancel, and IDNO for Yes and No.
    EXPECT_EQ(MessageBox(nullptr, "text", "first", MB_OK), IDOK);
    EXPECT_EQ(MessageBox(nullptr, "text", "second", MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBox(nullptr, "text", "third", MB_YESNO), IDNO);
    EXPECT_EQ(answers->Unanswered(), 3u);
    EXPECT_EQ(answers->Titles(), (std::vector<QString>{"first", "second", "third"}));
}

TEST_F(Modal, AnUnknownButtonSetShowsNothing)
{
    ScopedModalAnswers answers;
    // A button set that is not known returns 0 without reaching the runner, as the empty title
    // list shows.
    EXPECT_EQ(MessageBox(nullptr, "text", "caption", 0x7), 0);
    EXPECT_TRUE(answers->Titles().empty());
}

TEST_F(Modal, DialogsEndWithTheirOwnCodes)
{
    ScopedModalAnswers answers;
    QDialog dialog;
    dialog.setWindowTitle("Choice");
    auto* name = new QLineEdit(&dialog);
    // The queue is served in order: the first run takes this answer and ends with 5, the second
    // takes EndWith(4). The same dialog object can therefore be run again after it has closed.
    answers->Push([](QDialog& d) {
        EXPECT_TRUE(d.isVisible());
        d.findChild<QLineEdit*>()->setText("Glimra");
        d.done(5);
    });
    answers->Push(ModalAnswers::EndWith(4));
    EXPECT_EQ(RunModal(dialog), 5);
    EXPECT_EQ(name->text(), "Glimra");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(RunModal(dialog), 4);
    EXPECT_EQ(answers->Unanswered(), 0u);
}

TEST_F(Modal, AnswersForAnIdGoFirstAndEveryRunIsRecordedAsTagged)
{
    ScopedModalAnswers answers;
    QDialog added, question, plain;
    TagTemplate(added, 1007);
    // The thread value is an arbitrary marker, so finding it in the record proves that the tag was
    // kept instead of the current thread.
    TagMessage(question, 0x4F2F0042, 0x13, {"Ann", "Archer"}, reinterpret_cast<Qt::HANDLE>(0x1234));
    answers->Push(ModalAnswers::EndWith(7));          // the queue serves the untagged dialog
    // Kept for dialogs tagged 1007 and used up by one run. That is why the second run of added
    // below ends with 0, even though it had an answer before.
    answers->On(1007, ModalAnswers::EndWith(1));
    answers->On(0x4F2F0042, ModalAnswers::EndWith(4));
    EXPECT_EQ(RunModal(question), 4);
    EXPECT_EQ(RunModal(added), 1);
    EXPECT_EQ(RunModal(plain), 7);
    EXPECT_EQ(RunModal(added), 0); // no answer left for it: rejected and counted
    EXPECT_EQ(answers->Unanswered(), 1u);
    EXPECT_EQ(answers->Waiting(), 0u);

    // Fatal, because the checks below index into the runs.
    ASSERT_EQ(answers->Runs().size(), 4u);
    // Listed in the order the dialogs ran, with 0 for the one without a tag.
    EXPECT_EQ(answers->RunIds(), (std::vector<std::uint32_t>{0x4F2F0042, 1007, 0, 1007}));
    const ModalAnswers::Record& asked = answers->Runs()[0];
    EXPECT_EQ(asked.type, 0x13u);
    EXPECT_EQ(asked.inserts, (std::vector<std::string>{"Ann", "Archer"}));
    EXPECT_EQ(asked.thread, reinterpret_cast<Qt::HANDLE>(0x1234));
    EXPECT_EQ(answers->Runs()[1].thread, QThread::currentThreadId()); // untagged: the thread that ran it
    EXPECT_TRUE(answers->Runs()[1].inserts.empty());
}

TEST_F(Modal, TheRunnerComesBackAfterTheScope)
{
    // Remembered to show that the scope puts back the very runner it replaced.
    const auto before = GetModalRunner();
    {
        ScopedModalAnswers answers;
        EXPECT_NE(GetModalRunner(), before);
    }
    EXPECT_EQ(GetModalRunner(), before);
}

} // namespace
