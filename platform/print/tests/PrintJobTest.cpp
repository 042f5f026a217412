/*
 * Runs RunPrintJob with a scripted view and checks the outcome, the logged order of view calls and
 * what is left behind as a PDF, page images or preview pages. PrintingView carries the script in
 * and the log out, and the Printing fixture points a job at a PDF in a temporary folder before the
 * test body runs. A test sets the script, runs the job, then compares the result with the view's
 * log and with the files read back from disk. Dialogs and the preview window are answered by
 * callbacks pushed before the job starts. A view or job used for several runs keeps its state, so
 * such tests clear the log or make a new view.
 */
#include "platform/print/PrintJob.h"

#include "platform/com/ComError.h"
#include "platform/gdi/CDC.h"
#include "platform/print/CPrintInfo.h"
#include "platform/print/PrintDialog.h"
#include "platform/ui/CView.h"
#include "platform/ui/ModalAnswers.h"

#include "testing/PdfReader.h"
#include "testing/TempDir.h"
#include "testing/WidgetApplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <gtest/gtest.h>

#include "FolderFiles.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

using namespace platform::print;
using platform::gdi::CDC;
using platform::ui::ModalAnswers;
using platform::ui::ScopedModalAnswers;

namespace {

using Log = std::vector<std::string>;

// The call of the cycle at which the view fails. None matches no call, so the view then runs to
// the end whatever `how` says.
enum class Step { None, Prepare, Begin, PrepareDC, Print, End };
// ClearContinue fails by clearing m_bContinuePrinting and returning normally; Throw leaves the
// call with a COM error carrying E_OUTOFMEMORY. The job has to notice both.
enum class How { ClearContinue, Throw };

// A view that prints a scripted number of pages, logs each call of the cycle
// and fails where the script says.
class PrintingView : public platform::ui::CView {
public:
    UINT pages = 3;                 // kUnknownLastPage: the view does not say
    UINT morePagesUpTo = 0;         // with an unknown length: keeps going up to this page
    bool withDialog = false;
    DWORD dialogFlags = 0;
    Step failAt = Step::None;
    How how = How::ClearContinue;
    UINT failOnPage = 1;
    Log log;
    // From here down, apart from the two starting values explained below, these hold what
    // OnBeginPrinting read from the device context and the job. They keep their defaults when the
    // job ends before that call.
    bool dcWasPrinting = false;
    int dpi = 0;
    bool sawPreview = false;
    // Starts at -1 because 0 is a real answer: a PDF page has no border, and a default of 0 would
    // pass that test even if OnBeginPrinting had not run.
    int offsetX = -1;
    int paperWidth = 0;
    int paperHeight = 0;
    int horzRes = 0;

    // The scripted flags go in before the dialog is shown, so the dialog sees them. A
    // ClearContinue failure returns false, which the job reports as Cancelled and not as Stopped;
    // a throw here is reported as Stopped.
    bool OnPreparePrinting(CPrintInfo* info) override
    {
        log.push_back("prepare");
        info->m_pd.Flags |= dialogFlags;
        if (Fails(Step::Prepare, info)) return false;
        return withDialog ? DoPreparePrinting(info) : true;
    }
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override
    {
        log.push_back("begin");
        dcWasPrinting = dc->IsPrinting();
        dpi = dc->GetDeviceCaps(platform::gdi::LOGPIXELSX);
        sawPreview = info->m_bPreview;
        offsetX = dc->GetDeviceCaps(platform::gdi::PHYSICALOFFSETX);
        paperWidth = dc->GetDeviceCaps(platform::gdi::PHYSICALWIDTH);
        paperHeight = dc->GetDeviceCaps(platform::gdi::PHYSICALHEIGHT);
        horzRes = dc->GetDeviceCaps(platform::gdi::HORZRES);
        info->SetMaxPage(pages);
        // The return value is dropped because this call has none to give: the job learns of the
        // failure from the cleared flag or the exception.
        Fails(Step::Begin, info);
    }
    void OnPrepareDC(CDC* dc, CPrintInfo* info) override
    {
        log.push_back("dc" + std::to_string(info->m_nCurPage));
        // Asks for another page while the length is unknown. With morePagesUpTo = 2 the flag is
        // set at dc1 and dc2 but not at dc3, so page 3 is prepared and not printed. This comes
        // before the failure check, which must have the last word on the flag.
        if (info->m_nCurPage <= morePagesUpTo) info->m_bContinuePrinting = true;
        if (info->m_nCurPage == failOnPage) Fails(Step::PrepareDC, info);
    }
    void OnPrint(CDC* dc, CPrintInfo* info) override
    {
        log.push_back("print" + std::to_string(info->m_nCurPage));
        // A ClearContinue failure does not return here: the page is still drawn and counts as
        // printed, so stopping at page 2 gives two pages. A throw skips the drawing, and that page
        // is not counted.
        if (info->m_nCurPage == failOnPage) Fails(Step::Print, info);
        // OnDraw gets no CPrintInfo, so the page number is stored for it before the base class
        // draws the page.
        page_ = static_cast<int>(info->m_nCurPage);
        CView::OnPrint(dc, info);
    }
    void OnEndPrinting(CDC*, CPrintInfo* info) override
    {
        log.push_back("end");
        Fails(Step::End, info);
    }
    // A black bar as many tens of units long as the page's number tells the pages apart.
    void OnDraw(CDC* dc) override
    {
        dc->TextOut(100, 100, "page");
        // Page 2 gives a bar over x 0 to 19, with x = 20 still white. The image tests look at the
        // pixels on both sides of that edge.
        const platform::gdi::RECT bar{0, 0, 10 * page_, 10};
        dc->FillRect(bar, static_cast<platform::gdi::HBRUSH>(platform::gdi::GetStockObject(platform::gdi::BLACK_BRUSH)));
    }

private:
    int page_ = 0;

    // Returns true just for a ClearContinue failure at the scripted step, since a Throw leaves by
    // exception. OnPreparePrinting alone uses the result. The page is not checked here, so the two
    // page callbacks compare failOnPage themselves before calling.
    bool Fails(Step step, CPrintInfo* info)
    {
        if (failAt != step) return false;
        if (how == How::Throw) platform::com::ThrowComError(E_OUTOFMEMORY, "scripted");
        info->m_bContinuePrinting = false;
        return true;
    }
};

// Pages of a PDF file: its page objects (not the page tree's "/Pages").
int PdfPages(const std::string& path)
{
    const std::string pdf = beacon::testing::ReadFile(path);
    // The class [^s] has to consume one character after "/Page", which is what keeps "/Pages" out.
    // Counting in the raw bytes works as long as the page dictionaries are not inside compressed
    // streams.
    const std::regex page(R"(/Type\s*/Page[^s])");
    return static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

// Gives a test a temporary folder, a job aimed at report.pdf in it and a three-page view. Tests
// for another target call PrintToPdf, PrintToImages or PrintToPreview again on the same job.
class Printing : public ::testing::Test {
protected:
    void SetUp() override { info.PrintToPdf(pdf.c_str()); }
    bool Written() const { return QFile::exists(QString::fromStdString(pdf)); }

    // Printers and widgets need the application first.
    const bool application = (beacon_testing::EnsureWidgetApplication(), true);
    // Declared before `pdf`, whose initializer asks it for the path; members are initialized in
    // the order they are declared.
    beacon::testing::TempDir dir;
    std::string pdf = dir.File("report.pdf");
    CPrintInfo info;
    PrintingView view;
};

// One row: the view's length script, the flags and range set on the job, then the expected page
// count and call log. The range counts only when PD_PAGENUMS is among the flags.
struct PagesCase {
    const char* what;
    UINT pages;
    UINT morePagesUpTo;
    DWORD flags;
    UINT from;
    UINT to;
    int printed;
    Log log;
};

class PageRuns : public Printing, public ::testing::WithParamInterface<PagesCase> {};

TEST_P(PageRuns, EachPageIsPreparedThenPrinted)
{
    const PagesCase& c = GetParam();
    view.pages = c.pages;
    view.morePagesUpTo = c.morePagesUpTo;
    info.m_pd.Flags |= c.flags;
    info.SetFromPage(c.from);
    info.SetToPage(c.to);
    const PrintResult result = RunPrintJob(view, info);
    EXPECT_EQ(result.outcome, PrintOutcome::Printed) << c.what << ": " << result.message;
    EXPECT_EQ(result.hr, S_OK) << c.what;
    EXPECT_EQ(result.pagesPrinted, c.printed) << c.what;
    EXPECT_EQ(view.log, c.log) << c.what;
    // Counts the pages in the file itself, so a job that reports pages it did not write fails
    // here.
    EXPECT_EQ(PdfPages(pdf), c.printed) << c.what;
}

// A range is cut to the view's length: 3 to 9 of three pages prints page 3 alone. PD_NOPAGENUMS
// overrides PD_PAGENUMS, so the range 2 to 2 is ignored and both pages print. With an unknown
// length page 1 prints without being asked for, and page 2 is prepared before the job finds that
// the view does not go on.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageRuns,
    ::testing::Values(
        PagesCase{"three pages", 3, 0, 0, 1, 1, 3,
                  {"prepare", "begin", "dc1", "print1", "dc2", "print2", "dc3", "print3", "end"}},
        PagesCase{"unknown length: one page", kUnknownLastPage, 0, 0, 1, 1, 1, {"prepare", "begin", "dc1", "print1", "dc2", "end"}},
        PagesCase{"unknown length, the view goes on", kUnknownLastPage, 2, 0, 1, 1, 2,
                  {"prepare", "begin", "dc1", "print1", "dc2", "print2", "dc3", "end"}},
        PagesCase{"a chosen range", 5, 0, PD_PAGENUMS, 2, 3, 2, {"prepare", "begin", "dc2", "print2", "dc3", "print3", "end"}},
        PagesCase{"a range past the end", 3, 0, PD_PAGENUMS, 3, 9, 1, {"prepare", "begin", "dc3", "print3", "end"}},
        PagesCase{"a range while none is offered", 2, 0, PD_PAGENUMS | PD_NOPAGENUMS, 2, 2, 2,
                  {"prepare", "begin", "dc1", "print1", "dc2", "print2", "end"}}));

// `page` matters just for the PrepareDC and Print steps. `printed` counts the pages finished
// before the job stopped, even though none of them is kept in a file.
struct FailureCase {
    const char* what;
    Step step;
    How how;
    UINT page;
    HRESULT hr;
    int printed;
    Log log;
};

class Failures : public Printing, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(Failures, AFailingStepStopsTheJobAndIsReported)
{
    const FailureCase& c = GetParam();
    // The run without an old file comes first: it must leave the folder empty, so the second run
    // starts with nothing in it but the old report.
    for (const bool oldFile : {false, true}) {
        SCOPED_TRACE(oldFile ? "over an old file" : "no file before");
        const std::string old = "%PDF-1.4 an older report";
        if (oldFile) dir.WriteFile("report.pdf", old);
        // The same view serves both runs, and without this the second log would begin with the
        // calls of the first.
        view.log.clear();
        view.failAt = c.step;
        view.how = c.how;
        view.failOnPage = c.page;
        const PrintResult result = RunPrintJob(view, info);
        EXPECT_EQ(result.outcome, PrintOutcome::Stopped) << c.what;
        EXPECT_EQ(result.hr, c.hr) << c.what;
        EXPECT_FALSE(result.message.empty()) << c.what;
        EXPECT_EQ(result.pagesPrinted, c.printed) << c.what;
        EXPECT_EQ(view.log, c.log) << c.what;
        if (oldFile) {
            EXPECT_EQ(beacon::testing::ReadFile(pdf), old) << c.what << ": the old file stays byte for byte";
        } else {
            EXPECT_FALSE(Written()) << c.what << ": a stopped job leaves no file";
        }
        EXPECT_EQ(FilesIn(dir.Path()), oldFile ? QStringList{"report.pdf"} : QStringList{}) << c.what;
    }
}

// Once begin has been called, end is called too, even when begin itself threw; a throw in prepare
// gets no end. Stopping in page 2's preparation leaves one page printed, stopping in its printing
// leaves two. A failure in end stops the job although all three pages were printed, so the file is
// still dropped. Prepare returning false is missing here because it counts as a cancel.
INSTANTIATE_TEST_SUITE_P(
    Cases, Failures,
    ::testing::Values(
        FailureCase{"prepare throws", Step::Prepare, How::Throw, 1, E_OUTOFMEMORY, 0, {"prepare"}},
        FailureCase{"begin stops", Step::Begin, How::ClearContinue, 1, E_ABORT, 0, {"prepare", "begin", "end"}},
        FailureCase{"begin throws", Step::Begin, How::Throw, 1, E_OUTOFMEMORY, 0, {"prepare", "begin", "end"}},
        FailureCase{"page 2 preparation stops", Step::PrepareDC, How::ClearContinue, 2, E_ABORT, 1,
                    {"prepare", "begin", "dc1", "print1", "dc2", "end"}},
        FailureCase{"page 1 printing throws", Step::Print, How::Throw, 1, E_OUTOFMEMORY, 0,
                    {"prepare", "begin", "dc1", "print1", "end"}},
        FailureCase{"page 2 printing stops", Step::Print, How::ClearContinue, 2, E_ABORT, 2,
                    {"prepare", "begin", "dc1", "print1", "dc2", "print2", "end"}},
        FailureCase{"end stops", Step::End, How::ClearContinue, 1, E_ABORT, 3,
                    {"prepare", "begin", "dc1", "print1", "dc2", "print2", "dc3", "print3", "end"}},
        FailureCase{"end throws", Step::End, How::Throw, 1, E_OUTOFMEMORY, 3,
                    {"prepare", "begin", "dc1", "print1", "dc2", "print2", "dc3", "print3", "end"}}));

// `how` stays at ClearContinue, so prepare returns false. That is a choice and not an error: the
// outcome is Cancelled, and begin and end are not called.
TEST_F(Printing, ThePreparingViewMaySayNo)
{
    view.failAt = Step::Prepare;
    const PrintResult result = RunPrintJob(view, info);
    EXPECT_EQ(result.outcome, PrintOutcome::Cancelled);
    EXPECT_EQ(view.log, Log{"prepare"});
    EXPECT_FALSE(Written());
}

// The length is known only after begin has called SetMaxPage(0), so begin and end both run with no
// page between them. The output must then be given up, as an empty PDF would otherwise be left.
TEST_F(Printing, ZeroPagesPrintNothingAndLeaveNoFile)
{
    view.pages = 0;
    const PrintResult result = RunPrintJob(view, info);
    EXPECT_EQ(result.outcome, PrintOutcome::NothingToPrint);
    EXPECT_EQ(result.pagesPrinted, 0);
    EXPECT_EQ(view.log, (Log{"prepare", "begin", "end"}));
    EXPECT_FALSE(Written());
}

TEST_F(Printing, ZeroPagesLeaveAnOldFileAsItWas)
{
    dir.WriteFile("report.pdf", "an older report");
    view.pages = 0;
    EXPECT_EQ(RunPrintJob(view, info).outcome, PrintOutcome::NothingToPrint);
    EXPECT_EQ(beacon::testing::ReadFile(pdf), "an older report");
    EXPECT_EQ(FilesIn(dir.Path()), QStringList{"report.pdf"});
}

TEST_F(Printing, APrintedJobReplacesAnOldFile)
{
    dir.WriteFile("report.pdf", "an older report");
    ASSERT_EQ(RunPrintJob(view, info).outcome, PrintOutcome::Printed);
    EXPECT_EQ(PdfPages(pdf), 3);
    EXPECT_EQ(FilesIn(dir.Path()), QStringList{"report.pdf"});
    EXPECT_EQ(info.Printer().outputFileName().toStdString(), pdf) << "the job still names its target";
}

// The names in a folder as the file system holds them (bytes, hidden ones
// too), sorted.
std::vector<std::string> NamesIn(const std::string& dir)
{
    std::vector<std::string> names;
    // The iteration order of a directory is unspecified, so the names are sorted below before they
    // are compared with a sorted list.
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().native());
    std::sort(names.begin(), names.end());
    return names;
}

// Targets whose name is as long as the file system allows, or that are
// symbolic links: the job prints into the file meant (named in any bytes),
// keeps a link as a link, and leaves nothing else behind.
TEST_F(Printing, LongNamesAndLinkedTargetsTakeTheReport)
{
    // 251 letters and the four bytes of ".pdf" make 255, the usual limit on one name. The name of
    // 248 bytes below leaves room for just 7 more, so a temporary name made by adding a longer
    // ending to it would not fit.
    const std::string longest(255 - 4, 'r');
    // The escape ends at the "l", which is no hexadecimal digit. A byte 0xFC cannot occur in
    // UTF-8, so a path that went through a lossy text conversion would name another file.
    const std::string latin1 = "M\xFCller.pdf"; // not UTF-8
    struct Case {
        std::string what;
        std::string target;        // the name printed to
        std::string link;          // what it links to, when it is a link ("" for a plain file)
        std::string old;           // a file there before, when not empty
        std::string receivesReport; // the file that must hold the new report
    };
    const Case cases[] = {
        {"a name of 255 bytes", longest + ".pdf", "", "", longest + ".pdf"},
        {"a name of 248 bytes replacing an old file", std::string(244, 'q') + ".pdf", "", "older",
         std::string(244, 'q') + ".pdf"},
        {"a link to an old file", "link.pdf", "real.pdf", "older", "real.pdf"},
        {"a link to a file not there yet", "link.pdf", "real.pdf", "", "real.pdf"},
        {"a link to a link", "link.pdf", "middle.pdf", "older", "real.pdf"},
        {"a link to an old file whose name is not UTF-8", "link.pdf", latin1, "older", latin1},
        {"a link to a new file whose name is not UTF-8", "link.pdf", latin1, "", latin1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, since several of them use the names link.pdf and real.pdf.
        beacon::testing::TempDir folder;
        std::vector<std::string> expected{c.receivesReport};
        if (!c.link.empty()) {
            // The chain of two links needs a second link, from middle.pdf to real.pdf. Both must
            // still be there afterwards, so both are expected names.
            if (c.link == "middle.pdf") {
                ASSERT_EQ(::symlink("real.pdf", folder.File("middle.pdf").c_str()), 0);
                expected.push_back("middle.pdf");
            }
            // The link holds a bare name, which is resolved against the link's own folder and not
            // the working directory. Where no old file is written below, the link dangles until
            // the job creates its end.
            ASSERT_EQ(::symlink(c.link.c_str(), folder.File(c.target).c_str()), 0);
            expected.push_back(c.target);
        }
        if (!c.old.empty()) folder.WriteFile(c.receivesReport, c.old);
        info.PrintToPdf(folder.File(c.target).c_str());
        const PrintResult result = RunPrintJob(view, info);
        ASSERT_EQ(result.outcome, PrintOutcome::Printed) << result.message;
        EXPECT_EQ(PdfPages(folder.File(c.receivesReport)), 3);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(NamesIn(folder.Path()), expected);
        if (!c.link.empty()) {
            EXPECT_TRUE(QFileInfo(QString::fromStdString(folder.File(c.target))).isSymLink()) << "the link stays a link";
        }
    }
}

// The range is checked after prepare, where a dialog may still change it, and before begin, so the
// view is not started for a job that cannot run. The message has to quote the range as it was
// given.
TEST_F(Printing, ARangeFromAfterToIsRefusedBeforeAnythingIsPrinted)
{
    info.m_pd.Flags |= PD_PAGENUMS;
    info.SetFromPage(3);
    info.SetToPage(2);
    const PrintResult result = RunPrintJob(view, info);
    EXPECT_EQ(result.outcome, PrintOutcome::Failed);
    EXPECT_EQ(result.hr, E_INVALIDARG);
    EXPECT_NE(result.message.find("3 to 2"), std::string::npos) << result.message;
    EXPECT_EQ(view.log, Log{"prepare"});
    EXPECT_FALSE(Written());
}

TEST_F(Printing, AnUnwritableFileFailsBeforeTheViewBegins)
{
    // Two ways to fail: a folder that does not exist, where no file can be created, and a path
    // that is itself a folder. Both must show up when the output is opened, which comes after
    // prepare and before begin.
    for (const std::string& path : {dir.File("missing/report.pdf"), dir.Path()}) {
        view.log.clear();
        info.PrintToPdf(path.c_str());
        const PrintResult result = RunPrintJob(view, info);
        EXPECT_EQ(result.outcome, PrintOutcome::Failed) << path;
        EXPECT_EQ(result.hr, E_FAIL) << path;
        EXPECT_NE(result.message.find(path), std::string::npos) << result.message;
        EXPECT_EQ(view.log, Log{"prepare"}) << path;
    }
}

TEST_F(Printing, TheViewDrawsOnThePrintersDeviceContext)
{
    const PrintResult result = RunPrintJob(view, info);
    ASSERT_EQ(result.outcome, PrintOutcome::Printed) << result.message;
    EXPECT_TRUE(view.dcWasPrinting);
    EXPECT_EQ(view.dpi, info.Printer().resolution());
    EXPECT_GT(info.m_rectDraw.right, 0);
    // m_rectDraw holds the drawing area in device units, so a portrait page is taller than it is
    // wide.
    EXPECT_GT(info.m_rectDraw.bottom, info.m_rectDraw.right) << "portrait";
}

TEST_F(Printing, CancellingTheDialogPrintsNothing)
{
    ScopedModalAnswers answers;
    answers->Push(ModalAnswers::EndWith(QDialog::Rejected));
    view.withDialog = true;
    const PrintResult result = RunPrintJob(view, info);
    EXPECT_EQ(result.outcome, PrintOutcome::Cancelled);
    EXPECT_EQ(view.log, Log{"prepare"});
    EXPECT_FALSE(Written());
    EXPECT_EQ(answers->Unanswered(), 0u);
}

// One row: the flags the view adds, whether the dialog should offer a page range, the pages picked
// in it and the number expected to print.
struct DialogCase {
    const char* what;
    DWORD flags;
    bool rangeOffered;
    int chooseFrom; // 0: all pages
    int chooseTo;
    int printed;
};

class Dialog : public Printing, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(Dialog, TheDialogOffersAndSetsThePageRange)
{
    const DialogCase& c = GetParam();
    ScopedModalAnswers answers;
    bool offered = false;
    // The callback plays the user. It runs while the dialog is open, the one time its options can
    // be read, and it sets the range on the dialog's printer, from where the job must pick it up.
    answers->Push([&](QDialog& dialog) {
        auto& print = static_cast<QPrintDialog&>(dialog);
        offered = print.testOption(QAbstractPrintDialog::PrintPageRange);
        if (c.chooseFrom) {
            // Both calls are needed: setFromTo gives the numbers, and PageRange says that they are
            // to be used.
            print.printer()->setPrintRange(QPrinter::PageRange);
            print.printer()->setFromTo(c.chooseFrom, c.chooseTo);
        }
        dialog.done(QDialog::Accepted);
    });
    view.withDialog = true;
    view.dialogFlags = c.flags;
    // Any recognizable values will do: nothing here loads a template, and the checks below want
    // both fields back unchanged after the dialog.
    info.m_pd.hInstance = &info;
    info.m_pd.nPrintTemplateId = 1538;
    const PrintResult result = RunPrintJob(view, info);
    EXPECT_EQ(result.outcome, PrintOutcome::Printed) << c.what << ": " << result.message;
    EXPECT_EQ(offered, c.rangeOffered) << c.what;
    EXPECT_EQ(result.pagesPrinted, c.printed) << c.what;
    EXPECT_EQ(PdfPages(pdf), c.printed) << c.what;
    EXPECT_EQ(info.m_pd.Flags & c.flags, c.flags) << c.what << ": the caller's flags stay";
    EXPECT_EQ(info.m_pd.nPrintTemplateId, 1538u);
    EXPECT_EQ(info.m_pd.hInstance, &info);
}

// The last row picks page 2 alone although no range is offered. The choice must be ignored, so all
// three pages print.
INSTANTIATE_TEST_SUITE_P(
    Cases, Dialog,
    ::testing::Values(DialogCase{"all pages", 0, true, 0, 0, 3},
                      DialogCase{"pages 2 to 3", 0, true, 2, 3, 2},
                      DialogCase{"no page numbers: range hidden", PD_NOPAGENUMS | PD_ENABLEPRINTTEMPLATE, false, 2, 2, 3}));

// The same cycle on each target: a PDF file (over an old one), page images
// and the preview window.
enum class Target { Pdf, Images, Preview };

struct TargetCase {
    const char* what;
    Step failAt;
    How how;
    UINT page;
    PrintOutcome outcome;
    HRESULT hr;
    Log log;
};

constexpr int kImageWidth = 850;
constexpr int kImageHeight = 1100;
const std::string kOldPdf = "%PDF-1.4 the report printed yesterday";

// Crosses each target with each scripted case. The PDF target needs no call on the job because
// SetUp has already aimed it at report.pdf, so Run just puts an old file there.
class TargetCycles : public Printing, public ::testing::WithParamInterface<std::tuple<Target, TargetCase>> {
protected:
    // Runs the job on the target; for the preview, the pages the window shows.
    PrintResult Run(Target target)
    {
        switch (target) {
        case Target::Pdf: dir.WriteFile("report.pdf", kOldPdf); break;
        case Target::Images: info.PrintToImages(kImageWidth, kImageHeight, 100); break;
        case Target::Preview: info.PrintToPreview(); break;
        }
        ScopedModalAnswers answers;
        if (target == Target::Preview)
            answers->Push([this](QDialog& dialog) {
                // If the widget is not found, previewPages stays empty. An empty optional is
                // unequal to 3, so the check fails instead of crashing.
                if (auto* preview = dialog.findChild<QPrintPreviewWidget*>()) previewPages = preview->pageCount();
                dialog.reject();
            });
        const PrintResult result = RunPrintJob(view, info);
        EXPECT_EQ(answers->Unanswered(), 0u);
        return result;
    }
    std::optional<int> previewPages;
};

std::string TargetCaseName(const ::testing::TestParamInfo<std::tuple<Target, TargetCase>>& info)
{
    // Indexed by the value of Target, so the names must stay in the order of that enum.
    static const char* const kTargets[] = {"pdf", "images", "preview"};
    return std::string(kTargets[static_cast<int>(std::get<0>(info.param))]) + "_" +
           beacon::testing::TestNameFrom(std::get<1>(info.param).what);
}

TEST_P(TargetCycles, EachTargetRunsTheCycleAndKeepsOnlyWhatPrinted)
{
    const auto& [target, c] = GetParam();
    view.failAt = c.failAt;
    view.how = c.how;
    view.failOnPage = c.page;
    const PrintResult result = Run(target);
    EXPECT_EQ(result.outcome, c.outcome) << c.what << ": " << result.message;
    EXPECT_EQ(result.hr, c.hr) << c.what;
    EXPECT_EQ(view.log, c.log) << c.what;
    const bool printed = c.outcome == PrintOutcome::Printed;
    switch (target) {
    case Target::Pdf:
        if (printed) {
            EXPECT_EQ(PdfPages(pdf), 3) << c.what;
        } else {
            EXPECT_EQ(beacon::testing::ReadFile(pdf), kOldPdf) << c.what << ": the old file stays byte for byte";
        }
        EXPECT_EQ(FilesIn(dir.Path()), QStringList{"report.pdf"}) << c.what;
        break;
    case Target::Images:
        // A job that did not print must hand over no images, even when pages were already painted,
        // as in the case that stops at page 3. This asserts because the loop below relies on the
        // count.
        ASSERT_EQ(info.Images().size(), printed ? 3u : 0u) << c.what;
        for (std::size_t i = 0; i < info.Images().size(); ++i) {
            const QImage& page = info.Images()[i];
            EXPECT_EQ(page.size(), QSize(kImageWidth, kImageHeight)) << c.what;
            // For page 2 the bar ends at 20: pixel 19 is black and pixel 20 white. The row y = 5
            // lies inside the bar's height of 10. A page in the wrong place, or one painted over
            // another, shows a different edge.
            const int barEnd = 10 * static_cast<int>(i + 1);
            EXPECT_EQ(page.pixel(barEnd - 1, 5), qRgb(0, 0, 0)) << "page " << i + 1 << " carries its own bar";
            EXPECT_EQ(page.pixel(barEnd, 5), qRgb(255, 255, 255)) << "page " << i + 1 << " carries its own bar";
        }
        break;
    case Target::Preview:
        // A log shorter than two entries means begin did not run, and sawPreview could not have
        // been set.
        EXPECT_TRUE(view.log.size() < 2 || view.sawPreview) << c.what << ": the view knows it draws a preview";
        if (printed) {
            EXPECT_EQ(previewPages, 3) << c.what;
        }
        EXPECT_FALSE(Written()) << c.what << ": a preview writes no file";
        break;
    }
}

// Three targets and five cases make fifteen runs, with the same log expected from a case on all
// three targets. How::Throw in the first case has no effect, since Step::None matches no call.
INSTANTIATE_TEST_SUITE_P(
    Cases, TargetCycles,
    ::testing::Combine(
        ::testing::Values(Target::Pdf, Target::Images, Target::Preview),
        ::testing::Values(
            TargetCase{"three pages", Step::None, How::Throw, 1, PrintOutcome::Printed, S_OK,
                       {"prepare", "begin", "dc1", "print1", "dc2", "print2", "dc3", "print3", "end"}},
            TargetCase{"cancelled", Step::Prepare, How::ClearContinue, 1, PrintOutcome::Cancelled, S_OK, {"prepare"}},
            TargetCase{"begin fails", Step::Begin, How::Throw, 1, PrintOutcome::Stopped, E_OUTOFMEMORY,
                       {"prepare", "begin", "end"}},
            TargetCase{"page 2 preparation fails", Step::PrepareDC, How::Throw, 2, PrintOutcome::Stopped, E_OUTOFMEMORY,
                       {"prepare", "begin", "dc1", "print1", "dc2", "end"}},
            TargetCase{"page 3 printing stops", Step::Print, How::ClearContinue, 3, PrintOutcome::Stopped, E_ABORT,
                       {"prepare", "begin", "dc1", "print1", "dc2", "print2", "dc3", "print3", "end"}})),
    TargetCaseName);

TEST_F(Printing, EachRefreshOfThePreviewRunsThePagesAgain)
{
    info.PrintToPreview();
    ScopedModalAnswers answers;
    Log firstShow;
    answers->Push([&](QDialog& dialog) {
        // The pages have already been run once when the callback starts, so this copy holds the
        // first showing by itself. The refresh then adds a second cycle to the view's log.
        firstShow = view.log;
        dialog.findChild<QPrintPreviewWidget*>()->updatePreview();
        dialog.reject();
    });
    const PrintResult result = RunPrintJob(view, info);
    EXPECT_EQ(result.outcome, PrintOutcome::Printed) << result.message;
    // Prepare is not part of the repeated cycle: it runs once for the job, while each showing goes
    // from begin to end.
    const Log cycle{"begin", "dc1", "print1", "dc2", "print2", "dc3", "print3", "end"};
    Log once{"prepare"};
    once.insert(once.end(), cycle.begin(), cycle.end());
    Log twice = once;
    twice.insert(twice.end(), cycle.begin(), cycle.end());
    EXPECT_EQ(firstShow, once);
    EXPECT_EQ(view.log, twice);
    EXPECT_TRUE(view.sawPreview);
}

TEST_F(Printing, APdfPageHasNoBorderAndTheChosenResolution)
{
    info.PrintToPdf(pdf.c_str(), 600);
    info.Printer().setPageSize(QPageSize(QPageSize::A4));
    ASSERT_EQ(RunPrintJob(view, info).outcome, PrintOutcome::Printed);
    EXPECT_EQ(view.dpi, 600);
    EXPECT_EQ(view.offsetX, 0);
    // The paper as the file holds it (whole points: A4 is 595 x 842), in device units.
    const beacon::testing::PdfPageSize paper = beacon::testing::PdfFirstPageSize(pdf);
    // Compared with the size in the file and not with the millimetres: 595 points at 600 dpi are
    // about 4958 units, while 210 mm would give about 4961, more than the tolerance allows.
    EXPECT_NEAR(view.paperWidth, paper.width * 600 / 72, 1.0);
    EXPECT_NEAR(view.paperHeight, paper.height * 600 / 72, 1.0);
    // 210 mm are 595.3 points and 297 mm are 841.9, so a size rounded to whole points stays within
    // 1.
    EXPECT_NEAR(paper.width, 210 / 25.4 * 72, 1.0);
    EXPECT_NEAR(paper.height, 297 / 25.4 * 72, 1.0);
    EXPECT_EQ(view.horzRes, view.paperWidth) << "the whole paper is printable";
}

// The injected values differ from those of the real targets, so the view can have them from
// nowhere but the injection. The image is 850 by 1100 at 100 dpi, the same 8.5 by 11 inches as
// 5100 by 6600 at 600 dpi.
TEST_F(Printing, InjectedCapabilitiesReachTheViewsDeviceContext)
{
    platform::gdi::DeviceCaps printer;
    printer.technology = platform::gdi::DT_RASPRINTER;
    printer.logPixelsX = printer.logPixelsY = 600;
    printer.physicalWidth = 5100;
    printer.physicalHeight = 6600;
    printer.horzRes = 4800;
    printer.vertRes = 6400;
    printer.physicalOffsetX = printer.physicalOffsetY = 100;
    for (const Target target : {Target::Pdf, Target::Images}) {
        if (target == Target::Images) info.PrintToImages(kImageWidth, kImageHeight, 100);
        info.SetDeviceCaps(printer);
        // A new view for each target, so values recorded in the first run cannot satisfy the
        // checks of the second.
        PrintingView fresh;
        ASSERT_EQ(RunPrintJob(fresh, info).outcome, PrintOutcome::Printed);
        EXPECT_EQ(fresh.offsetX, 100);
        EXPECT_EQ(fresh.dpi, 600);
        EXPECT_EQ(fresh.paperWidth, 5100);
        // The drawing rectangle follows the printable size, 4800 by 6400, and not the paper's 5100
        // by 6600.
        EXPECT_EQ(info.m_rectDraw.right, 4800);
        EXPECT_EQ(info.m_rectDraw.bottom, 6400);
    }
}

} // namespace
