#include "platform/grid/CoveredCells.h"

#include <algorithm>

namespace platform::grid {

void CoveredCells::Cover(long row, int firstCol, int lastCol)
{
    if (lastCol <= firstCol) return;
    coverings_.erase(std::remove_if(coverings_.begin(), coverings_.end(),
                                    [&](const CellCovering& c) {
                                        return c.row == row && c.firstCol <= lastCol && firstCol <= c.lastCol;
                                    }),
                     coverings_.end());
    coverings_.push_back({row, firstCol, lastCol});
}

const CellCovering* CoveredCells::Find(long row, int col) const
{
    for (const CellCovering& c : coverings_)
        if (c.row == row && c.firstCol <= col && col <= c.lastCol) return &c;
    return nullptr;
}

} // namespace platform::grid
