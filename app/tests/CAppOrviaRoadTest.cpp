// The application object past its checks: the frame and navigation, the
// commands it handles and passes on, and a later start bringing it forward.
#include "AppFixture.h"

#include "app/shell/views/CDocPatient.h"
#include "platform/help/HelpRecorder.h"
#include "platform/ui/CCmdTarget.h"
#include "VelUtilities/CDlgOrvMessage.h"

#include <QCoreApplication>

using app_testing::AppFixture;

namespace {

// Takes the application object through start-up, command routing, help and shut-down on the
// fixture's installation. Tests that need a running program store a single patient before Start,
// so that navigation opens it without asking. Dialog answers are queued before the action that
// shows the dialog, since they are consumed while it runs. The last test needs no installation and
// calls BringForward on a plain window.
class Road : public AppFixture {};

TEST_F(Road, AnEmptyDatabaseWithoutAChoiceEndsStartUpWithItsLogLine)
{
    // Whatever dialog start-up or closing the frame shows is cancelled.
    answers->Push(platform::ui::ModalAnswers::EndWith(CDlgOrvMessage::kCancel));
    answers->Push(platform::ui::ModalAnswers::EndWith(CDlgOrvMessage::kCancel));
    EXPECT_FALSE(Start());
    // The failure goes to the log only: no message passes through ShowMessage. Start has already
    // run ExitInstance by now, so the access key is back at 0.
    EXPECT_TRUE(app->messages.empty());
    EXPECT_NE(Log().find("\tSTARTUP FAILED\tERROR: Navigation startup - failed.\n"), std::string::npos) << Log();
    EXPECT_EQ(CAppOrvia::AccessKey(), 0u);
}

TEST_F(Road, TheOnlyPatientOpensWithoutDialogsInTheShownFrame)
{
    // One patient leaves nothing to choose; with two stored, start-up would run the patient list
    // and need an answer.
    ASSERT_NE(StorePatient("Ann", "Able"), 0u);
    ASSERT_TRUE(Start()) << Log();
    EXPECT_TRUE(app->messages.empty());
    EXPECT_TRUE(answers->Titles().empty());
    CFrameOrvia* frame = app->GetFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(app->GetMainWnd(), frame);
    EXPECT_EQ(app->Context().pMainFrame, frame);
    EXPECT_EQ(app->Context().pNavigation, app->GetNavigation());
    EXPECT_TRUE(frame->isVisible());
    ASSERT_NE(app->GetNavigation()->GetDocument(), nullptr);
    EXPECT_EQ(app->GetNavigation()->GetDocument()->GetTitle(), "Ann Able");
    EXPECT_TRUE(frame->windowTitle().startsWith(QStringLiteral("Ann Able - "))) << frame->windowTitle().toStdString();

    // Closing the frame asks about a backup (No) and shuts navigation down;
    // the shut-down then closes the database.
    answers->Push(platform::ui::ModalAnswers::EndWith(CDlgOrvMessage::kNo));
    frame->close();
    // Closing the frame drops the document, but the navigation object itself lives until
    // ExitInstance, so it can still be asked here.
    EXPECT_EQ(app->GetNavigation()->GetDocument(), nullptr);
    EXPECT_EQ(app->ExitInstance(), 0);
    EXPECT_EQ(app->GetFrame(), nullptr);
    EXPECT_EQ(app->GetNavigation(), nullptr);
    EXPECT_EQ(CAppOrvia::AccessKey(), 0u);
    EXPECT_EQ(answers->Unanswered(), 0u);
}

TEST_F(Road, CommandsNoWindowHandlesEndAtNavigation)
{
    ASSERT_NE(StorePatient("Ann", "Able"), 0u);
    ASSERT_TRUE(Start()) << Log();
    struct Case {
        UINT id;
        platform::ui::CCmdTarget* target;
    };
    // The info receives the object that takes the command, which shows where each route ends: the
    // application for its own two commands, navigation for the other two.
    for (const Case& c : {Case{CAppOrvia::ID_SHOW_ABOUT, app.get()}, Case{CAppOrvia::ID_HELP_CONTENTS, app.get()},
                          Case{ID_PATIENT_LIST, app->GetNavigation()}, Case{ID_SYSTEM_OPTIONS, app->GetNavigation()}}) {
        platform::ui::CmdHandlerInfo info;
        EXPECT_TRUE(app->OnCmdMsg(c.id, platform::ui::CN_COMMAND, nullptr, &info)) << c.id;
        EXPECT_EQ(info.target, c.target) << c.id;
    }
    EXPECT_FALSE(app->HasCommandHandler(1));
}

TEST_F(Road, AboutAndHelpContents)
{
    ASSERT_NE(StorePatient("Ann", "Able"), 0u);
    ASSERT_TRUE(Start()) << Log();
    answers->Push(platform::ui::ModalAnswers::EndWith(1));
    EXPECT_TRUE(app->RunCommand(CAppOrvia::ID_SHOW_ABOUT));
    // Start showed no dialog for the only patient, so the single title recorded is the one this
    // command brought up.
    EXPECT_EQ(answers->Titles().size(), 1u) << Log();
    EXPECT_EQ(answers->Unanswered(), 0u);

    platform::help::HelpRecorder help;
    EXPECT_TRUE(app->RunCommand(CAppOrvia::ID_HELP_CONTENTS));
    ASSERT_EQ(help.Calls().size(), 1u);
    EXPECT_EQ(help.Calls()[0].command, platform::help::HelpCommand::Contents);
    const std::string& file = help.Calls()[0].file;
    // Only the file name is compared, as the folder differs with the installation. Without a
    // slash, rfind gives npos, and npos + 1 wraps to 0, which keeps the whole string.
    EXPECT_EQ(file.substr(file.rfind('/') + 1), "VelBeaconENU.hlp");
}

TEST_F(Road, ALaterStartBringsTheMinimisedFrameForward)
{
    ASSERT_NE(StorePatient("Ann", "Able"), 0u);
    ASSERT_TRUE(Start()) << Log();
    CFrameOrvia* frame = app->GetFrame();
    frame->showMinimized();
    ASSERT_TRUE(frame->isMinimized());
    // One process plays both sides: the running application is the first instance, and these
    // static calls are those of a later start.
    EXPECT_TRUE(platform::sys::SingleInstance::FirstHasWindow(CAppOrvia::InstanceFolder(), CAppOrvia::InstanceName()));
    EXPECT_TRUE(
        platform::sys::SingleInstance::AskFirstToComeForward(CAppOrvia::InstanceFolder(), CAppOrvia::InstanceName()));
    QCoreApplication::processEvents(); // the request is handed to this thread
    EXPECT_FALSE(frame->isMinimized());
    EXPECT_TRUE(frame->isVisible());
}

TEST(BringForward, RestoresAMinimisedWindow)
{
    // There is no fixture here to do this, and a QWidget cannot be constructed before the
    // application object exists.
    beacon_testing::EnsureWidgetApplication();
    QWidget window;
    window.showMinimized();
    CAppOrvia::BringForward(&window);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
    window.showMaximized();
    CAppOrvia::BringForward(&window);
    EXPECT_TRUE(window.isMaximized()); // only a minimised window changes its state
    // A null window must be accepted; the test passes if the call returns.
    CAppOrvia::BringForward(nullptr);
}

} // namespace
