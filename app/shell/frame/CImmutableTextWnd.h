#pragma once
// A window whose text stays what it was made with: setting its text answers
// success and changes nothing, so the dialogs that show a fixed text through
// it cannot have it overwritten by a transfer or a caller. A change of its
// window title is undone at once for the same reason. It can also hold a
// button of another window to its text (SubclassButton).
#include "platform/sys/WinTypes.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QAbstractButton;

class CImmutableTextWnd : public QWidget {
public:
    explicit CImmutableTextWnd(const QString& text, QWidget* parent = nullptr);

    // TRUE, always; the text stays as it was.
    BOOL SetWindowText(const QString& text);
    const QString& WindowText() const { return text_; }

    QSize sizeHint() const override;

    // Keeps `button` at this window's text: whatever renames the button, it
    // is given this text back before it paints or reports anything else.
    // The button is held until this window or the button goes.
    void SubclassButton(QAbstractButton* button);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QString text_;
    bool restoring_ = false;
    QPointer<QAbstractButton> button_;
};
