#include "controls/check/CPelRadioCtrl.h"

#include "controls/module/PelControlsModule.h"
#include "platform/ui/ControlSite.h"

#include <QWidget>

using namespace platform;
using namespace PelControlsLib;

CPelRadioCtrl::CPelRadioCtrl()
    : CPelCheckBase(DIID__DPelRadioEvents, {223, 224, 222, 221, 220, 219, 218, 217, 215, 216, 213, 214})
{
}

HRESULT CPelRadioCtrl::UpdateRegistry(bool registering) { return PelUpdateRegistry(kPelRadioScript, registering); }

const com::DispatchTable& CPelRadioCtrl::DispatchMap() const
{
    static const com::DispatchTable table = [] {
        using F = CPelRadioCtrl;
        com::DispatchTableBuilder<F> b("PelRadio");
        CommonMembers(b, PelRadioDisp::PictureUncheckUp, PelRadioDisp::PictureUncheckDown);
        b.Property(PelRadioDisp::Checked, "Checked", AsMemberOf<F>(&F::GetChecked), &F::SetChecked)
            .Property(PelRadioDisp::GroupId, "GroupId", &F::GetGroupId, &F::SetGroupId);
        return b.Build();
    }();
    return table;
}

void CPelRadioCtrl::SetChecked(bool checked)
{
    if (checked == GetChecked()) return;
    SetCheckedValue(checked);
    if (checked) ClearGroup();
    FireEvent(PelRadioDisp::ChangeValue, {com::Variant(GetChecked())});
    SetModifiedFlag();
    InvalidateControl();
}

void CPelRadioCtrl::SetGroupId(SHORT group)
{
    groupId_ = group;
    SetCheckedValue(false);
    SetModifiedFlag();
    InvalidateControl();
}

void CPelRadioCtrl::OnCreate()
{
    CPelCheckBase::OnCreate();
    SetDefaultCaption("PelRadio");
}

void CPelRadioCtrl::OnRelease()
{
    if (!GetChecked()) SetChecked(true);
}

void CPelRadioCtrl::ClearGroup()
{
    if (!AmbientUserMode() || !Widget()) return;
    // The dialog is the parent: a site hosting the button stands between them.
    QWidget* parent = Widget()->parentWidget();
    if (dynamic_cast<ui::ControlSite*>(parent)) parent = parent->parentWidget();
    if (!parent) return;
    for (QWidget* window : parent->findChildren<QWidget*>()) {
        if (WindowClassOf(window) != "PelRadioCtrl") continue;
        auto* other = dynamic_cast<CPelRadioCtrl*>(FromWindow(window));
        if (!other || other == this || other->groupId_ != groupId_) continue;
        other->SetChecked(false);
    }
}

gdi::RECT CPelRadioCtrl::FocusRect(gdi::CDC& dc, const gdi::CRect& inner, const gdi::CRect& caption,
                                   const gdi::CRect& bounds, CFontHolder* font)
{
    const gdi::SIZE box = PictureBox();
    const int top = bounds.top + (bounds.Height() - box.cy) / 2;
    gdi::RECT focus{inner.left - 2, top - 2, inner.left + box.cx + 1, top + box.cy + 2};
    if (GetCaption().empty()) return focus;
    gdi::HFONT previous = font && font->GetFontHandle() ? dc.SelectObject(font->GetFontHandle()) : nullptr;
    const gdi::CSize text = dc.GetTextExtent(GetCaption());
    if (previous) dc.SelectObject(previous);
    focus.right = caption.left + text.cx + 4;
    const int height = text.cy + 4;
    if (height > inner.Height()) {
        const int middle = (focus.top + focus.bottom) / 2;
        focus.top = middle - height / 2;
        focus.bottom = focus.top + height;
    }
    return focus;
}

void CPelRadioCtrl::DoPropExchange(com::PropExchange& px)
{
    ExchangeCommon(px);
    px.Exchange("GroupId", groupId_, SHORT(0));
}
