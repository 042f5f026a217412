#pragma once
// Before a long piece of work on the UI thread: the main window is repainted
// at once (the closed dialog leaves no hole) and pending events are handled
// once.
class QWidget;

void RepaintBeforeWork(QWidget* mainWindow);
