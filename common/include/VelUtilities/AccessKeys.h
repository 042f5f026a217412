#pragma once
// Access keys of the library's push buttons, which take none themselves:
// Alt with the letter a caption marks ("&Store": Alt+S) presses the visible,
// enabled push button inside a window that marks it, as a click would.
// Windows call these from their keyboard rules; the first marking button in
// creation order wins. UI thread only.
class QKeyEvent;
class QWidget;

namespace access_keys {

// The character Alt asks for with `key` (upper case); 0 when the key is no
// access key (no Alt, Ctrl too, or no letter or digit).
char AccessCharacter(const QKeyEvent& key);
// Whether a push button inside `root` answers the access key of `key`.
bool Answers(const QWidget& root, const QKeyEvent& key);
// Presses the push button inside `root` that answers the access key of
// `key`: it takes the focus and its Click handlers run. False when none does.
bool Press(const QWidget& root, const QKeyEvent& key);

} // namespace access_keys
