#include "controls/CPelOleControl.h"

#include "platform/com/ComError.h"
#include "platform/oleobjects/OleFont.h"
#include "platform/ui/AmbientSource.h"

#include <cmath>
#include <cstring>

using namespace platform;

namespace {

// The drawing description of an OLE font at the screen's 96 pixels per inch.
gdi::LOGFONT LogFontOf(IFont& font)
{
    gdi::LOGFONT lf;
    com::Bstr name;
    CY size{};
    BOOL italic = FALSE, underline = FALSE, strike = FALSE;
    SHORT weight = FW_NORMAL, charset = 0;
    com::CheckHr(font.get_Name(name.GetAddress()));
    com::CheckHr(font.get_Size(&size));
    font.get_Italic(&italic);
    font.get_Underline(&underline);
    font.get_Strikethrough(&strike);
    font.get_Weight(&weight);
    font.get_Charset(&charset);
    lf.lfHeight = -static_cast<std::int32_t>(std::lround(double(size.int64) / 10000.0 * 96.0 / 72.0));
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfUnderline = underline ? 1 : 0;
    lf.lfStrikeOut = strike ? 1 : 0;
    lf.lfCharSet = static_cast<std::uint8_t>(charset);
    const std::string face = name.ToUtf8();
    std::strncpy(lf.lfFaceName, face.c_str(), sizeof lf.lfFaceName - 1);
    return lf;
}

} // namespace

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
