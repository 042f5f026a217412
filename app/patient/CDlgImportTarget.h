#pragma once
// What the import's two target dialogs share: the file patient's identity,
// a grid of stored patients (last name, first name, middle initial, date of
// birth; columns from string 61343) with the first row selected, and the
// button that imports into the selected patient after the user confirms
// (0x4F2F0001, Yes ends the dialog with 3; No is the question's default, so
// Enter on the list and Enter again never puts one person's readings into
// another's record). The button is enabled only while
// a row is selected. A failure reading the stored patients is logged and
// leaves the list empty. UI thread only.
#include "app/patient/CImportTargetList.h"
#include "app/patient/CStoredPatientList.h"
#include "app/shell/frame/CDlgAppBase.h"
#include "app/shell/views/RecordHolder.h"
#include "VelMetaPatient/PatientInfo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CListBoxGrid;

class CDlgImportTarget : public CDlgAppBase {
public:
    static constexpr std::uint32_t IDS_PATIENT_COLUMNS = 61343;
    static constexpr std::uint32_t MSG_CONFIRM_IMPORT_INTO_PATIENT = 0x4F2F0001;
    // No target chosen.
    static constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);

    ~CDlgImportTarget() override;

    // The file patient's identity; copied.
    void SetImportIdent(const VELMETAPATIENTLib::_S_PATIENT_IDENT& ident);
    // The patients to list; copied. Without any, every stored patient is listed.
    void SetCandidates(const VELMETAPATIENTLib::_S_PATIENT_INFO* candidates, std::int16_t count);
    // Where every stored patient is listed from: an import run's list, which
    // must outlive the dialog. Without one the dialog reads its own.
    void SetStoredPatients(CStoredPatientList* stored) { m_stored = stored; }
    // The selected row's patient; kNone without a selection.
    std::uint32_t GetSelectedPatient() const { return m_selected; }

    // Builds the dialog and runs it modally: its end code.
    int DoModal();

protected:
    // `gridId` the grid's control id, `confirmId` the import button's.
    CDlgImportTarget(S_APP_CONTEXT* context, unsigned templateId, QWidget* parent, int gridId, int confirmId);

    // The dialog's texts and buttons around the grid.
    virtual void BuildLayout(CListBoxGrid* grid) = 0;
    // The error-log context of a failing initialisation.
    virtual const char* InitContext() const = 0;

    // A text control (the control library's) with `text`.
    QWidget* Text(int id, const std::string& text);
    // A push button with the dialog text of `id` doing `click`.
    QWidget* Push(int id, std::function<void()> click);
    void OnClickImportInto();
    // The texts above, the grid below them with the buttons in a column to
    // its right (a gap before the last, help).
    void LayOut(const std::vector<QWidget*>& texts, CListBoxGrid* grid, const std::vector<QWidget*>& buttons);

    const VELMETAPATIENTLib::_S_PATIENT_IDENT& Ident() const { return m_ident.Get(); }
    // The patients listed; null while none could be read.
    const CImportTargetList* Listed() const { return m_listed; }

    bool event(QEvent* event) override;
    // Enter on the list imports into the selected patient, as Import into
    // Selected does.
    bool PreTranslateKey(QWidget* receiver, QKeyEvent* key) override;

private:
    void OnInitDialog();
    // The candidates, else every stored patient.
    void ReadPatients();
    void FillGrid();
    void OnSelectionChanged();

    int m_gridId;
    int m_confirmId;
    CPatientIdentHolder m_ident;
    std::unique_ptr<CImportTargetList> m_candidates; // null without candidates
    CStoredPatientList* m_stored = nullptr;
    std::unique_ptr<CStoredPatientList> m_ownStored; // when no list was given
    const CImportTargetList* m_listed = nullptr;
    std::uint32_t m_selected = kNone;
    std::uint32_t m_selectedIndex = 0; // its place in the list
    CListBoxGrid* m_grid = nullptr;
};
