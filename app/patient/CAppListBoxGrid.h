#pragma once
// A list-box grid of the program's dialogs: set up from the program's
// satellite (its columns from a string of title and width pairs, its context
// menu from a menu resource) with the application palette and locale, each
// row's data word naming the record the row shows. UI thread only.
#include "app/shell/frame/AppContext.h"
#include "app/shell/grids/CListBoxGrid.h"
#include "VelUtilities/COrvScheme.h"

#include <cstdint>

class CAppListBoxGrid : public CListBoxGrid {
public:
    explicit CAppListBoxGrid(S_APP_CONTEXT* context);

    // Makes the grid control `controlId` of `parent`, set up with the
    // context's palette; loads context menu `contextMenuId` of the satellite
    // when not 0, its item `defaultMenuItem` the default when not 0; adds the
    // columns of string `columnStringId` (title TAB width, pair after pair).
    void Initialize(unsigned controlId, QWidget* parent, std::uint32_t columnStringId, unsigned contextMenuId,
                    unsigned defaultMenuItem);
    // Rows kept in `insertMode` (CListBoxRowStore's modes) by the
    // application locale's comparison; the row header and the scroll bar in
    // scheme palette colour `headerColour`.
    void SetListStyle(int insertMode, COrvScheme::E_COLOR headerColour);
    // The data of the first selected row; 0 when none is selected.
    std::uint32_t GetSelectedData() const;
    // The first grid row whose data is `data`; 0 when none is.
    long FindRowByData(std::uint32_t data) const;

protected:
    S_APP_CONTEXT* m_pAppContext;
};
