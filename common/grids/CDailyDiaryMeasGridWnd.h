#pragma once
// A grid over a record set of diary measurements: grid row n is record n
// (1-based), bound column by column to a diary row buffer that the set fills
// for the record shown. The derived grid supplies each cell's text from that
// buffer; even rows are shaded (palette colour 43) under the selection
// colours. Several rows may be selected; the last column takes the rest of
// the width. UI thread only.
#include "common/grids/CGridWnd.h"

#include "data/patient/diary/CDiaryDataRs.h"
#include "platform/com/Unknown.h"
#include "platform/db/RecordBinding.h"

#include <string>
#include <vector>

class CDailyDiaryMeasGridWnd : public CGridWnd {
public:
    explicit CDailyDiaryMeasGridWnd(QWidget* parent = nullptr);
    ~CDailyDiaryMeasGridWnd() override;

    // The base look, then several-row selection, the diary colours and
    // scheme font 4, the last column stretched.
    void SetupGrid() override;

    // Shows the record set (a record-set component) with the 0-based record
    // `selectRecord` selected and, where it can be, `topRecord` at the top.
    // A null set raises ComError(E_POINTER); an object that is no record set
    // answers E_NOINTERFACE, a set the diary row cannot be bound to the
    // binding's error, and the grid then shows no rows.
    HRESULT SetRecordset(IUnknown* recordset, long selectRecord, long topRecord);
    // The 0-based record numbers of the selected rows, in selection order.
    void GetSelectedRecords(std::vector<long>& records) const;
    // Selects the 0-based record, scrolling it into view; nothing beyond the last.
    void SelectRecord(long record);

protected:
    // With `on`, the rows on the page are fitted to their texts whenever the
    // page changes or a set is shown, so a text of several lines shows
    // whole; off (the default), every row keeps one line's height.
    void SetFitShownRows(bool on) { fitShownRows_ = on; }
    // Fits the rows from the top row to the end of the page.
    void FitShownRows();
    void OnScrollChanged() override;

    // The text of a cell of rows and columns from 1, the set standing on the
    // row's record (its fields in Record()).
    virtual std::string GetCellText(long row, int col) = 0;
    const MetaPatient::CDiaryDataRs& Record() const { return record_; }
    void GetStyleRowCol(long row, int col, platform::grid::CellStyle& style) override;

private:
    MetaPatient::CDiaryDataRs record_;
    platform::db::RecordBinding binding_;
    bool fitShownRows_ = false;
    bool fittingShownRows_ = false;
};
