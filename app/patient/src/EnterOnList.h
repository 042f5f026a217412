#pragma once
// Enter on a list of a patient dialog: the keyboard's double click. A list
// holds the focus its dialog opens with, and Enter there acts on the row
// selected, as the list's button does. UI thread only.
class QKeyEvent;
class QWidget;

namespace patient_dialogs {

// Whether `key` is an Enter (or keypad Enter) press on its way to the focused
// widget, and that widget is `list` or a part of it.
bool EnterOnList(const QWidget* receiver, const QKeyEvent& key, const QWidget* list);

} // namespace patient_dialogs
