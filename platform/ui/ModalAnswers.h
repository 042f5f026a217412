#pragma once
// A modal runner for tests: each modal run takes the next answer the test
// queued. The dialog is shown, the answer acts on it as a user would (fills
// fields, clicks a button, ends it with a code) and the run answers the code
// the dialog ended with. A run finding no answer left, or an answer that
// leaves the dialog open, is logged, counted as unanswered and the dialog
// rejected, so a test sees every dialog it did not expect.
#include "platform/ui/ModalRunner.h"

#include <QMessageBox>
#include <QString>

#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

namespace platform::ui {

class ModalAnswers : public ModalRunner {
public:
    using Answer = std::function<void(QDialog& dialog)>;

    void Push(Answer answer) { answers_.push_back(std::move(answer)); }
    // Clicks the message box's standard button (a dialog that is no message
    // box, or has no such button, stays open).
    static Answer Click(QMessageBox::StandardButton button);
    // Ends the dialog with the code, as its own code would.
    static Answer EndWith(int code);

    int Run(QDialog& dialog) override;

    // Answers not used yet.
    std::size_t Waiting() const { return answers_.size(); }
    std::size_t Unanswered() const { return unanswered_; }
    // The titles of the dialogs run, in order.
    const std::vector<QString>& Titles() const { return titles_; }

private:
    std::deque<Answer> answers_;
    std::size_t unanswered_ = 0;
    std::vector<QString> titles_;
};

// Installs answers for a scope and puts the previous runner back afterwards.
class ScopedModalAnswers {
public:
    ScopedModalAnswers();
    ~ScopedModalAnswers();
    ScopedModalAnswers(const ScopedModalAnswers&) = delete;
    ScopedModalAnswers& operator=(const ScopedModalAnswers&) = delete;

    ModalAnswers* operator->() const { return answers_.get(); }
    ModalAnswers& operator*() const { return *answers_; }

private:
    std::shared_ptr<ModalAnswers> answers_;
    std::shared_ptr<ModalRunner> previous_;
};

} // namespace platform::ui
