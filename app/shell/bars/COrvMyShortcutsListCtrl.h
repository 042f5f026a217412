#pragma once
// The item list of My Shortcuts: its items can be dragged to another place,
// which the navigation then stores as the new order; the context menu
// removes the item at its position or pastes the copied item at the end.
// UI thread only.
#include "app/shell/bars/COrvListCtrl.h"

class COrvMyShortcutsListCtrl : public COrvListCtrl {
public:
    // Moves are followed without a button held: the order is stored on the first one after a drop.
    COrvMyShortcutsListCtrl() { setMouseTracking(true); }

    bool IsReordered() const { return reordered_; }

protected:
    void InitPopup(QMenu& popup, bool itemMenu) override;
    void OnMenuCommand(unsigned command, int item) override;
    bool AllowItemDrag() const override { return true; }
    // The order is stored on the next mouse move, once the drag is over.
    void OnItemsReordered() override { reordered_ = true; }
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool reordered_ = false;
};
