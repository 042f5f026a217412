// The invisible views that print a window (five steps) or a property sheet
// (four steps) through the print cycle, to PDF files.
#include "app/shell/views/CViewPrintOnly.h"
#include "app/shell/views/CViewPrintPatientInfo.h"
#include "app/shell/views/IPatientInfoPrintSource.h"
#include "app/shell/views/IPrintOnlySource.h"
#include "app/shell/views/PrintDialogTemplate.h"
#include "app/shell/tests/PdfPrintAnswer.h"
#include "app/shell/tests/ShellFixture.h"
#include "app/shell/tests/WidgetApplicationFirst.h"
#include "platform/com/ComError.h"
#include "platform/print/CPrintInfo.h"
#include "platform/ui/ModalAnswers.h"
#include "testing/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace platform::print;
using platform::gdi::CDC;

namespace {

// A window and a sheet at once: it logs each step and throws where told.
class RecordingSource : public IPrintOnlySource, public IPatientInfoPrintSource {
public:
    std::string log;
    // A step whose text starts with this throws; empty means none does.
    std::string failAt;
    const void* templateModule = nullptr;
    DWORD flags = 0;

    void OnPrepareDC(CDC*, CPrintInfo* info) override { Step("dc" + std::to_string(info->m_nCurPage)); }
    void OnBeginPrinting(CDC*, CPrintInfo*) override { Step("begin"); }
    void OnEndPrinting(CDC*, CPrintInfo*) override { Step("end"); }
    void OnPreparePrinting(CPrintInfo* info) override
    {
        // Read before Step, which may throw, so that the test can check module and flags even in
        // the row where preparing fails.
        templateModule = info->m_pd.hInstance;
        flags = info->m_pd.Flags;
        Step("prepare " + std::to_string(info->m_pd.nPrintTemplateId));
    }
    void OnPrint(CDC*, CPrintInfo* info) override { Step("print" + std::to_string(info->m_nCurPage)); }

private:
    void Step(const std::string& step)
    {
        // The step is logged before it can throw, so the failing one shows in the log too.
        log += (log.empty() ? "" : "|") + step;
        // rfind from position 0 finds only a match at the start, so "prepare" hits "prepare 1538".
        // An empty failAt would match every step, hence the second condition.
        if (step.rfind(failAt, 0) == 0 && !failAt.empty()) platform::com::ThrowComError(E_FAIL, "scripted");
    }
};

enum class Kind { Window, Sheet };

struct PrintOnlyCase {
    const char* name;
    Kind kind;
    const char* failAt;
    const char* steps;
    bool printed; // the job printed, so its file was written (a failing end comes after it)
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name instead of its raw
// bytes.
void PrintTo(const PrintOnlyCase& c, std::ostream* os) { *os << c.name; }

// Bases are built in the order listed and before the members, so WidgetApplicationFirst must stay
// first.
class PrintOnlyViews : private WidgetApplicationFirst,
                       public shell_testing::ShellFixture,
                       public ::testing::WithParamInterface<PrintOnlyCase> {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // Any loaded bundle serves as the program's satellite here.
        context.hResources = context.hErrorModule;
        answers->Push(shell_testing::PrintToPdf(pdf));
    }
    // Prints through the view of the kind, with or without the source.
    void Print(Kind kind, bool withSource)
    {
        if (kind == Kind::Window) {
            CViewPrintOnly view(&context);
            if (withSource) view.SetPrintSource(&source);
            view.Print();
        } else {
            // Only the address of sheetModule matters: the test compares it with the module the
            // source saw.
            CViewPrintPatientInfo view(&sheetModule);
            if (withSource) view.SetPrintSource(&source);
            view.Print();
        }
    }
    bool Printed() const { return QFile::exists(QString::fromStdString(pdf)); }

    // The module a sheet names for its print dialog template.
    int sheetModule = 0;
    // Declared before pdf, whose initialiser asks it for the path.
    beacon::testing::TempDir files;
    std::string pdf = files.File("printed.pdf");
    platform::ui::ScopedModalAnswers answers;
    RecordingSource source;
};

TEST_P(PrintOnlyViews, PassTheCycleToTheirSourceAndStopSilentlyOnAFailure)
{
    const PrintOnlyCase& c = GetParam();
    source.failAt = c.failAt;
    Print(c.kind, true);
    EXPECT_EQ(source.log, c.steps);
    EXPECT_EQ(Printed(), c.printed);
    EXPECT_EQ(answers->Unanswered(), 0u);
    // Both logs stay empty in the failing rows too: a throwing step ends the job without a logged
    // message.
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(FolderLog(), "");
    // The dialog offers no page range and names the template's module.
    EXPECT_EQ(source.flags & (PD_NOPAGENUMS | PD_ENABLEPRINTTEMPLATE), PD_NOPAGENUMS | PD_ENABLEPRINTTEMPLATE);
    // A window's template module is the context's resources, a sheet's is the one passed to its
    // view.
    EXPECT_EQ(source.templateModule, c.kind == Kind::Window ? static_cast<const void*>(context.hResources)
                                                            : static_cast<const void*>(&sheetModule));
}

// After page 1 a window gets dc2 but no print2, so its cycle ends once the DC is prepared for page
// 2. A throw in begin, dc1 or print1 skips the steps between and goes to end, as in "prepare
// 1538|begin|dc1|end"; a throw in prepare is followed by no end at all.
INSTANTIATE_TEST_SUITE_P(
    Table, PrintOnlyViews,
    ::testing::Values(PrintOnlyCase{"Window", Kind::Window, "", "prepare 1538|begin|dc1|print1|dc2|end", true},
                      PrintOnlyCase{"Sheet", Kind::Sheet, "", "prepare 1538|begin|print1|end", true},
                      PrintOnlyCase{"WindowPrepareFails", Kind::Window, "prepare", "prepare 1538", false},
                      PrintOnlyCase{"WindowBeginFails", Kind::Window, "begin", "prepare 1538|begin|end", false},
                      PrintOnlyCase{"WindowDcFails", Kind::Window, "dc1", "prepare 1538|begin|dc1|end", false},
                      PrintOnlyCase{"WindowPrintFails", Kind::Window, "print1", "prepare 1538|begin|dc1|print1|end",
                                    false},
                      PrintOnlyCase{"SheetBeginFails", Kind::Sheet, "begin", "prepare 1538|begin|end", false},
                      PrintOnlyCase{"SheetPrintFails", Kind::Sheet, "print1", "prepare 1538|begin|print1|end", false},
                      PrintOnlyCase{"SheetEndFails", Kind::Sheet, "end", "prepare 1538|begin|print1|end", true}),
    [](const auto& info) { return info.param.name; });

// TEST_F and TEST_P cannot share a suite, so this derived fixture gives the plain test its own. It
// has no parameter, so GetParam must not be called in it.
class PrintOnlyViewsWithoutSource : public PrintOnlyViews {};

TEST_F(PrintOnlyViewsWithoutSource, PrintTheViewsOwnEmptyPage)
{
    for (Kind kind : {Kind::Window, Kind::Sheet}) {
        // Without this the window's file would make the sheet's check pass.
        QFile::remove(QString::fromStdString(pdf));
        // SetUp queued one answer, which the window's dialog used; the sheet's dialog needs
        // another.
        if (kind == Kind::Sheet)
            answers->Push(shell_testing::PrintToPdf(pdf));
        Print(kind, false);
        EXPECT_TRUE(Printed());
    }
    EXPECT_EQ(source.log, "");
    EXPECT_EQ(answers->Unanswered(), 0u);
    EXPECT_EQ(Log(), "");
}

} // namespace
