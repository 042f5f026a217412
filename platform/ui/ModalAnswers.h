#pragma once
// A modal runner for tests: each modal run takes the next answer the test
// queued. The dialog is shown, the answer acts on it as a user would (fills
// fields, clicks a button, ends it with a code) and the run answers the code
// the dialog ended with. A run finding no answer left, or an answer that
// leaves the dialog open, is logged, counted as unanswered and the dialog
// rejected, so a test sees every dialog it did not expect. Answers may also
// be given for one message or template id (DialogTags.h); those are taken
// before the queue. Every run is recorded with what its dialog is tagged with.
#include "platform/ui/ModalRunner.h"

#include <QMessageBox>
#include <QString>

#include <QThread>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform::ui {

class ModalAnswers : public ModalRunner {
public:
    using Answer = std::function<void(QDialog& dialog)>;

    // One modal run as its dialog was tagged.
    struct Record {
        QString title;
        std::uint32_t id = 0;   // message id, else template id, else 0
        std::uint32_t type = 0; // message dialog type bits; 0 for other dialogs
        std::vector<std::string> inserts;
        Qt::HANDLE thread = nullptr; // the thread that asked: a message's caller, else the GUI thread
    };

    void Push(Answer answer) { answers_.push_back(std::move(answer)); }
    // Queues an answer for the next run of a dialog tagged with message or
    // template id `id`.
    void On(std::uint32_t id, Answer answer) { byId_[id].push_back(std::move(answer)); }
    // Clicks the message box's standard button (a dialog that is no message
    // box, or has no such button, stays open).
    static Answer Click(QMessageBox::StandardButton button);
    // Ends the dialog with the code, as its own code would.
    static Answer EndWith(int code);
    // Leaves the dialog as the program's end leaves every dialog open when
    // it stops every event loop: no button pressed, the run answers 0
    // (QDialog::Rejected) whatever the dialog's own codes are.
    static Answer EndedByTheProgramsEnd();
    // Runs the event loop until the dialog has ended or `timeoutMs` passed:
    // for dialogs that work on events (a posted notice, a worker's hand-over).
    static Answer RunEvents(int timeoutMs = 20000);

    int Run(QDialog& dialog) override;

    // Answers not used yet.
    std::size_t Waiting() const;
    std::size_t Unanswered() const { return unanswered_; }
    // The titles of the dialogs run, in order.
    const std::vector<QString>& Titles() const { return titles_; }
    // Every run, in the order the runs began.
    const std::vector<Record>& Runs() const { return runs_; }
    // The ids of the runs, in order.
    std::vector<std::uint32_t> RunIds() const;

private:
    std::deque<Answer> answers_;
    std::map<std::uint32_t, std::deque<Answer>> byId_;
    std::size_t unanswered_ = 0;
    std::vector<QString> titles_;
    std::vector<Record> runs_;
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
