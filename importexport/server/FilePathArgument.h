#pragma once
// A file's path handed to a filter as a BSTR, back as the file system names
// it: callers put names that are not UTF-8 in as platform/sys/FileNameText
// says, so import and export reach every file and folder alike.
#include <string>

#include "platform/com/Bstr.h"
#include "platform/sys/FileNameText.h"

namespace ImportExport {

inline std::string FilePathArgument(BSTR path)
{
    return platform::sys::FileNameFromUtf16(platform::com::BstrView(path));
}

} // namespace ImportExport
