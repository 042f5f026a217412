#pragma once
// Draws the main program's menus in the scheme's colours and fonts, with the
// tool-bar image beside every command that has one: when a popup opens, each
// of its items the system would draw itself becomes owner-drawn with a
// COrvMenuItemInfo (system commands and bitmap items stay as they are);
// items are then measured and drawn here. UI thread only.
#include "VelUtilities/CDrawing.h"
#include "VelUtilities/COrvMenuItemInfo.h"

#include "platform/locale/SatelliteBundle.h"
#include "platform/ui/BitmapMenuPlugIn.h"

#include <memory>

class COrvMenuPlugIn : public platform::ui::BitmapMenuPlugIn {
public:
    static constexpr int c_LeftIndent = 1;
    static constexpr int c_HighlightGap = 1;
    static constexpr int c_BmpGap = 1;
    static constexpr int c_RightIndent = 23;
    static constexpr int c_SeparatorHeight = 10;
    static constexpr int c_SeparatorIndent = 2;
    static constexpr int c_szButtonBorder = 2; // both ways
    // System commands, which the system draws itself.
    static constexpr unsigned kFirstSystemCommand = 61440, kLastSystemCommand = 65279;

    COrvMenuPlugIn(const platform::locale::SatelliteBundle* resources, platform::gdi::HPALETTE palette);
    ~COrvMenuPlugIn() override;

    virtual void SetPalette(platform::gdi::HPALETTE palette) { palette_ = palette; }

    void MeasureItem(platform::ui::MeasureItemData& measure) override;
    void DrawItem(const platform::ui::DrawItemData& draw) override;

protected:
    // The normal font (scheme menu font, weight 400) and the bold one (700).
    void CreateMenuFont() override;
    void CreateBoldFont() override;
    void SetupPopupMenu(QMenu& menu, ItemList& items) override;
    virtual void DrawDisabled(platform::gdi::CDC& dc, int x, int y, int width, int height);
    // Reserves the image space at the left of `rect` (its left edge moves to
    // the button's right edge) and draws image `index` of `strip` there; -1
    // draws nothing.
    virtual void DrawButton(const platform::ui::DrawItemData& draw, platform::gdi::CDC& dc,
                            platform::gdi::RECT& rect, platform::gdi::HBITMAP strip, int index, int imageWidth,
                            int imageHeight);
    virtual void DrawMenuItem(const platform::ui::DrawItemData& draw, platform::gdi::CDC& dc);
    virtual void DrawSeparator(platform::gdi::CDC& dc, const platform::gdi::RECT& rect);
    virtual void FillBackground(platform::gdi::CDC& dc, const platform::gdi::RECT& rect, bool selected);

private:
    platform::gdi::HFONT MenuFont();
    platform::gdi::HFONT BoldFont();
    // The check mark drawn for a checked item without image.
    platform::gdi::HBITMAP CheckMark();

    const platform::locale::SatelliteBundle* resources_;
    platform::gdi::HPALETTE palette_;
    platform::gdi::CPen separatorPen_;
    platform::gdi::CBrush backBrush_;
    platform::gdi::CBrush selectBrush_;
    platform::gdi::CBitmap checkMark_;
    std::unique_ptr<CDrawing> drawing_;
};
