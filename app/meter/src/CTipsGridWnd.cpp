#include "app/meter/CTipsGridWnd.h"

#include "platform/grid/CheckBoxPainter.h"

CTipsGridWnd::CTipsGridWnd(QWidget* parent) : CGridWnd(parent)
{
    SetColumnPainter(1, std::make_shared<platform::grid::CheckBoxPainter>(Kinds()));
}

void CTipsGridWnd::SetLists(std::vector<TipEntry>* standard, std::vector<TipEntry>* custom,
                            std::string standardHeading, std::string customHeading)
{
    standard_ = standard;
    custom_ = custom;
    standardHeading_ = std::move(standardHeading);
    customHeading_ = std::move(customHeading);
}

long CTipsGridWnd::FirstCustomRow() const { return long(standard_ ? standard_->size() : 0) + 4; }

TipEntry* CTipsGridWnd::EntryOfRow(long row) const
{
    if (!standard_ || !custom_) return nullptr;
    const long standard = long(standard_->size());
    if (row >= 2 && row <= standard + 1) return &(*standard_)[std::size_t(row - 2)];
    const long custom = row - FirstCustomRow();
    if (custom >= 0 && custom < long(custom_->size())) return &(*custom_)[std::size_t(custom)];
    return nullptr;
}

long CTipsGridWnd::SelectedRow() const
{
    const auto& rows = GetSelectedRows();
    return rows.empty() ? 0 : rows.front();
}

void CTipsGridWnd::Fill(const std::string& select)
{
    if (!standard_ || !custom_) return;
    LockUpdate(true);
    const long standard = long(standard_->size());
    SetColCount(1);
    SetRowCount(standard + long(custom_->size()) + 3);
    auto& kinds = Kinds();
    kinds.Clear();
    kinds.SetStaticRow(1, standardHeading_);
    kinds.SetBoldRow(1, true);
    kinds.SetStaticRow(standard + 2, "");
    kinds.SetStaticRow(standard + 3, customHeading_);
    kinds.SetBoldRow(standard + 3, true);
    long selectRow = 0;
    for (long row = 2; row <= GetRowCount(); ++row) {
        if (TipEntry* entry = EntryOfRow(row)) {
            kinds.SetCheckBox(row, 1, entry->text, entry->chosen);
            if (!select.empty() && entry->text == select) selectRow = row;
        }
    }
    ReadChosen();
    StretchLastColumn();
    LockUpdate(false);
    Redraw();
    if (selectRow != 0) SelectRow(selectRow);
}

void CTipsGridWnd::ReadChosen()
{
    for (long row = 2; row <= GetRowCount(); ++row)
        if (TipEntry* entry = EntryOfRow(row)) entry->chosen = Kinds().GetValue(row, 1) == "1";
}

void CTipsGridWnd::GetStyleRowCol(long row, int col, platform::grid::CellStyle& style)
{
    CGridWnd::GetStyleRowCol(row, col, style);
    if (row > 0) Kinds().ApplyStyle(row, col, style, GetStandardFont());
}
