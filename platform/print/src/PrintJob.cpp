#include "platform/print/PrintJob.h"

#include "platform/com/ComError.h"
#include "platform/gdi/CDC.h"
#include "platform/print/CPrintInfo.h"
#include "platform/ui/CView.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <exception>
#include <string>

namespace platform::print {
namespace {

// The printer's capabilities as its device context reports them.
gdi::DeviceCaps PrinterCaps(QPrinter& printer)
{
    gdi::DeviceCaps caps;
    caps.technology = gdi::DT_RASPRINTER;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRect paper = printer.pageLayout().fullRectPixels(printer.resolution());
    caps.horzRes = page.width();
    caps.vertRes = page.height();
    caps.logPixelsX = printer.logicalDpiX();
    caps.logPixelsY = printer.logicalDpiY();
    caps.bitsPixel = 24;
    caps.horzSizeMm = printer.widthMM();
    caps.vertSizeMm = printer.heightMM();
    caps.physicalWidth = paper.width();
    caps.physicalHeight = paper.height();
    caps.physicalOffsetX = page.left() - paper.left();
    caps.physicalOffsetY = page.top() - paper.top();
    return caps;
}

// One run of the cycle; the first failure is the one reported.
class Job {
public:
    Job(ui::CView& view, CPrintInfo& info) : view_(view), info_(info), printer_(info.Printer()) {}

    PrintResult Run()
    {
        info_.m_bContinuePrinting = true;
        bool prepared = false;
        if (!Step("preparing to print", [&] { prepared = view_.OnPreparePrinting(&info_); })) return result_;
        if (!prepared) return {PrintOutcome::Cancelled, S_OK, 0, "printing was cancelled"};
        if (info_.PrintRange() && (info_.GetFromPage() < 1 || info_.GetFromPage() > info_.GetToPage()))
            return {PrintOutcome::Failed, E_INVALIDARG, 0,
                    "the page range " + std::to_string(info_.GetFromPage()) + " to " +
                        std::to_string(info_.GetToPage()) + " holds no page"};
        QPainter painter;
        if (!painter.begin(&printer_)) {
            const QString file = printer_.outputFileName();
            return {PrintOutcome::Failed, E_FAIL, 0,
                    "the printer could not be opened" + (file.isEmpty() ? std::string() : " for " + file.toStdString())};
        }
        gdi::CDC dc;
        dc.CreateForPainter(painter, PrinterCaps(printer_));
        info_.m_rectDraw = gdi::RECT{0, 0, dc.GetDeviceCaps(gdi::HORZRES), dc.GetDeviceCaps(gdi::VERTRES)};

        if (Step("beginning to print", [&] { view_.OnBeginPrinting(&dc, &info_); })) {
            if (!info_.m_bContinuePrinting)
                Stop(E_ABORT, "the view stopped printing as it began");
            else
                PrintPages(dc);
        }
        const bool continuing = info_.m_bContinuePrinting;
        if (Step("ending printing", [&] { view_.OnEndPrinting(&dc, &info_); }) && continuing &&
            !info_.m_bContinuePrinting)
            Stop(E_ABORT, "the view stopped printing as it ended");
        dc.DeleteDC();

        if (result_.pagesPrinted == 0) printer_.abort();
        const bool finished = painter.end();
        if (result_.pagesPrinted == 0) {
            // Nothing went to paper: no empty file is left behind.
            if (printer_.outputFormat() == QPrinter::PdfFormat && !printer_.outputFileName().isEmpty())
                QFile::remove(printer_.outputFileName());
            if (!stopped_) return {PrintOutcome::NothingToPrint, S_OK, 0, "there is no page to print"};
        } else if (!finished && !stopped_) {
            Fail(E_FAIL, "the printer could not finish the job");
        }
        return result_;
    }

private:
    void PrintPages(gdi::CDC& dc)
    {
        const bool range = info_.PrintRange();
        const UINT first = range ? info_.GetFromPage() : info_.GetMinPage();
        const UINT last = std::min(range ? info_.GetToPage() : info_.GetMaxPage(), info_.GetMaxPage());
        for (UINT page = first; page <= last; ++page) {
            info_.m_nCurPage = page;
            // A document of unknown length prints one page unless the view keeps the flag set.
            const bool expected = info_.GetMaxPage() != kUnknownLastPage || page == first;
            info_.m_bContinuePrinting = expected;
            if (!Step("preparing a page", [&] { view_.OnPrepareDC(&dc, &info_); })) return;
            if (!info_.m_bContinuePrinting) {
                if (expected) Stop(E_ABORT, "the view stopped printing before page " + std::to_string(page));
                return;
            }
            if (page > first && !printer_.newPage()) {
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
        if (stopped_) return;
        stopped_ = true;
        result_.outcome = outcome;
        result_.hr = hr;
        result_.message = std::move(message);
    }

    ui::CView& view_;
    CPrintInfo& info_;
    QPrinter& printer_;
    PrintResult result_;
    bool stopped_ = false;
};

} // namespace

PrintResult RunPrintJob(ui::CView& view, CPrintInfo& info) { return Job(view, info).Run(); }

} // namespace platform::print
