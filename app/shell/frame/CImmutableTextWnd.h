#pragma once
// A window whose text stays what it was made with: setting its text answers
// success and changes nothing, so the dialogs that show a fixed text through
// it cannot have it overwritten by a transfer or a caller. A change of its
// window title is undone at once for the same reason.
#include "platform/sys/WinTypes.h"

#include <QString>
#include <QWidget>

class CImmutableTextWnd : public QWidget {
public:
    explicit CImmutableTextWnd(const QString& text, QWidget* parent = nullptr);

    // TRUE, always; the text stays as it was.
    BOOL SetWindowText(const QString& text);
    const QString& WindowText() const { return text_; }

    QSize sizeHint() const override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QString text_;
    bool restoring_ = false;
};
