#pragma once
// The converter program's start: the text library beside the program, the
// widened date format, the two windows, and the event loop.
#include <string>

namespace VelKjfConv {

// Runs the program with the text library of `binFolder`. Without it the
// program shows "VelTXConv.DLL not available" and ends with 1. `loop` false
// returns after the window is shown (tests), true runs the event loop.
int RunConverterProgram(const std::string& binFolder, bool loop);

// The short date format the program works with: the locale's, widened to a
// four-digit year; when it has no year at all an information box with text
// 44032 is shown and the format stays.
std::string ProgramShortDateFormat(const class TextLibrary& texts);

} // namespace VelKjfConv
