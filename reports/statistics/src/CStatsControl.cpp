/*
 * Draws a statistics table in a window or on a printer and keeps its font, colours and texts in
 * step with the container. The derived control owns the table, which is held here by reference.
 * Ambient values arrive through TakeAmbients, at creation or on a change, and go through the
 * ordinary property setters. A drawing runs from OnDraw, which saves and restores device state,
 * through DrawTable, which picks fonts and colours, to the table's own Draw. Guard turns
 * exceptions from the table and the drawing into HRESULTs, which are then logged.
 */
#include "reports/statistics/src/CStatsControl.h"

#include "reports/common/COrvControlModuleExt.h"
#include "reports/statistics/src/StatisticsResources.h"

#include "VelUtilities/GenErrors.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/com/DispatchBinding.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/sys/Utf.h"
#include "platform/ui/AmbientSource.h"

#include <cmath>
#include <cstring>
#include <new>

namespace com = platform::com;
namespace gdi = platform::gdi;
namespace ui = platform::ui;

namespace {

constexpr std::uint8_t kPrintCharSet = 128;
constexpr std::uint8_t kProofQuality = 2;
constexpr int kPrintPoints = 9;
// The table's bounds lose 5 units at the left and 20 at the right.
constexpr int kInsetLeft = 5, kInsetRight = 20;

com::ComPtr<IFont> DefaultFont()
{
    // CY counts in ten-thousandths, so 90000 is 9 points.
    const FONTDESC description{sizeof(FONTDESC), u"MS Sans Serif", CY{90000}, FW_NORMAL, 0, FALSE, FALSE, FALSE};
    com::ComPtr<IFont> font;
    com::CheckHr(OleCreateFontIndirect(&description, IFont::Iid, font.ReleaseAndGetVoidAddress()), "the default font");
    return font;
}

gdi::HFONT FontHandle(IFont& font)
{
    // The font object owns the handle: the caller must keep the IFont alive while drawing and must
    // not delete the handle.
    gdi::HFONT handle = nullptr;
    com::CheckHr(font.get_hFont(&handle), "the font's drawing font");
    if (!handle) throw com::ComError(E_FAIL, "the font gave no drawing font");
    return handle;
}

// A print font: `face` at 9 points for the printer's resolution.
void MakePrintFont(gdi::CFont& font, gdi::CDC& dc, const std::string& face, int weight)
{
    gdi::LOGFONT description;
    // A negative height asks for the character height rather than the cell height. At 600 units
    // per inch: 9 * 600 / 72 = 75, so lfHeight is -75.
    description.lfHeight = -static_cast<std::int32_t>(std::lround(kPrintPoints * dc.GetDeviceCaps(gdi::LOGPIXELSY) / 72.0));
    description.lfWeight = weight;
    description.lfCharSet = kPrintCharSet;
    description.lfQuality = kProofQuality;
    description.lfPitchAndFamily = gdi::FF_SWISS;
    // One byte of the face name's buffer is left for the terminator.
    const std::string_view name = platform::sys::Utf8PrefixWithinBytes(face, gdi::LF_FACESIZE - 1);
    std::memcpy(description.lfFaceName, name.data(), name.size());
    if (!font.CreateFontIndirect(description)) throw com::ComError(E_FAIL, "the print font");
}

// Returns false with `color` untouched when the container does not supply the ambient or its value
// does not convert to a 32-bit integer.
bool AmbientColor(const ui::COleControl& control, DISPID id, ui::OLE_COLOR& color)
{
    com::Variant value, number;
    if (!control.GetAmbientProperty(id, value) || FAILED(com::CoerceTo(VT_I4, value, number))) return false;
    color = static_cast<ui::OLE_COLOR>(number.lVal);
    return true;
}

} // namespace

// `table` refers to a member of the derived class, which is constructed after this base. The
// reference may be bound here, but nothing may be called through it yet.
CStatsControl::CStatsControl(REFIID events, CStatsTable& table, std::string subject)
    : ViewObjectControl(events), table_(table), subject_(std::move(subject)), font_(DefaultFont())
{
    SetInitialBackColor(kDefaultBackColor);
    SetForeColor(kDefaultForeColor);
    // Comes after the colour setters, so that a new control starts out unmodified.
    SetModifiedFlag(false);
}

const com::DispatchTable& CStatsControl::DispatchMap() const
{
    // Built once, on the first call, and shared by the controls derived from this class.
    static const com::DispatchTable table = [] {
        com::DispatchTableBuilder<CStatsControl> b("CStatsControl");
        StockMembers(b, ui::STOCK_BACKCOLOR | ui::STOCK_FORECOLOR);
        b.Property(VELSTATISTICSLib::StkPropDisp::Font, "Font",
                   static_cast<com::ComPtr<IDispatch> (CStatsControl::*)() const>(&CStatsControl::GetFontObject),
                   static_cast<void (CStatsControl::*)(com::ComPtr<IDispatch>)>(&CStatsControl::SetFontObject));
        return b.Build();
    }();
    return table;
}

com::ComPtr<IDispatch> CStatsControl::GetFontObject() const
{
    // Hands out the control's own font object, not a copy: a caller that changes it changes what
    // the next drawing uses.
    com::ComPtr<IDispatch> font;
    com::CheckHr(font_->QueryInterface(IFontDisp::Iid, font.ReleaseAndGetVoidAddress()));
    return font;
}

void CStatsControl::SetFontObject(com::ComPtr<IDispatch> font)
{
    com::ComPtr<IFont> given;
    if (!font || FAILED(font->QueryInterface(IFont::Iid, given.ReleaseAndGetVoidAddress())))
        throw com::ComError(DISP_E_TYPEMISMATCH, "The value is not a font.");
    // The copy is made before the container is asked, so a failure leaves the old font in place
    // and sends no notification. Later changes to the caller's font do not reach the control.
    com::ComPtr<IFont> copy;
    com::CheckHr(given->Clone(copy.ReleaseAndGetAddressOf()), "copying the font");
    if (!copy) throw com::ComError(E_POINTER, "the font gave no copy");
    // The container may refuse the change; the old font then stays and no error is raised. The
    // change is announced only after font_ holds the new font.
    if (!BoundPropertyRequestEdit(VELSTATISTICSLib::StkPropDisp::Font)) return;
    font_ = std::move(copy);
    BoundPropertyChanged(VELSTATISTICSLib::StkPropDisp::Font);
}

HRESULT CStatsControl::SetLocale(std::uint32_t lcid)
{
    // The module's texts must be switched first, because the table reloads its labels from them in
    // the next step.
    if (!ThisControlModule().SetLocale(lcid)) return E_GEN_RESOURCE_LOAD_FAILED;
    const HRESULT result = Guard([&] { table_.SetLocale(lcid); });
    if (FAILED(result)) {
        Log(result, "couldn't load resources for locale " + std::to_string(lcid) + ".");
        return result;
    }
    InvalidateControl();
    return S_OK;
}

void CStatsControl::Log(HRESULT code, const std::string& what) const
{
    LogError(code, (subject_ + " " + what).c_str(), nullptr);
}

void CStatsControl::OnCreate()
{
    // A failure is only logged, so the window still comes up and the ambients are still taken.
    if (const HRESULT result = Guard([&] { table_.CreateMeasurement(); }); FAILED(result))
        Log(result, "error attempting to create the control.");
    TakeAmbients(DISPID_UNKNOWN);
}

void CStatsControl::OnAmbientChanged(DISPID id)
{
    TakeAmbients(id);
    InvalidateControl();
}

void CStatsControl::TakeAmbients(DISPID id)
{
    // DISPID_UNKNOWN stands for "any of them may have changed", so colours and font are all read
    // again. An ambient the container does not supply leaves the present value alone.
    const bool all = id == DISPID_UNKNOWN;
    ui::OLE_COLOR color = 0;
    if ((all || id == ui::DISPID_AMBIENT_BACKCOLOR) && AmbientColor(*this, ui::DISPID_AMBIENT_BACKCOLOR, color))
        SetBackColor(color);
    if ((all || id == ui::DISPID_AMBIENT_FORECOLOR) && AmbientColor(*this, ui::DISPID_AMBIENT_FORECOLOR, color))
        SetForeColor(color);
    if (all || id == ui::DISPID_AMBIENT_FONT) {
        com::Variant value;
        // Either variant kind can be read through punkVal, since IDispatch derives from IUnknown
        // and shares its place in the union.
        if (GetAmbientProperty(ui::DISPID_AMBIENT_FONT, value) && (value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN) &&
            value.punkVal) {
            com::ComPtr<IDispatch> font;
            if (SUCCEEDED(value.punkVal->QueryInterface(IFontDisp::Iid, font.ReleaseAndGetVoidAddress())))
                SetFontObject(font);
        }
    }
}

void CStatsControl::OnDraw(gdi::CDC& dc, const gdi::CRect& bounds, const gdi::CRect&)
{
    // Any device that is not a raster display counts as printing.
    const bool printing = dc.GetDeviceCaps(gdi::TECHNOLOGY) != gdi::DT_RASDISPLAY;
    // A printed copy leaves the cells as the window last drew them, for its tips.
    const CStatsTable::Geometry onScreen = printing ? table_.SaveGeometry() : CStatsTable::Geometry{};
    const gdi::HPALETTE previous = palette_ ? dc.SelectPalette(palette_, true) : nullptr;
    const int saved = dc.SaveDC();
    // Guard keeps a ComError or lack of memory from skipping the clean-up below. RestoreDC undoes
    // the clipping, font, pen and text colour set by DrawTable; the palette was selected before
    // SaveDC and is put back separately.
    if (const HRESULT result = Guard([&] { DrawTable(dc, bounds, printing); }); FAILED(result))
        Log(result, "error attempting to draw the control.");
    dc.RestoreDC(saved);
    if (palette_) dc.SelectPalette(previous, true);
    if (printing) table_.RestoreGeometry(onScreen);
}

void CStatsControl::DrawTable(gdi::CDC& dc, const gdi::CRect& bounds, bool printing)
{
    CStatsTable::Fonts fonts;
    // Declared outside the branches because `fonts` holds bare handles: these objects must live
    // until the table has been drawn.
    com::ComPtr<IFont> bold;
    gdi::CFont printNormal, printBold;
    // The printer keeps these defaults; only the screen branch takes the control's colours.
    COLORREF back = kDefaultBackColor, fore = kDefaultForeColor;
    if (printing) {
        com::Bstr face;
        com::CheckHr(font_->get_Name(face.GetAddress()), "the font's name");
        MakePrintFont(printNormal, dc, face.ToUtf8(), FW_NORMAL);
        MakePrintFont(printBold, dc, face.ToUtf8(), FW_BOLD);
        fonts = {printNormal, printBold};
    } else {
        // Bold is set on a copy, since setting it on font_ would turn the normal cells bold too.
        com::CheckHr(font_->Clone(bold.ReleaseAndGetAddressOf()), "copying the font");
        if (!bold) throw com::ComError(E_POINTER, "the font gave no copy");
        com::CheckHr(bold->put_Bold(TRUE), "the bold font");
        fonts = {FontHandle(*font_.Get()), FontHandle(*bold.Get())};
        back = GetBackColor();
        fore = GetForeColor();
    }
    // The table keeps inside its bounds, however narrow they are.
    dc.IntersectClipRect(bounds);
    gdi::CBrush brush(back);
    dc.FillRect(bounds, brush);
    gdi::CPen pen(gdi::PS_SOLID, 1, fore);
    // The table's frame lines are drawn with whatever pen is selected, so this must precede
    // table_.Draw.
    dc.SelectObject(static_cast<gdi::HPEN>(pen));
    dc.SetTextColor(fore);
    dc.SetBkMode(gdi::TRANSPARENT);
    // Bounds from 0 to 300 give an area from 5 to 280. The background above still fills the full
    // bounds.
    const gdi::CRect area(bounds.left + kInsetLeft, bounds.top, bounds.right - kInsetRight, bounds.bottom);
    if (table_.Unavailable()) {
        // No numbers at all rather than another range's: the notice alone.
        dc.SelectObject(fonts.normal);
        gdi::RECT place = area;
        dc.DrawText(CStatsTable::ModuleString(kUnavailableNotice).value_or(std::string()), place,
                    gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_END_ELLIPSIS);
        return;
    }
    table_.Draw(dc, area, fonts, printing);
}
