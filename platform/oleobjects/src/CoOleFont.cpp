/*
 * Implements an OLE font object: one FontState holds the name, size, weight, charset and style
 * flags, and the object serves it through IFont, IDispatch and a property bag. Writes through
 * either interface end in the same typed setters, which report a real change to connected
 * IPropertyNotifySink clients and drop the cached drawing font. The drawing font is built again
 * from the state when get_hFont is next called, scaled by the screen resolution or by a ratio
 * given earlier. Setters throw ComError; the IFont methods turn that into an HRESULT. New fonts
 * and clones pass through CreateFont, which fills the state before handing out an interface.
 */
#include "platform/oleobjects/OleFont.h"

#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/PropExchange.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/sys/Utf.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace platform::com;
namespace gdi = platform::gdi;

namespace {

// A point is 1/72 inch and an inch is 2540 HIMETRIC units, so one point is about 35.28 units.
constexpr double kHimetricPerPoint = 2540.0 / 72.0;

// Values that make two fonts equal and that travel into a clone or a bag. There is no bold flag,
// because boldness is read from the weight. The initial values are also the defaults for a bag and
// for a font created without a description.
struct FontState {
    std::string name = "MS Sans Serif";
    // A CY counts ten-thousandths, here of a point: 80000 is 8 pt and 105000 is 10.5 pt.
    CY size{80000};
    SHORT weight = FW_NORMAL;
    SHORT charset = 0;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    bool operator==(const FontState& o) const
    {
        return name == o.name && size.int64 == o.size.int64 && weight == o.weight && charset == o.charset &&
               italic == o.italic && underline == o.underline && strikethrough == o.strikethrough;
    }
};

class CoOleFont : public ComObjectRoot,
                  public IFont,
                  public DispatchImpl<CoOleFont, IFontDisp>,
                  public IConnectionPointContainer,
                  public IPersistBag {
public:
    static constexpr bool NotAggregatable = true;
    static const InterfaceEntry* InterfaceMap()
    {
        return InterfaceMapOf<CoOleFont, IFont, IFontDisp, Via<IDispatch, IFontDisp>, IConnectionPointContainer,
                              IPersistBag>();
    }
    // Maps the standard font DISPIDs to the typed properties. The table is built on the first call
    // and shared by all fonts. Bold and Weight are two views of one stored value.
    static const DispatchTable& DispatchMap()
    {
        static const DispatchTable table =
            DispatchTableBuilder<CoOleFont>("Font")
                .Property(DISPID_FONT_NAME, "Name", &CoOleFont::Name, &CoOleFont::SetName)
                .Property(DISPID_FONT_SIZE, "Size", &CoOleFont::Size, &CoOleFont::SetSize)
                .Property(DISPID_FONT_BOLD, "Bold", &CoOleFont::Bold, &CoOleFont::SetBold)
                .Property(DISPID_FONT_ITALIC, "Italic", &CoOleFont::Italic, &CoOleFont::SetItalic)
                .Property(DISPID_FONT_UNDER, "Underline", &CoOleFont::Underline, &CoOleFont::SetUnderline)
                .Property(DISPID_FONT_STRIKE, "Strikethrough", &CoOleFont::Strikethrough,
                          &CoOleFont::SetStrikethrough)
                .Property(DISPID_FONT_WEIGHT, "Weight", &CoOleFont::Weight, &CoOleFont::SetWeight)
                .Property(DISPID_FONT_CHARSET, "Charset", &CoOleFont::Charset, &CoOleFont::SetCharset)
                .Build();
        return table;
    }

    ~CoOleFont() { notify_.UnadviseAll(); }

    // Sets the state without notices, for use on a new object before any client can have connected
    // a sink.
    void Init(const FontState& state) { state_ = state; }

    // Typed properties: they serve IFont, the dispatch table and the bag.
    std::string Name() const { return state_.name; }
    void SetName(const std::string& v) { Change(DISPID_FONT_NAME, state_.name, v); }
    CY Size() const { return state_.size; }
    // Compares the raw 64-bit amounts, so an equal size returns early and causes no notice. Zero
    // is accepted; a negative size is refused before the state is touched.
    void SetSize(CY v)
    {
        if (v.int64 < 0) ThrowComError(CTL_E_INVALIDPROPERTYVALUE, "a font size cannot be negative");
        if (v.int64 == state_.size.int64) return;
        state_.size = v;
        Changed(DISPID_FONT_SIZE);
    }
    // Weights from 600 up count as bold, so a font of weight 650 reads as bold while keeping its
    // exact weight.
    bool Bold() const { return state_.weight >= 600; }
    // Goes through SetWeight, so a change is reported as DISPID_FONT_WEIGHT, not DISPID_FONT_BOLD.
    // Setting bold on a font of weight 600 still moves it to 700.
    void SetBold(bool v) { SetWeight(v ? FW_BOLD : FW_NORMAL); }
    bool Italic() const { return state_.italic; }
    void SetItalic(bool v) { Change(DISPID_FONT_ITALIC, state_.italic, v); }
    bool Underline() const { return state_.underline; }
    void SetUnderline(bool v) { Change(DISPID_FONT_UNDER, state_.underline, v); }
    bool Strikethrough() const { return state_.strikethrough; }
    void SetStrikethrough(bool v) { Change(DISPID_FONT_STRIKE, state_.strikethrough, v); }
    SHORT Weight() const { return state_.weight; }
    // Both ends of the range are allowed. The check comes first, so a refused weight leaves the
    // state, the drawing font and the sinks alone.
    void SetWeight(SHORT v)
    {
        if (v < 0 || v > 1000) ThrowComError(CTL_E_INVALIDPROPERTYVALUE, "a font weight runs from 0 to 1000");
        Change(DISPID_FONT_WEIGHT, state_.weight, v);
    }
    SHORT Charset() const { return state_.charset; }
    void SetCharset(SHORT v) { Change(DISPID_FONT_CHARSET, state_.charset, v); }

    // IFont
    HRESULT get_Name(BSTR* v) override { return Out(v, [&] { return AllocBstr(Name()); }); }
    HRESULT put_Name(BSTR v) override { return In([&] { SetName(BstrToUtf8(v)); }); }
    HRESULT get_Size(CY* v) override { return Out(v, [&] { return Size(); }); }
    HRESULT put_Size(CY v) override { return In([&] { SetSize(v); }); }
    HRESULT get_Bold(BOOL* v) override { return Out(v, [&] { return BOOL(Bold()); }); }
    HRESULT put_Bold(BOOL v) override { return In([&] { SetBold(v != FALSE); }); }
    HRESULT get_Italic(BOOL* v) override { return Out(v, [&] { return BOOL(Italic()); }); }
    HRESULT put_Italic(BOOL v) override { return In([&] { SetItalic(v != FALSE); }); }
    HRESULT get_Underline(BOOL* v) override { return Out(v, [&] { return BOOL(Underline()); }); }
    HRESULT put_Underline(BOOL v) override { return In([&] { SetUnderline(v != FALSE); }); }
    HRESULT get_Strikethrough(BOOL* v) override { return Out(v, [&] { return BOOL(Strikethrough()); }); }
    HRESULT put_Strikethrough(BOOL v) override { return In([&] { SetStrikethrough(v != FALSE); }); }
    HRESULT get_Weight(SHORT* v) override { return Out(v, [&] { return Weight(); }); }
    HRESULT put_Weight(SHORT v) override { return In([&] { SetWeight(v); }); }
    HRESULT get_Charset(SHORT* v) override { return Out(v, [&] { return Charset(); }); }
    HRESULT put_Charset(SHORT v) override { return In([&] { SetCharset(v); }); }
    HRESULT get_hFont(gdi::HFONT* font) override;
    HRESULT Clone(IFont** copy) override;
    HRESULT IsEqual(IFont* other) override;
    HRESULT SetRatio(LONG logical, LONG himetric) override;

    // IConnectionPointContainer
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override
    {
        // Property notices are the one kind of event offered; notify_ is the sole connection point
        // in both lists.
        return FindConnectionPointIn({&notify_}, iid, point);
    }
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** e) override { return EnumConnectionPointsOf({&notify_}, e); }

    // IPersistBag
    HRESULT SaveToBag(PropertyBag& bag) override { return In([&] { Exchange(PropExchange::Saving(bag)); }); }
    HRESULT LoadFromBag(const PropertyBag& bag) override;

private:
    // Common path of the simple setters: an equal value returns early, which keeps the drawing
    // font and sends no notice.
    template <class T>
    void Change(DISPID id, T& field, const T& value)
    {
        if (field == value) return;
        field = value;
        Changed(id);
    }
    void Changed(DISPID id)
    {
        // Dropped before the sinks are told, so a sink that asks for the drawing font during the
        // notice gets one made from the new value.
        font_.DeleteObject(); // made again on the next request
        FireOnChanged(notify_, id);
    }
    // One routine for both directions, so the names and defaults used in saving and loading cannot
    // drift apart. Loading writes the fields directly, past the setters, and therefore sends no
    // notice per property; LoadFromBag sends one for the whole. Any new field in FontState needs a
    // line here, or bags and IsEqual will ignore it.
    void Exchange(PropExchange px)
    {
        px.Exchange("Name", state_.name, FontState().name);
        px.Exchange("Size", state_.size, FontState().size);
        px.Exchange("Weight", state_.weight, FontState().weight);
        px.Exchange("Charset", state_.charset, FontState().charset);
        px.Exchange("Italic", state_.italic, false);
        px.Exchange("Underline", state_.underline, false);
        px.Exchange("Strikethrough", state_.strikethrough, false);
    }
    // Getter wrapper: a null target gives E_POINTER before the getter runs, and a getter that
    // throws leaves the target unwritten.
    template <class T, class F>
    static HRESULT Out(T* out, F get)
    {
        if (!out) return E_POINTER;
        return In([&] { *out = get(); });
    }
    // Keeps ComError and allocation failures from crossing the COM boundary by turning them into
    // result codes.
    template <class F>
    static HRESULT In(F f)
    {
        try {
            f();
            return S_OK;
        } catch (const ComError& e) {
            return e.Code();
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    FontState state_;
    LONG ratioLogical_ = 0; // 0: the screen's pixels per inch
    // Used with ratioLogical_ as a pair: ratioLogical_ device units cover ratioHimetric_ HIMETRIC
    // units. SetRatio stores both as positive numbers.
    LONG ratioHimetric_ = 0;
    // Cache of the drawing font; an empty handle means it has to be built.
    gdi::CFont font_;
    ConnectionPoint notify_{this, IPropertyNotifySink::Iid};
};

// Returns the cached drawing font, building it if a change or a new ratio has dropped it. The
// handle stays with this object and is deleted at the next change, so callers should ask again
// rather than keep it.
HRESULT CoOleFont::get_hFont(gdi::HFONT* font)
{
    if (!font) return E_POINTER;
    *font = nullptr;
    if (!font_.GetSafeHandle()) {
        // 120000 becomes 12 pt. At 96 pixels per inch a point is 96 / 72 pixels, giving a height
        // of 16. With a ratio of 1440 to 2540 a point is 20 units, giving 240.
        const double points = static_cast<double>(state_.size.int64) / 10000.0;
        const double unitsPerPoint = ratioHimetric_ > 0 ? kHimetricPerPoint * ratioLogical_ / ratioHimetric_
                                                        : gdi::ScreenDeviceCaps().logPixelsY / 72.0;
        gdi::LOGFONT lf;
        // A negative height asks GDI for the character height without internal leading; a positive
        // one would mean the cell height and give smaller letters.
        lf.lfHeight = -static_cast<std::int32_t>(std::lround(points * unitsPerPoint)); // character height
        lf.lfWeight = state_.weight;
        lf.lfItalic = state_.italic;
        lf.lfUnderline = state_.underline;
        lf.lfStrikeOut = state_.strikethrough;
        // The drawing font keeps the charset in one byte, so the low byte of the SHORT is used.
        lf.lfCharSet = static_cast<std::uint8_t>(state_.charset);
        // The face name field holds 31 bytes and its end; never cut inside a character.
        const std::string_view face = platform::sys::Utf8PrefixWithinBytes(state_.name, gdi::LF_FACESIZE - 1);
        std::memcpy(lf.lfFaceName, face.data(), face.size());
        lf.lfFaceName[face.size()] = '\0';
        if (!font_.CreateFontIndirect(lf)) return E_FAIL;
    }
    *font = font_;
    return S_OK;
}

// Both numbers must be positive, so a ratio once set can be replaced but not cleared. The cached
// font was scaled by the old ratio and has to go; no notice is sent, as the ratio is not one of
// the font's properties.
HRESULT CoOleFont::SetRatio(LONG logical, LONG himetric)
{
    if (logical <= 0 || himetric <= 0) return E_INVALIDARG;
    ratioLogical_ = logical;
    ratioHimetric_ = himetric;
    font_.DeleteObject();
    return S_OK;
}

// Compares what the two fonts save to a bag, so it needs no access to the other object's class.
// The ratio is not saved and does not count. A font that offers no IPersistBag, or fails to save,
// is reported as different, not as an error.
HRESULT CoOleFont::IsEqual(IFont* other)
{
    if (!other) return E_POINTER;
    ComPtr<IPersistBag> mine, theirs;
    PropertyBag a, b;
    if (FAILED(other->QueryInterface(IPersistBag::Iid, theirs.ReleaseAndGetVoidAddress())) ||
        FAILED(theirs->SaveToBag(b)) || FAILED(SaveToBag(a)))
        return S_FALSE;
    return a.Save() == b.Save() ? S_OK : S_FALSE;
}

HRESULT CoOleFont::LoadFromBag(const PropertyBag& bag)
{
    return In([&] {
        // The old state is kept for comparison: loading identical values sends no notice and keeps
        // the drawing font.
        const FontState before = state_;
        Exchange(PropExchange::Loading(bag));
        if (!(before == state_)) Changed(DISPID_UNKNOWN); // several properties at once
    });
}

HRESULT CreateFont(const FontState& state, REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    ComObject<CoOleFont>* font = nullptr;
    HRESULT hr = ComObject<CoOleFont>::Create(&font);
    if (FAILED(hr)) return hr;
    font->Init(state);
    hr = font->QueryInterface(iid, object);
    // Gives up the creating reference. After a successful query the caller's interface keeps the
    // font alive; after a failed one this destroys it.
    font->Release();
    return hr;
}

// Passes on the state alone, so the copy starts with no ratio, no drawing font and no connected
// sinks, and later changes to either font do not reach the other.
HRESULT CoOleFont::Clone(IFont** copy)
{
    if (!copy) return E_POINTER;
    return CreateFont(state_, IFont::Iid, reinterpret_cast<void**>(copy));
}

} // namespace

// A null description gives the FontState defaults, while a description with a null name gives an
// empty name, not the default one. CreateFont checks the output pointer.
HRESULT OleCreateFontIndirect(const FONTDESC* desc, REFIID iid, void** font)
{
    FontState state;
    if (desc) {
        state.name = desc->lpstrName ? Bstr(std::u16string_view(desc->lpstrName)).ToUtf8() : std::string();
        state.size = desc->cySize;
        state.weight = desc->sWeight;
        state.charset = desc->sCharset;
        state.italic = desc->fItalic != FALSE;
        state.underline = desc->fUnderline != FALSE;
        state.strikethrough = desc->fStrikethrough != FALSE;
    }
    return CreateFont(state, iid, font);
}
