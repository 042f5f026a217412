#pragma once
// Message boxes with the classic button sets, icons and answers, run through
// the modal seam (ModalRunner.h).
#include "platform/ui/UiTypes.h"

#include <QString>

class QMessageBox;
class QWidget;

namespace platform::ui {

// Buttons (low four bits of the type).
inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
inline constexpr UINT MB_YESNOCANCEL = 0x3;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_RETRYCANCEL = 0x5;
// Icons.
inline constexpr UINT MB_ICONERROR = 0x10;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONWARNING = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;
// Which button is the default (first when none is given).
inline constexpr UINT MB_DEFBUTTON1 = 0x000;
inline constexpr UINT MB_DEFBUTTON2 = 0x100;
inline constexpr UINT MB_DEFBUTTON3 = 0x200;

// Answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Shows the text with the type's buttons and icon; answers the button chosen.
// Closing the box without a button answers IDCANCEL where the type has
// Cancel, IDOK for MB_OK, otherwise the last button of the set. 0 for a
// button set not listed above (nothing shown).
int MessageBox(QWidget* parent, const QString& text, const QString& caption, UINT type);

} // namespace platform::ui
