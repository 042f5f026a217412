/*
 * Holds one text from construction on and puts it back wherever it is changed: the widget's own
 * title in event(), an adopted button's text in the event filter. Painting and the size hint read
 * the same member.
 */
#include "app/shell/frame/CImmutableTextWnd.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>

CImmutableTextWnd::CImmutableTextWnd(const QString& text, QWidget* parent) : QWidget(parent), text_(text)
{
    setWindowTitle(text_);
}

BOOL CImmutableTextWnd::SetWindowText(const QString&) { return TRUE; }

QSize CImmutableTextWnd::sizeHint() const { return fontMetrics().size(Qt::TextSingleLine, text_); }

bool CImmutableTextWnd::event(QEvent* e)
{
    // The inner setWindowTitle sends this event again before it returns; that one goes on to
    // QWidget, while the foreign change ends here.
    if (e->type() == QEvent::WindowTitleChange && !restoring_ && windowTitle() != text_) {
        restoring_ = true;
        setWindowTitle(text_);
        restoring_ = false;
        return true;
    }
    return QWidget::event(e);
}

void CImmutableTextWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
}

void CImmutableTextWnd::SubclassButton(QAbstractButton* button)
{
    // One button is held at a time. Null only lets the former one go.
    if (button_) button_->removeEventFilter(this);
    button_ = button;
    if (!button) return;
    button->setText(text_);
    button->installEventFilter(this);
}

bool CImmutableTextWnd::eventFilter(QObject* watched, QEvent* e)
{
    // A rename schedules a repaint; every event of the button, the paint
    // first of all, finds the text put back.
    if (watched == button_ && button_->text() != text_) button_->setText(text_);
    return QWidget::eventFilter(watched, e);
}
