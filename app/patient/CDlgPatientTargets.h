#pragma once
// The blood-glucose targets page of a patient's record (template 1039),
// second page of the patient sheet and of the new-patient wizard: the upper
// (1057) and lower (1058) limit of the target range and the hypoglycaemia
// level (1059), each a numeric masked edit with spin buttons, and the display
// unit's abbreviation beside each (1066-1068). The store keeps the levels in
// the standard unit; the page shows and takes them in the display unit with
// its limits, precision and step, through a measurement object of its own in
// the application locale. A level the user left as it was shown is stored
// as it was read, so that showing it rounded changes nothing. Layout built
// in code; texts from "dialogs/1039.txt". UI thread only.
#include "app/shell/frame/AppContext.h"
#include "app/shell/sheets/COrvPropertyPage.h"
#include "VelMetaPatient/ProfileInterfaces.h"
#include "VelOrviaData/VelOrviaData.h"
#include "platform/com/ComPtr.h"

#include <array>
#include <cstdint>
#include <string>

class CDlgPatientTargets : public COrvPropertyPage {
public:
    enum {
        IDD = 1039,
        IDC_HIGH = 1057,
        IDC_LOW = 1058,
        IDC_HYPO = 1059,
        IDC_UNIT_HIGH = 1066,
        IDC_UNIT_LOW = 1067,
        IDC_UNIT_HYPO = 1068,
    };
    static constexpr int kLevels = 3;
    static constexpr int kEditIds[kLevels] = {IDC_HIGH, IDC_LOW, IDC_HYPO};
    static constexpr int kUnitIds[kLevels] = {IDC_UNIT_HIGH, IDC_UNIT_LOW, IDC_UNIT_HYPO};
    static constexpr std::uint32_t MSG_TARGET_INVALID = 0x4F2F0020;
    static constexpr std::uint32_t MSG_VALUE_OUT_OF_RANGE = 0x4F2F0022;
    static constexpr std::uint32_t MSG_TARGET_RANGE_INVALID = 0x4F2F0027;
    static constexpr std::uint32_t MSG_HIGH_BELOW_LOW = 0x4F2F0088;
    static constexpr std::uint32_t MSG_LOW_BELOW_HYPO = 0x4F2F0089;

    // Asks `patient` for IPersonalGoals; a missing interface leaves it empty,
    // another failure raises its COM error.
    CDlgPatientTargets(S_APP_CONTEXT* context, IUnknown* patient);
    ~CDlgPatientTargets() override;

    // Builds the controls and shows the stored levels in the display unit.
    // The page counts as initialised from the start: a failing read or
    // measurement call is logged and leaves the remaining edits empty.
    // False when a control cannot be made (logged).
    bool OnInitDialog() override;
    bool IsInitialized() const { return m_bInitialized; }

    // Stores the three levels in the standard unit; a failing store call is
    // logged and raised as a COM error. Nothing before the page was initialised.
    void ApplyToPatient() override;
    // The page's levels (the stored ones when never initialised) into the
    // other patient object; failures are logged.
    void CopyToPatient(platform::com::ComPtr<IUnknown> patient) override;
    // Reformats the three edits; 0 when the store accepts the levels, else its code.
    int ValidatePage() override;
    // The message for the first level the store refused, focus on its edit.
    void ShowValidationError() override;
    int GetHelpId() override { return IDD; }

    // One step up (or down) of the level in edit `controlId`, held within the
    // display unit's limits.
    void Step(int controlId, bool up);
    // Puts the display text of the edit's value back into it.
    void Reformat(int controlId);

protected:
    // Reformats an edit when it loses the focus.
    bool event(QEvent* event) override;

private:
    // A level as loaded: its stored value and the text it was shown with.
    struct Loaded {
        double standard = 0;
        std::string text;
        bool shown = false;
    };

    bool BuildLayout();
    void LoadControls();
    // The value in the display unit of an edit's text.
    double ValueOf(int controlId) const;
    std::string DisplayText(double value) const;
    // Sets the text even where the edit's mask would not take it.
    void PutText(int controlId, const std::string& text) const;
    // The record of the three edits in the standard unit.
    VELMETAPATIENTLib::_S_TARGET_INFO RecordFromControls() const;
    int LevelOf(int controlId) const;

    S_APP_CONTEXT* m_pAppContext;
    platform::com::ComPtr<VELMETAPATIENTLib::IPersonalGoals> m_pGoals;
    platform::com::ComPtr<VELORVIADATALib::IPresentation> m_pPresentation;
    platform::com::ComPtr<VELORVIADATALib::IUnitConv> m_pUnitConv;
    VELORVIADATALib::_S_MEAS_DISPLAY_PARAM m_display{};
    std::string m_unitAbbreviation;
    std::array<Loaded, kLevels> m_loaded{};
    bool m_bInitialized = false;
    HRESULT m_lastValidation = S_OK;
    VELMETAPATIENTLib::_S_TARGET_INFO_VALIDATION m_validation{};
};
