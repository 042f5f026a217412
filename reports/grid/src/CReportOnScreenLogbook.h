#pragma once
// The logbook's on-screen part: the grid filling the report's window, given
// the model's days whenever the model has a patient, scrolled by the report
// commands, and naming the report's one settings page (the range of days).
#include "reports/grid/src/CLogbookReportGridWnd.h"

#include "VelReport/CReportOnScreen.h"

#include <QPointer>

class CReportCommonLogbook;

class CReportOnScreenLogbook : public CReportOnScreen {
public:
    // The settings page that chooses only the range of days.
    static constexpr CLSID kDateRangeOnlyPage = "{F4D05891-2FE7-11D4-82A1-0000C0445AE9}"_guid;
    static constexpr unsigned kGridId = 1000;

    CReportOnScreenLogbook() = default;
    CReportOnScreenLogbook(const CReportOnScreenLogbook&) = delete;
    CReportOnScreenLogbook& operator=(const CReportOnScreenLogbook&) = delete;
    ~CReportOnScreenLogbook() override;

    // Makes the grid in the report's window, for `model`, and shows its days.
    void Initialize(HWND screen, CReportCommon* model) override;
    void Uninitialize() override;
    bool CommandSupported(VELGRIDREPORTSLib::_E_REPORT_COMMAND command) override;
    void GetSettingsPages(VELGRIDREPORTSLib::tagCAUUID* pages) override;
    void LayoutReport(const platform::gdi::CSize& size) override;
    // Scrolls the grid; 0.
    long SendCommand(VELGRIDREPORTSLib::_E_REPORT_COMMAND command) override;
    // Gives the grid the model's days when the model has a patient.
    void Update(const VELGRIDREPORTSLib::_S_REPORT_HINT* hint) override;
    void SetPalette(HPALETTE palette) override;

    CLogbookReportGridWnd* Grid() const { return grid_.data(); }

private:
    CReportCommonLogbook* model_ = nullptr;
    QPointer<CLogbookReportGridWnd> grid_; // owned by the report's window
};
