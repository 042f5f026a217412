#pragma once
// The dialog that adds or changes a custom tip (template 1035): the tip text
// in a masked edit (1619) taking at most 50 characters, OK (1621) which
// refuses an empty text and one with a comma (the meter separates tips by
// commas), Cancel (1622) and Help (1623, topic 132107).
#include "app/shell/frame/CDlgAppBase.h"

#include <cstdint>
#include <string>

class CDlgAddEditTip : public CDlgAppBase {
public:
    enum { IDD = 1035, IDC_TEXT = 1619, IDC_OK = 1621, IDC_CANCEL = 1622, IDC_HELP = 1623 };
    static constexpr int kMaxChars = 50;
    static constexpr std::uint32_t MSG_FIELD_REQUIRED = 0x4F2F001F;
    static constexpr std::uint32_t MSG_TIP_COMMA_NOT_ALLOWED = 0x4F2F0035;
    // The tip text field's name in the required-field message.
    static constexpr std::uint32_t IDS_TIP_TEXT = 61388;

    CDlgAddEditTip(S_APP_CONTEXT* context, QWidget* parent);
    // The caption and the text shown; set before DoModal.
    void SetCaption(const std::string& caption) { m_caption = caption; }
    void SetTipText(const std::string& text) { m_text = text; }
    // IDOK with an acceptable text, or IDCANCEL.
    int DoModal();
    void reject() override;
    // The text after IDOK.
    const std::string& GetTipText() const { return m_text; }

    // OK: ends with IDOK unless the text is refused (told, focus on the edit).
    void OnOK();

private:
    bool OnInitDialog();

    std::string m_caption;
    std::string m_text;
};
