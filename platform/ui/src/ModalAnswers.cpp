#include "platform/ui/ModalAnswers.h"

#include "platform/ui/DialogTags.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QStringList>
#include <QtGlobal>

namespace platform::ui {

ModalAnswers::Answer ModalAnswers::Click(QMessageBox::StandardButton button)
{
    return [button](QDialog& dialog) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        if (QAbstractButton* b = box ? box->button(button) : nullptr) b->click();
    };
}

ModalAnswers::Answer ModalAnswers::EndWith(int code)
{
    return [code](QDialog& dialog) { dialog.done(code); };
}

ModalAnswers::Answer ModalAnswers::EndedByTheProgramsEnd()
{
    return [](QDialog& dialog) {
        dialog.setResult(0);
        dialog.hide();
    };
}

ModalAnswers::Answer ModalAnswers::RunEvents(int timeoutMs)
{
    return [timeoutMs](QDialog& dialog) {
        QDeadlineTimer deadline(timeoutMs);
        while (dialog.isVisible() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    };
}

std::size_t ModalAnswers::Waiting() const
{
    std::size_t waiting = answers_.size();
    for (const auto& [id, answers] : byId_) waiting += answers.size();
    return waiting;
}

std::vector<std::uint32_t> ModalAnswers::RunIds() const
{
    std::vector<std::uint32_t> ids;
    for (const Record& run : runs_) ids.push_back(run.id);
    return ids;
}

int ModalAnswers::Run(QDialog& dialog)
{
    Record record;
    record.title = dialog.windowTitle();
    const QVariant message = dialog.property(kMessageIdTag);
    record.id = message.isValid() ? message.toUInt() : dialog.property(kTemplateIdTag).toUInt();
    record.type = dialog.property(kMessageTypeTag).toUInt();
    for (const QString& insert : dialog.property(kMessageInsertsTag).toStringList())
        record.inserts.push_back(insert.toStdString());
    const QVariant asking = dialog.property(kAskingThreadTag);
    record.thread = asking.isValid() ? reinterpret_cast<Qt::HANDLE>(asking.value<quintptr>()) : QThread::currentThreadId();
    runs_.push_back(record);
    titles_.push_back(dialog.windowTitle());

    dialog.setResult(0);
    dialog.show();
    Answer answer;
    if (auto it = byId_.find(record.id); record.id != 0 && it != byId_.end() && !it->second.empty()) {
        answer = std::move(it->second.front());
        it->second.pop_front();
    } else if (!answers_.empty()) {
        answer = std::move(answers_.front());
        answers_.pop_front();
    }
    if (answer) answer(dialog);
    if (dialog.isVisible()) {
        qWarning("ModalAnswers: dialog \"%s\" was not answered; rejected", qUtf8Printable(dialog.windowTitle()));
        ++unanswered_;
        dialog.reject();
    }
    return dialog.result();
}

ScopedModalAnswers::ScopedModalAnswers()
    : answers_(std::make_shared<ModalAnswers>()), previous_(GetModalRunner())
{
    SetModalRunner(answers_);
}

ScopedModalAnswers::~ScopedModalAnswers()
{
    SetModalRunner(std::move(previous_));
}

} // namespace platform::ui
