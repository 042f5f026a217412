// The stand-in system options: OK and Cancel end the dialog with their codes,
// closing the window is Cancel, no display unit changes and nothing is stored.
#include "StandInFixture.h"

#include "app/standin/CDlgSystemOptions.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int IDOK = 1, IDCANCEL = 2;

struct OptionsCase {
    const char* name;
    int button; // 0: the window is closed
    int result;
};

void PrintTo(const OptionsCase& c, std::ostream* os) { *os << c.name; }

class SystemOptions : public standin_testing::StandInFixture, public ::testing::WithParamInterface<OptionsCase> {};

TEST_P(SystemOptions, EndsWithItsButtonAndChangesNothing)
{
    const std::string before = Stored();
    QWidget mainWindow;
    QWidget* parent = nullptr;
    std::string note;
    answers->Push([&](QDialog& dialog) {
        parent = dialog.parentWidget();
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
