#pragma once
// The time blocks and workdays page of a patient's record (template 1041),
// fourth page of the patient sheet and of the new-patient wizard: the start
// of each of the eight time blocks of the patient's day (masked edits with
// spin buttons) with its end beside it, one minute before the next block
// starts (the night block is followed by the before-breakfast block), and a
// pair of buttons per day of the week, workday or not. Times are shown in
// the user's time picture without seconds and read as the user types them.
// A start that reads as no time is refused, naming its row, at validation
// and by a spin click. Nothing reaches the
// patient before ApplyToPatient. Layout built in code; texts from
// "dialogs/1041.txt". UI thread only.
#include "app/shell/frame/AppContext.h"
#include "app/shell/sheets/COrvPropertyPage.h"
#include "VelMetaPatient/ProfileInterfaces.h"
#include "platform/com/ComPtr.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CDlgPatientTimeBlocks : public COrvPropertyPage {
public:
    enum { IDD = 1041, IDC_NIGHT_START = 1055 };
    static constexpr int kBlocks = 8;
    // Start and end controls of the blocks, in block order (before breakfast .. night).
    static constexpr int kStartIds[kBlocks] = {1056, 1057, 1058, 1059, 1060, 1061, 1062, 1055};
    static constexpr int kEndIds[kBlocks] = {1553, 1568, 1570, 1572, 1574, 1576, 1578, 1566};
    static constexpr int kDays = 7;
    // The two buttons of each day, Monday to Sunday.
    static constexpr int kWorkdayIds[kDays] = {1588, 1589, 1590, 1591, 1592, 1593, 1594};
    static constexpr int kDayOffIds[kDays] = {1595, 1596, 1597, 1598, 1599, 1600, 1601};
    // Group labels of "dialogs/1041.txt".
    static constexpr int IDC_BLOCKS_LABEL = 1210, IDC_DAYS_LABEL = 1211;
    static constexpr std::uint32_t MSG_TIME_INVALID = 0x4F2F002F;
    static constexpr int kStepMinutes = 30;

    // Asks `patient` for ITimeBlocks and IWorkdays; a missing interface
    // leaves it empty, another failure raises its COM error.
    CDlgPatientTimeBlocks(S_APP_CONTEXT* context, IUnknown* patient);
    ~CDlgPatientTimeBlocks() override;

    // Builds the controls and shows the stored starts and workdays. The page
    // counts as initialised even when a read fails (logged; the controls stay
    // as far as they were filled). False when a control cannot be made (logged).
    bool OnInitDialog() override;
    bool IsInitialized() const { return m_bInitialized; }

    // Stores the eight starts, then the workdays; a failing store call is
    // logged and raised as a COM error (the workdays are not written after a
    // refused block). Nothing before the page was initialised.
    void ApplyToPatient() override;
    // The page's blocks and workdays (the stored ones when never initialised)
    // into the other patient object; failures are logged.
    void CopyToPatient(platform::com::ComPtr<IUnknown> patient) override;
    // A start that reads as no time, or starts the store refuses, are told
    // here (MSG_TIME_INVALID, focus on that start or on the night start) and
    // give the store's invalid-data code; 0 when the store accepts them.
    int ValidatePage() override;
    int GetHelpId() override { return IDD; }

    // Block `block` (0 before breakfast .. 7 night) moved 30 minutes later
    // (or earlier); a start it reaches moves on with it, round the day. A
    // start that reads as no time is refused as at validation and kept.
    void Step(int block, bool up);

private:
    bool BuildLayout();
    void LoadControls();
    std::string TimeText(double time) const;
    // The block's name as its row shows it ("Before Breakfast").
    static std::string BlockName(int block);
    // Tells that the start of `block` reads as no time, naming its row, and
    // puts the focus on it.
    void RefuseStart(int block);
    // The start of a block as its edit reads; nothing when it is no time.
    std::optional<double> StartOf(int block) const;
    // The end shown for block `block`: one minute before the next block's start.
    void ShowEndBefore(int nextBlock);
    std::vector<VELMETAPATIENTLib::_S_TIME_BLOCK> BlocksFromControls() const;
    VELMETAPATIENTLib::_S_WORKDAYS WorkdaysFromControls() const;
    void StepFrom(int block, bool up, int depth);

    S_APP_CONTEXT* m_pAppContext;
    platform::com::ComPtr<VELMETAPATIENTLib::ITimeBlocks> m_pTimeBlocks;
    platform::com::ComPtr<VELMETAPATIENTLib::IWorkdays> m_pWorkdays;
    bool m_bInitialized = false;
};
