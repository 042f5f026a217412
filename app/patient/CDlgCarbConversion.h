#pragma once
// The dialog that makes or edits one custom carbohydrate unit (template
// 1021): its name (1133, up to 20 characters), abbreviation (1134, up to 4)
// and conversion factor (1392: whole grams in one of the unit, between the
// presentation's limits for the factor). The factor's spin buttons and the
// up and down keys step it once per spin event; leaving the field puts a
// factor outside the limits (0 included) back inside. OK (1395) checks the
// three entries in that order and keeps the user on the first that fails;
// Cancel (1396), Help (1397). The caller stores the unit it gets back.
// Layout built in code; texts from "dialogs/1021.txt" (an edit's label under
// the edit's id), titles 61335 and 61336, field names 61340-61342 of the
// program's satellite. UI thread only.
#include "app/patient/CarbUnitList.h"
#include "app/shell/frame/CDlgAppBase.h"
#include "platform/com/ComPtr.h"

#include <cstdint>

class CDlgCarbConversion : public CDlgAppBase {
public:
    enum {
        IDD = 1021,
        IDC_NAME = 1133,
        IDC_ABBREVIATION = 1134,
        IDC_FACTOR = 1392,
        IDC_OK = 1395,
        IDC_CANCEL = 1396,
        IDC_HELP = 1397,
    };
    enum E_MODE { kNewUnit = 0, kEditUnit = 1 };
    static constexpr std::uint32_t IDS_NEW_UNIT = 61335;
    static constexpr std::uint32_t IDS_EDIT_UNIT = 61336;
    static constexpr std::uint32_t IDS_NAME = 61340;
    static constexpr std::uint32_t IDS_ABBREVIATION = 61341;
    static constexpr std::uint32_t IDS_FACTOR = 61342;
    // Messages of VelUtilities' message table.
    static constexpr std::uint32_t MSG_FIELD_REQUIRED = 0x4F2F001F;
    static constexpr std::uint32_t MSG_VALUE_OUT_OF_RANGE = 0x4F2F0022;
    static constexpr int kNameChars = 20;
    static constexpr int kAbbreviationChars = 4;

    CDlgCarbConversion(S_APP_CONTEXT* context, QWidget* parent, E_MODE mode,
                       VELORVIADATALib::IPresentation* presentation);
    ~CDlgCarbConversion() override;

    // The unit shown in edit mode (copied).
    void SetCarbInfo(const CarbUnit& unit) { m_unit = unit; }
    // The unit as entered, after OK: a new one has id 0 (the store gives it
    // one) and is a custom unit.
    const CarbUnit& GetCarbInfo() const { return m_unit; }

    // Builds and runs the dialog: IDOK or IDCANCEL; -1 when a control cannot
    // be made (the failure is in the error log).
    int DoModal();
    // Steps the factor by the presentation's increment, up or down, kept
    // within the limits.
    void SpinFactor(bool up);
    // The factor field lost the focus: 0 and factors outside the limits are
    // put back inside.
    void OnFactorLeft();
    void OnOK();

protected:
    // Closing the window is Cancel.
    void reject() override;

private:
    bool OnInitDialog();
    bool BuildLayout();
    void LoadControls();
    bool ValidateName();
    bool ValidateAbbreviation();
    bool ValidateFactor(double& factor);
    // Asks for the field name of string `fieldName` and puts the focus on `controlId`.
    void TellRequired(std::uint32_t fieldName, int controlId);
    std::string Text(int controlId) const;
    void SetFactor(double factor);
    void OnFocusChanged(QWidget* old, QWidget* now);
    bool InFactor(const QWidget* widget) const;
    std::string String(std::uint32_t id) const;

    platform::com::ComPtr<VELORVIADATALib::IPresentation> m_pPresentation;
    E_MODE m_mode;
    CarbUnit m_unit;
    double m_minFactor = 1;
    double m_maxFactor = 99;
    double m_increment = 1;
    QMetaObject::Connection m_focusWatch;
};
