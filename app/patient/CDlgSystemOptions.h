#pragma once
// The system options (template 1019): the settings of the whole
// installation. The meter cable's serial port (radios 1379-1382 for COM1 to
// COM4), the display unit of blood glucose (1387 mg/dL, 1388 mmol/L), the
// display unit of carbohydrates (radios 1389, 1390, 1391, 1392, 1394, 1395,
// 1396: one per standard unit of the store, up to six, then one for the
// other units, whose chosen unit text 1398 describes and Other Conversions
// (104) chooses or defines), and the folder the automatic import watches
// (edit 1735, Browse 105). Port and units live in the system data store, the
// folder in the machine's AutoImport registry key.
//
// OK (101) stores what changed: a store failure is logged and told
// (MSG_UNEXPECTED_ERROR) and keeps the dialog open, what was stored counting
// as the dialog's starting point from then on; a new folder must exist
// (MSG_DIRECTORY_NOT_FOUND) and be writable to the registry
// (MSG_REGISTRY_ERROR), and turns the frame's Auto Import command on, after
// offering to import its files at once while a patient is open. Cancel
// (102) stores only a carbohydrate unit when the one displayed was deleted
// in the other conversions. A dialog that cannot read its settings ends as
// Cancel without showing (a missing AutoImport key told first). Layout
// built in code at fixed places; texts from "dialogs/1019.txt" and strings
// 61330-61332 and 61399 of the program's satellite. UI thread only.
#include "app/patient/CarbUnitList.h"
#include "app/shell/frame/CDlgAppBase.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/IdlePass.h"

#include <array>
#include <cstdint>
#include <string>

class CDlgSystemOptions : public CDlgAppBase, public platform::ui::IdleHandler {
public:
    enum {
        IDD = 1019,
        IDC_OK = 101,
        IDC_CANCEL = 102,
        IDC_HELP = 103,
        IDC_OTHER_CONVERSIONS = 104,
        IDC_BROWSE = 105,
        IDC_PORT1 = 1379, // to IDC_PORT1 + 3
        IDC_MGDL = 1387,
        IDC_MMOL = 1388,
        IDC_OTHER_UNIT = 1398,
        IDC_FOLDER = 1735,
        // Group labels.
        IDC_PORT_LABEL = 1375,
        IDC_BG_LABEL = 1376,
        IDC_CARB_LABEL = 1377,
        IDC_FOLDER_LABEL = 1378,
    };
    // The carbohydrate radios in order: radio i stands for unit i of the
    // list while that unit is a standard unit; the one after them is the
    // other radio.
    static constexpr std::array<int, 7> kCarbRadios = {1389, 1390, 1391, 1392, 1394, 1395, 1396};
    static constexpr int kMaxStandardRadios = 6;
    // Pixels from the top of the row after the other radio to the top of
    // Other Conversions when both move up under the other radio.
    static constexpr int kOtherButtonDrop = 28;
    // Strings of the program's satellite.
    static constexpr std::uint32_t IDS_FIRST_UNIT = 61330;       // %1 name, %2 abbreviation
    static constexpr std::uint32_t IDS_UNIT_DESCRIPTION = 61331; // %1 name, %2 abbr, %3 grams, %4 first abbr
    static constexpr std::uint32_t IDS_OTHER_UNITS = 61332;
    static constexpr std::uint32_t IDS_FOLDER_TITLE = 61399;
    // Messages of VelUtilities' message table.
    static constexpr std::uint32_t MSG_REGISTRY_ERROR = 0x4F2F0028;
    static constexpr std::uint32_t MSG_UNEXPECTED_ERROR = 0x4F2F0029;
    static constexpr std::uint32_t MSG_RUN_AUTO_IMPORT_NOW = 0x4F2F0041;
    static constexpr std::uint32_t MSG_DIRECTORY_NOT_FOUND = 0x4F2F0048;
    // The automatic import is turned off: the folder field was cleared.
    static constexpr std::uint32_t MSG_AUTO_IMPORT_OFF = 0x4F2F0067;
    // The program settings could not be written: %1 the registry's reason.
    static constexpr std::uint32_t MSG_SETTINGS_UNWRITTEN = 0x4F2F00C0;

    // The navigation passes the main frame as parent.
    CDlgSystemOptions(S_APP_CONTEXT* context, QWidget* parent);
    ~CDlgSystemOptions() override;

    // Reads the settings and runs the dialog: IDOK or IDCANCEL.
    int DoModal();
    // Whether OK or Cancel changed a display unit, or the grams of the
    // displayed carbohydrate unit; read after the dialog closed.
    bool UnitsChanged() const { return m_unitsChanged; }

    // Other Conversions is on only while the other radio is checked.
    void OnIdlePass() override;

    void OnOK();
    void OnCancel();
    void OnOtherConversions();
    void OnBrowseFolder();

protected:
    // Closing the window is Cancel.
    void reject() override;

private:
    enum class Init { kShown, kFailed };
    Init OnInitDialog();
    bool BuildLayout();
    void ReadStores();
    // False when the AutoImport key cannot be opened (told).
    bool ReadFolder();
    void LabelCarbRadios();
    void SelectCarbUnit(VELORVIADATALib::_E_UNIT_OF_MEAS unit);
    // The unit of the other radio when no other or custom unit is displayed.
    VELORVIADATALib::_E_UNIT_OF_MEAS DefaultOtherUnit() const;
    std::string GetUnitDescription(const CarbUnit& unit) const;
    // The unit of the checked carbohydrate radio; UNIT_NONE when none is checked.
    VELORVIADATALib::_E_UNIT_OF_MEAS CheckedCarbUnit() const;
    double FactorOf(VELORVIADATALib::_E_UNIT_OF_MEAS unit) const;
    int CheckedPort() const;
    void SavePort();
    void SaveBGUnit();
    void SaveCarbUnit();
    // True when the dialog may close.
    bool SaveAutoImportPath();
    // Runs the automatic import for the open patient.
    void ImportNow();
    bool IsChecked(int id) const;
    void Check(int id);
    void ShowError(std::uint32_t message, std::uint32_t type);
    std::string String(std::uint32_t id) const;

    platform::com::ComPtr<VELORVIADATALib::IPresentation> m_pPresentation;
    platform::com::ComPtr<VELORVIADATALib::IUnits> m_pUnits;
    platform::com::ComPtr<VELORVIADATALib::ISysConfig> m_pSysConfig;
    CarbUnitList m_units;
    int m_standardRadios = 0; // the standard units that have a radio
    int m_initialPort = 1;
    VELORVIADATALib::_E_UNIT_OF_MEAS m_initialBG = VELORVIADATALib::UNIT_NONE;
    VELORVIADATALib::_E_UNIT_OF_MEAS m_initialCarb = VELORVIADATALib::UNIT_NONE;
    double m_initialFactor = 0;
    VELORVIADATALib::_E_UNIT_OF_MEAS m_otherUnit = VELORVIADATALib::UNIT_NONE;
    std::string m_baseAbbr;
    std::string m_folderText; // as stored
    bool m_unitsChanged = false;
    bool m_built = false;
};
