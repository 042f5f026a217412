#include "platform/ui/ModalRunner.h"

#include "platform/ui/MouseCapture.h"

#include <QDialog>

namespace platform::ui {
namespace {

class EventLoopRunner : public ModalRunner {
public:
    int Run(QDialog& dialog) override { return dialog.exec(); }
};

std::shared_ptr<ModalRunner>& Current()
{
    static std::shared_ptr<ModalRunner> runner;
    return runner;
}

} // namespace

int RunModal(QDialog& dialog)
{
    // A modal dialog disables the windows under it, and a disabled window
    // loses the mouse: a control still holding it (a push button that keeps
    // it past the click that opens the dialog, to notice the pointer leave)
    // would otherwise take every click meant for the dialog. The holder is
    // told, as of any capture it loses.
    ReleaseCapture();
    // Held for the run: a dialog may install another runner while it is open.
    const std::shared_ptr<ModalRunner> runner = GetModalRunner();
    return runner->Run(dialog);
}

void SetModalRunner(std::shared_ptr<ModalRunner> runner)
{
    Current() = std::move(runner);
}

std::shared_ptr<ModalRunner> GetModalRunner()
{
    std::shared_ptr<ModalRunner>& runner = Current();
    if (!runner) runner = std::make_shared<EventLoopRunner>();
    return runner;
}

} // namespace platform::ui
