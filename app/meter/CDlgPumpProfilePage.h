#pragma once
// The pump profile page of the meter set-up (template 1030): whether the
// patient's insulin pump is used, which of its four basal profiles is
// active, and for the profile of the selected tab its start date and time,
// its insulin and its basal segments in a grid, added, changed and deleted
// through the segment dialog (buttons 1114-1116, context menu 354). A tab
// change is refused while the profile being left is not acceptable. The
// send writes the pump status and, with the pump used, the four profiles
// with the active one.
#include "app/meter/CMeterSetupPage.h"
#include "VelMetaPatient/ProfileInterfaces.h"
#include "VelMeter/MeterInterfaces.h"
#include "platform/ui/ControlHost.h"

#include <array>
#include <cstdint>
#include <vector>

class CPumpPropsGridWnd;

class CDlgPumpProfilePage : public CMeterSetupPage, public platform::ui::ControlHost {
public:
    enum { IDD = 1030 };
    enum {
        IDC_TABS = 1320,
        IDC_ACTIVE = 1040,
        IDC_PUMP_USED = 1111,
        IDC_START_DATE = 1071,
        IDC_START_TIME = 1363,
        IDC_INSULIN = 1041,
        IDC_CAPTION = 1112,
        IDC_GRID = 1646,
        IDC_ADD = 1114,
        IDC_EDIT = 1115,
        IDC_DELETE = 1116,
    };
    enum { IDR_CONTEXT_MENU = 354, ID_ADD_SEGMENT = 32840, ID_EDIT_SEGMENT = 32841, ID_DELETE_SEGMENT = 32842 };
    enum : std::uint32_t {
        IDS_PROFILE_NAMES = 61339,
        IDS_CAPTION = 61345,
        IDS_START_HEADER = 61346,
        IDS_END_HEADER = 61347,
        IDS_RATE_HEADER = 61348,
        IDS_ADD_CAPTION = 61376,
        IDS_EDIT_CAPTION = 61377,
    };
    static constexpr std::uint32_t MSG_VALUE_OUT_OF_RANGE = 0x4F2F0022;
    static constexpr std::uint32_t MSG_DATE_INVALID = 0x4F2F002E;
    static constexpr std::uint32_t MSG_TIME_INVALID = 0x4F2F002F;
    static constexpr std::uint32_t MSG_PUMP_PROFILE_INVALID = 0x4F2F0032;
    static constexpr std::uint32_t MSG_SETUP_UNEXPECTED_ERROR = 0x4F2F0034;
    static constexpr std::uint32_t MSG_DATE_OUT_OF_RANGE = 0x4F2F003D;
    static constexpr std::uint32_t MSG_PUMP_PROFILE_NOTICE = 0x4F2F0045;
    static constexpr const char* kLogTitle = "Meter Setup Error - Pump Profile";

    explicit CDlgPumpProfilePage(S_APP_CONTEXT* context);
    ~CDlgPumpProfilePage() override;

    // Reads the pump data and tells when the pump's insulins do not match the meter's.
    void LoadFromPatient(IUnknown* patient) override;
    bool SaveToPatient() override;
    void StoreInto(IUnknown* patient) override;
    HRESULT Validate() override;
    // The controls' states follow the pump switch, the insulin and the rows.
    void OnIdle() override;
    // Writes the status and, with the pump used, the profiles (worker thread).
    void SendToMeter(VELMETERLib::ISetup* setup);

    void OnAdd();
    void OnEdit();
    void OnDelete();

    // A tab change: refused (false) while the profile being left is not acceptable.
    bool OnControlRequestEdit(int controlId, DISPID id) override;
    void OnControlChanged(int, DISPID) override {}
    void TabChanged(int from, int to);

    CPumpPropsGridWnd* Grid() const { return m_pGrid; }
    int CurrentProfile() const { return m_current; }
    std::int16_t ActiveProfile() const { return m_active; }
    bool PumpUsed() const { return m_enabled; }
    const std::vector<VELMETAPATIENTLib::_S_BASAL_PROFILE>& Profiles() const { return m_profiles; }

protected:
    bool BuildControls() override;
    void LoadControls() override;
    bool event(QEvent* event) override;

private:
    // The controls into the pump switch, the active number and the shown profile.
    void ReadControls();
    // The shown profile's date, time and insulin into the controls, and its segments into the grid.
    void ShowProfile(int index);
    void SelectTab(int index);
    // Checks the date and time edits of a profile with an insulin; false after telling.
    bool CheckDateTime();
    // With the pump used, the active profile must have an insulin; false after telling.
    bool CheckActiveInsulin();
    void DateOutOfRange();
    HRESULT Report(const std::vector<VELMETAPATIENTLib::_S_BASAL_PROFILE_VALIDATION>& validation);
    void Store(VELMETAPATIENTLib::IPump* pump, bool statusFirst);
    std::int32_t SelectedInsulin() const;
    void ShowSegmentDialog(bool edit);

    platform::com::ComPtr<VELMETAPATIENTLib::IPump> m_pPump;
    std::vector<VELMETAPATIENTLib::_S_BASAL_PROFILE> m_profiles;
    int m_current = 0;
    std::int16_t m_active = 1;
    bool m_enabled = false;
    CPumpPropsGridWnd* m_pGrid = nullptr;
    bool m_changingTab = false;
};
