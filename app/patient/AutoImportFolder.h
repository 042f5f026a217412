#pragma once
// The watched folder of the automatic import: the folder a stored text
// names, and the one test of whether it is a folder, which the automatic
// import and the system options share.
#include <string>

// The folder the text names: one trailing "/" dropped ("/" itself stays).
std::string AutoImportFolderOf(const std::string& text);
// True when `folder` is an existing folder. The path is tested as itself:
// "*" and "?" in its name are plain characters; a file is no folder.
bool IsAutoImportFolder(const std::string& folder);
