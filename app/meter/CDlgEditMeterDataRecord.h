#pragma once
// The dialog (template 1017) in which the user corrects the date and time of
// one staged meter record: every value of the record read-only in a
// two-column information grid (1300), the date (1360) and time (1362) edits,
// OK (1364), Cancel (1365), Help (1366). OK checks the date, then the time
// (validation messages 0x4F2F002E and 0x4F2F002F) and ends with IDOK; the
// new date and time is then GetDateTime(). Nothing is written to the store
// here. Layout built in code; texts from "dialogs/1017.txt". UI thread only.
#include "app/shell/frame/CDlgAppBase.h"

#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/sys/COleDateTime.h"

#include <string>

class CFormatOrvData;
class CGridWnd;

class CDlgEditMeterDataRecord : public CDlgAppBase {
public:
    enum { IDD = 1017, IDC_INFO_GRID = 1300, IDC_DATE_LABEL = 1359, IDC_DATE = 1360, IDC_TIME_LABEL = 1361,
           IDC_TIME = 1362, IDC_OK = 1364, IDC_CANCEL = 1365, IDC_HELP = 1366 };
    enum { IDS_SEPARATORS = 61276, IDS_LABEL_HEADER = 61316, IDS_VALUE_HEADER = 61317, IDS_COLUMN_WIDTHS = 61318,
           IDS_BG = 61385, IDS_BG_CARBS = 61386, IDS_VALUE_UNIT = 61387, IDS_TIME_BLOCK = 61280,
           IDS_INSULIN = 61282, IDS_CARBS = 61283, IDS_EXERCISE = 61284, IDS_EVENTS = 61285 };
    static constexpr std::uint32_t MSG_INVALID_DATE = 0x4F2F002E;
    static constexpr std::uint32_t MSG_INVALID_TIME = 0x4F2F002F;
    static constexpr int kInfoRows = 6;

    CDlgEditMeterDataRecord(S_APP_CONTEXT* context, QWidget* parent);
    ~CDlgEditMeterDataRecord() override;

    // Must be called before DoModal; not owned.
    void SetFormatter(CFormatOrvData* formatter) { formatter_ = formatter; }
    void SetBGRecord(const VELMETAPATIENTLib::_S_DIARY_DATA& record);
    void SetPumpRecord(const VELMETAPATIENTLib::_S_PUMP_DATA& record);
    void SetParamRecord(const VELMETAPATIENTLib::_S_PARAM_DATA& record);

    // IDOK or IDCANCEL; IDCANCEL also when the dialog cannot be built.
    int DoModal();
    bool OnInitDialog();
    // The OK button: validation, then the result and IDOK.
    void OnOK();
    // The confirmed date and time; zero (and its status) until OK succeeded.
    const COleDateTime& GetDateTime() const { return result_; }
    // The information grid's value of row 1..6 (for tests and grabs).
    std::string InfoText(long row) const;

private:
    std::string ProgramString(std::uint32_t id) const;
    void FillInfo();
    void SetEdits();
    // The edit's validity as the OK button checks it.
    bool EditValid(int id) const;

    int recordType_ = 0; // 1 BG, 2 pump, 3 parameter
    VELMETAPATIENTLib::_S_PUMP_DATA pump_{};
    VELMETAPATIENTLib::_S_PARAM_DATA param_{};
    VELMETAPATIENTLib::_S_DIARY_DATA bg_{};
    CFormatOrvData* formatter_ = nullptr;
    COleDateTime result_;
    CGridWnd* grid_ = nullptr;
    std::string labels_[kInfoRows];
    std::string values_[kInfoRows];
};
