#pragma once
// The tips page's grid: one column listing the standard tips under a bold
// heading, an empty row, and the custom tips under a second bold heading;
// every tip a check-box cell labelled with its text whose value ("1" or "0")
// says whether the patient chose it. Headings and the empty row are static
// and never toggle. The grid shows the page's two tip lists, which it does
// not own. UI thread only.
#include "common/grids/CGridWnd.h"

#include <cstdint>
#include <string>
#include <vector>

// A catalogue tip as the tips page holds it.
struct TipEntry {
    std::int32_t id = 0;
    std::string text;
    bool chosen = false;
};

class CTipsGridWnd : public CGridWnd {
public:
    explicit CTipsGridWnd(QWidget* parent = nullptr);

    // The lists shown (not owned) and the headings' texts.
    void SetLists(std::vector<TipEntry>* standard, std::vector<TipEntry>* custom, std::string standardHeading,
                  std::string customHeading);
    // Lays the rows out again from the lists and selects the tip row whose
    // text equals `select`, if any.
    void Fill(const std::string& select = {});
    // Copies the check boxes' values into the entries' chosen flags.
    void ReadChosen();

    // The first row of the custom tips (after the standard ones, the empty
    // row and the custom heading).
    long FirstCustomRow() const;
    // The entry a row shows; null for headings and the empty row.
    TipEntry* EntryOfRow(long row) const;
    // The row of the custom entry at `index`.
    long CustomRow(std::size_t index) const { return FirstCustomRow() + long(index); }
    // The first selected row, or 0.
    long SelectedRow() const;

protected:
    void GetStyleRowCol(long row, int col, platform::grid::CellStyle& style) override;

private:
    std::vector<TipEntry>* standard_ = nullptr;
    std::vector<TipEntry>* custom_ = nullptr;
    std::string standardHeading_, customHeading_;
};
