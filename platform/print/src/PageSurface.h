#pragma once
// What the print cycle paints a job on: a printer (a device, a PDF file or
// the preview window) or page images. The cycle opens it, draws through one
// device context, turns pages, and at the end either finishes the job (it
// printed) or throws it away (it stopped, failed or printed nothing).
#include "platform/gdi/DeviceCaps.h"
#include "platform/sys/WinTypes.h"

#include <string>

namespace platform::gdi {
class CDC;
}

namespace platform::print::detail {

class PageSurface {
public:
    virtual ~PageSurface() = default;
    // Ready to paint the first page; false with the reason otherwise.
    virtual bool Open(std::string& why) = 0;
    // The capabilities of the surface's pages.
    virtual gdi::DeviceCaps Caps() const = 0;
    // Makes `dc` paint on the surface, reporting `caps`.
    virtual bool MakeDC(gdi::CDC& dc, const gdi::DeviceCaps& caps) = 0;
    // Starts the next page; false when the surface refuses it.
    virtual bool NewPage() = 0;
    // Completes a job that printed; false with the reason when its output
    // could not be completed (nothing of it is kept then).
    virtual bool Finish(std::string& why) = 0;
    // Throws the job away: no output of it is kept.
    virtual void Abort() = 0;
    // After a failed Open or Finish: the file the surface writes, when the
    // failure was its own, and the system's error it met (0 when none was
    // told); false for a surface without a file.
    virtual bool FileFailure(std::string& file, DWORD& error) const { return false; }
};

} // namespace platform::print::detail
