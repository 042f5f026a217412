/*
 * Keeps one list of item records per popup menu and supplies menu fonts, command pictures and the
 * checked-button pattern. InitMenuPopup finds or creates a popup's list and passes it to
 * SetupPopupMenu, while FindPopup only looks one up. The bold font is derived from the menu font,
 * so CreateBoldFont makes that one first when it is missing.
 */
#include "platform/ui/BitmapMenuPlugIn.h"

#include <QApplication>
#include <QFontInfo>

#include <cstdio>

namespace platform::ui {

BitmapMenuPlugIn::BitmapMenuPlugIn() : bitmaps_(std::make_unique<MenuBitmaps>()) {}

BitmapMenuPlugIn::~BitmapMenuPlugIn() = default;

void BitmapMenuPlugIn::InitMenuPopup(QMenu& menu)
{
    auto it = popups_.find(&menu);
    if (it == popups_.end()) {
        it = popups_.emplace(&menu, ItemList{}).first;
        // The records live as long as their popup; a popup that outlives the
        // plug-in no longer reaches it.
        QObject::connect(&menu, &QObject::destroyed, &receiver_, [this, key = &menu](QObject*) { popups_.erase(key); });
    }
    SetupPopupMenu(menu, it->second);
}

const BitmapMenuPlugIn::ItemList* BitmapMenuPlugIn::FindPopup(const QMenu* menu) const
{
    const auto it = popups_.find(menu);
    return it == popups_.end() ? nullptr : &it->second;
}

bool BitmapMenuPlugIn::LookupImage(unsigned commandId, gdi::HBITMAP& strip, int& index) const
{
    return bitmaps_ && bitmaps_->Lookup(commandId, strip, index);
}

void BitmapMenuPlugIn::CreateMenuFont()
{
    const QFont font = QApplication::font();
    gdi::LOGFONT log;
    // A negative height asks for character height rather than cell height: a 12-pixel font gives
    // -12.
    log.lfHeight = -QFontInfo(font).pixelSize();
    log.lfWeight = 400;
    std::snprintf(log.lfFaceName, sizeof log.lfFaceName, "%s", font.family().toUtf8().constData());
    m_fontMenu.DeleteObject();
    m_fontMenu.CreateFontIndirect(log);
}

void BitmapMenuPlugIn::CreateBoldFont()
{
    if (!m_fontMenu.GetSafeHandle()) CreateMenuFont();
    gdi::LOGFONT log;
    if (!gdi::GetObject(static_cast<gdi::HFONT>(m_fontMenu), log)) return;
    log.lfWeight = 700;
    m_fontMenuBold.DeleteObject();
    m_fontMenuBold.CreateFontIndirect(log);
}

void BitmapMenuPlugIn::DrawCheckedImage(gdi::CDC& dc, const gdi::RECT& button, COLORREF back)
{
    // Steps by two and shifts odd rows by one, giving a checkerboard: from left 0, row 0 visits 0,
    // 2, 4 and row 1 visits 1, 3, 5. Only pixels still showing `back` turn white, so other colours
    // already drawn stay.
    for (int y = button.top; y < button.bottom; ++y)
        for (int x = button.left + (y & 1); x < button.right; x += 2)
            if ((dc.GetPixel(x, y) & 0xFFFFFF) == (back & 0xFFFFFF)) dc.SetPixel(x, y, 0xFFFFFF);
}

} // namespace platform::ui
