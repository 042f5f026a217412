#include "app/patient/AdjustFileDialogLayout.h"

#include "platform/ui/FileDialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QStyle>

#include <algorithm>

namespace {

using Part = platform::ui::CFileDialog::Part;

// The width the widget's text takes in its font, without mnemonic marks.
int TextWidth(const QWidget* widget, const QString& text)
{
    return widget->fontMetrics().horizontalAdvance(QString(text).remove(QLatin1Char('&')));
}

// The width a label needs; 0 for a part the dialog has not.
int LabelWidth(const QWidget* widget)
{
    const auto* label = qobject_cast<const QLabel*>(widget);
    return label ? std::max(TextWidth(label, label->text()), label->sizeHint().width()) : 0;
}

// The width a button needs: its text, its frame on both sides and a margin.
int ButtonWidth(const QWidget* widget)
{
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    if (!button) return 0;
    const int edge = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    return std::max(TextWidth(button, button->text()) + 2 * edge + 4, button->sizeHint().width());
}

} // namespace

void AdjustFileDialogLayout(platform::ui::CFileDialog& dialog)
{
    if (QWidget* folder = dialog.PartWidget(Part::FolderLabel)) folder->setMinimumWidth(LabelWidth(folder));
    const int labels =
        std::max(LabelWidth(dialog.PartWidget(Part::NameLabel)), LabelWidth(dialog.PartWidget(Part::TypeLabel)));
    for (Part part : {Part::NameLabel, Part::TypeLabel})
        if (QWidget* label = dialog.PartWidget(part)) label->setMinimumWidth(labels);
    const int buttons =
        std::max(ButtonWidth(dialog.PartWidget(Part::OkButton)), ButtonWidth(dialog.PartWidget(Part::CancelButton)));
    for (Part part : {Part::OkButton, Part::CancelButton})
        if (QWidget* button = dialog.PartWidget(part)) button->setMinimumWidth(buttons);
}
