#pragma once
// The insulins page of a patient's record (template 1040), third page of the
// patient sheet and of the new-patient wizard: whether the patient uses
// insulin (check box 1553) and three insulin places, each a catalogue
// insulin (combo boxes 1089, 1090, 1091) with the abbreviation reports and
// meters show for it (edits 1552, 1488, 1489, five characters each). With
// the check box clear all six are off; an abbreviation is off while its
// place holds no insulin. Choosing an insulin brings the abbreviation a
// stored place keeps for it, else the catalogue's. Insulins stored under the
// catalogue's old ids are shown and stored under the new ones. Layout built
// in code; texts from "dialogs/1040.txt". UI thread only.
#include "app/shell/frame/AppContext.h"
#include "app/shell/sheets/COrvPropertyPage.h"
#include "VelMetaPatient/ProfileInterfaces.h"
#include "VelOrviaData/VelOrviaData.h"
#include "platform/com/ComPtr.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CDlgPatientInsulins : public COrvPropertyPage {
public:
    enum {
        IDD = 1040,
        IDC_USES_INSULIN = 1553,
        IDC_INSULIN1 = 1089,
        IDC_INSULIN2 = 1090,
        IDC_INSULIN3 = 1091,
        IDC_ABBR1 = 1552,
        IDC_ABBR2 = 1488,
        IDC_ABBR3 = 1489,
    };
    static constexpr int kPlaces = 3;
    static constexpr int kAbbreviationLength = 5;
    static constexpr int kComboIds[kPlaces] = {IDC_INSULIN1, IDC_INSULIN2, IDC_INSULIN3};
    static constexpr int kAbbreviationIds[kPlaces] = {IDC_ABBR1, IDC_ABBR2, IDC_ABBR3};
    // Strings of the program's satellite naming the three abbreviations.
    static constexpr std::uint32_t kPlaceNames[kPlaces] = {61370, 61371, 61372};
    static constexpr std::uint32_t MSG_FIELD_REQUIRED = 0x4F2F001F;

    // Asks `patient` for IPatientInsulins and `systemData` for IInsulins; a
    // missing interface leaves it empty, another failure raises its COM error.
    CDlgPatientInsulins(S_APP_CONTEXT* context, IUnknown* patient, IUnknown* systemData);
    ~CDlgPatientInsulins() override;

    // Builds the controls and loads the catalogue and the patient's
    // insulins; a missing interface raises E_POINTER, a failing read its COM
    // error. False when a control cannot be made (logged).
    bool OnInitDialog() override;
    bool IsInitialized() const { return m_bInitialized; }

    // Stores the flag and the three places; a failing store call is logged
    // and raised as a COM error. Nothing before the page was initialised.
    void ApplyToPatient() override;
    // The page's values (the stored ones when never initialised) into the
    // other patient object; failures are logged.
    void CopyToPatient(platform::com::ComPtr<IUnknown> patient) override;
    // 0 when the store accepts the three places, else its code.
    int ValidatePage() override;
    // An empty abbreviation: MSG_FIELD_REQUIRED naming the place, focus on its edit.
    void ShowValidationError() override;
    int GetHelpId() override { return IDD; }
    // Applies the enabling rule.
    void OnIdlePass() override;

    // A place's combo box now shows catalogue entry `index`.
    void OnSelChange(int place, long index);

private:
    struct Place {
        VELORVIADATALib::_E_INSULIN id = VELORVIADATALib::INSULIN_NONE;
        std::string abbreviation;
    };
    struct CatalogueEntry {
        VELORVIADATALib::_E_INSULIN id;
        std::string name;
        std::string abbreviation;
    };

    bool BuildLayout();
    void LoadControls();
    // The place's insulin as its combo box shows it.
    VELORVIADATALib::_E_INSULIN SelectedInsulin(int place) const;
    bool UsesInsulin() const;
    // The three records from the controls (strings owned by the holders).
    std::vector<Place> PlacesFromControls() const;
    static HRESULT Put(VELMETAPATIENTLib::IPatientInsulins* target, bool uses, const std::vector<Place>& places);

    S_APP_CONTEXT* m_pAppContext;
    platform::com::ComPtr<VELMETAPATIENTLib::IPatientInsulins> m_pPatientInsulins;
    platform::com::ComPtr<VELORVIADATALib::IInsulins> m_pInsulins;
    std::vector<CatalogueEntry> m_catalogue;
    std::array<Place, kPlaces> m_stored{};
    bool m_bInitialized = false;
    HRESULT m_lastValidation = S_OK;
    int m_failingPlace = 0; // 1 to 3
};
