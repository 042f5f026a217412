#pragma once
// One input folder per layout with what a conversion must carry over:
// non-ASCII, comma, blank and one-word names, control readings, every code
// digit, LO and HI, every item kind of the text files, a 30 February, visits.
#include <string>

namespace VelKjfConv::testing {

void WriteSingleTableFolder(const std::string& folder);
void WriteSplitFolder(const std::string& folder);
void WriteTextFilesFolder(const std::string& folder);
// The same folder as copied from the older system with its names in capitals
// (PATNAME.DAT, DATA, *.PAT).
void WriteTextFilesFolderInCapitals(const std::string& folder);

} // namespace VelKjfConv::testing
