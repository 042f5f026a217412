#pragma once
// The converter's forms carry text numbers in their widgets' tags; the texts
// come from the text library when the form is made.
#include <QObject>

#include "TextLibrary.h"

class QWidget;

namespace VelKjfConv {

// Tags are kept as the dynamic property "tag"; -1 for an object without one.
void SetTag(QObject& object, int tag);
int TagOf(const QObject& object);

// The form's caption becomes the text of its own tag; then every widget it
// owns with a tag above 0 takes its text: labels, buttons (also radio buttons
// and check boxes) and group boxes as caption, file dialogs as title, plain
// text edits as their lines; actions of its menus with a tag of 0 or more.
// A text that cannot be placed is left out.
void LocaliseForm(QWidget& form, const TextLibrary& texts);

} // namespace VelKjfConv
