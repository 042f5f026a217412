#pragma once
// The print dialog of a job, run through the modal seam (platform/ui
// ModalRunner.h). It offers a page range unless the job's flags hold
// PD_NOPAGENUMS, and writes what the user chose back into the job.
class QWidget;

namespace platform::print {

class CPrintInfo;

// Shows the dialog for the job; true when the user chose to print. The
// chosen printer is the job's; a chosen page range sets PD_PAGENUMS with
// its first and last page, printing all pages clears it. A job drawn for the
// preview window shows no dialog: true, all pages.
bool DoPreparePrinting(CPrintInfo* info, QWidget* parent = nullptr);

} // namespace platform::print
