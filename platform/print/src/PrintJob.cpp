/*
 * Runs a print job from the view's preparation to its result. Run settles target and range, Cycle
 * takes one surface from Open to Finish or Abort, and PrintPages goes through the pages in
 * between. Calls to the view pass through Step, which turns its exceptions into a result; the view
 * can also answer through the job's continue flag, which is set or checked around those calls.
 * Each cycle starts with a fresh result_ and stopped_, and keeps its first failure in them.
 */
#include "platform/print/PrintJob.h"

#include "ImageSurface.h"
#include "PrinterSurface.h"
#include "platform/com/ComError.h"
#include "platform/gdi/CDC.h"
#include "platform/print/CPrintInfo.h"
#include "platform/ui/CView.h"
#include "platform/ui/ModalRunner.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>
#include <exception>
#include <string>

namespace platform::print {
namespace {

// One job: the view prepares once, then each run of the cycle paints all
// pages on a surface (once for a printer or images, once per refresh of the
// preview). The first failure of a run is the one reported.
class Job {
public:
    Job(ui::CView& view, CPrintInfo& info) : view_(view), info_(info) {}

    PrintResult Run()
    {
        info_.m_bContinuePrinting = true;
        // Set before the view prepares, because DoPreparePrinting skips the dialog when it sees
        // this flag.
        info_.m_bPreview = info_.Target() == PrintTarget::Preview;
        bool prepared = false;
        if (!Step("preparing to print", [&] { prepared = view_.OnPreparePrinting(&info_); })) return result_;
        if (!prepared) return {PrintOutcome::Cancelled, S_OK, 0, "printing was cancelled", {}, 0};
        // Checked after preparation, since the dialog may have just set the range: 5 to 3 or a
        // first page of 0 ends here, before any surface is opened.
        if (info_.PrintRange() && (info_.GetFromPage() < 1 || info_.GetFromPage() > info_.GetToPage()))
            return {PrintOutcome::Failed, E_INVALIDARG, 0,
                    "the page range " + std::to_string(info_.GetFromPage()) + " to " +
                        std::to_string(info_.GetToPage()) + " holds no page",
                    {}, 0};
        switch (info_.Target()) {
        case PrintTarget::Images: {
            detail::ImageSurface images(info_);
            return Cycle(images);
        }
        case PrintTarget::Preview: return Preview();
        case PrintTarget::Printer: break;
        }
        detail::PrinterSurface printer(info_.Printer(), detail::PrinterSurface::Use::Output);
        return Cycle(printer);
    }

private:
    // The preview window asks for all pages on each refresh; the job's
    // outcome is that of the last refresh.
    PrintResult Preview()
    {
        PrintResult last{PrintOutcome::NothingToPrint, S_OK, 0, "the preview showed no page", {}, 0};
        QPrintPreviewDialog dialog(&info_.Printer(), info_.PreviewParent() ? info_.PreviewParent() : &view_);
        // The window may ask many times, and the previous run can have left the continue flag
        // cleared, so it is set again for each. The captured locals outlive these calls because
        // RunModal returns before they go out of scope.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&](QPrinter* printer) {
            info_.m_bContinuePrinting = true;
            detail::PrinterSurface surface(*printer, detail::PrinterSurface::Use::Preview);
            last = Cycle(surface);
        });
        ui::RunModal(dialog);
        return last;
    }

    // Begin, the pages, end; a run that did not print every page is thrown away.
    PrintResult Cycle(detail::PageSurface& surface)
    {
        result_ = {};
        stopped_ = false;
        std::string why;
        if (!surface.Open(why)) {
            PrintResult failed{PrintOutcome::Failed, E_FAIL, 0, why, {}, 0};
            surface.FileFailure(failed.file, failed.fileError);
            return failed;
        }
        gdi::CDC dc;
        // Injected capabilities replace the surface's own entirely, and the drawing area below
        // follows them because it is read back from the context.
        surface.MakeDC(dc, info_.InjectedDeviceCaps().value_or(surface.Caps()));
        info_.m_rectDraw = gdi::RECT{0, 0, dc.GetDeviceCaps(gdi::HORZRES), dc.GetDeviceCaps(gdi::VERTRES)};

        if (Step("beginning to print", [&] { view_.OnBeginPrinting(&dc, &info_); })) {
            if (!info_.m_bContinuePrinting)
                Stop(E_ABORT, "the view stopped printing as it began");
            else
                PrintPages(dc, surface);
        }
        // OnEndPrinting runs even after a failed beginning or page. The flag is remembered first
        // because a document of unknown length normally ends with it cleared; only a view that
        // clears it during this call has stopped the job.
        const bool continuing = info_.m_bContinuePrinting;
        if (Step("ending printing", [&] { view_.OnEndPrinting(&dc, &info_); }) && continuing &&
            !info_.m_bContinuePrinting)
            Stop(E_ABORT, "the view stopped printing as it ended");
        dc.DeleteDC();

        // Output is kept only when nothing failed and at least one page was printed. Without a
        // failure, zero pages is reported as nothing to print rather than as an error.
        if (stopped_ || result_.pagesPrinted == 0) {
            surface.Abort();
            if (!stopped_) return {PrintOutcome::NothingToPrint, S_OK, 0, "there is no page to print", {}, 0};
        } else if (!surface.Finish(why)) {
            Fail(E_FAIL, why);
            surface.FileFailure(result_.file, result_.fileError);
        }
        return result_;
    }

    void PrintPages(gdi::CDC& dc, detail::PageSurface& surface)
    {
        const bool range = info_.PrintRange();
        const UINT first = range ? info_.GetFromPage() : info_.GetMinPage();
        // The document's last page caps a chosen range: 3 to 9 of 5 pages prints 3 to 5, while 8
        // to 9 gives first 8 and last 5, so the loop never runs.
        const UINT last = std::min(range ? info_.GetToPage() : info_.GetMaxPage(), info_.GetMaxPage());
        for (UINT page = first; page <= last; ++page) {
            info_.m_nCurPage = page;
            // A document of unknown length prints one page unless the view keeps the flag set.
            const bool expected = info_.GetMaxPage() != kUnknownLastPage || page == first;
            // With an unknown length, page 1 starts with the flag set and page 2 with it cleared.
            // If OnPrepareDC leaves it cleared, the job ends normally after one page; clearing it
            // on an expected page is a stop.
            info_.m_bContinuePrinting = expected;
            if (!Step("preparing a page", [&] { view_.OnPrepareDC(&dc, &info_); })) return;
            if (!info_.m_bContinuePrinting) {
                if (expected) Stop(E_ABORT, "the view stopped printing before page " + std::to_string(page));
                return;
            }
            // The page is turned only after the view has agreed to print it, so a declined page
            // leaves no blank sheet. The first page is already there once the surface is open.
            if (page > first && !surface.NewPage()) {
                Fail(E_FAIL, "the printer refused page " + std::to_string(page));
                return;
            }
            if (!Step("printing a page", [&] { view_.OnPrint(&dc, &info_); })) return;
            ++result_.pagesPrinted;
            if (!info_.m_bContinuePrinting) {
                Stop(E_ABORT, "the view stopped printing on page " + std::to_string(page));
                return;
            }
        }
    }

    // Runs one of the view's steps; an exception stops the job.
    template <class F>
    bool Step(const char* name, F step)
    {
        try {
            step();
            return true;
        } catch (const com::ComError& e) {
            // Caught ahead of the general case so that the error's own code is reported instead of
            // E_FAIL.
            Stop(e.Code(), std::string(name) + " failed: " + e.what());
        } catch (const std::exception& e) {
            Stop(E_FAIL, std::string(name) + " failed: " + e.what());
        }
        return false;
    }

    void Stop(HRESULT hr, std::string message) { Report(PrintOutcome::Stopped, hr, std::move(message)); }
    void Fail(HRESULT hr, std::string message) { Report(PrintOutcome::Failed, hr, std::move(message)); }
    void Report(PrintOutcome outcome, HRESULT hr, std::string message)
    {
        // The first report wins: if a page fails and OnEndPrinting then throws as well, the page's
        // failure is the one returned. Fail sets stopped_ too, so it means any failure, not just a
        // stop by the view.
        if (stopped_) return;
        stopped_ = true;
        result_.outcome = outcome;
        result_.hr = hr;
        result_.message = std::move(message);
    }

    ui::CView& view_;
    CPrintInfo& info_;
    PrintResult result_;
    bool stopped_ = false;
};

} // namespace

PrintResult RunPrintJob(ui::CView& view, CPrintInfo& info) { return Job(view, info).Run(); }

} // namespace platform::print
