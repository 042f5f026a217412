#include "controls/painting/OleFontDescription.h"

#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"

#include <cmath>
#include <cstring>

using namespace platform;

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

