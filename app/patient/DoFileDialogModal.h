#pragma once
// Runs one of the program's file dialogs. A run the platform ends because
// the initial file name is invalid runs once more with an empty name; the
// answer is that of the last run (IDOK or IDCANCEL).
namespace platform::ui {
class CFileDialog;
}

int DoFileDialogModal(platform::ui::CFileDialog& dialog);
