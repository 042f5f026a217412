#pragma once
// The converter's message box: buttons in the older program's language and
// the caption of the box's kind from the text library.
#include <QString>

#include "MessageLanguage.h"
#include "TextLibrary.h"

class QWidget;

namespace VelKjfConv {

enum class MessageKind { Warning = 0, Error = 1, Information = 2, Plain = 3 };
enum class MessageButtons { YesNo = 0, YesNoCancel = 1, OkCancel = 3, Ok = 4 };

// Shows the text through the modal seam; answers the pressed button's
// identifier (1 OK, 2 Cancel, 6 Yes, 7 No). Closing the box answers Cancel
// where there is one, else No or OK. The first button has the focus (Enter
// presses it), No when `noByDefault`: a question whose Yes destroys a file.
int MessageBoxLocal(QWidget* owner, const QString& text, MessageKind kind, MessageButtons buttons,
                    const TextLibrary& texts, const MessageLanguage& language, bool noByDefault = false);

} // namespace VelKjfConv
