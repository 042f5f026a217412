#pragma once
// The carbohydrate factor dialog: how many grams one carbohydrate unit of
// the older program's logbook is (1 to 20). Cancel, Escape and closing give
// the factor 0, and no conversion runs.
#include <QDialog>

#include "TextLibrary.h"

class QLabel;
class QPushButton;

namespace VelKjfConv {

class TKVTNumeric;

class TForm2 : public QDialog {
public:
    explicit TForm2(const TextLibrary& texts, QWidget* parent = nullptr);

    // The chosen factor: 0 until OK took a valid entry, and after Cancel.
    int Factor() const { return factor_; }

    TKVTNumeric* FactorField() const { return cnmFactor_; }
    QPushButton* OkButton() const { return btnOk_; }
    QPushButton* CancelButton() const { return btnCancel_; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OkClicked();

    const TextLibrary& texts_;
    TKVTNumeric* cnmFactor_;
    QPushButton* btnOk_;
    QPushButton* btnCancel_;
    int factor_ = 0;
};

} // namespace VelKjfConv
