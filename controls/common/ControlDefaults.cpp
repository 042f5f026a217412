#include "controls/common/ControlDefaults.h"

#include "platform/gdi/DeviceCaps.h"
#include "platform/gdi/GdiConstants.h"
#include "platform/com/Bstr.h"
#include "platform/sys/Utf.h"
#include "platform/ui/AmbientSource.h"

using namespace platform;

std::string DefaultCaption(const ui::COleControl& control, const char* fallback)
{
    com::Variant name;
    if (control.GetAmbientProperty(ui::DISPID_AMBIENT_DISPLAYNAME, name) && name.vt == VT_BSTR) {
        std::string text = sys::Utf16ToUtf8(com::BstrView(name.bstrVal));
        if (!text.empty()) return text;
    }
    return fallback;
}

bool MakeFontCopy(gdi::HFONT base, const FontOverride& how, CFontHolder& copy)
{
    gdi::LOGFONT lf;
    if (!base || !gdi::GetObject(base, lf)) return false;
    lf.lfWeight = how.bold ? gdi::FW_BOLD : gdi::FW_NORMAL;
    lf.lfItalic = how.italic ? 1 : 0;
    lf.lfUnderline = how.underline ? 1 : 0;
    if (how.points > 0) lf.lfHeight = -(how.points * gdi::ScreenDeviceCaps().logPixelsY + 36) / 72;
    return copy.InitializeFont(lf);
}

bool MakeBoldCopy(gdi::HFONT base, CFontHolder& copy)
{
    gdi::LOGFONT lf;
    if (!base || !gdi::GetObject(base, lf)) return false;
    lf.lfWeight = gdi::FW_BOLD;
    return copy.InitializeFont(lf);
}
