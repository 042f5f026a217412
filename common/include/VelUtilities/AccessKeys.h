#pragma once
// Access keys of the library's push buttons, which take none themselves:
// Alt with the letter a caption marks ("&Store": Alt+S) presses the visible,
// enabled push button inside a window that marks it, as a click would.
// Windows call these from their keyboard rules; the first marking button in
// creation order wins. UI thread only.
class QKeyEvent;
class QWidget;

namespace platform::ui {
class ControlSite;
}

namespace access_keys {

// The character Alt asks for with `key` (upper case); 0 when the key is no
// access key (no Alt, Ctrl too, or no letter or digit).
char AccessCharacter(const QKeyEvent& key);
// Whether a push button inside `root` answers the access key of `key`.
bool Answers(const QWidget& root, const QKeyEvent& key);
// Presses the push button inside `root` that answers the access key of
// `key`: it takes the focus and its Click handlers run. False when none does.
bool Press(const QWidget& root, const QKeyEvent& key);
// Presses the push button inside `root` whose caption marks `letter` (upper
// case), without Alt: what a window without text boxes lets a plain letter
// do. False when none does.
bool PressMarked(const QWidget& root, char letter);
// The library's push button that `widget` is or lies in; null for any other widget.
platform::ui::ControlSite* PushButtonOf(QWidget* widget);
// The library's push button, check box or radio button that `widget` is or
// lies in; null for any other widget.
platform::ui::ControlSite* ButtonOf(QWidget* widget);
// Presses `button` as a click would: it takes the focus and its Click
// handlers run. False when it is hidden, disabled or no push button.
bool Click(const QWidget& root, platform::ui::ControlSite& button);

} // namespace access_keys
