// The meter stand-ins:
// each shows the one "not available" message, reports that nothing changed
// and leaves the patient and the database as they were.
#include "StandInFixture.h"

#include "app/standin/CMeterSetup.h"

#include <QDialog>
#include <QWidget>

#include <functional>

using platform::ui::ModalAnswers;
using VELMETAPATIENTLib::IMetaPatient;

namespace {

constexpr int kContinue = 3;

struct OperationCase {
    const char* name;
    // Runs the operation on the patient; its result, FALSE for those without one.
    std::function<BOOL(S_APP_CONTEXT*, IMetaPatient*, QWidget* mainWindow)> run;
    bool overMainWindow; // the message's parent is the main window given, else none
};

void PrintTo(const OperationCase& c, std::ostream* os) { *os << c.name; }

const OperationCase kOperations[] = {
    {"SetUp", [](S_APP_CONTEXT* c, IMetaPatient* p, QWidget*) { return CMeterSetup(c).SetUp(p); }, false},
};

class StandInOperation : public standin_testing::StandInFixture, public ::testing::WithParamInterface<OperationCase> {};

TEST_P(StandInOperation, ShowsOneMessageAndChangesNothing)
{
    const std::uint32_t id = StoredPatientId();
    ASSERT_NE(id, 0u);
    auto patient = NewPatient<IMetaPatient>();
    ASSERT_EQ(patient->Open(id), S_OK);
    const std::string before = Stored();
    QWidget mainWindow;
    QWidget* parent = nullptr;
    answers->Push([&](QDialog& dialog) {
        parent = dialog.parentWidget();
        dialog.done(kContinue);
    });

    EXPECT_EQ(GetParam().run(&context, patient.Get(), &mainWindow), FALSE);

    EXPECT_EQ(answers->Titles(), std::vector<QString>{QStringLiteral("Not Available")});
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_EQ(parent, GetParam().overMainWindow ? &mainWindow : nullptr);
    EXPECT_EQ(PendingChanges(patient.Get()), 0u);
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(ErrorLog(), "");
}

INSTANTIATE_TEST_SUITE_P(Each, StandInOperation, ::testing::ValuesIn(kOperations),
                         [](const auto& info) { return std::string(info.param.name); });

using StandInImport = standin_testing::StandInFixture;

// Without the message dialog's controls the message cannot be shown: the
// operation still reports nothing changed, and the log says what was not shown.
TEST_F(StandInImport, AMessageThatCannotBeShownIsLogged)
{
    auto unregisterControls = controls.Function<DllUnregisterServerFn>("DllUnregisterServer");
    ASSERT_NE(unregisterControls, nullptr);
    ASSERT_EQ(unregisterControls(), S_OK);

    EXPECT_EQ(CMeterSetup(&context).SetUp(nullptr), FALSE);

    EXPECT_TRUE(answers->Titles().empty());
    EXPECT_NE(ErrorLog().find("MSG_FUNCTION_NOT_AVAILABLE\tThe message could not be shown in CMeterSetup::SetUp"),
              std::string::npos)
        << ErrorLog();
}

} // namespace
