#pragma once
// The clipboard's text, as the edit elements copy to it. UI thread only.
#include <string>
#include <string_view>

namespace platform::ui {

// Replaces what the clipboard holds with the UTF-8 text.
void SetClipboardText(std::string_view text);
// Leaves the clipboard holding nothing.
void EmptyClipboard();
// The clipboard's text; empty when it holds none.
std::string GetClipboardText();

} // namespace platform::ui
