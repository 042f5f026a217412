/*
 * Repaints the window at once, then lets pending events run before returning.
 */
#include "app/patient/RepaintBeforeWork.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QWidget>

void RepaintBeforeWork(QWidget* mainWindow)
{
    if (mainWindow) mainWindow->repaint();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 0);
}
