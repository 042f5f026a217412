#include "controls/CPelOleControl.h"

#include "controls/painting/OleFontDescription.h"
#include "platform/com/ComError.h"
#include "platform/oleobjects/OleFont.h"
#include "platform/ui/AmbientSource.h"

using namespace platform;

namespace {
// A new default font object ("MS Sans Serif" 8 pt).
com::ComPtr<IFont> DefaultFont()
{
    com::ComPtr<IFont> font;
    com::CheckHr(OleCreateFontIndirect(nullptr, IFont::Iid, font.ReleaseAndGetVoidAddress()));
    return font;
}
} // namespace

// Hears the control's own font object change.
class CPelOleControl::FontSink : public com::ComObjectRoot, public IPropertyNotifySink {
public:
    static constexpr bool NotAggregatable = true;
    static const com::InterfaceEntry* InterfaceMap() { return com::InterfaceMapOf<FontSink, IPropertyNotifySink>(); }
    CPelOleControl* owner = nullptr;
    HRESULT OnChanged(DISPID) override
    {
        if (owner) owner->FontObjectChanged();
        return S_OK;
    }
    HRESULT OnRequestEdit(DISPID) override { return S_OK; }
};

CPelOleControl::CPelOleControl(REFIID events) : COleControl(events) { TakeFontObject(DefaultFont()); }

CPelOleControl::~CPelOleControl() { StopHearingFont(); }

CFontHolder& CPelOleControl::GetFont(bool ambient)
{
    return ambient && hasAmbientFont_ && ambientFont_.GetFontHandle() ? ambientFont_ : ownFont_;
}

com::ComPtr<IDispatch> CPelOleControl::GetFontObject() const
{
    com::ComPtr<IDispatch> font;
    com::CheckHr(fontObject_->QueryInterface(IFontDisp::Iid, font.ReleaseAndGetVoidAddress()));
    return font;
}

void CPelOleControl::SetFontObject(com::ComPtr<IDispatch> font)
{
    com::ComPtr<IFont> given;
    if (!font || FAILED(font->QueryInterface(IFont::Iid, given.ReleaseAndGetVoidAddress())))
        throw com::ComError(DISP_E_TYPEMISMATCH, "The value is not a font.");
    com::ComPtr<IFont> copy;
    com::CheckHr(given->Clone(copy.ReleaseAndGetAddressOf()));
    if (!BoundPropertyRequestEdit(DISPID_FONT)) return;
    TakeFontObject(std::move(copy));
    BoundPropertyChanged(DISPID_FONT);
}

void CPelOleControl::TakeFontObject(com::ComPtr<IFont> font)
{
    StopHearingFont();
    fontObject_ = std::move(font);
    ownFont_.ReleaseFont();
    ownFont_.InitializeFont(LogFontOf(*fontObject_.Get()));
    com::ComObject<FontSink>* sink = nullptr;
    if (FAILED(com::ComObject<FontSink>::Create(&sink))) return;
    fontSink_.Attach(sink);
    sink->owner = this;
    if (FAILED(com::AdviseSink(fontObject_.Get(), fontSink_.Get(), IPropertyNotifySink::Iid, &fontCookie_))) {
        sink->owner = nullptr;
        fontSink_.Reset();
        fontCookie_ = 0;
    }
}

void CPelOleControl::StopHearingFont()
{
    if (fontCookie_) com::UnadviseSink(fontObject_.Get(), IPropertyNotifySink::Iid, fontCookie_);
    if (fontSink_) static_cast<FontSink*>(fontSink_.Get())->owner = nullptr;
    fontSink_.Reset();
    fontCookie_ = 0;
}

void CPelOleControl::FontObjectChanged()
{
    ownFont_.ReleaseFont();
    ownFont_.InitializeFont(LogFontOf(*fontObject_.Get()));
    BoundPropertyChanged(DISPID_FONT);
}

void CPelOleControl::ExchangeFont(com::PropExchange& px)
{
    if (!px.IsLoading()) {
        px.ExchangeObject("Font", fontObject_.Get());
        return;
    }
    com::ComPtr<IFont> loaded = DefaultFont();
    px.ExchangeObject("Font", loaded.Get());
    TakeFontObject(std::move(loaded));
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
