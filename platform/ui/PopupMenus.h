#pragma once
// Context menus are tracked through one seam: the popup's own event loop in
// the program, or a runner a test gives, which opens the popup (so its
// set-up runs) and chooses an item without an event loop. UI thread only.
#include <memory>

class QAction;
class QMenu;
class QPoint;

namespace platform::ui {

class PopupMenuRunner {
public:
    virtual ~PopupMenuRunner() = default;
    // Shows the popup at `globalPos` and answers the chosen item, null when none.
    virtual QAction* Track(QMenu& menu, const QPoint& globalPos) = 0;
};

// Tracks the popup through the process's runner; answers the chosen item's
// command id (CommandId), 0 when nothing was chosen.
unsigned TrackPopupMenu(QMenu& menu, const QPoint& globalPos);

// Popups are tracked by the runner from now on; null brings back the event loop.
void SetPopupMenuRunner(std::shared_ptr<PopupMenuRunner> runner);

} // namespace platform::ui
