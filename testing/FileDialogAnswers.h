#pragma once
// Answers for the program's file and folder dialogs (platform/ui), to queue
// on ModalAnswers: they act on the dialog as a user would.
#include "platform/ui/FileDialog.h"
#include "platform/ui/FolderDialog.h"
#include "platform/ui/ModalAnswers.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QString>

namespace beacon_testing {

// Opens `folder` (when given), picks the 1-based filter (when given), types
// `name` into the name field (when given) and presses the OK button.
inline platform::ui::ModalAnswers::Answer ChooseFile(const QString& name, const QString& folder = {},
                                                     int filterIndex = 0)
{
    using Part = platform::ui::CFileDialog::Part;
    return [=](QDialog& dialog) {
        auto* files = dynamic_cast<platform::ui::CFileDialog*>(&dialog);
        if (!files) return;
        if (!folder.isEmpty()) files->setDirectory(folder);
        if (filterIndex > 0) files->SetFilterIndex(filterIndex);
        if (!name.isEmpty())
            if (auto* field = qobject_cast<QLineEdit*>(files->PartWidget(Part::NameField))) field->setText(name);
        if (auto* ok = qobject_cast<QAbstractButton*>(files->PartWidget(Part::OkButton))) ok->click();
    };
}

// Presses the Cancel button of a file dialog.
inline platform::ui::ModalAnswers::Answer CancelFile()
{
    return [](QDialog& dialog) {
        auto* files = dynamic_cast<platform::ui::CFileDialog*>(&dialog);
        if (auto* cancel =
                files ? qobject_cast<QAbstractButton*>(files->PartWidget(platform::ui::CFileDialog::Part::CancelButton))
                      : nullptr)
            cancel->click();
    };
}

// Opens `folder` in a folder browser and accepts it.
inline platform::ui::ModalAnswers::Answer ChooseFolder(const QString& folder)
{
    return [=](QDialog& dialog) {
        auto* browser = dynamic_cast<platform::ui::CFolderDialog*>(&dialog);
        if (!browser) return;
        browser->setDirectory(folder);
        browser->accept();
    };
}

} // namespace beacon_testing
