#pragma once
// Whether a PDF file the printer wrote is whole. The toolkit's PDF writer
// goes on after a failed write (a full disk, a file size limit) and reports
// the job done, so the file itself is asked: it must end in its trailer and
// "%%EOF", the cross-reference table must stand where the trailer says, and
// every object the table lists must begin where the table says. A file cut
// off anywhere, or with a piece missing inside, fails one of these.
#include <QString>

#include <string>

namespace platform::print::detail {

// True when the file at `path` is a complete PDF file; otherwise false with
// the reason in `why`.
bool IsCompletePdf(const QString& path, std::string& why);

} // namespace platform::print::detail
