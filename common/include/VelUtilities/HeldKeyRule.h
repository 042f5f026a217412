#pragma once
// What a held key may still reach, in any window of the program: the
// repeats of a key that types, moves or scrolls go on where they land; a
// held key presses no button, toggles no check box, closes nothing and
// answers no message. UI thread only.
class QKeyEvent;
class QWidget;

namespace held_keys {

// Whether `focus` takes Enter itself: a dropped list, a text of several lines.
bool TakesEnterItself(const QWidget* focus);
// Whether `focus` gets a held `key`: where it presses no button and closes nothing.
bool TakesHeldKey(QWidget* focus, const QKeyEvent& key);

} // namespace held_keys
