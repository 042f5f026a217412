#include "controls/check/CPelCheckCtrl.h"

#include "controls/common/ControlDefaults.h"
#include "controls/module/PelControlsModule.h"

using namespace platform;
using namespace PelControlsLib;

CPelCheckCtrl::CPelCheckCtrl()
    : CPelCheckBase(DIID__DPelCheckEvents, {201, 202, 203, 204, 205, 206, 207, 208, 210, 209, 211, 212})
{
}

HRESULT CPelCheckCtrl::UpdateRegistry(bool registering) { return PelUpdateRegistry(kPelCheckScript, registering); }

const com::DispatchTable& CPelCheckCtrl::DispatchMap() const
{
    static const com::DispatchTable table = [] {
        using F = CPelCheckCtrl;
        com::DispatchTableBuilder<F> b("PelCheck");
        CommonMembers(b, PelCheckDisp::PictureUncheckUp, PelCheckDisp::PictureUncheckDown);
        b.Property(PelCheckDisp::Checked, "Checked", AsMemberOf<F>(&F::GetChecked), &F::SetChecked)
            .Property(PelCheckDisp::BoldAmbient, "BoldAmbient", &F::GetBoldAmbient, &F::SetBoldAmbient);
        return b.Build();
    }();
    return table;
}

void CPelCheckCtrl::SetChecked(bool checked)
{
    if (!BoundPropertyRequestEdit(PelCheckDisp::Checked)) return;
    SetCheckedValue(checked);
    BoundPropertyChanged(PelCheckDisp::Checked);
}

void CPelCheckCtrl::SetBoldAmbient(bool bold) { Change(PelCheckDisp::BoldAmbient, boldAmbient_, bold); }

void CPelCheckCtrl::OnCreate()
{
    CPelCheckBase::OnCreate();
    SetDefaultCaption("PelCheck");
}

void CPelCheckCtrl::OnRelease()
{
    SetCheckedValue(!GetChecked());
    SetModifiedFlag();
    FireEvent(PelCheckDisp::ChangeValue, {com::Variant(GetChecked())});
}

CFontHolder* CPelCheckCtrl::CaptionFont(CFontHolder& copy)
{
    CFontHolder* font = CPelCheckBase::CaptionFont(copy);
    return boldAmbient_ && MakeBoldCopy(font->GetFontHandle(), copy) ? &copy : font;
}

gdi::RECT CPelCheckCtrl::FocusRect(gdi::CDC& dc, const gdi::CRect&, const gdi::CRect& caption, const gdi::CRect&,
                                   CFontHolder* font)
{
    gdi::HFONT previous = font && font->GetFontHandle() ? dc.SelectObject(font->GetFontHandle()) : nullptr;
    const gdi::CSize text = dc.GetTextExtent(GetCaption());
    if (previous) dc.SelectObject(previous);
    const int top = caption.top + (caption.Height() - text.cy - 4) / 2;
    const int width = text.cx + 4;
    const int left = GetAlignment() == 0 ? caption.left - 2 : caption.right + 2 - width;
    return {left, top, left + width, top + text.cy + 4};
}

void CPelCheckCtrl::DoPropExchange(com::PropExchange& px)
{
    ExchangeCommon(px);
    BOOL bold = boldAmbient_;
    px.ExchangeBool("BoldAmbient", bold, FALSE);
    boldAmbient_ = bold != FALSE;
}
