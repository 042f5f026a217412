/*
 * Tests the factor dialog through the modal seam: an answer types, clicks or spins while RunModal
 * waits, and the checks on the result follow once it returns. The table covers both ends of the
 * range 1 to 20, the values just outside it, an empty field and Escape. A refused value keeps the
 * dialog open, so the answer itself has to close it with Cancel, or RunModal would not return.
 */
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "TForm2.h"
#include "TKVTNumeric.h"
#include "WindowFixture.h"
#include "platform/ui/ModalRunner.h"

namespace VelKjfConv::testing {
namespace {

struct FactorCase {
    const char* name;
    const char* typed; // nullptr: Escape
    bool accepted;
    int factor;
    // Also tells whether the dialog stays open after OK, as the two go together.
    bool markedInError;
};

class FactorDialogTest : public WindowTest, public ::testing::WithParamInterface<FactorCase> {};

TEST_P(FactorDialogTest, TakesOnlyAWholeNumberFromOneToTwenty) {
    const FactorCase& c = GetParam();
    TForm2 dialog(texts_);
    bool stayedOpen = false, inError = false;
    QString errorText;
    answers_->Push([&](QDialog& d) {
        auto& form = static_cast<TForm2&>(d);
        if (!c.typed) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // sendEvent delivers the key before it returns, so the dialog is already rejected when
            // the answer ends.
            QApplication::sendEvent(&form, &escape);
            return;
        }
        form.FactorField()->Edit()->setText(c.typed);
        form.OkButton()->click();
        // A rejected dialog has the result 0 too, so being visible is what tells "still open" from
        // "cancelled".
        stayedOpen = form.result() == 0 && form.isVisible();
        inError = form.FactorField()->InError();
        errorText = form.FactorField()->ErrorText();
        // Cancel is never validated.
        if (stayedOpen) form.CancelButton()->click();
    });
    const int code = platform::ui::RunModal(dialog);
    EXPECT_EQ(code == QDialog::Accepted, c.accepted);
    // A refused value does not leak out: 21 followed by Cancel leaves the factor at 0.
    EXPECT_EQ(dialog.Factor(), c.factor);
    EXPECT_EQ(inError, c.markedInError);
    EXPECT_EQ(stayedOpen, c.markedInError);
    if (c.markedInError) {
        EXPECT_EQ(errorText.toStdString(), *texts_.LoadText(36));
    }
    EXPECT_EQ(dialog.windowTitle().toStdString(), *texts_.LoadText(40));
}

INSTANTIATE_TEST_SUITE_P(Cases, FactorDialogTest, ::testing::Values(
    FactorCase{"twelve_taken", "12", true, 12, false},
    FactorCase{"one_taken", "1", true, 1, false},
    FactorCase{"twenty_taken", "20", true, 20, false},
    FactorCase{"twenty_one_refused", "21", false, 0, true},
    FactorCase{"zero_refused", "0", false, 0, true},
    FactorCase{"empty_refused", "", false, 0, true},
    FactorCase{"escape_cancels", nullptr, false, 0, false}),
    [](const ::testing::TestParamInfo<FactorCase>& info) { return std::string(info.param.name); });

TEST_F(WindowTest, TheFactorFieldSpinsInsideItsRangeWithA150MillisecondRepeat) {
    TForm2 dialog(texts_);
    answers_->Push([&](QDialog& d) {
        auto& form = static_cast<TForm2&>(d);
        TKVTNumeric* field = form.FactorField();
        EXPECT_EQ(field->RepeatDelayMs(), 150);
        EXPECT_EQ(field->GetText(), "1");
        field->DownButton()->click();
        EXPECT_EQ(field->GetText(), "1") << "no wrap below 1";
        // From 19 the first click gives 20 and the second changes nothing, so the upper end is
        // tested with one click past it.
        field->SetValue(19);
        field->UpButton()->click();
        field->UpButton()->click();
        EXPECT_EQ(field->GetText(), "20") << "no wrap above 20";
        form.OkButton()->click();
    });
    EXPECT_EQ(platform::ui::RunModal(dialog), QDialog::Accepted);
    // The value reached with the arrows is taken by OK just like a typed one.
    EXPECT_EQ(dialog.Factor(), 20);
}

} // namespace
} // namespace VelKjfConv::testing
