/*
 * Carries a job's page range into the toolkit's print dialog and the user's choice back out. The
 * dialog works directly on the job's printer, so only the range and its flag need copying; a
 * cancelled dialog returns before either is changed.
 */
#include "platform/print/PrintDialog.h"

#include "platform/print/CPrintInfo.h"
#include "platform/ui/ModalRunner.h"

#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace platform::print {

bool DoPreparePrinting(CPrintInfo* info, QWidget* parent)
{
    if (!info) return false;
    // The preview draws every page on the job's printer; there is nothing to ask.
    if (info->m_bPreview) {
        // An earlier range must not limit the preview, since PrintRange() reads this flag.
        info->m_pd.Flags &= ~PD_PAGENUMS;
        return true;
    }
    QPrinter& printer = info->Printer();
    QPrintDialog dialog(&printer, parent);
    const bool offerRange = !(info->m_pd.Flags & PD_NOPAGENUMS);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, offerRange);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, !(info->m_pd.Flags & PD_NOSELECTION));
    if (offerRange) {
        const int first = static_cast<int>(std::max<UINT>(info->GetMinPage(), 1));
        const int last = static_cast<int>(std::max<UINT>(info->GetMaxPage(), info->GetMinPage()));
        dialog.setMinMax(first, last);
        // A stored range is shown only if it holds a page: 2 to 4 is preset, 5 to 3 is not.
        if (info->PrintRange() && info->GetFromPage() >= 1 && info->GetFromPage() <= info->GetToPage()) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(static_cast<int>(info->GetFromPage()), static_cast<int>(info->GetToPage()));
        }
    }
    if (ui::RunModal(dialog) != QDialog::Accepted) return false;
    // QPrinter gives 0 as the first page when no range was set, so such an answer counts as all
    // pages.
    if (offerRange && printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        info->m_pd.Flags |= PD_PAGENUMS;
        info->SetFromPage(static_cast<UINT>(printer.fromPage()));
        info->SetToPage(static_cast<UINT>(printer.toPage()));
    } else {
        info->m_pd.Flags &= ~PD_PAGENUMS;
    }
    return true;
}

} // namespace platform::print
