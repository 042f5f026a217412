#include "controls/CPelOleControl.h"

#include "controls/painting/OleFontDescription.h"
#include "platform/com/ComError.h"
#include "platform/oleobjects/OleFont.h"
#include "platform/ui/AmbientSource.h"

#include <cstring>

using namespace platform;


CPelOleControl::CPelOleControl(REFIID events) : COleControl(events)
{
    gdi::LOGFONT lf;
    lf.lfHeight = -11; // 8 pt at 96 pixels per inch
    lf.lfWeight = FW_NORMAL;
    std::strncpy(lf.lfFaceName, "MS Sans Serif", sizeof lf.lfFaceName - 1);
    ownFont_.InitializeFont(lf);
}

CFontHolder& CPelOleControl::GetFont(bool ambient)
{
    return ambient && hasAmbientFont_ && ambientFont_.GetFontHandle() ? ambientFont_ : ownFont_;
}

void CPelOleControl::OnCreate()
{
    ReadAmbientPalette();
    ReadAmbientFont();
}

void CPelOleControl::OnAmbientChanged(DISPID id)
{
    if (id == ui::DISPID_AMBIENT_PALETTE || id == DISPID_UNKNOWN) {
        ReadAmbientPalette();
        InvalidateControl();
    }
    if (id == ui::DISPID_AMBIENT_FONT || id == DISPID_UNKNOWN) {
        ReadAmbientFont();
        InvalidateControl();
    }
}

void CPelOleControl::ReadAmbientPalette()
{
    com::Variant value, number;
    palette_ = GetAmbientProperty(ui::DISPID_AMBIENT_PALETTE, value) && SUCCEEDED(com::CoerceTo(VT_I4, value, number))
                   ? number.lVal
                   : 0;
}

void CPelOleControl::ReadAmbientFont()
{
    ambientFont_.ReleaseFont();
    hasAmbientFont_ = false;
    com::Variant value;
    if (!GetAmbientProperty(ui::DISPID_AMBIENT_FONT, value)) return;
    if ((value.vt != VT_DISPATCH && value.vt != VT_UNKNOWN) || !value.punkVal) return;
    com::ComPtr<IFont> font;
    HRESULT hr = value.punkVal->QueryInterface(IFont::Iid, font.ReleaseAndGetVoidAddress());
    if (hr == E_NOINTERFACE) return; // a container font without IFont leaves the holder empty
    com::CheckHr(hr);
    hasAmbientFont_ = ambientFont_.InitializeFont(LogFontOf(*font.Get()));
}

void CPelOleControl::SelectControlPalette(gdi::CDC&)
{
    previousPalette_ = 0;
    paletteSelected_ = palette_ != 0;
}

void CPelOleControl::RestoreControlPalette(gdi::CDC&)
{
    paletteSelected_ = false;
    previousPalette_ = 0;
}

void CPelOleControl::OnDraw(gdi::CDC& dc, const gdi::CRect& bounds, const gdi::CRect& invalid)
{
    SelectControlPalette(dc);
    OnPreDraw(dc, bounds, invalid);
    Draw(dc, bounds, invalid);
    OnPostDraw(dc, bounds, invalid);
    RestoreControlPalette(dc);
}
