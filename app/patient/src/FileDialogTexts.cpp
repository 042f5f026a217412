#include "app/patient/FileDialogTexts.h"

#include <QString>

void SetFileDialogTexts(const S_APP_CONTEXT* context, platform::ui::CFileDialog& dialog,
                        std::initializer_list<std::pair<platform::ui::CFileDialog::Part, std::uint32_t>> texts)
{
    if (!context || !context->hResources) return;
    for (const auto& [part, id] : texts)
        if (const auto text = context->hResources->FindString(id))
            dialog.SetPartText(part, QString::fromStdString(*text));
}
