// The Properties verb of a hosted frame: its page in the small frame, run
// headless through the modal seam.
#include "PelControlsFixture.h"

#include "platform/com/DispatchDriver.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalAnswers.h"
#include "platform/ui/WindowedControl.h"

#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>

using namespace platform;

namespace {

struct VerbCase {
    const char* distance; // typed into the page
    const char* button;   // then clicked: "1" OK, "2" Cancel, "12321" Apply
    SHORT expected;       // the frame's DistanceApart afterwards
    bool refused;         // a message box told the value was refused
};

class PelPropertiesVerbTest : public PelControlsFixture {};

TEST_F(PelPropertiesVerbTest, ShowsThePagesInAFrameThatAppliesOnOkOrApply)
{
    QWidget dialog;
    ui::ControlSite site(&dialog, 1);
    site.setObjectName("Frame1");
    ASSERT_EQ(site.Create("PelControls.PelFrameCtrl.1"), S_OK);
    com::ComPtr<IWindowedControl> control;
    ASSERT_EQ(site.Control()->QueryInterface(IWindowedControl::Iid, control.ReleaseAndGetVoidAddress()), S_OK);

    const VerbCase cases[] = {
        {"7", "1", 7, false},
        {"9", "12321", 9, false},
        {"4", "2", 3, false},
        {"x", "1", 3, true},
    };
    for (const VerbCase& c : cases) {
        site.Driver().Put("DistanceApart", com::Variant(SHORT(3)));
        ui::ScopedModalAnswers answers;
        QString title, tab, message;
        answers->Push([&](QDialog& frame) {
            title = frame.windowTitle();
            auto* tabs = frame.findChild<QTabWidget*>("12320");
            ASSERT_NE(tabs, nullptr);
            tab = tabs->tabText(0);
            EXPECT_EQ(tabs->count(), 1); // the standard pages are listed, not built
            auto* edit = frame.findChild<QLineEdit*>("211");
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->text(), "3");
            edit->setText(c.distance);
            frame.findChild<QPushButton*>(c.button)->click();
            // Apply and a refused OK leave the frame open.
            if (frame.isVisible()) frame.findChild<QPushButton*>("2")->click();
        });
        answers->Push([&](QDialog& box) {
            if (auto* m = qobject_cast<QMessageBox*>(&box)) message = m->text();
            box.done(ui::IDOK);
        });
        EXPECT_EQ(control->ShowProperties(), S_OK) << c.distance << " " << c.button;
        EXPECT_EQ(title, "Frame1 Properties");
        EXPECT_EQ(tab, "General");
        EXPECT_EQ(site.Driver().Get("DistanceApart").iVal, c.expected) << c.distance << " " << c.button;
        EXPECT_EQ(message == "Please enter an integer.", c.refused) << c.distance << " " << c.button;
        EXPECT_EQ(answers->Unanswered(), 0u);
    }
}

} // namespace
