#pragma once
// The refusal of one field among several alike (a time block's start): the
// validation message with the field's name before its text ("Lunch: Please
// enter a valid time."), so the user knows which row to mend.
#include "VelUtilities/CDlgOrvValidate.h"

#include <string>

class CDlgFieldValidate : public CDlgOrvValidate {
public:
    CDlgFieldValidate(QWidget* parent, std::string field) : CDlgOrvValidate(parent), m_field(std::move(field)) {}

    void GetDialogText(std::uint32_t messageId, std::string& title, std::string& text,
                       const std::vector<std::string>& inserts) override;

private:
    std::string m_field;
};
