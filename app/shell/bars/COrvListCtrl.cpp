/*
 * Runs the item lists of the shortcut bar, whose menus, menu plug-in and copy source live in one
 * state shared by all lists. Initialize must run before a context menu can show, since it loads
 * the menus. A right click picks the item or group popup, InitPopup sets its states, and
 * OnMenuCommand gets the chosen command with the item found under the click. Derived lists change
 * the last two steps.
 */
#include "app/shell/bars/COrvListCtrl.h"

#include "app/shell/views/CommandGuard.h"
#include "app/shell/frame/AppContext.h"
#include "app/shell/navigation/ExNavigation.h"
#include "app/shell/bars/IShortcutBarNavigation.h"
#include "app/shell/bars/MenuResource.h"
#include "VelUtilities/COrvScheme.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/ui/CommandMessages.h"
#include "platform/ui/WindowHandles.h"

#include <QAction>
#include <QMouseEvent>

using platform::ui::OwnerDrawMenu;

// Held jointly by all living lists. The copy list is a plain pointer with an index, so it has to
// be cleared before its list goes or its items are replaced.
struct COrvListCtrl::Shared {
    // Declared first: the menus go before the plug-in that holds their records.
    std::unique_ptr<COrvMenuPlugIn> plugIn;
    std::unique_ptr<OwnerDrawMenu> itemMenu;
    std::unique_ptr<OwnerDrawMenu> groupMenu;
    const COrvListCtrl* copyList = nullptr;
    int copyItem = -1;
};

namespace {

// The one shared state while any list lives.
std::weak_ptr<void>& SharedSlot()
{
    // Weak, so the menus go with the last list and a later list starts afresh. The type is void
    // because Shared is private to the class and cannot be named here.
    static std::weak_ptr<void> slot;
    return slot;
}

} // namespace

COrvListCtrl::COrvListCtrl()
{
    auto slot = std::static_pointer_cast<Shared>(SharedSlot().lock());
    if (!slot) {
        slot = std::make_shared<Shared>();
        SharedSlot() = slot;
    }
    shared_ = std::move(slot);
}

COrvListCtrl::~COrvListCtrl()
{
    // A copy taken from another list outlives this one.
    if (shared_->copyList == this) ForgetCopySource();
}

void COrvListCtrl::Initialize(const S_APP_CONTEXT* context, IShortcutBarNavigation* navigation,
                              platform::gdi::HFONT font, bool deleteAllowed)
{
    m_pContext = context;
    m_pNavigation = navigation;
    const auto* resources = context ? context->hResources : nullptr;
    // The first list to load a menu does so for all; if the result is null, the next list to be
    // initialised tries again.
    if (!shared_->itemMenu) shared_->itemMenu = LoadPopupMenus(resources, kItemMenuId);
    if (!shared_->groupMenu) shared_->groupMenu = LoadPopupMenus(resources, kGroupMenuId);
    if (!shared_->plugIn)
        shared_->plugIn = std::make_unique<COrvMenuPlugIn>(resources, context ? context->hPalette : nullptr);
    SetMenuPlugIn(shared_->plugIn.get());
    SetListFont(font);
    SetBkColor(COrvScheme::GetRGBColor(COrvScheme::CLR_LIST_SELECT_BACK));
    SetTextColor(COrvScheme::GetRGBColor(COrvScheme::CLR_LIST_SELECT_TEXT));
    deleteAllowed_ = deleteAllowed;
}

int COrvListCtrl::AddItem(const QString& text, int image, std::uint32_t commandId)
{
    const int index = InsertItem(GetItemCount(), text, image);
    SetItemData(index, commandId);
    // The source is kept as a position, which may no longer mean the same item once a list is
    // being refilled.
    ForgetCopySource();
    return index;
}

void COrvListCtrl::DeleteAllItems()
{
    ShortcutList::DeleteAllItems();
    ForgetCopySource();
}

bool COrvListCtrl::HasCopySource() { return CopySourceCommand() != 0; }

std::uint32_t COrvListCtrl::CopySourceCommand()
{
    const auto shared = std::static_pointer_cast<Shared>(SharedSlot().lock());
    // Zero stands for no source, so an item whose command is 0 counts as none too.
    return shared && shared->copyList ? shared->copyList->GetItemData(shared->copyItem) : 0;
}

COrvListCtrl::CopySource COrvListCtrl::CurrentCopySource()
{
    const auto shared = std::static_pointer_cast<Shared>(SharedSlot().lock());
    // The result holds the list by a guarded pointer, which turns null if the list is destroyed
    // before RestoreCopySource.
    return shared ? CopySource{shared->copyList, shared->copyItem} : CopySource{};
}

void COrvListCtrl::RestoreCopySource(const CopySource& source)
{
    const auto shared = std::static_pointer_cast<Shared>(SharedSlot().lock());
    // The list may have shrunk meanwhile: item 3 is refused when only three items, 0 to 2, are
    // left.
    if (!shared || !source.list || source.item < 0 || source.item >= source.list->GetItemCount()) return;
    shared->copyList = source.list.data();
    shared->copyItem = source.item;
}

void COrvListCtrl::ForgetCopySource()
{
    // Being static, this goes through the slot; with no list alive there is nothing to forget.
    if (const auto shared = std::static_pointer_cast<Shared>(SharedSlot().lock())) {
        shared->copyList = nullptr;
        shared->copyItem = -1;
    }
}

void COrvListCtrl::RunNavigation(const char* handler, const std::function<void()>& step)
{
    CCommandGuard(m_pContext, this, handler).Run(step);
}

void COrvListCtrl::mousePressEvent(QMouseEvent* event)
{
    // Noted before the base class handles the event, so that a click reported during that handling
    // sees the current item.
    if (event->button() == Qt::LeftButton) pressedItem_ = HitTest(event->position().toPoint());
    ShortcutList::mousePressEvent(event);
}

void COrvListCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) releasedItem_ = HitTest(event->position().toPoint());
    ShortcutList::mouseReleaseEvent(event);
}

void COrvListCtrl::OnItemClicked(int)
{
    // The argument is ignored in favour of the recorded items: a press on item 2 released on item
    // 3 sends nothing, nor does a press beside the items.
    if (pressedItem_ == -1 || pressedItem_ != releasedItem_) return;
    platform::ui::PostCommand(platform::ui::WindowHandle(platform::ui::OwnerWindow(this)), GetItemData(pressedItem_));
}

void COrvListCtrl::OnContextMenu(const QPoint& globalPos)
{
    // Kept in the list's own coordinates, because the point is tested again after the menu closes.
    menuPoint_ = mapFromGlobal(globalPos);
    const bool overItem = HitTest(menuPoint_) != -1;
    OwnerDrawMenu* popup = FirstPopup(overItem ? shared_->itemMenu.get() : shared_->groupMenu.get());
    if (!popup) return;
    // Needed at each opening, as the popups are shared and another list may have left them in
    // different states.
    InitPopup(*popup, overItem);
    if (const unsigned command = TrackMenu(*popup, globalPos))
        // The item is found again: the list may have changed while the menu was open.
        OnMenuCommand(command, HitTest(menuPoint_));
}

void COrvListCtrl::InitPopup(QMenu& popup, bool itemMenu)
{
    if (!itemMenu) {
        EnableCommand(popup, ID_PASTE_SHORTCUT, false);
        return;
    }
    popup.setDefaultAction(FindMenuCommand(popup, ID_OPEN_SHORTCUT));
    EnableCommand(popup, ID_REMOVE_SHORTCUT, false);
    EnableCommand(popup, ID_COPY_SHORTCUT, true);
    EnableCommand(popup, ID_DELETE_CUSTOM_REPORT, deleteAllowed_);
}

void COrvListCtrl::OnMenuCommand(unsigned command, int item)
{
    const auto frame = platform::ui::WindowHandle(platform::ui::OwnerWindow(this));
    switch (command) {
    case ID_OPEN_SHORTCUT:
        if (item != -1) platform::ui::PostCommand(frame, GetItemData(item));
        break;
    case ID_COPY_SHORTCUT:
        if (item == -1) break;
        // Only the list and position are stored; the command id is read from the item when it is
        // pasted.
        shared_->copyList = this;
        shared_->copyItem = item;
        break;
    case ID_DELETE_CUSTOM_REPORT:
        if (item == -1 || !m_pNavigation) break;
        // The id is read before the navigation is entered, so a refill of this list during the
        // call cannot change which screen is deleted.
        RunNavigation("COrvListCtrl::OnDeleteCustomReport",
                      [this, item] { m_pNavigation->DeleteCustomScreen(GetItemData(item)); });
        break;
    case ID_TOGGLE_NAVIGATION_BAR: platform::ui::SendCommand(frame, ID_TOGGLE_NAVIGATION_BAR); break;
    default: break;
    }
}
