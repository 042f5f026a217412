/*
 * Sets up a list grid from resources and finds its rows by the number stored with each. Initialize
 * must come first, as it gives the grid its parent, palette, optional context menu and columns;
 * SetListStyle then adds locale, colours and size. Rows count from 1, which leaves 0 free to mean
 * no row.
 */
#include "app/patient/CAppListBoxGrid.h"

#include "app/patient/src/DialogControls.h"
#include "app/shell/bars/MenuResource.h"

#include <charconv>
#include <string>
#include <vector>

CAppListBoxGrid::CAppListBoxGrid(S_APP_CONTEXT* context) : m_pAppContext(context) {}

void CAppListBoxGrid::Initialize(unsigned controlId, QWidget* parent, std::uint32_t columnStringId,
                                 unsigned contextMenuId, unsigned defaultMenuItem)
{
    setParent(parent);
    SetDlgCtrlID(controlId);
    setObjectName(QString::number(controlId));
    SetupGrid();
    SetPalette(m_pAppContext->hPalette);
    if (contextMenuId != 0) {
        std::unique_ptr<platform::ui::OwnerDrawMenu> menu = LoadPopupMenus(m_pAppContext->hResources, contextMenuId);
        if (menu && defaultMenuItem != 0) {
            // A default item that is not in the popup is passed over, and the menu is still
            // installed.
            if (platform::ui::OwnerDrawMenu* popup = FirstPopup(menu.get()))
                if (QAction* item = FindMenuCommand(*popup, defaultMenuItem)) popup->setDefaultAction(item);
        }
        SetContextMenu(std::move(menu), m_pAppContext->hResources);
    }
    const std::vector<std::string> pairs =
        CListBoxRowStore::SplitRow(patient_dialogs::ResourceString(m_pAppContext->hResources, columnStringId));
    // The string holds caption and width in turn: "Name", "120", "Date", "80" makes two columns. A
    // caption left over at the end without a width is dropped.
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        int width = 0;
        const std::string& text = pairs[i + 1];
        // Text that is not a number leaves the width at 0.
        std::from_chars(text.data(), text.data() + text.size(), width);
        AddColumn(pairs[i], width, 0);
    }
}

void CAppListBoxGrid::SetListStyle(int insertMode, COrvScheme::E_COLOR headerColour)
{
    SetLocale(m_pAppContext->lcid);
    SetInsertMode(insertMode);
    const COLORREF header = COrvScheme::GetPalRGBColor(headerColour);
    SetColor(ROW_HEADER, header);
    SetColor(SCROLL_BAR_BACK, header);
    setMinimumSize(360, 220);
}

// Answers for the first selected row only. 0 means no selection, so a row whose own data is 0
// cannot be told from none.
std::uint32_t CAppListBoxGrid::GetSelectedData() const
{
    std::vector<unsigned> rows;
    GetSelectedRows(rows);
    return rows.empty() ? 0 : GetRowData(static_cast<long>(rows.front()));
}

// Searches from the top, so the first of several rows with the same data wins; 0 means not found.
long CAppListBoxGrid::FindRowByData(std::uint32_t data) const
{
    for (long row = 1; row <= GetRowCount(); ++row)
        if (GetRowData(row) == data) return row;
    return 0;
}
