/*
 * Combines a line edit and two spin buttons into one number field. SetFormat derives the decimals,
 * the step and the typing filter from a pattern, and SetRange adds limits and a first value.
 * Typing goes through Validate and the buttons through Spin, and both end in MarkError, which
 * keeps the flag, colour and tooltip together.
 */
#include "TKVTNumeric.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace VelKjfConv {

namespace {

// The wait before a held button starts to repeat, not the time between repeats.
constexpr int kRepeatDelayMs = 150;

} // namespace

TKVTNumeric::TKVTNumeric(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), up_(new QToolButton(this)), down_(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit_);
    auto* spin = new QVBoxLayout;
    spin->setContentsMargins(0, 0, 0, 0);
    spin->setSpacing(0);
    for (QToolButton* button : {up_, down_}) {
        button->setArrowType(button == up_ ? Qt::UpArrow : Qt::DownArrow);
        button->setAutoRepeat(true);
        button->setAutoRepeatDelay(kRepeatDelayMs);
        button->setFocusPolicy(Qt::NoFocus);
        spin->addWidget(button);
    }
    layout->addLayout(spin);
    // Focus given to the whole control lands in the edit, which the dialog relies on when it calls
    // setFocus.
    setFocusProxy(edit_);
    connect(up_, &QToolButton::clicked, this, [this] { Spin(1); });
    connect(down_, &QToolButton::clicked, this, [this] { Spin(-1); });
    // textEdited is sent for the user's typing and not for setText, so SetValue does not start a
    // validation.
    connect(edit_, &QLineEdit::textEdited, this, [this] { Validate(); });
}

// "999.9" gives one decimal, a step of 0.1 and the pattern \d{0,3}(\.\d{0,1})?. The counts start
// at 0, so the field can be emptied while typing. The limits are left as they were.
void TKVTNumeric::SetFormat(const QString& format, bool negativeAllowed, int, bool readOnly, bool zeroNotAllowed) {
    const qsizetype point = format.indexOf('.');
    decimals_ = point < 0 ? 0 : static_cast<int>(format.size() - point - 1);
    negativeAllowed_ = negativeAllowed;
    zeroNotAllowed_ = zeroNotAllowed;
    step_ = decimals_ == 0 ? 1.0 : std::pow(10.0, -decimals_);
    // Digits (and the point, and a minus where allowed) in the format's positions.
    const int whole = static_cast<int>(point < 0 ? format.count('9') : format.left(point).count('9'));
    QString pattern = QString(negativeAllowed ? "-?" : "") + QString("\\d{0,%1}").arg(whole);
    if (decimals_ > 0) pattern += QString("(\\.\\d{0,%1})?").arg(decimals_);
    edit_->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit_));
    SetReadOnly(readOnly);
}

void TKVTNumeric::SetRange(const QString& format, bool zeroNotAllowed, int zeroDisplay, bool readOnly,
                           bool negativeAllowed, double initial) {
    // Comes before SetValue, which writes with the decimals found here.
    SetFormat(format, negativeAllowed, zeroDisplay, readOnly, zeroNotAllowed);
    QString digits = format;
    digits.replace(',', "");
    hi_ = digits.toDouble();
    lo_ = negativeAllowed ? -hi_ : 0;
    SetValue(initial >= 0 ? initial : 0);
}

// Uses the sign rule of the last SetFormat, so set the format first. The value already in the
// field is not checked again.
void TKVTNumeric::SetRangeLo(double value) { lo_ = value < 0 && !negativeAllowed_ ? 0 : value; }

void TKVTNumeric::SetRangeHi(double value) { hi_ = value < 0 && !negativeAllowed_ ? 0 : value; }

void TKVTNumeric::SetValue(double value) {
    edit_->setText(QString::number(value, 'f', decimals_));
    MarkError(false);
}

void TKVTNumeric::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    edit_->setReadOnly(readOnly);
    QPalette palette = edit_->palette();
    // Takes the normal colour from the application, as the field's own palette may still hold the
    // gray.
    palette.setColor(QPalette::Text, readOnly ? QColor(Qt::gray) : QApplication::palette().color(QPalette::Text));
    edit_->setPalette(palette);
}

QString TKVTNumeric::GetText() const { return edit_->text().trimmed(); }

// Text that is no number reads as 0, so call Validate first where that matters.
double TKVTNumeric::Value() const { return GetText().toDouble(); }

int TKVTNumeric::RepeatDelayMs() const { return up_->autoRepeatDelay(); }

void TKVTNumeric::Spin(int direction) {
    if (readOnly_) {
        QApplication::beep();
        return;
    }
    double next = Value() + direction * step_;
    // No wrap: the spin stops at the ends of the range.
    next = std::min(hi_, std::max(lo_, next));
    SetValue(next);
}

bool TKVTNumeric::Validate() {
    const QString text = GetText();
    bool ok = false;
    const double value = text.toDouble(&ok);
    const qsizetype point = text.indexOf('.');
    const int decimals = point < 0 ? 0 : static_cast<int>(text.size() - point - 1);
    // A failed conversion yields 0, which a range from 0 would accept, so ok is tested as well.
    bool valid = ok && value >= lo_ && value <= hi_ && decimals <= decimals_;
    if (valid && value == 0 && zeroNotAllowed_ && !readOnly_) valid = false;
    MarkError(!valid);
    return valid;
}

void TKVTNumeric::MarkError(bool inError) {
    inError_ = inError;
    edit_->setStyleSheet(inError ? "QLineEdit { background: #ffd0d0; }" : QString());
    // The tooltip is copied here: a new error text shows from the next marking on.
    edit_->setToolTip(inError ? errorText_ : QString());
}

} // namespace VelKjfConv
