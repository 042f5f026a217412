// The stand-in system options: OK and Cancel end the dialog with their codes,
// closing the window is Cancel, no display unit changes and nothing is stored.
#include "StandInFixture.h"

#include "app/standin/CDlgSystemOptions.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>

namespace {

// Results DoModal must return. They are kept apart from the IDC_ ids, which only find the button
// to click.
constexpr int IDOK = 1, IDCANCEL = 2;

struct OptionsCase {
    const char* name;
    int button; // 0: the window is closed
    int result;
};

void PrintTo(const OptionsCase& c, std::ostream* os) { *os << c.name; }

class SystemOptions : public standin_testing::StandInFixture, public ::testing::WithParamInterface<OptionsCase> {};

// The expectations on parent and note sit after DoModal because the answer runs while the dialog
// is up. The answer captures locals by reference, which works because DoModal returns before they
// go out of scope.
TEST_P(SystemOptions, EndsWithItsButtonAndChangesNothing)
{
    const std::string before = Stored();
    QWidget mainWindow;
    QWidget* parent = nullptr;
    std::string note;
    answers->Push([&](QDialog& dialog) {
        parent = dialog.parentWidget();
        // Controls are found by object name, which is the control id written in decimal. The label
        // must exist, since the result of findChild is used without a null check.
        note = dialog.findChild<QLabel*>(QString::number(CDlgSystemOptions::IDC_NOTE))->text().toStdString();
        if (GetParam().button)
            dialog.findChild<QPushButton*>(QString::number(GetParam().button))->click();
        else
            dialog.close();
    });

    CDlgSystemOptions options(&context, &mainWindow);
    EXPECT_EQ(options.DoModal(), GetParam().result);

    EXPECT_EQ(answers->Titles(), std::vector<QString>{QStringLiteral("System Options")});
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_EQ(parent, &mainWindow);
    EXPECT_EQ(note, "The system options cannot be changed yet.");
    EXPECT_FALSE(options.UnitsChanged());
    EXPECT_EQ(Stored(), before);
}

const OptionsCase kOptionsCases[] = {
    {"Ok", CDlgSystemOptions::IDC_OK, IDOK},
    {"Cancel", CDlgSystemOptions::IDC_CANCEL, IDCANCEL},
    {"ClosingTheWindow", 0, IDCANCEL},
};

INSTANTIATE_TEST_SUITE_P(Each, SystemOptions, ::testing::ValuesIn(kOptionsCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

class SystemOptionsPaint : public standin_testing::StandInFixture {};

// What the user sees: the dialog paints its background, its note and both
// buttons, none of it black.
TEST_F(SystemOptionsPaint, TheDialogPaintsItsBackgroundNoteAndButtons)
{
    CDlgSystemOptions options(&context, nullptr);
    options.show();
    // Lets the layout and paint events that show() queued run before the picture is taken.
    QApplication::processEvents();
    const QImage shot = options.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull());
    int black = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if ((shot.pixel(x, y) & 0xFFFFFF) == 0) ++black;
    // Some black is allowed for text and borders. A dialog of 400 x 200 has 80000 pixels, so it
    // must have fewer than 20000 black ones.
    EXPECT_LT(black, shot.width() * shot.height() / 4) << shot.width() << "x" << shot.height();
    for (int id : {CDlgSystemOptions::IDC_OK, CDlgSystemOptions::IDC_CANCEL}) {
        auto* button = options.findChild<QPushButton*>(QString::number(id));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        // A button's geometry is in its parent's coordinates, so for a direct child of the dialog
        // it can be compared with the dialog's own rect.
        EXPECT_TRUE(options.rect().contains(button->geometry())) << id;
    }
    options.hide();
}

} // namespace
