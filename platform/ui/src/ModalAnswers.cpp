#include "platform/ui/ModalAnswers.h"

#include <QAbstractButton>
#include <QDialog>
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

int ModalAnswers::Run(QDialog& dialog)
{
    titles_.push_back(dialog.windowTitle());
    dialog.setResult(0);
    dialog.show();
    if (!answers_.empty()) {
        const Answer answer = std::move(answers_.front());
        answers_.pop_front();
        answer(dialog);
    }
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
