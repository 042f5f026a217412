#include "PelControlsRegistration.h"
#include "ReportViewFixture.h"

#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/NotStored.h"
#include "testing/TempDir.h"

#include <QFile>
#include <QMessageBox>
#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

using namespace shell_testing;
using Strings = std::vector<std::string>;

namespace {

class ReportViewPrinting : public ReportViewFixture {
protected:
    beacon::testing::TempDir folder;
    std::string pdf = folder.File("report.pdf");
    platform::ui::ScopedModalAnswers answers;
};

// The control does not say how many pages it has: after each page the view
// is asked to prepare the next, and the job ends when nobody keeps it going.
TEST_F(ReportViewPrinting, PrintsToPdfInTheContainersOrder)
{
    for (bool onScreen : {false, true}) {
        Calls().log.clear();
        CViewPrinted* view = onScreen ? MakeView<CViewOnScreen>(standard) : MakeView<CViewPrinted>(standard);
        Calls().log.clear();
        QFile::remove(QString::fromStdString(pdf));
        // The control leaves the flag as it found it: the view starts it at 1.
        script->continueAnswer = -1;
        answers->Push(PrintToPdf(pdf));
        EXPECT_TRUE(view->RunCommand(ID_PRINT_REPORT));
        EXPECT_EQ(CallLog(), "PreparePrinting continue=1 template=1538|BeginPrinting|PrepareDC|Print|PrepareDC|EndPrinting")
            << onScreen;
        EXPECT_TRUE(QFile::exists(QString::fromStdString(pdf)));
        frame.DestroyView(view);
    }
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_TRUE(LogContexts().empty());
}

struct PrintFailure {
    const char* name;
    const char* failing;
    const char* calls;
    Strings log;
    bool written; // the job printed: the control failed only after its last page
};

void PrintTo(const PrintFailure& c, std::ostream* os) { *os << c.name; }

class ReportViewPrintFailures : public ReportViewPrinting, public ::testing::WithParamInterface<PrintFailure> {};

TEST_P(ReportViewPrintFailures, AreLoggedAndStopThePrinting)
{
    const PrintFailure& c = GetParam();
    CViewPrinted* view = MakeView<CViewPrinted>(standard);
    Calls().log.clear();
    script->failures[c.failing] = E_FAIL;
    answers->Push(PrintToPdf(pdf));
    view->RunCommand(ID_PRINT_REPORT);
    EXPECT_EQ(CallLog(), c.calls);
    EXPECT_EQ(LogContexts(), c.log);
    // A job that stopped leaves no file, even when pages were printed before the failure.
    EXPECT_EQ(QFile::exists(QString::fromStdString(pdf)), c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReportViewPrintFailures,
    ::testing::Values(
        PrintFailure{"Prepare", "PreparePrinting", "PreparePrinting continue=1 template=1538",
                     {"_com_error in CViewPrinted::OnPreparePrinting"}, false},
        PrintFailure{"Begin", "BeginPrinting", "PreparePrinting continue=1 template=1538|BeginPrinting|EndPrinting",
                     {"_com_error in CViewPrinted::OnBeginPrinting"}, false},
        PrintFailure{"PrepareDC", "PrepareDC",
                     "PreparePrinting continue=1 template=1538|BeginPrinting|PrepareDC|EndPrinting",
                     {"_com_error in CViewPrinted::OnPrepareDC"}, false},
        PrintFailure{"Print", "Print", "PreparePrinting continue=1 template=1538|BeginPrinting|PrepareDC|Print|EndPrinting",
                     {"_com_error in CViewPrinted::OnPrint"}, false},
        PrintFailure{"End", "EndPrinting",
                     "PreparePrinting continue=1 template=1538|BeginPrinting|PrepareDC|Print|PrepareDC|EndPrinting",
                     {"_com_error in CViewPrinted::OnEndPrinting"}, true}),
    [](const auto& info) { return info.param.name; });

TEST_F(ReportViewPrinting, AControlThatSaysNotToContinuePrintsNothing)
{
    CViewPrinted* view = MakeView<CViewPrinted>(standard);
    Calls().log.clear();
    script->continueAnswer = 0;
    answers->Push(PrintToPdf(pdf));
    view->RunCommand(ID_PRINT_REPORT);
    EXPECT_EQ(CallLog(), "PreparePrinting continue=1 template=1538");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));
    EXPECT_TRUE(LogContexts().empty());
}

TEST_F(ReportViewPrinting, ACancelledDialogAsksTheControlNothing)
{
    CViewPrinted* view = MakeView<CViewPrinted>(standard);
    Calls().log.clear();
    answers->Push(platform::ui::ModalAnswers::EndWith(QDialog::Rejected));
    view->RunCommand(ID_PRINT_REPORT);
    EXPECT_EQ(CallLog(), "");
    EXPECT_TRUE(LogContexts().empty());
}

// A disk that cannot hold the report (a file size limit stands in for it,
// from the print dialog's answer to the message): the user is told, the
// failure is logged and the report printed before stays as it was.
TEST_F(ReportViewPrinting, APdfTheDiskCannotHoldIsToldAndLeavesTheOldFile)
{
    CViewPrinted* view = MakeView<CViewPrinted>(standard);
    Calls().log.clear();
    const std::string old = "%PDF-1.4 the report printed yesterday";
    folder.WriteFile("report.pdf", old);
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    const auto restore = [&] { ::setrlimit(RLIMIT_FSIZE, &before); };
    const auto previous = std::signal(SIGXFSZ, SIG_IGN); // past the limit a write fails with EFBIG
    const auto printToPdf = PrintToPdf(pdf);
    answers->Push([&](QDialog& dialog) {
        printToPdf(dialog);
        rlimit full = before;
        full.rlim_cur = 512;
        ::setrlimit(RLIMIT_FSIZE, &full);
    });
    QString told;
    answers->Push([&](QDialog& dialog) {
        restore();
        if (auto* box = dynamic_cast<QMessageBox*>(&dialog)) told = box->text();
        platform::ui::ModalAnswers::Click(QMessageBox::Ok)(dialog);
    });
    view->RunCommand(ID_PRINT_REPORT);
    restore();
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_EQ(answers->Waiting(), 0u) << "the user was told";
    EXPECT_TRUE(QString(told).remove(QChar(0x2060)).contains(QString::fromStdString(pdf))) << told.toStdString();
    // The path is shown whole: no line of the message may end after a '/' in it.
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, told);
    for (qsizetype at = lines.toNextBoundary(); at > 0; at = lines.toNextBoundary())
        EXPECT_NE(told[at - 1], QLatin1Char('/')) << "a line may break after " << told.left(at).toStdString();
    EXPECT_TRUE(beacon::testing::ReadFile(pdf) == old) << "the old file stays byte for byte";
    const Strings logged = LogContexts();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].rfind("CViewPrinted::OnFilePrint: ", 0), 0u) << logged[0];
}

// A PDF file whose place is gone when the job opens it (a stick pulled
// after the print dialog named it): the user is told that cause, as a
// backup's is, and the failure is logged.
TEST_F(ReportViewPrinting, APdfWhosePlaceIsGoneIsToldByItsCause)
{
    ASSERT_NO_FATAL_FAILURE(RegisterControls()); // the message's buttons
    CViewPrinted* view = MakeView<CViewPrinted>(standard);
    Calls().log.clear();
    const std::string gone = folder.File("STICK/report.pdf");
    answers->Push(PrintToPdf(gone));
    answers->On(not_stored::MSG_PRINT_PLACE_GONE, platform::ui::ModalAnswers::EndWith(CDlgOrvMessage::kContinue));
    const std::size_t before = answers->Runs().size();
    view->RunCommand(ID_PRINT_REPORT);
    std::vector<std::uint32_t> told;
    for (std::size_t i = before; i < answers->Runs().size(); ++i) told.push_back(answers->Runs()[i].id);
    EXPECT_NE(std::find(told.begin(), told.end(), not_stored::MSG_PRINT_PLACE_GONE), told.end())
        << ::testing::PrintToString(told);
    const Strings logged = LogContexts();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].rfind("CViewPrinted::OnFilePrint: ", 0), 0u) << logged[0];
}

} // namespace
