#pragma once
// The physician picker (template 1037) with which a patient's record
// assigns a physician: the catalogue's physicians in the catalogue's order,
// leaving out those the patient has already (up to four ids). Select (1511)
// or a double click or Enter on the list sends the parent window the choice, a notification from
// control 1037 whose code is the physician's id, and then ends the picker
// with IDOK; New Physician (1505) and Edit Physician (1506) add or change a
// physician in place, also from the list's context menu (menu 356: 32843,
// 32844); Cancel (1510), Help (1509). Select and Edit are off while nothing
// is listed. A store call that fails is written to the error log and the
// list is read again. Layout built in code; texts from "dialogs/1037.txt".
// UI thread only.
#include "app/shell/frame/CDlgAppBase.h"
#include "VelOrviaData/VelOrviaData.h"
#include "platform/com/ComPtr.h"

#include <cstdint>
#include <vector>

class CPhysicianListBoxGrid;

class CDlgSelectPhysician : public CDlgAppBase {
public:
    enum {
        IDD = 1037,
        IDC_GRID = 1649,
        IDC_SELECT = 1511,
        IDC_NEW = 1505,
        IDC_EDIT = 1506,
        IDC_CANCEL = 1510,
        IDC_HELP = 1509,
    };
    enum { IDR_CONTEXT_MENU = 356 };
    enum { ID_ADD_PHYSICIAN = 32843, ID_EDIT_PHYSICIAN = 32844 };
    // The most physicians a patient has, and so the most the picker leaves out.
    static constexpr std::size_t kMaxExcluded = 4;

    // `catalogue`: the system data store (asked for IPhysicians); `parent`
    // receives the choice.
    CDlgSelectPhysician(S_APP_CONTEXT* context, QWidget* parent, IUnknown* catalogue);
    ~CDlgSelectPhysician() override;

    // Leaves the physician out of the list; ignored when four are left out already.
    void AddExcludedPhysician(std::uint32_t orvyPhysicianID);

    // Builds the picker and runs it modally: IDOK after a choice, IDCANCEL;
    // -1 when it cannot be built (the failure is in the error log).
    int DoModal();
    bool OnInitDialog();

    void OnClickSelect();
    void OnClickNew();
    void OnClickEdit();

    CPhysicianListBoxGrid* Grid() const { return m_pGrid; }

protected:
    bool event(QEvent* event) override;
    // Closing the window is Cancel.
    void reject() override;
    // Enter on the list chooses the selected physician, as Select does.
    bool PreTranslateKey(QWidget* receiver, QKeyEvent* key) override;

private:
    bool BuildLayout();
    void FillList(std::uint32_t selectId, const char* context);
    // Select and Edit follow whether a physician is selected.
    void SetButtonStates();

    platform::com::ComPtr<IUnknown> m_pCatalogue;
    platform::com::ComPtr<VELORVIADATALib::IPhysicians> m_pPhysicians;
    std::vector<std::uint32_t> m_excluded;
    CPhysicianListBoxGrid* m_pGrid = nullptr;
};
