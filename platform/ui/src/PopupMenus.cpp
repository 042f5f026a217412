#include "platform/ui/PopupMenus.h"

#include "platform/ui/OwnerDrawMenu.h"

#include <QMenu>

namespace platform::ui {
namespace {

class EventLoopRunner : public PopupMenuRunner {
public:
    QAction* Track(QMenu& menu, const QPoint& globalPos) override { return menu.exec(globalPos); }
};

std::shared_ptr<PopupMenuRunner>& Current()
{
    static std::shared_ptr<PopupMenuRunner> runner;
    return runner;
}

} // namespace

unsigned TrackPopupMenu(QMenu& menu, const QPoint& globalPos)
{
    // Held for the run: the chosen command may install another runner.
    std::shared_ptr<PopupMenuRunner> runner = Current();
    if (!runner) runner = std::make_shared<EventLoopRunner>();
    const QAction* chosen = runner->Track(menu, globalPos);
    return chosen && chosen->isEnabled() ? CommandId(chosen) : 0;
}

void SetPopupMenuRunner(std::shared_ptr<PopupMenuRunner> runner) { Current() = std::move(runner); }

} // namespace platform::ui
