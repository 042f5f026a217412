#pragma once
// The folders the main window starts with: the installation's BinPath as
// the input folder and the user's documents folder as the output folder, or,
// when the converter's key is missing, the home and documents folders.
#include <string>

namespace VelKjfConv {

struct StartFolders {
    bool installed = false; // false: the window shows "VelKjfConv not installed"
    std::string input;
    std::string output;
};

StartFolders ReadStartFolders();

// The language text of the older program's message boxes (HKCU
// SOFTWARE\Corvane\Lorant Pro\Settings, value Language); "USA" when missing.
std::string ReadLanguageText();

} // namespace VelKjfConv
