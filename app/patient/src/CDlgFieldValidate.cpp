/*
 * Puts the field's name and a colon before the base class's message text, and leaves the text
 * unchanged if either part is empty.
 */
#include "app/patient/src/CDlgFieldValidate.h"

void CDlgFieldValidate::GetDialogText(std::uint32_t messageId, std::string& title, std::string& text,
                                      const std::vector<std::string>& inserts)
{
    CDlgOrvValidate::GetDialogText(messageId, title, text, inserts);
    if (!m_field.empty() && !text.empty()) text = m_field + ": " + text;
}
