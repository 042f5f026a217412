#pragma once
// The diary-data report on screen: the grid of the records, the date-range
// group at its placeholder and the add, edit and delete buttons below the
// grid, with the command states they share with the grid's menu. Runs the
// delete command, reloads on updates and keeps the selection over a unit
// change. The widgets belong to the control's dialog; this part only uses
// them. User-interface thread only.
#include "VelReport/CReportOnScreen.h"

#include "platform/com/DispatchDriver.h"

#include <QRect>

#include <cstdint>
#include <functional>
#include <vector>

class CDailyDiaryGridWnd;
class CDlgReportDateRangeGroup;
class DiaryRecordEditor;
class CRptCmnDiaryData;
class QWidget;
namespace platform::ui {
class ControlSite;
}

class CRptOSDiaryData : public CReportOnScreen {
public:
    // The parts of the dialog the report works with.
    struct Parts {
        QWidget* dialog = nullptr;
        CDailyDiaryGridWnd* grid = nullptr;
        CDlgReportDateRangeGroup* group = nullptr;
        platform::ui::ControlSite* buttons[3] = {}; // add, edit, delete
        QRect placeholder;                         // the group's place and the margins
    };

    // Keeps the model and the dialog's parts, sets the buttons' palette,
    // fills the group and the grid and loads the records. A failed step
    // throws platform::com::ComError; what was set up stays.
    void Initialize(const Parts& parts, CRptCmnDiaryData* model, std::int32_t paletteNumber);
    void Uninitialize() override;
    bool IsInitialized() const { return model_ != nullptr; }

    bool CommandEnabled(VELGRIDREPORTSLib::_E_REPORT_COMMAND command) override;
    bool CommandSupported(VELGRIDREPORTSLib::_E_REPORT_COMMAND command) override;
    void GetSettingsPages(VELGRIDREPORTSLib::tagCAUUID* pages) override;
    // Buttons at the bottom right, the grid between the group and them.
    void LayoutReport(const platform::gdi::CSize& size) override;
    void Update(const VELGRIDREPORTSLib::_S_REPORT_HINT* hint) override;
    void SetPalette(HPALETTE palette) override;

    // The record dialog adding and editing run; without one both stay disabled.
    void SetRecordEditor(DiaryRecordEditor* editor) { editor_ = editor; }
    bool HasRecordEditor() const { return editor_ != nullptr; }
    // Has the container store a change to the patient and tell every view:
    // false when it was not stored (the container has told why and read the
    // patient again as stored). Added and edited records are stored so at
    // the record dialog's OK, which stays open while the store is refused.
    void SetStore(std::function<bool()> store) { store_ = std::move(store); }

    // Add with a record dialog, edit with it and exactly one selected
    // record, delete with one or more. Buttons (window and Enabled) follow.
    virtual void UpdateCommandStates();
    virtual void RefreshDateRangeGroup();
    virtual void OnDateRangeChanged();
    // Asks, then deletes the selected records; whether the patient's data changed.
    virtual bool DeleteRecords();
    // Runs the record dialog and stores its record at its OK, asking when
    // the time is taken; whether the patient's data changed and is still to
    // be told to the container (only without a store set: SetStore).
    virtual bool AddRecord();
    // Runs the record dialog on the first selected record and stores the
    // change at its OK; the answer as AddRecord's.
    virtual bool EditRecord();
    // The screen took the focus: the group's first control has it.
    virtual void FocusDateRangeGroup();
    // The focus leaves the group: forward (Tab) to the grid when rows are
    // selected, else the add button; backward (Shift+Tab) to the delete
    // button, else the edit button when they are enabled, else the add button.
    virtual void FocusFromDateRangeGroup(bool forward);
    // Tab: the dialog's own order moves on (always false).
    virtual bool ProcessTab();
    // Shift+Tab from the grid goes to the group's last control; from the add
    // button to the grid when rows are selected, else to the group. Whether
    // the key was taken.
    virtual bool ProcessShiftTab();

private:
    void SetButtonEnabled(int index, bool enabled);
    // The change made to the patient stored through the store set, or, without
    // one, left to the caller to tell (`untold` set): whether it was stored.
    bool StoreChange(bool& untold);
    bool HasSelection() const;

    CRptCmnDiaryData* model_ = nullptr;
    Parts parts_;
    std::vector<platform::com::DispatchDriver> buttons_;
    std::int32_t paletteNumber_ = 0;
    bool canAdd_ = false, canEdit_ = false, canDelete_ = false;
    VELORVIADATALib::_E_DATE_RANGE lastRange_ = VELORVIADATALib::DATERANGE_ALL;
    long selectRecord_ = 0; // the 0-based record to select at the next reload
    long topRecord_ = 0;
    DiaryRecordEditor* editor_ = nullptr;
    std::function<bool()> store_;
    bool justAdded_ = false; // the next reload selects the added record
    DATE addedTime_ = 0;
    DATE topTime_ = 0; // the date/time of the record in the top row before the add
};
