/*
 * Moves UTF-8 text to and from the system clipboard through Qt, which needs a QGuiApplication to
 * exist before these calls.
 */
#include "platform/ui/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

namespace platform::ui {

void SetClipboardText(std::string_view text)
{
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

void EmptyClipboard() { QGuiApplication::clipboard()->clear(); }

std::string GetClipboardText() { return QGuiApplication::clipboard()->text().toStdString(); }

} // namespace platform::ui
