/*
 * Runs a modal dialog that asks for a screen name and lets it close with OK only when the name
 * passes the checks. DoModal first has OnInitDialog build the controls and fill them, then runs
 * the event loop; a click on OK leads through OnOK to Validate, which compares the name with the
 * screens held by CNavigation. The bitmap from SetPicture must be set before DoModal, because its
 * size decides the layout.
 */
#include "app/shell/navigation/CDlgCreateCustomReport.h"

#include "app/shell/navigation/CNavigation.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/CDlgOrvValidate.h"
#include "VelUtilities/COrvEditMask.h"
#include "VelUtilities/CPelFrame.h"
#include "VelUtilities/CPelMEdit.h"
#include "VelUtilities/CPelPush.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/ComError.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/oleobjects/OlePicture.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRunner.h"

#include <QLabel>

#include <algorithm>
#include <memory>

using namespace VELORVIADATALib;

namespace {

constexpr std::uint32_t kYesNo = CDlgOrvMessage::DLG_YES | CDlgOrvMessage::DLG_NO;

// Turns a position and size into edges: Rect(12, 12, 40, 40) has its right and bottom at 52.
platform::gdi::RECT Rect(int left, int top, int width, int height)
{
    return platform::gdi::RECT{left, top, left + width, top + height};
}

} // namespace

CDlgCreateCustomReport::CDlgCreateCustomReport(S_APP_CONTEXT* context, QWidget* parent)
    : CDlgAppBase(context, IDD, parent)
{}

CDlgCreateCustomReport::~CDlgCreateCustomReport()
{
    // Still set only if no picture took the bitmap over, for instance when the dialog was not run
    // or its layout failed.
    if (m_hBitmap) platform::gdi::DeleteObject(m_hBitmap);
}

void CDlgCreateCustomReport::SetPicture(platform::gdi::HBITMAP bitmap, int width, int height)
{
    // Passing the same handle again must not delete it, as it stays in use.
    if (m_hBitmap && m_hBitmap != bitmap) platform::gdi::DeleteObject(m_hBitmap);
    m_hBitmap = bitmap;
    m_nWidth = width;
    m_nHeight = height;
}

int CDlgCreateCustomReport::DoModal()
{
    if (!OnInitDialog()) return -1;
    return platform::ui::RunModal(*this);
}

bool CDlgCreateCustomReport::OnInitDialog()
{
    // BuildLayout sets m_pName only after the controls are made, so a null pointer means there is
    // no finished layout yet; a second run reuses the first one.
    if (!m_pName && !BuildLayout()) return false;
    try {
        // TRUE hands the bitmap to the new picture. If the creation fails, CheckHr throws before
        // the handle is cleared, and the destructor still frees it.
        if (m_hBitmap) {
            PICTDESC desc{sizeof(PICTDESC), static_cast<UINT>(platform::ole::PICTYPE_BITMAP), m_hBitmap, nullptr};
            IDispatch* picture = nullptr;
            platform::com::CheckHr(OleCreatePictureIndirect(&desc, IidOf<IPictureDisp>(), TRUE,
                                                            reinterpret_cast<void**>(&picture)),
                                   "the picture could not be made");
            // The picture owns the bitmap now.
            m_hBitmap = nullptr;
            m_pPicture->SetPicture(picture);
            picture->Release();
        }
        m_pName->SetEditMask(COrvEditMask::CreateEditMask(kNameLength, COrvEditMask::CHARSET_X));
        m_pName->SetUseMaskChars(true);
        m_pName->Set_Text(m_strName);
    } catch (const platform::com::ComError& error) {
        LogError(error.Code(), "_com_error in CDlgCreateCustomReport::OnInitDialog", m_pAppContext->hErrorModule);
        return false;
    }
    // The dialog's own centre is taken from the size BuildLayout fixed, so this has to follow it.
    if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
    m_pName->setFocus();
    return true;
}

bool CDlgCreateCustomReport::BuildLayout()
{
    using VelUtilities::WS_CHILD;
    using VelUtilities::WS_TABSTOP;
    using VelUtilities::WS_VISIBLE;
    setWindowTitle(QString::fromStdString(DialogText(IDD)));
    // The frame is a square for the larger side, at least 32. A 48 by 32 bitmap gives side 48, a
    // frame of 56, the name field at left 80 and a dialog width of 380.
    const int pictureSide = std::max({32, m_nWidth, m_nHeight});
    // The unique_ptr frees a control whose Create fails; it is released to the plain member
    // pointer only after success.
    auto picture = std::make_unique<CPelFrame>();
    if (!picture->Create(nullptr, "", WS_CHILD | WS_VISIBLE, Rect(12, 12, pictureSide + 8, pictureSide + 8), this,
                         IDC_PICTURE))
        return false;
    const int left = pictureSide + 32;
    auto* label = new QLabel(QString::fromStdString(DialogText(IDC_NAME_LABEL)), this);
    label->setObjectName(QString::number(IDC_NAME_LABEL));
    label->setGeometry(left, 12, 280, 20);
    auto name = std::make_unique<CPelMEdit>();
    if (!name->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, Rect(left, 36, 280, 24), this, IDC_NAME))
        return false;
    const int buttonIds[] = {IDC_OK, IDC_CANCEL, IDC_HELP};
    for (int i = 0; i < 3; ++i) {
        auto button = std::make_unique<CPelPush>();
        if (!button->Create(nullptr, DialogText(unsigned(buttonIds[i])).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                            Rect(left + 100 * i, 76, 88, 26), this, UINT(buttonIds[i])))
            return false;
        button->SetCaption(DialogText(unsigned(buttonIds[i])));
        m_pButtons[i] = button.release();
    }
    // The indexes follow buttonIds: 0 OK, 1 Cancel, 2 Help.
    m_pButtons[0]->Events().On(PelControlsLib::PelStockDisp::Click, [this] { OnOK(); });
    m_pButtons[1]->Events().On(PelControlsLib::PelStockDisp::Click, [this] { done(platform::ui::IDCANCEL); });
    m_pButtons[2]->Events().On(PelControlsLib::PelStockDisp::Click, [this] { DisplayHelp(0); });
    // Enter in the name saves it, as OK does.
    SetDefaultButton(m_pButtons[0]);
    m_pPicture = picture.release();
    m_pName = name.release();
    setFixedSize(left + 300, 114);
    return true;
}

void CDlgCreateCustomReport::OnOK()
{
    // The name is stored before it is checked, because Validate reads m_strName. A refused name
    // therefore stays in it, and GetName counts only after IDOK.
    m_strName = m_pName ? m_pName->Get_Text() : std::string();
    if (Validate()) done(platform::ui::IDOK);
}

bool CDlgCreateCustomReport::Validate()
{
    // GetScreens appends for a single group, so the personal and standard screens gather in one
    // list. Without a navigation both lists stay empty and only the empty-name check can refuse.
    CScreens named, custom;
    if (CNavigation* navigation = m_pAppContext->pNavigation) {
        navigation->GetScreens(named, RPTGRP_PERSONAL);
        navigation->GetScreens(named, RPTGRP_STANDARD);
        navigation->GetScreens(custom, RPTGRP_CUSTOM);
    }
    if (m_strName.empty()) {
        // Without resources or the string, the message is still shown, with an empty field name.
        const auto field = m_pAppContext->hResources ? m_pAppContext->hResources->FindString(kNameFieldStringId)
                                                     : std::nullopt;
        CDlgOrvValidate().DoModal(MSG_FIELD_REQUIRED, false, {field.value_or("")});
        if (m_pName) m_pName->setFocus();
        return false;
    }
    if (named.FindByName(m_strName, RPTGRP_UNKNOWN)) {
        CDlgOrvValidate(this).DoModal(MSG_REPORT_NAME_IN_USE, true);
        return false;
    }
    // Only Yes accepts the name; another answer returns false and leaves the dialog open for a new
    // one.
    if (custom.FindByName(m_strName, RPTGRP_UNKNOWN))
        return CDlgOrvMessage(this).DoModal(MSG_CONFIRM_REPLACE_CUSTOM_REPORT, kYesNo | CDlgOrvMessage::DLG_DEFAULT_NO) == CDlgOrvMessage::kYes;
    return true;
}
