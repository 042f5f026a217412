/*
 * Lets the user pick an existing folder in Qt's own file dialog; DoModal clears the last choice
 * and runs the dialog, and accept stores the cleaned absolute path in chosen_.
 */
#include "platform/ui/FolderDialog.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRunner.h"

#include <QDir>
#include <QFileInfo>

namespace platform::ui {

CFolderDialog::CFolderDialog(const QString& title, const QString& folder, QWidget* parent)
    : QFileDialog(parent), folder_(folder)
{
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::ShowDirsOnly, true);
    setFileMode(QFileDialog::Directory);
    setWindowTitle(title);
}

int CFolderDialog::DoModal()
{
    chosen_.clear();
    setDirectory(!folder_.isEmpty() && QFileInfo(folder_).isDir() ? folder_ : QDir::currentPath());
    return RunModal(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CFolderDialog::accept()
{
    const QStringList chosen = selectedFiles();
    // With nothing selected, the folder being shown is the choice.
    const QString folder = chosen.isEmpty() ? directory().absolutePath() : chosen.front();
    if (!QFileInfo(folder).isDir()) {
        MessageBox(this, tr("%1\nThis folder does not exist.").arg(folder), windowTitle(), MB_OK | MB_ICONWARNING);
        // Leaves without closing, so the user can correct the name.
        return;
    }
    chosen_ = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // Bypasses QFileDialog::accept, whose own handling of the selection is not wanted after the
    // check above.
    QDialog::accept();
}

} // namespace platform::ui
