#pragma once
// The item list of a shortcut-bar group: each item's data is the command it
// sends. A click (press and release on one item) posts that command to the
// main window; the context menu opens, copies, deletes (custom reports) and
// hides the bar; its popups are drawn by the scheme's menu plug-in. The item
// and group menus and the copy source (the list and item of the last Copy)
// are shared by every list; adding items to or emptying any list forgets the
// copy source. The menu plug-in is shared with the menus it prepares, so
// that a popup never keeps records of a list that is gone. UI thread only.
#include "VelUtilities/COrvMenuPlugIn.h"
#include "platform/com/HResult.h"
#include "platform/ui/ShortcutList.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>

struct S_APP_CONTEXT;
class IShortcutBarNavigation;

class COrvListCtrl : public platform::ui::ShortcutList {
public:
    static constexpr unsigned ID_TOGGLE_NAVIGATION_BAR = 32781;
    static constexpr unsigned ID_PASTE_SHORTCUT = 32810;
    static constexpr unsigned ID_OPEN_SHORTCUT = 32812;
    static constexpr unsigned ID_DELETE_CUSTOM_REPORT = 32813;
    static constexpr unsigned ID_REMOVE_SHORTCUT = 32814;
    static constexpr unsigned ID_COPY_SHORTCUT = 32815;
    static constexpr unsigned kItemMenuId = 276;
    static constexpr unsigned kGroupMenuId = 275;

    COrvListCtrl();
    ~COrvListCtrl() override;

    // Loads the shared menus and makes their plug-in once, takes the scheme's
    // colours and the font (not owned), and whether Delete is offered.
    void Initialize(const S_APP_CONTEXT* context, IShortcutBarNavigation* navigation, platform::gdi::HFONT font,
                    bool deleteAllowed);
    // Appends an item sending `commandId` with picture `image`.
    int AddItem(const QString& text, int image, std::uint32_t commandId);
    void DeleteAllItems() override;

    // Whether a Copy is waiting to be pasted.
    static bool HasCopySource();

    // The items under the last left-button press and release (-1 for none).
    int PressedItem() const { return pressedItem_; }
    int ReleasedItem() const { return releasedItem_; }

protected:
    // Sets the popup's states before it opens; `itemMenu` tells the item menu from the group menu.
    virtual void InitPopup(QMenu& popup, bool itemMenu);
    // Carries out a context-menu command for the item at the last request's point (-1: none).
    virtual void OnMenuCommand(unsigned command, int item);
    // The command id of the copy source's item; 0 when there is none.
    static std::uint32_t CopySourceCommand();
    // The copy source (list and item) as it is now, and putting it back: a
    // refused paste, whose refill of My Shortcuts forgot it, leaves the copy
    // for another paste. One whose list is gone or shorter now stays forgotten.
    struct CopySource {
        QPointer<const COrvListCtrl> list;
        int item = -1;
    };
    static CopySource CurrentCopySource();
    static void RestoreCopySource(const CopySource& source);
    // Runs a navigation step under the command guard (CommandGuard.h): a
    // failure is logged as "... in <handler>" and told, a refused write with its cause.
    void RunNavigation(const char* handler, const std::function<void()>& step);

    bool AllowItemDrag() const override { return false; }
    void OnItemClicked(int item) override;
    void OnContextMenu(const QPoint& globalPos) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    const S_APP_CONTEXT* m_pContext = nullptr;
    IShortcutBarNavigation* m_pNavigation = nullptr;

private:
    struct Shared;
    static void ForgetCopySource();

    std::shared_ptr<Shared> shared_;
    bool deleteAllowed_ = false;
    int pressedItem_ = -1;
    int releasedItem_ = -1;
    QPoint menuPoint_;
};
