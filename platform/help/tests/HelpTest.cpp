/*
 * Checks where help calls end up: in a recorder, in the missing-help handler or in a real window.
 * The handlers and the window outlive a single test, so each test puts back the handlers it sets
 * and the fixture closes the window. Windows are found by searching the application's widgets,
 * since the code under test hands out no pointer.
 */
#include "platform/help/Help.h"
#include "platform/help/HelpRecorder.h"

#include "testing/TempDir.h"
#include "testing/WidgetApplication.h"

#include <QApplication>
#include <QTextBrowser>

#include <gtest/gtest.h>

using namespace platform::help;

namespace {

// Finds the first visible top-level text browser, or null; a closed window that is not yet deleted
// is hidden and so passed over.
QTextBrowser* OpenHelpWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* browser = qobject_cast<QTextBrowser*>(w); browser && browser->isVisible()) return browser;
    return nullptr;
}

class HelpTest : public ::testing::Test {
protected:
    void SetUp() override { beacon_testing::EnsureWidgetApplication(); }
    void TearDown() override
    {
        if (QTextBrowser* window = OpenHelpWindow()) window->close();
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(HelpTest, RecorderTakesEveryCallAndPutsThePreviousHandlerBack)
{
    HelpRecorder outer;
    {
        // The inner recorder keeps the outer one's handler as its previous one, so the calls in
        // this block reach only the inner list.
        HelpRecorder inner;
        ShowTopic("/x/VelBeaconENU.hlp", 42);
        ShowContents("/x/VelBeaconENU.hlp");
        EXPECT_EQ(inner.Calls(), (std::vector<HelpCall>{{"/x/VelBeaconENU.hlp", HelpCommand::Context, 42},
                                                        {"/x/VelBeaconENU.hlp", HelpCommand::Contents, 0}}));
    }
    EXPECT_TRUE(outer.Calls().empty());
    // The inner recorder is gone by now, so this call must land in the outer one.
    ShowTopic("/y.hlp", 7);
    EXPECT_EQ(outer.Calls(), (std::vector<HelpCall>{{"/y.hlp", HelpCommand::Context, 7}}));
}

TEST_F(HelpTest, DefaultHandlerOpensNothingForAMissingFileAndHandsItToTheMissingHelpHandler)
{
    beacon::testing::TempDir dir;
    std::vector<HelpCall> missing;
    HelpHandler previous = SetMissingHelpHandler([&](const HelpCall& call) { missing.push_back(call); });
    ShowTopic(dir.File("VelBeaconDiagENU.hlp"), 1);
    ShowContents("");
    ShowContents(dir.Path()); // a folder is no help file
    // The handler refers to the local list, so it has to be replaced before the test returns.
    SetMissingHelpHandler(std::move(previous));
    EXPECT_EQ(OpenHelpWindow(), nullptr);
    EXPECT_EQ(missing, (std::vector<HelpCall>{{dir.File("VelBeaconDiagENU.hlp"), HelpCommand::Context, 1},
                                              {"", HelpCommand::Contents, 0},
                                              {dir.Path(), HelpCommand::Contents, 0}}));
}

TEST_F(HelpTest, DefaultHandlerShowsAnExistingFileAtItsTopic)
{
    beacon::testing::TempDir dir;
    const std::string file = dir.WriteFile("VelBeaconENU.hlp", "<html><body><a name=\"12\">Topic twelve</a></body></html>");
    ShowTopic(file, 12);
    QTextBrowser* window = OpenHelpWindow();
    // Stops the test here on null, as the checks below use the pointer.
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "VelBeaconENU.hlp");
    EXPECT_EQ(window->source().fragment(), "12");
    EXPECT_TRUE(window->toPlainText().contains("Topic twelve"));
}
