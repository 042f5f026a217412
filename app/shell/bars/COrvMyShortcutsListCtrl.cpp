/*
 * Adapts the item list to the user's own shortcuts, which can be pasted, removed and dragged into
 * a new order. Each change goes through the navigation under the command guard; the remaining
 * commands fall to the base class.
 */
#include "app/shell/bars/COrvMyShortcutsListCtrl.h"

#include "app/shell/navigation/ExNavigation.h"
#include "app/shell/bars/IShortcutBarNavigation.h"
#include "app/shell/bars/MenuResource.h"

#include <QAction>

void COrvMyShortcutsListCtrl::InitPopup(QMenu& popup, bool itemMenu)
{
    if (!itemMenu) {
        EnableCommand(popup, ID_PASTE_SHORTCUT, HasCopySource());
        return;
    }
    // Sets Remove and Copy the opposite way to the base class, which uses the same shared popup.
    popup.setDefaultAction(FindMenuCommand(popup, ID_OPEN_SHORTCUT));
    EnableCommand(popup, ID_REMOVE_SHORTCUT, true);
    EnableCommand(popup, ID_COPY_SHORTCUT, false);
    EnableCommand(popup, ID_DELETE_CUSTOM_REPORT, false);
}

void COrvMyShortcutsListCtrl::OnMenuCommand(unsigned command, int item)
{
    if (command == ID_PASTE_SHORTCUT) {
        const std::uint32_t pasted = CopySourceCommand();
        if (!pasted || !m_pNavigation) return;
        bool added = false;
        // Taken before the step, because refilling this list forgets the copy source.
        const CopySource copied = CurrentCopySource();
        // Refills this list.
        RunNavigation("COrvMyShortcutsListCtrl::OnPasteShortcut", [&] {
            m_pNavigation->AddShortcut(pasted);
            // Reached only if AddShortcut did not throw.
            added = true;
        });
        // Refused, the copy waits for another paste.
        if (!added) RestoreCopySource(copied);
        // The new shortcut is taken to be the last: of four items, index 3 is selected.
        if (added && GetItemCount() > 0) SelectItem(GetItemCount() - 1);
        return;
    }
    if (command == ID_REMOVE_SHORTCUT) {
        if (item == -1 || !m_pNavigation) return;
        // The position goes along because the id alone cannot tell two entries with the same
        // command apart.
        RunNavigation("COrvMyShortcutsListCtrl::OnRemoveShortcut",
                      [&] { m_pNavigation->RemoveShortcut(GetItemData(item), item); });
        return;
    }
    COrvListCtrl::OnMenuCommand(command, item);
}

void COrvMyShortcutsListCtrl::mouseMoveEvent(QMouseEvent* event)
{
    COrvListCtrl::mouseMoveEvent(event);
    if (!reordered_) return;
    // Cleared before the navigation runs, so one move is reported once even if the step fails.
    reordered_ = false;
    std::vector<std::uint32_t> order;
    // Copies all command ids from top to bottom, so the order passed on does not depend on the
    // list during the call.
    for (int i = 0; i < GetItemCount(); ++i) order.push_back(GetItemData(i));
    if (!m_pNavigation) return;
    RunNavigation("COrvMyShortcutsListCtrl::OnMouseMove", [&] { m_pNavigation->ReorderShortcuts(order); });
}
