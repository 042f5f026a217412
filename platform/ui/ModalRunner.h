#pragma once
// Modal runs go through one seam: the event loop in the program, or answers a
// test gives (ModalAnswers) so a dialog or message box is answered without a
// real event loop. Dialogs end with any code they choose (QDialog::done).
// UI thread only.
#include <memory>

class QDialog;

namespace platform::ui {

class ModalRunner {
public:
    virtual ~ModalRunner() = default;
    // Runs the dialog modally; answers the code it ended with.
    virtual int Run(QDialog& dialog) = 0;
};

// Runs the dialog through the process's runner.
int RunModal(QDialog& dialog);

// Modal runs from now on go through the runner; null brings back the event loop.
void SetModalRunner(std::shared_ptr<ModalRunner> runner);
std::shared_ptr<ModalRunner> GetModalRunner();

} // namespace platform::ui
