#pragma once
// Lays a file dialog out for its (translated) texts: every label as wide as
// its text, the name and type labels one width so their fields line up, and
// the OK and Cancel buttons one width that fits both captions. The fields
// beside them give up the room.
namespace platform::ui {
class CFileDialog;
}

void AdjustFileDialogLayout(platform::ui::CFileDialog& dialog);
