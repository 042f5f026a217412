/*
 * Turns an array of legend records into rows of picture and caption, then measures and draws them.
 * SetEntryArray resolves standard bits through the catalogue and takes custom records as they
 * come; CalculateSize and OnDraw both walk the resulting entries_ with the same font choice, pixel
 * conversion and gaps, so a change to the row layout must be made in both. The catalogue has to be
 * filled before entries are set, because records with no match in it are dropped at that point and
 * not looked up again.
 */
#include "reports/graph/src/CoLegendElements.h"

#include "reports/common/COrvControlModuleExt.h"
#include "reports/common/ContainerSatellite.h"
#include "reports/graph/src/GraphResources.h"

#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/Registration.h"
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/oleobjects/OleFont.h"
#include "platform/ui/AmbientSource.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <new>

using namespace VELGRIDREPORTSLib;
namespace com = platform::com;
namespace gdi = platform::gdi;
namespace ui = platform::ui;

namespace {

// HIMETRIC units per inch.
constexpr long long kHimetricPerInch = 2540;

// A picture's HIMETRIC length as pixels at `pixelsPerInch`, rounded half away from zero.
int HimetricToPixels(long himetric, int pixelsPerInch)
{
    // The product is formed in 64 bits so that a large length cannot overflow. 500 HIMETRIC at 96
    // pixels per inch gives 48000, plus 1270 is 49270, divided by 2540 is 19; -500 gives -19.
    const long long product = static_cast<long long>(himetric) * pixelsPerInch;
    const long long half = kHimetricPerInch / 2;
    return static_cast<int>(product >= 0 ? (product + half) / kHimetricPerInch : (product - half) / kHimetricPerInch);
}

// Pixels to HIMETRIC at the screen's 96 dots per inch.
ULONG ToHimetric(int pixels) { return static_cast<ULONG>(pixels < 0 ? 0 : pixels * kHimetricPerInch / 96); }

// A picture's size in the pixels of `dc`.
gdi::SIZE PixelSize(IPicture& picture, const gdi::CDC& dc)
{
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    // A failure here throws, and the callers answer differently: CalculateSize returns the error,
    // while OnDraw leaves out the row.
    com::CheckHr(picture.get_Width(&width), "a legend picture gives no width");
    com::CheckHr(picture.get_Height(&height), "a legend picture gives no height");
    return {HimetricToPixels(width, dc.GetDeviceCaps(gdi::LOGPIXELSX)),
            HimetricToPixels(height, dc.GetDeviceCaps(gdi::LOGPIXELSY))};
}

// The standard chart elements: bit, picture, caption.
struct CatalogueItem {
    _E_LEGEND_OBJECT bit;
    unsigned bitmap;
    std::uint32_t caption;
};
// The order here does not decide the order of the rows, as SetEntryArray sorts them. The three
// readings plots share one caption and differ only in their picture.
constexpr CatalogueItem kCatalogue[] = {
    {LO_TARGET_BG_RANGE, kLegendTargetRangeBitmap, kLegendTargetRangeCaption},
    {LO_HYPO_LIMIT, kLegendHypoLimitBitmap, kLegendHypoLimitCaption},
    {LO_BG_MEAS_PLOT, kLegendReadingsLineAndMarkersBitmap, kLegendReadingsCaption},
    {LO_BG_MEAS_PLOT_NO_LINE, kLegendReadingsMarkersBitmap, kLegendReadingsCaption},
    {LO_BG_MEAS_PLOT_LINE, kLegendReadingsLineBitmap, kLegendReadingsCaption},
    {LO_AVERAGE_PLOT, kLegendAveragesBitmap, kLegendAveragesCaption},
    {LO_RANGE_BAR, kLegendRangeBarBitmap, kLegendRangeBarCaption},
    {LO_HI_BG_PLOT, kLegendHighReadingsBitmap, kLegendHighReadingsCaption},
    {LO_LO_BG_PLOT, kLegendLowReadingsBitmap, kLegendLowReadingsCaption},
    {LO_MIDNIGHT_MARKER, kLegendMidnightBitmap, kLegendMidnightCaption},
};

// Bitmap `id` of the satellite as a picture that owns it; null when the satellite lacks it.
com::ComPtr<IPicture> LoadPicture(const platform::locale::SatelliteBundle& satellite, unsigned id)
{
    const QImage image(QString::fromStdString(satellite.ResourcePath("bitmaps/" + std::to_string(id) + ".png")));
    if (image.isNull()) return nullptr;
    PICTDESC desc{sizeof(PICTDESC), static_cast<UINT>(platform::ole::PICTYPE_BITMAP), gdi::CreateBitmapFromImage(image),
                  nullptr};
    com::ComPtr<IPicture> picture;
    // TRUE hands the bitmap to the picture, which deletes it when released. If no picture is made
    // the handle still belongs to this function, so it is deleted here.
    if (FAILED(OleCreatePictureIndirect(&desc, IPicture::Iid, TRUE, picture.ReleaseAndGetVoidAddress()))) {
        gdi::DeleteObject(desc.hbitmap);
        return nullptr;
    }
    return picture;
}

} // namespace

const com::InterfaceEntry* CoLegendElements::InterfaceMap()
{
    return com::InterfaceMapOf<CoLegendElements, IDispatch, IWindowedControl, com::IPersistBag, ISpecifyPropertyPages,
                               VELGRAPHREPORTSLib::ILegendElements>();
}

HRESULT CoLegendElements::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(com::ThisComModule(), kLegendElementsScript, registering);
}

// The satellite may not be loaded yet, in which case this leaves the catalogue empty and
// MakeWidget tries again.
CoLegendElements::CoLegendElements() : COleControl(IID_NULL) { LoadCatalogue(); }

CoLegendElements::~CoLegendElements() = default;

void CoLegendElements::LoadCatalogue()
{
    const platform::locale::SatelliteBundle* satellite = ThisControlModule().GetResourceInstance();
    // The flag is set only once a satellite is there, so an early call does not block a later one.
    // After that the catalogue stays as it is, even if another satellite is loaded.
    if (catalogueLoaded_ || !satellite) return;
    catalogueLoaded_ = true;
    for (const CatalogueItem& item : kCatalogue) {
        const std::optional<std::string> caption = satellite->FindString(item.caption);
        com::ComPtr<IPicture> picture = LoadPicture(*satellite, item.bitmap);
        if (!caption || !picture) continue;
        // Cut as a QString, so the limit counts UTF-16 units and not UTF-8 bytes: a letter such as
        // ä counts once although it takes two bytes.
        const std::string cut = QString::fromStdString(*caption).left(kLegendCaptionCharacters).toStdString();
        catalogue_.emplace(item.bit, CLegendEntry(item.bit, std::move(picture), cut));
    }
}

HRESULT CoLegendElements::SetEntryArray(_S_LEGEND_OBJECT* objects, long count)
{
    // A null array with a count of 0 is accepted and empties the legend.
    if (!objects && count > 0) return E_POINTER;
    try {
        std::vector<CLegendEntry> entries;
        for (long i = 0; i < count; ++i) {
            const _S_LEGEND_OBJECT& object = objects[i];
            if (object.objectType == LO_CUSTOM) {
                com::ComPtr<IPicture> picture;
                // A custom element without a usable picture gets no row, whereas one without a
                // caption is kept with its picture alone.
                if (!object.pPicture ||
                    FAILED(object.pPicture->QueryInterface(IPicture::Iid, picture.ReleaseAndGetVoidAddress())))
                    continue;
                std::optional<std::string> caption;
                if (object.pCaption) caption = com::BstrToUtf8(object.pCaption);
                entries.emplace_back(LO_CUSTOM, std::move(picture), std::move(caption));
                continue;
            }
            // The catalogue's entry is copied, so a bit that occurs twice in the array gives two
            // rows. A bit the catalogue lacks is passed over without an error.
            const auto known = catalogue_.find(object.objectType);
            if (known != catalogue_.end()) entries.push_back(known->second);
        }
        // The sort is stable, so entries that compare equal keep the order they had in the array.
        std::stable_sort(entries.begin(), entries.end());
        // The new rows replace the old ones only when complete; running out of memory earlier
        // leaves the shown legend as it was.
        entries_ = std::move(entries);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    InvalidateControl();
    return S_OK;
}

HRESULT CoLegendElements::CalculateSize(int* width, int* height)
{
    if (!width || !height) return E_POINTER;
    try {
        gdi::CDC dc;
        // An information context of the screen is enough for measuring, so the size can be asked
        // for before the control has a window.
        if (!dc.CreateIC(gdi::ScreenDeviceCaps())) return E_FAIL;
        const gdi::HFONT previous = SelectAmbientFont(dc);
        dc.SetMapMode(gdi::MM_TEXT);
        int captionWidth = 0;
        int pictureWidth = 0;
        int total = 0;
        // Every row adds its picture's height and a gap, and the last gap is taken off at the end:
        // two pictures 20 high give 50, then 45. The widest picture and the widest caption may
        // come from different rows; 32 and 80 give a width of 80 + 32 + 10 = 122.
        for (const CLegendEntry& entry : entries_) {
            const gdi::SIZE picture = PixelSize(*entry.Picture(), dc);
            total += picture.cy + kRowGap;
            pictureWidth = std::max(pictureWidth, picture.cx);
            captionWidth = std::max(captionWidth, dc.GetTextExtent(entry.Caption()).cx);
        }
        if (previous) dc.SelectObject(previous);
        *width = entries_.empty() ? 0 : captionWidth + pictureWidth + kCaptionGap;
        *height = total > 0 ? total - kRowGap : 0;
    } catch (const com::ComError& e) {
        // Nothing has been written to width and height in this case, as they are set only after
        // every entry was measured.
        return e.Code();
    }
    return S_OK;
}

HRESULT CoLegendElements::SetPalette(gdi::HPALETTE palette)
{
    // The handle is only kept for OnDraw to select; this class does not delete it.
    palette_ = palette;
    return S_OK;
}

const com::DispatchTable& CoLegendElements::DispatchMap() const
{
    static const com::DispatchTable table = com::DispatchTableBuilder<CoLegendElements>("VelGraphReports").Build();
    return table;
}

std::unique_ptr<QWidget> CoLegendElements::MakeWidget(QWidget* parent)
{
    // The satellite of the container's language, and the catalogue from it,
    // when the control was made before any satellite was loaded.
    LoadContainerSatellite(*this, ThisControlModule());
    LoadCatalogue();
    return COleControl::MakeWidget(parent);
}

gdi::HFONT CoLegendElements::SelectAmbientFont(gdi::CDC& dc) const
{
    com::Variant value;
    // Each failed step returns null with the context's own font still selected, so text is then
    // measured and drawn in that font.
    if (!GetAmbientProperty(ui::DISPID_AMBIENT_FONT, value)) return nullptr;
    // Both variant types hold their pointer in the same place and IDispatch derives from IUnknown,
    // so punkVal serves for either.
    if ((value.vt != VT_DISPATCH && value.vt != VT_UNKNOWN) || !value.punkVal) return nullptr;
    com::ComPtr<IFont> font;
    if (FAILED(value.punkVal->QueryInterface(IFont::Iid, font.ReleaseAndGetVoidAddress()))) return nullptr;
    gdi::HFONT handle = nullptr;
    if (FAILED(font->get_hFont(&handle)) || !handle) return nullptr;
    // The font object keeps ownership of the handle; callers put the displaced font back and do
    // not delete this one.
    return dc.SelectObject(handle);
}

void CoLegendElements::OnDraw(gdi::CDC& dc, const gdi::CRect& bounds, const gdi::CRect&)
{
    // What is changed on the context from here on is kept in the previous values and put back
    // after the rows, since the context belongs to the caller.
    const gdi::HPALETTE previousPalette = palette_ ? dc.SelectPalette(palette_, true) : nullptr;
    dc.FillSolidRect(bounds, COrvScheme::GetPalRGBColor(COrvScheme::CLR_DLG_GRID_HEADER));
    const gdi::HFONT previousFont = SelectAmbientFont(dc);
    const int previousMode = dc.SetMapMode(gdi::MM_TEXT);
    const int previousBackground = dc.SetBkMode(gdi::TRANSPARENT);
    int y = bounds.top;
    for (const CLegendEntry& entry : entries_) {
        gdi::SIZE picture{};
        try {
            picture = PixelSize(*entry.Picture(), dc);
        } catch (const com::ComError&) {
            continue; // a picture that gives no size takes no row
        }
        OLE_XSIZE_HIMETRIC width = 0;
        OLE_YSIZE_HIMETRIC height = 0;
        entry.Picture()->get_Width(&width);
        entry.Picture()->get_Height(&height);
        // A picture's HIMETRIC coordinates run upwards from its lower edge, so the source starts
        // at the full height and has a negative extent; otherwise the picture would be drawn
        // upside down.
        entry.Picture()->Render(&dc, bounds.left, y, picture.cx, picture.cy, 0, height, width, -height, nullptr);
        // The caption box is as high as the picture, which is what centres the text beside it.
        // With bounds.left at 0 and a picture 32 wide, the text starts at 42.
        gdi::RECT caption{bounds.left + picture.cx + kCaptionGap, y, bounds.right, y + picture.cy};
        dc.DrawText(entry.Caption(), caption, gdi::DT_SINGLELINE | gdi::DT_VCENTER);
        y += picture.cy + kRowGap;
    }
    dc.SetBkMode(previousBackground);
    dc.SetMapMode(previousMode);
    if (previousFont) dc.SelectObject(previousFont);
    if (previousPalette) dc.SelectPalette(previousPalette, true);
}

void CoLegendElements::DoPropExchange(com::PropExchange& px)
{
    // While there is a window its present size is what gets saved, 100 pixels becoming 2645
    // HIMETRIC. Without one the extent last kept or loaded goes out again. The current values also
    // serve as the defaults passed to Exchange.
    if (QWidget* window = Widget()) {
        extentCx_ = ToHimetric(window->width());
        extentCy_ = ToHimetric(window->height());
    }
    px.Exchange("_cx", extentCx_, extentCx_);
    px.Exchange("_cy", extentCy_, extentCy_);
}
