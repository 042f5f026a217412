#pragma once
// The grid of a meter download's staged records: every blood-glucose, pump
// and parameter record of the patient's staging (IMeterData) as one row, in
// that order, each record set in its own order. Rows are numbered from 1; a
// row's record position is its 1-based place in its own set (the store takes
// position - 1). BG and parameter records whose meter flags hold 0x04 or
// 0x40 have no usable date and time: they are invalid, marked in column 1 and
// listed. The grid is read-only; the review dialog edits and deletes through
// the store and reloads it.
//
// The BG set is bound to the base's diary row; the pump and parameter sets to
// the stores' own pump and parameter rows. Cell texts are formatted from the
// bound row on every paint, by the dialog's formatter. A cell whose text
// fails paints empty; the first such failure of a load is logged. UI thread only.
#include "app/shell/frame/AppContext.h"
#include "common/grids/CDailyDiaryMeasGridWnd.h"

#include "VelMetaPatient/VelMetaPatient.h"
#include "data/patient/parameters/CParameterDataRs.h"
#include "data/patient/pumpdata/CPumpDataRs.h"
#include "platform/com/ComPtr.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFormatOrvData;

class CMeterDataGridWnd : public CDailyDiaryMeasGridWnd {
public:
    enum E_RECORD_TYPE { RST_NONE = -1, RST_DIARY = 1, RST_PUMP = 2, RST_PARAM = 3 };
    enum { IDS_COLUMN_WIDTHS = 61275, IDS_SEPARATORS = 61276, IDS_FIRST_HEADER = 61278, IDS_BG_HEADER = 61281,
           IDS_CARB_HEADER = 61283, IDS_DATE_TIME = 61259, IDB_RECORD_STATUS = 321 };
    static constexpr int kColumns = 8;
    // Meter flags of a record without a usable date and time.
    static constexpr std::uint32_t kInvalidFlags = 0x04 | 0x40;

    // The context gives the strings, the status picture and the error log's module.
    explicit CMeterDataGridWnd(S_APP_CONTEXT* context, QWidget* parent = nullptr);
    ~CMeterDataGridWnd() override;

    // The diary look, then the measurement object for unit conversions (a
    // failure to make it is raised as ComError), 8 columns with the widths
    // and headers of the program's strings, the status column's painter,
    // grid lines in scheme colour 1, several-row selection.
    void SetupGrid() override;
    // Binds the three sets (each a record-set object) and shows their
    // records, selecting `selectRow` (0: the first invalid row, else row 1;
    // beyond the last: the last). A null set raises ComError(E_POINTER). A
    // set that is no record set answers E_NOINTERFACE, one the row cannot be
    // bound to the binding's error; the grid then shows no rows at all.
    HRESULT LoadRecordsets(IUnknown* bg, IUnknown* pump, IUnknown* param, long selectRow, long flags);
    // The staging (referenced); the previous one is released.
    void SetMeterData(IUnknown* meterData) { meterData_ = meterData; }
    IUnknown* GetMeterData() const { return meterData_.Get(); }
    // Not owned; must outlive the grid's painting.
    void SetFormatter(CFormatOrvData* formatter) { formatter_ = formatter; }
    // A value of the parameter in the standard unit, in the parameter's
    // display unit (through the measurement object SetupGrid made); the
    // store's failure is raised as ComError.
    double ConvertFromStandard(VELORVIADATALib::_E_MEAS_PARAM param, double value);

    E_RECORD_TYPE GetRecordType(long row) const;
    // The row's 1-based place in its set; -1 beyond the last row.
    long RowToRecordPosition(long row) const;
    // The row of a record's 1-based place; 0 for an unknown type.
    long RecordPositionToRow(E_RECORD_TYPE type, long position) const;
    long GetInvalidCount() const { return static_cast<long>(invalidRows_.size()); }
    const std::vector<long>& GetInvalidRows() const { return invalidRows_; }
    // The invalid row after the first selected row (wrapping to the first);
    // the first invalid row when nothing is selected; -1 without invalid rows.
    long GetNextInvalidRow() const;

    // Selects the row alone (its first cell current) and scrolls until it is
    // wholly in view, its fitted height and those of the rows above it counted.
    void SelectAndShowRow(long row);

    // The row's record as the store's record layout; ComError(E_INVALIDARG)
    // for a row of another type.
    void ReadBGRecord(long row, VELMETAPATIENTLib::_S_DIARY_DATA* record);
    void ReadPumpRecord(long row, VELMETAPATIENTLib::_S_PUMP_DATA* record);
    void ReadParamRecord(long row, VELMETAPATIENTLib::_S_PARAM_DATA* record);

    // The text of a cell (rows and columns from 1); COM errors are thrown.
    std::string GetCellText(long row, int col) override;
    // The cell's style, as painted (for tests and the printed review).
    platform::grid::CellStyle CellStyleAt(long row, int col)
    {
        platform::grid::CellStyle style;
        GetStyleRowCol(row, col, style);
        return style;
    }

protected:
    void GetStyleRowCol(long row, int col, platform::grid::CellStyle& style) override;

private:
    CFormatOrvData& Formatter() const;
    std::string ProgramString(std::uint32_t id) const;
    std::string DateTimeText(double dateTime);
    std::string ParamEventsText();
    std::string PumpText();
    // Puts the set of the row's type on its record; the type.
    E_RECORD_TYPE MoveTo(long row);
    // Forgets every set: no rows, counts 0, no invalid rows.
    void Unload();

    S_APP_CONTEXT* context_;
    CFormatOrvData* formatter_ = nullptr;
    platform::com::ComPtr<IUnknown> meterData_;
    platform::com::ComPtr<VELORVIADATALib::IUnitConv> unitConv_;
    platform::com::ComPtr<VELORVIADATALib::IUnits> units_;
    std::uint32_t nParam_ = 0, nPump_ = 0, nBG_ = 0;
    std::vector<long> invalidRows_; // ascending, no duplicates
    MetaPatient::CPumpDataRs pumpRecord_;
    platform::db::RecordBinding pumpBinding_;
    std::shared_ptr<platform::db::Recordset> pumpSet_;
    MetaPatient::CParameterDataRs paramRecord_;
    platform::db::RecordBinding paramBinding_;
    std::shared_ptr<platform::db::Recordset> paramSet_;
    bool cellFailureLogged_ = false;
};
