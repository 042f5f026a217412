#pragma once
// Asks for the name under which the active screen is saved as a custom
// screen (template 1003): the screen's picture in frame 1650, the name in
// masked edit 1108 (at most 40 characters), OK 1109, Cancel 1110 and Help
// 1111. OK refuses an empty name and the name of a standard or personal
// screen, and asks before the name of a custom screen is taken again. Its
// layout is built in code; the texts come from "dialogs/1003.txt". UI thread only.
#include "app/shell/frame/CDlgAppBase.h"
#include "platform/gdi/GdiTypes.h"

#include <cstdint>
#include <string>

class CPelFrame;
class CPelMEdit;
class CPelPush;

class CDlgCreateCustomReport : public CDlgAppBase {
public:
    enum {
        IDD = 1003,
        IDC_PICTURE = 1650,
        IDC_NAME = 1108,
        IDC_OK = 1109,
        IDC_CANCEL = 1110,
        IDC_HELP = 1111,
        IDC_NAME_LABEL = 1107
    };
    static constexpr int kNameLength = 40;
    // The name field's name in the required-field message.
    static constexpr std::uint32_t kNameFieldStringId = 61393;
    static constexpr std::uint32_t MSG_FIELD_REQUIRED = 0x4F2F001F;
    static constexpr std::uint32_t MSG_REPORT_NAME_IN_USE = 0x4F2F0024;
    static constexpr std::uint32_t MSG_CONFIRM_REPLACE_CUSTOM_REPORT = 0x4F2F000C;

    CDlgCreateCustomReport(S_APP_CONTEXT* context, QWidget* parent);
    ~CDlgCreateCustomReport() override;

    // The picture shown; the dialog owns the bitmap until its frame takes it.
    void SetPicture(platform::gdi::HBITMAP bitmap, int width, int height);
    // The entered name, valid after OK.
    const std::string& GetName() const { return m_strName; }

    // Builds the dialog and runs it: IDOK or IDCANCEL; -1 when a control cannot be made.
    int DoModal();
    // Runs the checks of OK on the entered name; the dialog closes when they pass.
    void OnOK();

private:
    bool OnInitDialog();
    bool BuildLayout();
    // Whether the name may be taken, asking before a custom screen's name is.
    bool Validate();

    CPelFrame* m_pPicture = nullptr;
    CPelMEdit* m_pName = nullptr;
    CPelPush* m_pButtons[3] = {};
    platform::gdi::HBITMAP m_hBitmap = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::string m_strName;
};
