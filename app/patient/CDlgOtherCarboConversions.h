#pragma once
// The other carbohydrate conversions (template 1020): the units that are not
// standard units (the store's other units, sorted by name, then the custom
// units in the store's order) in a list-box grid (1387) of name,
// abbreviation and conversion ("1 BE = 12 g", string 61334), with the
// chosen unit selected. Add (1386), Edit (1385) and Delete (1384), and the
// grid's context menu (311), make, change and delete custom units through
// the unit store at once, then reload the caller's unit list in place; Edit
// and Delete are off for any unit but a custom one. OK (1381) or a double
// click chooses the selected unit; Cancel (1382) goes back to the unit chosen
// on entry while it still exists, else to the grid's first unit. A store
// call that fails is logged, told (MSG_UNEXPECTED_ERROR) and changes
// nothing. Layout built in code; texts from "dialogs/1020.txt", columns from
// string 61338. UI thread only.
#include "app/patient/CarbUnitList.h"
#include "app/shell/frame/CDlgAppBase.h"
#include "platform/com/ComPtr.h"
#include "platform/db/DbError.h"
#include "platform/ui/IdlePass.h"

#include <cstdint>

class CAppListBoxGrid;

class CDlgOtherCarboConversions : public CDlgAppBase, public platform::ui::IdleHandler {
public:
    enum {
        IDD = 1020,
        IDC_OK = 1381,
        IDC_CANCEL = 1382,
        IDC_HELP = 1383,
        IDC_DELETE = 1384,
        IDC_EDIT = 1385,
        IDC_ADD = 1386,
        IDC_GRID = 1387,
    };
    enum { IDR_CONTEXT_MENU = 311 };
    enum { ID_ADD_CUSTOM_CARB = 32834, ID_EDIT_CUSTOM_CARB = 32835, ID_DELETE_CUSTOM_CARB = 32836 };
    static constexpr std::uint32_t IDS_CONVERSION = 61334; // %1 abbreviation, %2 factor, %3 first unit's abbreviation
    static constexpr std::uint32_t IDS_COLUMNS = 61338;    // title TAB width, pair after pair
    static constexpr std::uint32_t MSG_UNEXPECTED_ERROR = 0x4F2F0029;

    // `units`: the caller's list, reloaded here after each stored change;
    // `chosen`: the unit chosen on entry. The units interface is asked of
    // `presentation`'s object (without one, nothing can be changed).
    CDlgOtherCarboConversions(S_APP_CONTEXT* context, QWidget* parent, VELORVIADATALib::IPresentation* presentation,
                              CarbUnitList& units, VELORVIADATALib::_E_UNIT_OF_MEAS chosen);
    ~CDlgOtherCarboConversions() override;

    // Builds and runs the dialog: IDOK or IDCANCEL; -1 when a control cannot
    // be made (the failure is in the error log).
    int DoModal();
    VELORVIADATALib::_E_UNIT_OF_MEAS GetSelectedUnit() const { return m_chosen; }

    // Edit and Delete (buttons and menu items) follow the selected row.
    void OnIdlePass() override;

    void OnOK();
    void OnCancel();
    void OnAdd();
    void OnEdit();
    void OnDelete();

    // "1 <abbreviation> = <factor> <first unit's abbreviation>".
    std::string GetConversionText(const CarbUnit& unit) const;

protected:
    bool event(QEvent* event) override;
    // Closing the window is Cancel.
    void reject() override;

private:
    bool OnInitDialog();
    bool BuildLayout();
    void FillGrid();
    // The unit of the selected row; UNIT_NONE when none is selected.
    VELORVIADATALib::_E_UNIT_OF_MEAS SelectedUnit() const;
    // Rereads the caller's list from the store.
    void ReloadCarbs();
    // Logs a failing store call and tells the user: a write the database
    // refused since `watch` was made with its cause, else as unexpected.
    void Fail(HRESULT code, const char* context, const platform::db::FailureWatch& watch);

    platform::com::ComPtr<VELORVIADATALib::IPresentation> m_pPresentation;
    platform::com::ComPtr<VELORVIADATALib::IUnits> m_pUnits;
    CarbUnitList& m_units;
    VELORVIADATALib::_E_UNIT_OF_MEAS m_chosen;
    VELORVIADATALib::_E_UNIT_OF_MEAS m_initial;
    int m_standardCount = 0;
    CAppListBoxGrid* m_pGrid = nullptr;
};
