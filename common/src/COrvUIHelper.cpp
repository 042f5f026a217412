/*
 * Supplies hosted controls with their ambient palette, locale and font, paints a dialog's
 * background and opens the help file that lies beside the program. The palette, locale and kind of
 * help file are set at construction and steer the later calls. The font is shared by all helpers,
 * while each helper builds its own help path on first use and keeps it.
 */
#include "VelUtilities/COrvUIHelper.h"

#include "VelUtilities/COrvScheme.h"

#include "platform/com/ComPtr.h"
#include "platform/gdi/CDC.h"
#include "platform/help/Help.h"
#include "platform/locale/Locale.h"
#include "platform/oleobjects/OleFont.h"
#include "platform/sys/Library.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/GdiHandleNumbers.h"

#include <QWidget>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace gdi = platform::gdi;
using platform::com::ComPtr;

const char* const COrvUIHelper::c_HelpFiles[3] = {"", "VelBeacon%s", "VelBeaconDiag%s"};
const char* const COrvUIHelper::c_HelpFileExt = "hlp";

namespace {

// The ambient font every helper hands out: made from the dialog font on
// first request, kept while the library is loaded.
ComPtr<IFontDisp>& SharedFont()
{
    static ComPtr<IFontDisp> font;
    return font;
}

// Returns a borrowed pointer: the shared static keeps the reference, so a caller that passes the
// font on must add one. A failed creation leaves the static empty, and the next request tries
// again.
IFontDisp* DialogFont()
{
    ComPtr<IFontDisp>& font = SharedFont();
    if (font) return font.Get();
    std::uint8_t charSet = 0;
    double points = 0;
    char face[64] = {};
    COrvScheme::GetFontInf(charSet, points, face, sizeof face, COrvScheme::FNT_DIALOG);
    const platform::com::Bstr name(face);
    // The size is a CY, which counts ten-thousandths, so 8.25 points become 82500. Rounding keeps
    // a binary fraction just below the value from losing a unit.
    FONTDESC desc{sizeof(FONTDESC), name.Get(), CY{std::llround(points * 10000)}, FW_NORMAL, charSet, FALSE,
                  FALSE, FALSE};
    void* made = nullptr;
    if (FAILED(OleCreateFontIndirect(&desc, IidOf<IFontDisp>(), &made))) return nullptr;
    font.Attach(static_cast<IFontDisp*>(made));
    return font.Get();
}

} // namespace

COrvUIHelper::COrvUIHelper() : COrvUIHelper(nullptr, 0, HF_APPLICATION) {}

COrvUIHelper::COrvUIHelper(gdi::HPALETTE palette, unsigned long locale, E_HELP_FILES helpFile)
    : palette_(palette), locale_(locale), helpFile_(helpFile),
      backColor_(COrvScheme::GetRGBColor(COrvScheme::CLR_DIALOG_BACK))
{
}

// The variant must be initialised before the call, because VariantClear releases what it holds. It
// is cleared only once an answer is certain, so on false it keeps its old value.
bool COrvUIHelper::AmbientProperty(DISPID id, VARIANT* out)
{
    if (!out) return false;
    switch (id) {
    case platform::ui::DISPID_AMBIENT_PALETTE:
        VariantClear(out);
        out->vt = VT_I4;
        out->lVal = static_cast<LONG>(platform::ui::HandleNumber(palette_));
        return true;
    case platform::ui::DISPID_AMBIENT_LOCALEID:
        VariantClear(out);
        out->vt = VT_I4;
        out->lVal = static_cast<LONG>(locale_);
        return true;
    case platform::ui::DISPID_AMBIENT_FONT: {
        IFontDisp* font = DialogFont();
        if (!font) return false;
        VariantClear(out);
        out->vt = VT_DISPATCH;
        out->pdispVal = font;
        // The variant releases its pointer when it is cleared. Without this extra reference that
        // would take away the one held by the shared font.
        font->AddRef();
        return true;
    }
    default:
        return false;
    }
}

const std::string& COrvUIHelper::HelpPath()
{
    // Only a successful build is stored. After a failure the path stays empty and the next help
    // request builds it again.
    if (helpPath_.empty()) {
        char buffer[522];
        if (BuildHelpFileName(helpFile_, locale_, buffer, sizeof buffer) > 0) helpPath_ = buffer;
    }
    return helpPath_;
}

void COrvUIHelper::DisplayContents(QWidget*)
{
    if (const std::string& path = HelpPath(); !path.empty()) platform::help::ShowContents(path);
}

void COrvUIHelper::DisplayHelp(QWidget*, std::uint32_t helpContext)
{
    // Context 0 counts as no topic, so no help opens, not even the contents page.
    if (helpContext == 0) return;
    if (const std::string& path = HelpPath(); !path.empty()) platform::help::ShowTopic(path, helpContext);
}

void COrvUIHelper::EraseBkgnd(gdi::HDC dc, QWidget* window)
{
    gdi::CDC* cdc = gdi::CDC::FromHandle(dc);
    if (!cdc || !window) return;
    // The palette has to be selected and realized before the fill that draws with it. The previous
    // one goes back at the end, as the device context belongs to the caller.
    const gdi::HPALETTE previous = palette_ ? cdc->SelectPalette(palette_, true) : nullptr;
    if (palette_) cdc->RealizePalette();
    gdi::CBrush brush(backColor_ | 0x02000000);
    cdc->FillRect(gdi::RECT{0, 0, window->width(), window->height()}, brush);
    if (previous) cdc->SelectPalette(previous, true);
}

// Realizes nothing itself: it asks the window to repaint and returns the palette's entry count, or
// 0 without a palette. Selecting and realizing happen in EraseBkgnd.
unsigned COrvUIHelper::RealizePalette(QWidget* window, bool)
{
    if (!palette_) return 0;
    const unsigned entries = gdi::GetPaletteEntries(palette_, 0, 0, nullptr);
    if (window) window->update();
    return entries;
}

// Returns the path's length without its terminator, or 0 on failure, when a usable buffer holds an
// empty string. With the language code XX, a program in /opt/app and table entry 1 give
// /opt/app/VelBeaconXX.hlp.
int COrvUIHelper::BuildHelpFileName(E_HELP_FILES helpFile, unsigned long locale, char* buffer, int size)
{
    if (!buffer || size <= 0) return 0;
    buffer[0] = '\0';
    if (helpFile <= HF_NONE || helpFile > HF_DIAGNOSTICS) return 0;
    const std::string program = platform::sys::ModuleFileName(nullptr);
    if (program.empty()) return 0;
    std::string name = c_HelpFiles[helpFile];
    // The entries after the first all contain %s, so the search succeeds. A new entry without it
    // would make replace throw std::out_of_range.
    name.replace(name.find("%s"), 2, platform::locale::LanguageCode(static_cast<platform::locale::LCID>(locale)));
    const std::string path =
        (std::filesystem::path(program).parent_path() / (name + "." + c_HelpFileExt)).string();
    // The terminator needs one more byte. A path that does not fit is refused whole, since a
    // shortened one would name another file.
    if (path.size() + 1 > static_cast<std::size_t>(size)) return 0;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<int>(path.size());
}
