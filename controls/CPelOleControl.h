#pragma once
// The base of every control of the library: the control base with the
// library's painter, the container's ambient palette and font followed as
// they change, and drawing framed by the palette selection and the pre- and
// post-draw hooks.
#include "controls/painting/CPelPainter.h"
#include "platform/com/ComPtr.h"
#include "platform/oleobjects/OleFont.h"
#include "platform/ui/COleControl.h"

#include <string>

class CPelOleControl : public platform::ui::COleControl, public CPelPainter {
public:
    static constexpr DISPID DISPID_FONT = -512;

    // With `ambient`, the container's font when it gave one; else the control's own font.
    CFontHolder& GetFont(bool ambient);
    // The stock Font property: the control's own font object (IFontDisp); a
    // change made through it reaches the control's drawing font.
    platform::com::ComPtr<IDispatch> GetFontObject() const;
    // Takes a copy of the font object (a later change of `font` leaves the
    // control's alone); anything that is no font is refused with DISP_E_TYPEMISMATCH.
    void SetFontObject(platform::com::ComPtr<IDispatch> font);
    // The palette the container gave (0: none); it stays the container's.
    LONG GetControlPalette() const { return palette_; }

    // Adds the stock Font property to a control's table.
    template <class T>
    static void FontMember(platform::com::DispatchTableBuilder<T>& b)
    {
        b.Property(DISPID_FONT, "Font", static_cast<platform::com::ComPtr<IDispatch> (T::*)() const>(&T::GetFontObject),
                   static_cast<void (T::*)(platform::com::ComPtr<IDispatch>)>(&T::SetFontObject));
    }

protected:
    explicit CPelOleControl(REFIID events);
    ~CPelOleControl();

    // Keeps the stock Font in the bag as "Font" (controls call it after the
    // stock properties); an empty bag gives the default font.
    void ExchangeFont(platform::com::PropExchange& px);

    // The window class name the control's window carries.
    virtual std::string GetControlClassName() const = 0;
    virtual void Draw(platform::gdi::CDC& dc, const platform::gdi::CRect& bounds,
                      const platform::gdi::CRect& invalid) = 0;
    virtual void OnPreDraw(platform::gdi::CDC&, const platform::gdi::CRect&, const platform::gdi::CRect&) {}
    virtual void OnPostDraw(platform::gdi::CDC&, const platform::gdi::CRect&, const platform::gdi::CRect&) {}
    // Palette-relative colours draw as their RGB value, so selecting the
    // palette only records it for the drawing that follows.
    virtual void SelectControlPalette(platform::gdi::CDC& dc);
    virtual void RestoreControlPalette(platform::gdi::CDC& dc);

    void OnDraw(platform::gdi::CDC& dc, const platform::gdi::CRect& bounds,
                const platform::gdi::CRect& invalid) override;
    void OnCreate() override;
    void OnAmbientChanged(DISPID id) override;

private:
    void ReadAmbientPalette();
    void ReadAmbientFont();
    // The drawing font follows the font object, whose change notices the control hears.
    void TakeFontObject(platform::com::ComPtr<IFont> font);
    void FontObjectChanged();
    void StopHearingFont();
    class FontSink;

    LONG palette_ = 0;
    CFontHolder ambientFont_;
    bool hasAmbientFont_ = false;
    platform::com::ComPtr<IFont> fontObject_;
    platform::com::ComPtr<IPropertyNotifySink> fontSink_;
    DWORD fontCookie_ = 0;
    CFontHolder ownFont_;
    LONG previousPalette_ = 0;
    bool paletteSelected_ = false;
};
