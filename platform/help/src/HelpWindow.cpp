/*
 * Shows help calls in one text browser, created on demand, pointed at the file and brought to the
 * front.
 */
#include "platform/help/HelpWindow.h"

#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

namespace platform::help {

void OpenHelpWindow(const HelpCall& call)
{
    // Turns null once the closed window is deleted, so the next call builds a new one.
    static QPointer<QTextBrowser> window;
    if (!window) {
        window = new QTextBrowser; // deletes itself when closed
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->resize(640, 480);
    }
    const QString path = QString::fromStdString(call.file);
    QUrl url = QUrl::fromLocalFile(path);
    // Context 12 becomes the fragment "12"; a contents call has none.
    if (call.command == HelpCommand::Context) url.setFragment(QString::number(call.context));
    window->setSource(url);
    window->setWindowTitle(QFileInfo(path).fileName());
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace platform::help
