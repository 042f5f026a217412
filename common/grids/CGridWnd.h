#pragma once
// The base of every grid of the program: the scheme's colours and fonts,
// whole-row selection in three modes with its own colours (palette colour 46
// with the focus, 45 without, text 47), the control library's scroll bar in
// a scroll host beside the grid instead of the grid's own, a context menu
// drawn by the menu plug-in, and notifications to the parent: 0 selection
// changed, 1 row double-clicked, NM_SETFOCUS and NM_KILLFOCUS. The arrow
// keys stay in the grid; Tab and Enter go on to the dialog. Controls hosted
// in the grid (the scroll bar) get their palette, locale and font from the
// grid's UI helper. UI thread only.
#include "platform/grid/GridWnd.h"

#include "VelUtilities/COrvUIHelper.h"

#include "platform/gdi/GdiTypes.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/OwnerDrawMenu.h"
#include "platform/ui/UiTypes.h"

#include <memory>
#include <string>

class COrvMenuPlugIn;
class CWndPelScrollHost;

namespace platform::locale {
class SatelliteBundle;
}

class CGridWnd : public platform::grid::GridWnd, public platform::ui::AmbientSource {
public:
    // Notification codes to the parent (besides NM_SETFOCUS / NM_KILLFOCUS).
    static constexpr unsigned kNotifySelChanged = 0;
    static constexpr unsigned kNotifyDblClick = 1;
    // The scroll host: its control id and width in pixels.
    static constexpr unsigned kScrollHostId = 100;
    static constexpr LONG kVerticalScroll = 1; // the scroll bar control's ScrollType
    static constexpr int kScrollHostWidth = 14;
    // The message a chosen context-menu command reaches the parent with
    // (wParam = the command id), queued.
    static constexpr UINT kCommandMessage = 0x0111;
    enum E_COLOR_ITEM { GRID_LINES = 0, ROW_HEADER = 1, COL_HEADER = 2, SCROLL_BAR_BACK = 3 };

    explicit CGridWnd(QWidget* parent = nullptr);
    ~CGridWnd() override;

    void SetDlgCtrlID(unsigned id) { id_ = id; }
    unsigned GetDlgCtrlID() const { return id_; }

    // ---- the operations derived grids refine, in this order
    // The program's look: read-only list, single-row selection, scheme font 3
    // with ellipsis, scroll host on, scheme colours 2 / 42 / 60 / 2.
    virtual void SetupGrid();
    virtual void ClearSelection(bool redraw);
    // Rows that fit below the header from the top row; with `wholeOnly` a
    // partly visible row does not count.
    virtual long GetRowsPerPage(bool wholeOnly);
    virtual long GetLastTopRow();
    // Moves the top row up until the page is full; the last row shown.
    virtual long FillPage();
    virtual void SelectRowByText(const std::string& text, bool exact) {}
    // Clears the selection, selects the row and scrolls it into view.
    virtual void SelectRow(long row);
    virtual void RedrawSelectedRows();
    // The last column takes the room the others leave beside the grid's own
    // vertical bar, never less than its title needs.
    virtual void StretchLastColumn();
    // Pixels the title of column `col` needs in its font, with a little room
    // either side; 0 for an empty title.
    int HeaderTextWidth(int col);

    // ---- settings
    // A palette-relative colour for the item; the scroll bar's back colour
    // only while the scroll host exists.
    void SetColor(int item, COLORREF color);
    COLORREF GetColor(int item) const;
    // 0 no row selection, 1 one row, 2 several rows.
    void SetSelectionMode(int mode);
    int GetSelectionMode() const { return static_cast<int>(GridWnd::GetSelectionMode()); }
    // The palette the cells paint with, the UI helper's, the scroll bar's and
    // the context menu's; redraws.
    void SetPalette(platform::gdi::HPALETTE palette);
    // Replaces the context menu (null: none) and its plug-in, which draws the
    // menu with `module`'s pictures and the grid's palette.
    void SetContextMenu(std::unique_ptr<platform::ui::OwnerDrawMenu> menu,
                        const platform::locale::SatelliteBundle* module);
    // The first submenu of the context menu; null when none is loaded.
    QMenu* GetContextSubMenu() const;
    void EnableScrollHost(bool on);
    CWndPelScrollHost* GetScrollHost() const { return scrollHost_.get(); }
    void SetStretchLastColumn(bool on) { stretchLastColumn_ = on; }
    bool GetStretchLastColumn() const { return stretchLastColumn_; }

    // The hosted controls' palette, locale (0) and font, from the UI helper;
    // false for every other ambient property.
    bool AmbientProperty(DISPID id, VARIANT* value) override { return uiHelper_.AmbientProperty(id, value); }

protected:
    void GetStyleRowCol(long row, int col, platform::grid::CellStyle& style) override;
    // Row 0 (the column header row) starts no selection.
    bool MaySelectionStart(long row, int col) override;
    // Ctrl+click on a selected row takes it out of the selection.
    bool OnLButtonHitRowCol(long row, int col, Qt::KeyboardModifiers modifiers) override;
    void OnRButtonClickedRowCol(long row, int col, const QPoint& globalPos) override;
    void OnLButtonDblClkRowCol(long row, int col) override;
    void OnSelectionChanged() override;
    void OnGridFocus(bool gained) override;
    void OnScrollChanged() override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    // Opens the submenu at the point and answers the chosen command (0: none).
    virtual unsigned TrackContextMenu(QMenu& menu, const QPoint& globalPos);

private:
    void LayoutGridArea();
    void UpdateScrollBar();
    void OnScrollHostMoved(long position);

    unsigned id_ = 0;
    COrvUIHelper uiHelper_{nullptr, 0, HF_APPLICATION};
    std::unique_ptr<CWndPelScrollHost> scrollHost_;
    long lastScrollPos_ = 0;
    bool stretchLastColumn_ = false;
    bool inScrollUpdate_ = false;
    std::unique_ptr<platform::ui::OwnerDrawMenu> contextMenu_;
    std::unique_ptr<COrvMenuPlugIn> menuPlugIn_;
    COLORREF rowHeader_ = 0, colHeader_ = 0, scrollBack_ = 0;
};
