#pragma once
// The physician list (template 1047) the navigation opens: the catalogue's
// physicians sorted by name in the application locale, with Add (1633),
// Edit (1634), Delete (1638), Close (1635) and Help (1637), and the same
// commands in the list's context menu (menu 355: 32843 add, 32844 edit, the
// default, 32845 delete). Edit and Delete, and their menu items, are off
// while the list is empty. A store call that fails is written to the error
// log and the list is read again, so it shows what is stored. Layout built
// in code; texts from "dialogs/1047.txt". UI thread only.
#include "app/shell/frame/CDlgAppBase.h"
#include "VelOrviaData/VelOrviaData.h"
#include "platform/com/ComPtr.h"

#include <cstdint>

class CPhysicianListBoxGrid;

class CDlgPhysicianList : public CDlgAppBase {
public:
    enum {
        IDD = 1047,
        IDC_GRID = 1644,
        IDC_ADD = 1633,
        IDC_EDIT = 1634,
        IDC_DELETE = 1638,
        IDC_CLOSE = 1635,
        IDC_HELP = 1637,
    };
    enum { IDR_CONTEXT_MENU = 355 };
    enum { ID_ADD_PHYSICIAN = 32843, ID_EDIT_PHYSICIAN = 32844, ID_DELETE_PHYSICIAN = 32845 };
    // "Delete Physician": the question before a physician is deleted.
    static constexpr std::uint32_t MSG_CONFIRM_DELETE_PHYSICIAN = 0x4F2F0009;

    CDlgPhysicianList(S_APP_CONTEXT* context, QWidget* parent);
    ~CDlgPhysicianList() override;

    // Builds the list and runs it modally: IDOK when closed with Close,
    // IDCANCEL when the window is closed; -1 when a control cannot be made
    // (the failure is in the error log). A system data store that cannot be
    // created raises its COM error.
    int DoModal();
    bool OnInitDialog();

    void OnClickAdd();
    void OnClickEdit();
    void OnClickDelete();

    CPhysicianListBoxGrid* Grid() const { return m_pGrid; }

protected:
    // The grid's notifications (selection, double click) and the commands
    // of its context menu.
    bool event(QEvent* event) override;
    // Closing the window, and Escape, ends the list with IDCANCEL.
    void reject() override;

private:
    bool BuildLayout();
    // Reads the catalogue into the grid, selecting `selectId` (else row 1);
    // a failure is logged with `context`.
    void FillList(std::uint32_t selectId, const char* context);
    // Edit and Delete follow whether the list has rows.
    void SetButtonStates();
    void OnCommand(unsigned command);

    platform::com::ComPtr<VELORVIADATALib::IPhysicians> m_pPhysicians;
    CPhysicianListBoxGrid* m_pGrid = nullptr;
};
