/*
 * Draws popup menu items in the scheme's colours and fonts. SetupPopupMenu ties an item record to
 * each action it takes over, and MeasureItem and DrawItem get that record back through the item
 * data pointer, so the caller's list must live as long as the menu is shown. Measuring and drawing
 * share image size and border constants and have to change together. The fonts and the check mark
 * are made at first use and then kept.
 */
#include "VelUtilities/COrvMenuPlugIn.h"

#include "VelUtilities/COrvBmpMgr.h"
#include "VelUtilities/COrvScheme.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/SystemMetrics.h"

#include <QAction>
#include <QMenu>
#include <QPainter>

#include <algorithm>

namespace gdi = platform::gdi;
namespace ui = platform::ui;

namespace {

// Palette-relative colours, to be matched against the palette that DrawItem selects.
COLORREF Pal(COrvScheme::E_COLOR color) { return COrvScheme::GetPalRGBColor(color); }

} // namespace

COrvMenuPlugIn::COrvMenuPlugIn(const platform::locale::SatelliteBundle* resources, gdi::HPALETTE palette)
    : resources_(resources), palette_(palette),
      separatorPen_(gdi::PS_SOLID, 1, Pal(COrvScheme::CLR_BUTTON_SHADOW)),
      backBrush_(Pal(COrvScheme::CLR_FRAME_BACK)), selectBrush_(Pal(COrvScheme::CLR_MENU_SELECT_BACK)),
      drawing_(std::make_unique<CDrawing>())
{
    SetBitmaps(std::make_unique<COrvBmpMgr>(resources, palette));
}

COrvMenuPlugIn::~COrvMenuPlugIn() = default;

// Makes both weights anew, so font handles that MenuFont and BoldFont returned before this call
// must no longer be used.
void COrvMenuPlugIn::CreateMenuFont()
{
    gdi::CDC screen;
    // An information context is enough, as nothing is drawn; it supplies the resolution by which
    // points become pixels.
    screen.CreateIC(gdi::ScreenDeviceCaps());
    m_fontMenu.DeleteObject();
    m_fontMenuBold.DeleteObject();
    m_fontMenu.Attach(COrvScheme::CreateFont(screen.GetSafeHdc(), COrvScheme::FNT_MENU, 0, 400, false, false, false,
                                             0, 0, 0));
    m_fontMenuBold.Attach(COrvScheme::CreateFont(screen.GetSafeHdc(), COrvScheme::FNT_MENU, 0, 700, false, false,
                                                 false, 0, 0, 0));
}

void COrvMenuPlugIn::CreateBoldFont()
{
    // CreateMenuFont makes the normal and the bold font together, so there is no separate path for
    // the bold one.
    if (!m_fontMenuBold.GetSafeHandle()) CreateMenuFont();
}

gdi::HFONT COrvMenuPlugIn::MenuFont()
{
    if (!m_fontMenu.GetSafeHandle()) CreateMenuFont();
    return m_fontMenu;
}

gdi::HFONT COrvMenuPlugIn::BoldFont()
{
    if (!m_fontMenuBold.GetSafeHandle()) CreateBoldFont();
    return m_fontMenuBold;
}

void COrvMenuPlugIn::SetupPopupMenu(QMenu& menu, ItemList& items)
{
    const QList<QAction*> actions = menu.actions();
    for (int position = 0; position < actions.size(); ++position) {
        QAction* action = actions[position];
        const unsigned id = ui::CommandId(action);
        // Skipping items that are already owner-drawn keeps a second call on the same menu from
        // adding second records. Items with an icon keep their present drawing.
        if (ui::IsOwnerDrawn(action) || !action->icon().isNull()) continue;
        if (id >= kFirstSystemCommand && id <= kLastSystemCommand) continue;
        // A submenu entry is recorded with id 0 in place of a command id. The position counts
        // skipped actions too, so it matches the index in the menu.
        auto info = std::make_unique<COrvMenuItemInfo>(action->menu() ? 0 : id, action->text().toStdString(),
                                                       position, action->isSeparator());
        // The action gets a bare pointer to the record. Moving the unique_ptr into the list leaves
        // the record where it is, so the pointer stays good while the list grows and ends when the
        // list drops the record.
        ui::SetOwnerDraw(action, info.get());
        items.push_back(std::move(info));
    }
}

void COrvMenuPlugIn::MeasureItem(ui::MeasureItemData& measure)
{
    const auto* info = static_cast<const COrvMenuItemInfo*>(measure.itemData);
    if (info->m_bSeparator) {
        // Separators ask for no width, which leaves the menu's width to its text items.
        measure.itemWidth = 0;
        measure.itemHeight = c_SeparatorHeight;
    } else {
        gdi::CDC screen;
        screen.CreateIC(gdi::ScreenDeviceCaps());
        const gdi::HFONT previous = screen.SelectObject(MenuFont());
        gdi::RECT text{};
        // DT_CALCRECT fills in the rectangle and draws nothing. The text is measured whole, with
        // its tab and accelerator.
        screen.DrawText(info->m_strText, text, gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_CALCRECT);
        screen.SelectObject(previous);
        // DrawMenuItem places the text by its own indent and gap constants, so a change there has
        // to be weighed against the width claimed here.
        measure.itemWidth = (c_szButtonBorder + ImageWidth()) * 2 + (text.right - text.left) + 2;
        // The largest of text height, bordered image height and the system's menu line height.
        measure.itemHeight = std::max(text.bottom - text.top, std::max(ImageHeight() + 2 * c_szButtonBorder,
                                                                       gdi::GetSystemMetrics(gdi::SM_CYMENU)));
    }
    NotifyMeasured();
}

void COrvMenuPlugIn::DrawItem(const ui::DrawItemData& draw)
{
    gdi::CDC* dc = gdi::CDC::FromHandle(draw.dc);
    // The context belongs to the caller, so its former palette is put back at the end. Without a
    // palette here both steps are skipped.
    const gdi::HPALETTE previous = palette_ ? dc->SelectPalette(palette_, true) : nullptr;
    if (palette_) dc->RealizePalette();
    if (static_cast<const COrvMenuItemInfo*>(draw.itemData)->m_bSeparator)
        DrawSeparator(*dc, draw.rcItem);
    else
        DrawMenuItem(draw, *dc);
    if (previous) dc->SelectPalette(previous, true);
}

void COrvMenuPlugIn::FillBackground(gdi::CDC& dc, const gdi::RECT& rect, bool selected)
{
    dc.FillRect(rect, selected ? selectBrush_ : backBrush_);
}

void COrvMenuPlugIn::DrawSeparator(gdi::CDC& dc, const gdi::RECT& rect)
{
    FillBackground(dc, rect, false);
    // For a row from 10 to 15 the line lies at 10 + 5 / 2 = 12.
    const int middle = rect.top + (rect.bottom - rect.top) / 2;
    const gdi::HPEN previous = dc.SelectObject(static_cast<gdi::HPEN>(separatorPen_));
    dc.MoveTo(rect.left + c_SeparatorIndent, middle);
    dc.LineTo(rect.right - c_SeparatorIndent, middle);
    dc.SelectObject(previous);
}

void COrvMenuPlugIn::DrawMenuItem(const ui::DrawItemData& draw, gdi::CDC& dc)
{
    const auto* info = static_cast<const COrvMenuItemInfo*>(draw.itemData);
    const std::size_t tab = info->m_strText.find('\t');
    // Without a tab, find gives npos and substr takes the whole text as label.
    const std::string label = info->m_strText.substr(0, tab);
    const std::string accelerator = tab == std::string::npos ? "" : info->m_strText.substr(tab + 1);
    const bool selected = draw.itemState & ui::ODS_SELECTED;
    const bool disabled = draw.itemState & (ui::ODS_DISABLED | ui::ODS_GRAYED);

    // Comes first, because the text is drawn with a transparent background and would otherwise lie
    // on old pixels.
    FillBackground(dc, draw.rcItem, selected);
    const gdi::HFONT previousFont = dc.SelectObject((draw.itemState & ui::ODS_DEFAULT) ? BoldFont() : MenuFont());

    gdi::RECT rect = draw.rcItem;
    gdi::HBITMAP strip = nullptr;
    int index = -1;
    // A command's own image goes before the check mark; its checked state then shows as a sunken
    // frame. The last branch paints nothing but still moves rect.left past the image column, so
    // that labels line up.
    if (LookupImage(info->m_nID, strip, index))
        DrawButton(draw, dc, rect, strip, index, ImageWidth(), ImageHeight());
    else if (draw.itemState & ui::ODS_CHECKED)
        DrawButton(draw, dc, rect, CheckMark(), 0, ImageWidth(), ImageHeight());
    else
        DrawButton(draw, dc, rect, nullptr, -1, ImageWidth(), ImageHeight());

    gdi::RECT text{rect.left + c_LeftIndent + c_HighlightGap + c_BmpGap, draw.rcItem.top,
                   draw.rcItem.right - c_RightIndent, draw.rcItem.bottom};
    const int previousMode = dc.SetBkMode(gdi::TRANSPARENT);
    // Selection is tested first, so an item that is both selected and disabled gets the selected
    // text colour.
    const COLORREF previousColor = dc.SetTextColor(selected   ? Pal(COrvScheme::CLR_MENU_SELECT_TEXT)
                                                   : disabled ? Pal(COrvScheme::CLR_MENU_DISABLED_TEXT)
                                                              : Pal(COrvScheme::CLR_MENU_TEXT));
    // Label and accelerator share one rectangle, one set to its left edge and the other to its
    // right.
    dc.DrawText(label, text, gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_LEFT);
    dc.DrawText(accelerator, text, gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_RIGHT);
    dc.SetTextColor(previousColor);
    dc.SetBkMode(previousMode);
    dc.SelectObject(previousFont);
}

void COrvMenuPlugIn::DrawButton(const ui::DrawItemData& draw, gdi::CDC& dc, gdi::RECT& rect, gdi::HBITMAP strip,
                                int index, int imageWidth, int imageHeight)
{
    gdi::RECT button{rect.left, 0, rect.left + imageWidth + 2 * c_szButtonBorder, 0};
    // Has to happen before the early return, since the caller places the text by this edge even
    // when there is no image.
    rect.left = button.right;
    if (index == -1 || !strip) return;
    // Centres the button in the row: 20 pixels in a row of 24 leave 2 above.
    button.top = rect.top + ((rect.bottom - rect.top) - (imageHeight + 2 * c_szButtonBorder)) / 2;
    button.bottom = button.top + imageHeight + 2 * c_szButtonBorder;

    const bool selected = draw.itemState & ui::ODS_SELECTED;
    const bool disabled = draw.itemState & (ui::ODS_DISABLED | ui::ODS_GRAYED);
    const bool checked = draw.itemState & ui::ODS_CHECKED;
    // The light colour is white with the same palette-relative mark that GetPalRGBColor adds.
    const COLORREF shadow = Pal(COrvScheme::CLR_BUTTON_SHADOW), light = 0x02FFFFFF;
    if (checked)
        dc.Draw3dRect(button, shadow, light); // sunken
    else if (selected && !disabled)
        dc.Draw3dRect(button, light, shadow); // raised

    const gdi::RECT inner{button.left + 2, button.top + 2, button.right - 1, button.bottom - 1};
    gdi::CDC source;
    source.CreateCompatibleDC(&dc);
    const gdi::HBITMAP previous = source.SelectObject(strip);
    // Images lie side by side in the strip, so index 3 at a width of 16 starts at x = 48. Pixels
    // in the transparent colour are left out.
    drawing_->TransparentBlt(dc, inner.left, inner.top, imageWidth, imageHeight, &source, index * imageWidth, 0,
                             palette_, COrvScheme::GetRGBColor(COrvScheme::CLR_TRANSPARENT));
    source.SelectObject(previous);
    if (disabled)
        DrawDisabled(dc, inner.left, inner.top, imageWidth, imageHeight);
    else if (checked && !selected)
        DrawCheckedImage(dc, inner, COrvScheme::GetRGBColor(COrvScheme::CLR_FRAME_BACK));
}

// Gets no source image: it works on the pixels already in the context, so DrawButton must have
// painted the image before.
void COrvMenuPlugIn::DrawDisabled(gdi::CDC& dc, int x, int y, int width, int height)
{
    drawing_->DisableInPlace(dc, x, y, width, height, palette_, COrvScheme::GetPalRGBColor(COrvScheme::CLR_FRAME_BACK));
}

gdi::HBITMAP COrvMenuPlugIn::CheckMark()
{
    if (!checkMark_.GetSafeHandle()) {
        // Keeps the image at least one pixel wide and high.
        const int w = std::max(ImageWidth(), 1), h = std::max(ImageHeight(), 1);
        QImage image(w, h, QImage::Format_RGB32);
        // The ground is filled with the colour that DrawButton passes as transparent, so just the
        // stroke shows.
        const COLORREF key = COrvScheme::GetRGBColor(COrvScheme::CLR_TRANSPARENT);
        // A COLORREF keeps red in its lowest byte, then green, then blue.
        image.fill(QColor(key & 0xFF, (key >> 8) & 0xFF, (key >> 16) & 0xFF));
        QPainter painter(&image);
        painter.setPen(QPen(Qt::black, 2));
        // At 16 by 16 the stroke runs through (4, 8), (7, 12) and (12, 4).
        painter.drawPolyline(QPolygon{QPoint(w / 4, h / 2), QPoint(w / 2 - 1, 3 * h / 4), QPoint(3 * w / 4, h / 4)});
        painter.end();
        checkMark_.Attach(gdi::CreateBitmapFromImage(image));
    }
    return checkMark_;
}
