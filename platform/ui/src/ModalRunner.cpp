#include "platform/ui/ModalRunner.h"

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
