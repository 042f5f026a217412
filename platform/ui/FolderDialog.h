#pragma once
// The program's folder browser: Qt's own file dialog showing folders only,
// with a title and a preselected folder, run through the modal seam
// (ModalRunner.h). UI thread only.
#include <QFileDialog>
#include <QString>

namespace platform::ui {

class CFolderDialog : public QFileDialog {
public:
    // `folder`: the folder shown first; the current folder when it is empty or
    // no folder.
    CFolderDialog(const QString& title, const QString& folder, QWidget* parent);

    // IDOK when a folder was chosen, else IDCANCEL.
    int DoModal();
    // The chosen folder's full path after IDOK; empty otherwise.
    QString GetFolderPath() const { return chosen_; }

    // Takes the folder typed or selected; a name that is no folder is told
    // through the seam and keeps the dialog open.
    void accept() override;

private:
    QString folder_;
    QString chosen_;
};

} // namespace platform::ui
