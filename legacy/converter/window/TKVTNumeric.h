#pragma once
// A numeric entry field with a spin button beside it: whole or decimal
// numbers after a format ("99", "999.9"), a range, and a validation that
// marks the field in error with its error text.
#include <QString>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace VelKjfConv {

class TKVTNumeric : public QWidget {
public:
    explicit TKVTNumeric(QWidget* parent = nullptr);

    // A format with "." is decimal (its decimals the characters after it);
    // each "9" is one digit position.
    void SetFormat(const QString& format, bool negativeAllowed, int zeroDisplay, bool readOnly, bool zeroNotAllowed);
    // SetFormat, then the range from the format ("99": 0..99, or -99..99
    // with negatives) and the value (`initial` when 0 or more, else 0).
    void SetRange(const QString& format, bool zeroNotAllowed, int zeroDisplay, bool readOnly, bool negativeAllowed,
                  double initial);
    void SetRangeLo(double value);
    void SetRangeHi(double value);
    void SetValue(double value);
    void SetReadOnly(bool readOnly);

    // The text as typed, without formatting.
    QString GetText() const;
    double Value() const;
    double RangeLo() const { return lo_; }
    double RangeHi() const { return hi_; }
    double Step() const { return step_; }
    int RepeatDelayMs() const;

    // The error text given to a failed validation (text 36 in the dialog).
    void SetErrorText(const QString& text) { errorText_ = text; }
    // Checks the text: a number of the field's kind within the range, no
    // more decimals than the format, not 0 when 0 is not allowed (unless
    // read-only). A failure marks the field in error.
    bool Validate();
    bool InError() const { return inError_; }
    QString ErrorText() const { return inError_ ? errorText_ : QString(); }

    QLineEdit* Edit() const { return edit_; }
    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }

private:
    void Spin(int direction);
    void MarkError(bool inError);

    QLineEdit* edit_;
    QToolButton* up_;
    QToolButton* down_;
    int decimals_ = 0;
    bool negativeAllowed_ = false;
    bool zeroNotAllowed_ = false;
    bool readOnly_ = false;
    double lo_ = 0, hi_ = 0;
    double step_ = 1;
    bool inError_ = false;
    QString errorText_;
};

} // namespace VelKjfConv
