/*
 * Sets up one group of the shortcut bar from the program's resources and the colour scheme. The
 * loaded menu stays in menu_, while the base class is handed only its first popup.
 */
#include "app/shell/bars/COrvListBar.h"

#include "app/shell/frame/AppContext.h"
#include "app/shell/bars/COrvListCtrl.h"
#include "app/shell/bars/MenuResource.h"
#include "VelUtilities/COrvScheme.h"

#include <QAction>

COrvListBar::COrvListBar() = default;

COrvListBar::~COrvListBar() = default;

void COrvListBar::Initialize(const S_APP_CONTEXT* context, platform::gdi::HFONT font)
{
    menu_ = LoadPopupMenus(context ? context->hResources : nullptr, kMenuId);
    platform::ui::OwnerDrawMenu* popup = FirstPopup(menu_.get());
    if (popup) {
        EnableCommand(*popup, COrvListCtrl::ID_PASTE_SHORTCUT, false);
        if (!popup->actions().isEmpty()) popup->setDefaultAction(popup->actions().front());
    }
    // The popup belongs to menu_, so it must be set anew whenever the menu is reloaded; it is null
    // when no popup was found.
    SetMenu(popup);
    SetBkColor(COrvScheme::GetRGBColor(COrvScheme::CLR_MENU_TEXT));
    SetTitleFaceColor(COrvScheme::GetRGBColor(COrvScheme::CLR_FRAME_BACK));
    SetBarFont(font);
}
