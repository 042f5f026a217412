// A PDF file that the disk cannot hold: the writer is cut off (a file size
// limit stands in for a full disk) and the job must fail, leaving the file
// printed before as it was. And the completeness check on files cut off or
// missing a piece inside.
#include "platform/print/PrintJob.h"
#include "platform/print/src/PdfFileCheck.h"

#include "platform/gdi/CDC.h"
#include "platform/print/CPrintInfo.h"
#include "platform/ui/CView.h"

#include "testing/FileCallFaults.h"
#include "testing/PulledStick.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "testing/WidgetApplication.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "FolderFiles.h"

#include <csignal>
#include <fstream>
#include <string>

#include <sys/resource.h>

using namespace platform::print;

namespace {

// Three pages of text and a bar each.
class ThreePages : public platform::ui::CView {
public:
    void OnBeginPrinting(platform::gdi::CDC*, CPrintInfo* info) override { info->SetMaxPage(3); }
    void OnDraw(platform::gdi::CDC* dc) override
    {
        for (int line = 0; line < 40; ++line)
            dc->TextOut(100, 100 + 40 * line, "A line of the report, number " + std::to_string(line));
        const platform::gdi::RECT bar{0, 0, 300, 10};
        dc->FillRect(bar,
                     static_cast<platform::gdi::HBRUSH>(platform::gdi::GetStockObject(platform::gdi::BLACK_BRUSH)));
    }
};

// Files past `bytes` cannot grow while this lives: a write beyond fails (with
// EFBIG; the signal that would end the process is ignored), as on a full disk.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = before_;
        limit.rlim_cur = bytes;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~ScopedFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, previous_);
    }
    bool Ok() const { return ok_; }

private:
    rlimit before_{};
    void (*previous_)(int) = SIG_DFL;
    bool ok_ = false;
};

class FullDisk : public ::testing::Test {
protected:
    // The whole file the view prints, as a fresh job writes it.
    std::string PrintWhole()
    {
        const std::string path = dir.File("whole.pdf");
        CPrintInfo job;
        job.PrintToPdf(path.c_str());
        ThreePages view;
        EXPECT_EQ(RunPrintJob(view, job).outcome, PrintOutcome::Printed);
        std::string pdf = beacon::testing::ReadFile(path);
        QFile::remove(QString::fromStdString(path));
        return pdf;
    }

    const bool application = (beacon_testing::EnsureWidgetApplication(), true);
    beacon::testing::TempDir dir;
};

struct LimitCase {
    const char* what;
    long bytesShort; // how far short of the whole file the limit stops it; < 0: a fixed limit of -bytesShort
};

class FullDiskCut : public FullDisk, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(FullDiskCut, TheJobFailsAndTheOldFileStays)
{
    const LimitCase& c = GetParam();
    const std::string whole = PrintWhole();
    ASSERT_GT(whole.size(), 4096u) << "the pages make a file the limits below cut";
    const rlim_t limit = c.bytesShort < 0 ? static_cast<rlim_t>(-c.bytesShort)
                                          : static_cast<rlim_t>(whole.size()) - static_cast<rlim_t>(c.bytesShort);
    const std::string old = "%PDF-1.4 the report printed yesterday";
    const std::string target = dir.WriteFile("report.pdf", old);
    CPrintInfo info;
    info.PrintToPdf(target.c_str());
    ThreePages view;
    PrintResult result;
    {
        ScopedFileSizeLimit full(limit);
        ASSERT_TRUE(full.Ok());
        result = RunPrintJob(view, info);
    }
    EXPECT_EQ(result.outcome, PrintOutcome::Failed) << c.what;
    EXPECT_EQ(result.hr, E_FAIL) << c.what;
    EXPECT_NE(result.message.find(target), std::string::npos) << c.what << ": " << result.message;
    EXPECT_TRUE(beacon::testing::ReadFile(target) == old) << c.what << ": the old file stays byte for byte";
    EXPECT_EQ(FilesIn(dir.Path()), QStringList{"report.pdf"}) << c.what << ": nothing written stays beside it";
}

INSTANTIATE_TEST_SUITE_P(Cases, FullDiskCut,
                         ::testing::Values(LimitCase{"cut_after_2048_bytes", -2048},
                                           LimitCase{"cut_in_the_middle", -4096}, LimitCase{"cut_in_the_end_marker", 3},
                                           LimitCase{"cut_in_the_trailer", 40}),
                         [](const ::testing::TestParamInfo<LimitCase>& info) { return info.param.what; });

// A PDF printed over an earlier one with each call it asks the file seam
// for (putting the file in place, the folder's sync) failed in turn by an
// I/O error or a full disk: the job fails and says so, the earlier file
// stays byte for byte (a folder sync that fails puts it back), nothing
// stays beside it, and the next job prints.
TEST_F(FullDisk, AFileThatCannotBePutInPlaceToLastFailsTheJob)
{
    using beacon::testing::CallFault;
    const std::string old = "%PDF-1.4 the report printed yesterday";
    int runs = 0;
    for (const CallFault fault : {CallFault::IoError, CallFault::DiskFull}) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(std::string(beacon::testing::CallFaultName(fault)) + " at call " + std::to_string(nth));
            const std::string target = dir.WriteFile("report.pdf", old);
            CPrintInfo info;
            info.PrintToPdf(target.c_str());
            ThreePages view;
            PrintResult result;
            const bool struck =
                beacon::testing::RunWithCallFault(dir.Path(), nth, fault, [&] { result = RunPrintJob(view, info); });
            if (!struck) {
                EXPECT_EQ(result.outcome, PrintOutcome::Printed);
                break;
            }
            ++runs;
            EXPECT_EQ(result.outcome, PrintOutcome::Failed);
            EXPECT_NE(result.message.find(target), std::string::npos) << result.message;
            EXPECT_TRUE(beacon::testing::ReadFile(target) == old) << "the old file stays byte for byte";
            EXPECT_EQ(FilesIn(dir.Path()), QStringList{"report.pdf"}) << "nothing written stays beside it";
        }
    }
    // The rename and the folder's sync, each met two ways.
    EXPECT_GE(runs, 2 * 2);
}

// A print over an earlier one cut at each call it asks the file seam for
// (the move into place, the folder's sync), in both models of what a power
// cut keeps of names: the file beside it, holding the new file or the
// earlier one, goes with the next print (to another file), while hidden
// files the clinic made with names alike stay.
TEST_F(FullDisk, WhatACutPrintLeftBesideGoesWithTheNextPrint)
{
    using beacon::testing::CallFault;
    beacon::testing::TempDir notes;
    beacon::testing::ScopedEnv notesHere("BEACON_REGISTRY_DIR", notes.Path().c_str());
    const std::string old = "%PDF-1.4 the report printed yesterday";
    const QStringList lookAlikes{".print-0123456789abcdef.tmp", ".print-AbC123.tmp"};
    int cuts = 0;
    for (const CallFault fault : beacon::testing::kEveryPowerCut) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(std::string(beacon::testing::CallFaultName(fault)) + " at call " + std::to_string(nth));
            const std::string target = dir.WriteFile("report.pdf", old);
            for (const QString& name : lookAlikes) dir.WriteFile(name.toStdString(), "the clinic's");
            CPrintInfo info;
            info.PrintToPdf(target.c_str());
            ThreePages view;
            if (!beacon::testing::RunWithCallFault(dir.Path(), nth, fault, [&] { RunPrintJob(view, info); }))
                break;
            ++cuts;
            CPrintInfo next;
            next.PrintToPdf(dir.File("other.pdf").c_str());
            EXPECT_EQ(RunPrintJob(view, next).outcome, PrintOutcome::Printed);
            EXPECT_EQ(FilesIn(dir.Path()), (QStringList{lookAlikes[0], lookAlikes[1], "other.pdf", "report.pdf"}));
            for (const QString& name : lookAlikes) EXPECT_EQ(beacon::testing::ReadFile(dir.File(name.toStdString())), "the clinic's");
            QFile::remove(QString::fromStdString(dir.File("other.pdf")));
        }
    }
    EXPECT_GE(cuts, 2 * 2);
}

// A print to a stick pulled at each call the print asks the file seam for
// there; the program goes on with the stick out (a print elsewhere
// meanwhile), then the stick is put back, at its mount point or at another:
// the next print to the same file there is told done and leaves nothing of
// the cut one.
TEST_F(FullDisk, APrintToAStickPulledAtAnyCallLeavesNothingOnceTheNextOneIsMadeThere)
{
    beacon::testing::TempDir notes;
    beacon::testing::ScopedEnv notesHere("BEACON_REGISTRY_DIR", notes.Path().c_str());
    const auto print = [](const std::string& target) {
        CPrintInfo info;
        info.PrintToPdf(target.c_str());
        ThreePages view;
        return RunPrintJob(view, info).outcome;
    };
    const int runs = beacon::testing::SweepPulledStick(
        dir.File("media"),
        [](const std::string& stick) { std::ofstream(stick + "/report.pdf") << "%PDF-1.4 the report printed yesterday"; },
        [&](const std::string& stick) { print(stick + "/report.pdf"); },
        [&] { EXPECT_EQ(print(dir.File("here.pdf")), PrintOutcome::Printed); },
        [&](const std::string& stick) {
            EXPECT_EQ(print(stick + "/report.pdf"), PrintOutcome::Printed);
            EXPECT_EQ(FilesIn(stick), QStringList{"report.pdf"});
        });
    // The move into place and the folder's sync, each way.
    EXPECT_GE(runs, 2 * 2);
}

// Ways a file may come out broken, made from a whole one.
struct DamageCase {
    const char* what;
    std::string (*damage)(const std::string& whole);
    bool complete;
};

class PdfCheck : public FullDisk, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(PdfCheck, OnlyAWholeFilePasses)
{
    const DamageCase& c = GetParam();
    const std::string path = dir.WriteFile("checked.pdf", c.damage(PrintWhole()));
    std::string why;
    EXPECT_EQ(detail::IsCompletePdf(QString::fromStdString(path), why), c.complete) << c.what << ": " << why;
    EXPECT_EQ(why.empty(), c.complete) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PdfCheck,
    ::testing::Values(
        DamageCase{"whole", [](const std::string& pdf) { return pdf; }, true},
        DamageCase{"without_the_last_line_break", [](const std::string& pdf) { return pdf.substr(0, pdf.size() - 1); },
                   true},
        DamageCase{"cut_in_half", [](const std::string& pdf) { return pdf.substr(0, pdf.size() / 2); }, false},
        DamageCase{"cut_before_the_end_marker",
                   [](const std::string& pdf) { return pdf.substr(0, pdf.rfind("%%EOF")); }, false},
        DamageCase{
            "a_piece_missing_inside",
            [](const std::string& pdf) { return pdf.substr(0, pdf.size() / 3) + pdf.substr(pdf.size() / 3 + 512); },
            false},
        DamageCase{"a_piece_missing_inside_the_table",
                   [](const std::string& pdf) {
                       const std::size_t table = pdf.rfind("xref\n0 ");
                       return pdf.substr(0, table + 40) + pdf.substr(table + 60);
                   },
                   false},
        DamageCase{"the_table_moved",
                   [](const std::string& pdf) { return pdf.substr(0, 200) + "\n\n" + pdf.substr(200); }, false},
        DamageCase{"empty", [](const std::string&) { return std::string(); }, false},
        DamageCase{"not_a_pdf", [](const std::string&) { return std::string("an older report\n%%EOF\n"); }, false}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.what; });

} // namespace
