#pragma once
// The base of every control of the library: the control base with the
// library's painter, the container's ambient palette and font followed as
// they change, and drawing framed by the palette selection and the pre- and
// post-draw hooks.
#include "controls/painting/CPelPainter.h"
#include "platform/ui/COleControl.h"

#include <string>

class CPelOleControl : public platform::ui::COleControl, public CPelPainter {
public:
    // With `ambient`, the container's font when it gave one; else the control's own font.
    CFontHolder& GetFont(bool ambient);
    // The palette the container gave (0: none); it stays the container's.
    LONG GetControlPalette() const { return palette_; }

protected:
    explicit CPelOleControl(REFIID events);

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

    LONG palette_ = 0;
    CFontHolder ambientFont_;
    bool hasAmbientFont_ = false;
    CFontHolder ownFont_;
    LONG previousPalette_ = 0;
    bool paletteSelected_ = false;
};
