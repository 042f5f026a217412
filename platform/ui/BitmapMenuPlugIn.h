#pragma once
// The menu toolkit's bitmap menu plug-in, what a system's own menu drawing
// builds on: the popup table (each popup's item records, kept for the
// popup's life), the bitmap manager with the command images, the normal and
// bold menu fonts, the drawing of a checked item's image and the notice that
// items were measured. A derived plug-in sets popups up and measures and
// draws their items. UI thread only.
#include "platform/ui/MenuBitmaps.h"
#include "platform/ui/OwnerDrawMenu.h"

#include <QObject>

#include <map>
#include <memory>
#include <vector>

namespace platform::ui {

// The base of a plug-in's per-item record.
struct BitmapMenuItem {
    virtual ~BitmapMenuItem() = default;
};

class BitmapMenuPlugIn : public OwnerDrawPlugIn {
public:
    using ItemList = std::vector<std::unique_ptr<BitmapMenuItem>>;

    BitmapMenuPlugIn();
    ~BitmapMenuPlugIn() override;

    // Draws the menu's popups (and those added through it later) through this plug-in.
    void Attach(OwnerDrawMenu& menu) { menu.SetPlugIn(this); }

    // Looks the popup up in the table (entering an empty list the first
    // time), then lets SetupPopupMenu go over it.
    void InitMenuPopup(QMenu& menu) override;
    // The popup's list; null for a popup never opened.
    const ItemList* FindPopup(const QMenu* menu) const;

    // Takes over the bitmap manager.
    void SetBitmaps(std::unique_ptr<MenuBitmaps> bitmaps) { bitmaps_ = std::move(bitmaps); }
    MenuBitmaps* Bitmaps() const { return bitmaps_.get(); }
    // The strip and index of a command's image; false when it has none.
    bool LookupImage(unsigned commandId, gdi::HBITMAP& strip, int& index) const;
    int ImageWidth() const { return bitmaps_ ? bitmaps_->ImageWidth() : 0; }
    int ImageHeight() const { return bitmaps_ ? bitmaps_->ImageHeight() : 0; }

    // How often items were measured.
    int MeasureNotices() const { return measureNotices_; }

protected:
    virtual void SetupPopupMenu(QMenu& menu, ItemList& items) = 0;
    // The normal menu font (the toolkit's default: the application font).
    virtual void CreateMenuFont();
    // The bold font: the normal one at weight 700.
    virtual void CreateBoldFont();
    // Lightens the background inside a checked item's button, every other
    // pixel of `back` becoming white, so the image stands out as pressed.
    virtual void DrawCheckedImage(gdi::CDC& dc, const gdi::RECT& button, COLORREF back);
    // Tells the toolkit that items were measured.
    void NotifyMeasured() { ++measureNotices_; }

    gdi::CFont m_fontMenu;
    gdi::CFont m_fontMenuBold;

private:
    std::map<const QMenu*, ItemList> popups_;
    std::unique_ptr<MenuBitmaps> bitmaps_;
    // Receives the popups' destroyed notices for as long as the plug-in lives.
    QObject receiver_;
    int measureNotices_ = 0;
};

} // namespace platform::ui
