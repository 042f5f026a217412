#include "controls/elements/CPelElementBase.h"

#include "controls/painting/OleFontDescription.h"
#include "platform/com/ComError.h"
#include "platform/com/ComPtr.h"

void CPelElementBase::SetFont(IDispatch* font)
{
    m_font.ReleaseFont();
    if (!font) return;
    platform::com::ComPtr<IFont> oleFont;
    HRESULT hr = font->QueryInterface(IFont::Iid, oleFont.ReleaseAndGetVoidAddress());
    if (hr == E_NOINTERFACE) return;
    platform::com::CheckHr(hr, "The font object cannot be asked for IFont");
    m_font.InitializeFont(LogFontOf(*oleFont.Get()));
}
