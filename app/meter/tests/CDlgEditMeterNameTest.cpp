// The meter name dialog: it shows the name it is given, refuses an empty or
// blank name and stays open, takes no more than 40 characters from the
// keyboard, and leaves whether a name is free to its caller.
#include "DialogDriving.h"
#include "MeterOperationFixture.h"

#include "app/meter/CDlgEditMeterName.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QKeyEvent>

namespace meter_testing {
namespace {

constexpr std::uint32_t kEditName = CDlgEditMeterName::IDD, kRequired = 0x4F2F001F;

std::string NameShown(QDialog& dialog)
{
    return meter_dialogs::Text(meter_dialogs_testing::Site(dialog, CDlgEditMeterName::IDC_NAME));
}

// Types each character into the name edit as the keyboard would.
void Type(QDialog& dialog, const std::string& text)
{
    QWidget* edit = meter_dialogs_testing::Site(dialog, CDlgEditMeterName::IDC_NAME)->ControlWidget();
    for (char ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(ch)));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(QChar(ch)));
        QApplication::sendEvent(edit, &release);
    }
}

TEST_F(MeterOperationFixture, TheNameDialogShowsTheGivenNameAndRefusesBlankOnes)
{
    AddMeter("Bedside", "FAKE", "F0001");
    struct NameCase {
        const char* given;
        const char* typed;
        bool refused; // 0x4F2F001F naming the field, the dialog still open
    };
    const NameCase cases[] = {
        {"Car", "", true},
        {"Car", "   ", true},
        {"", "Kitchen", false},
        {"Car", "  Car 2", false}, // leading blanks are kept
        {"Car", "Bedside", false}, // another meter's name: the caller's check
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.typed + "\"");
        CDlgEditMeterName edit(&context, nullptr);
        edit.SetMeterName(c.given);
        if (c.refused) answers->On(kRequired, ModalAnswers::EndWith(kContinue));
        std::string shown;
        bool stayedOpen = false;
        answers->On(kEditName, [&](QDialog& dialog) {
            shown = NameShown(dialog);
            meter_dialogs::SetText(meter_dialogs_testing::Site(dialog, CDlgEditMeterName::IDC_NAME), c.typed);
            meter_dialogs_testing::Click(dialog, CDlgEditMeterName::IDC_OK);
            stayedOpen = dialog.isVisible();
            if (stayedOpen) meter_dialogs_testing::Click(dialog, CDlgEditMeterName::IDC_CANCEL);
        });
        const std::size_t before = answers->Runs().size();
        const int code = edit.DoModal();
        EXPECT_EQ(shown, c.given);
        EXPECT_EQ(stayedOpen, c.refused);
        EXPECT_EQ(code, c.refused ? platform::ui::IDCANCEL : platform::ui::IDOK);
        if (c.refused) {
            ASSERT_EQ(answers->Runs().size(), before + 2);
            EXPECT_EQ(answers->Runs().back().id, kRequired);
            EXPECT_EQ(answers->Runs().back().inserts, std::vector<std::string>{"Meter Name"});
        } else {
            ASSERT_EQ(answers->Runs().size(), before + 1);
            EXPECT_EQ(edit.GetMeterName(), c.typed);
        }
    }
    EXPECT_EQ(answers->Waiting(), 0u);
    EXPECT_EQ(answers->Unanswered(), 0u);
}

TEST_F(MeterOperationFixture, TheNameDialogTakesFortyCharactersFromTheKeyboard)
{
    const std::string forty = "Meter in the blue bag by the front door.";
    ASSERT_EQ(forty.size(), 40u);
    CDlgEditMeterName edit(&context, nullptr);
    std::string shown;
    answers->On(kEditName, [&](QDialog& dialog) {
        Type(dialog, forty + "X");
        shown = NameShown(dialog);
        meter_dialogs_testing::Click(dialog, CDlgEditMeterName::IDC_OK);
    });
    EXPECT_EQ(edit.DoModal(), platform::ui::IDOK);
    EXPECT_EQ(shown, forty);
    EXPECT_EQ(edit.GetMeterName(), forty);
}

} // namespace
} // namespace meter_testing
