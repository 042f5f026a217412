/*
 * Gives a form and the objects it owns the texts named by their tags. The tag is a dynamic
 * property, so any QObject can carry one without a class of its own. LocaliseForm does the form's
 * title first, then walks all descendants and hands widgets to Place, while it sets actions
 * itself.
 */
#include "LocaliseForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVariant>
#include <QWidget>

namespace VelKjfConv {

namespace {

// An object of another kind matches no cast and is left as it is.
void Place(QObject& object, const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(&object)) label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(&object)) button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(&object)) group->setTitle(text);
    else if (auto* dialog = qobject_cast<QFileDialog*>(&object)) dialog->setWindowTitle(text);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(&object)) memo->setPlainText(text);
}

} // namespace

void SetTag(QObject& object, int tag) { object.setProperty("tag", tag); }

int TagOf(const QObject& object) {
    const QVariant tag = object.property("tag");
    return tag.isValid() ? tag.toInt() : -1;
}

void LocaliseForm(QWidget& form, const TextLibrary& texts) {
    auto textOf = [&](int tag) { return texts.LoadText(tag); };
    // An untagged form has tag -1 and keeps its title; tag 0 counts as a text number here.
    if (auto caption = textOf(TagOf(form)); caption && TagOf(form) >= 0)
        form.setWindowTitle(QString::fromStdString(*caption));
    for (QObject* child : form.findChildren<QObject*>()) {
        const int tag = TagOf(*child);
        if (auto* action = qobject_cast<QAction*>(child)) {
            if (tag >= 0) {
                if (auto text = textOf(tag)) action->setText(QString::fromStdString(*text));
            }
            continue;
        }
        // Skips untagged objects (-1) and those with tag 0, which keep the text they were built
        // with.
        if (tag <= 0) continue;
        if (auto text = textOf(tag)) Place(*child, QString::fromStdString(*text));
    }
}

} // namespace VelKjfConv
