#pragma once
// The wait cursor over the whole program for a scope: set on making, the
// previous cursor back on leaving, whatever way the scope is left. UI thread only.
#include <QApplication>

namespace platform::ui {

class CWaitCursor {
public:
    CWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursor() { QApplication::restoreOverrideCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

} // namespace platform::ui
