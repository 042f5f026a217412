/*
 * Asks for the grams per carbohydrate unit and keeps the answer in factor_ for the caller to read
 * after the dialog closes. Each showing resets the field, OkClicked stores a checked entry, and
 * reject stores 0.
 */
#include "TForm2.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "LocaliseForm.h"
#include "TKVTNumeric.h"

namespace VelKjfConv {

namespace {

// Captions wrap, since a text from the library may be longer than the built-in one.
QLabel* Label(QWidget* parent, const char* name, int tag, const char* text, QRect where) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setGeometry(where);
    SetTag(*label, tag);
    return label;
}

} // namespace

TForm2::TForm2(const TextLibrary& texts, QWidget* parent)
    : QDialog(parent), texts_(texts), cnmFactor_(new TKVTNumeric(this)),
      btnOk_(new QPushButton("OK", this)), btnCancel_(new QPushButton("Cancel", this)) {
    setObjectName("Form2");
    setWindowTitle("Carbohydrate factor");
    SetTag(*this, 40);
    // A dialog border without border icons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(394, 214);
    Label(this, "LblText1", 36, "Please give the number of grams per carbohydrate unit:", QRect(16, 16, 260, 40));
    cnmFactor_->setObjectName("cnmFactor");
    cnmFactor_->setGeometry(290, 24, 80, 24);
    Label(this, "LblText2", 37, "Example:", QRect(16, 64, 360, 20));
    Label(this, "LblText3", 38, "If you choose 12: 1 BE (input data) = 12 grams (output data)", QRect(16, 86, 360, 36));
    Label(this, "LblText4", 41, "Hint: Cancel will stop the conversion process.", QRect(16, 128, 360, 36));
    btnOk_->setObjectName("BtnOK");
    btnOk_->setGeometry(110, 174, 80, 26);
    btnOk_->setDefault(true);
    SetTag(*btnOk_, 42);
    btnCancel_->setObjectName("BtnCancel");
    btnCancel_->setGeometry(204, 174, 80, 26);
    SetTag(*btnCancel_, 43);
    connect(btnOk_, &QPushButton::clicked, this, &TForm2::OkClicked);
    connect(btnCancel_, &QPushButton::clicked, this, &TForm2::reject);
    LocaliseForm(*this, texts_);
    cnmFactor_->SetErrorText(QString::fromStdString(texts_.LoadText(36).value_or("")));
}

void TForm2::showEvent(QShowEvent* event) {
    // SetRange must come first: it sets the limits to 0 and 99 and clears an old error mark, and
    // the next two calls narrow them to 1 and 20.
    cnmFactor_->SetRange("99", true, 0, false, false, 1);
    cnmFactor_->SetRangeHi(20);
    cnmFactor_->SetRangeLo(1);
    // The preset 1 is selected so that typing replaces it; 12 typed after it would not fit in two
    // digits.
    cnmFactor_->Edit()->selectAll();
    cnmFactor_->setFocus();
    QDialog::showEvent(event);
}

void TForm2::OkClicked() {
    // Enter can press OK with the focus still in the field. This takes it off before the check,
    // and a failed check puts it back.
    btnOk_->setFocus();
    if (!cnmFactor_->Validate()) {
        // The dialog stays open with the field in error.
        cnmFactor_->setFocus();
        return;
    }
    // Stored before accept, which ends the modal run. The format "99" has no decimals, so the cast
    // drops nothing.
    factor_ = static_cast<int>(cnmFactor_->Value());
    accept();
}

void TForm2::reject() {
    // Cancel is never validated: the factor is 0 and nothing runs.
    factor_ = 0;
    // Escape comes here too, so a factor accepted at an earlier showing, say 12, does not survive
    // it.
    QDialog::reject();
}

} // namespace VelKjfConv
