/*
 * Lets the user pick the patient an import goes into and asks for confirmation before closing with
 * that choice. DoModal builds the grid once, reads the patients from the given candidates or else
 * from the stored patients, and fills the grid. Each change of selection updates m_selected and
 * m_selectedIndex and turns the confirm button on or off. The button layout is left to
 * BuildLayout, for which Text, Push and LayOut are the building blocks.
 */
#include "app/patient/CDlgImportTarget.h"

#include "app/patient/src/DialogControls.h"
#include "app/patient/src/EnterOnList.h"
#include "app/shell/grids/CListBoxGrid.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/PelControls.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/Notifications.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <charconv>

using namespace VELMETAPATIENTLib;
using platform::com::BstrToUtf8;

namespace {

// Makes a new string, so that the ident kept by the dialog does not share memory with the
// caller's.
BSTR CopyText(BSTR text) { return platform::com::AllocBstr(BstrToUtf8(text)); }

} // namespace

CDlgImportTarget::CDlgImportTarget(S_APP_CONTEXT* context, unsigned templateId, QWidget* parent, int gridId,
                                   int confirmId)
    : CDlgAppBase(context, templateId, parent), m_gridId(gridId), m_confirmId(confirmId)
{}

CDlgImportTarget::~CDlgImportTarget() = default;

void CDlgImportTarget::SetImportIdent(const _S_PATIENT_IDENT& ident)
{
    // The strings of an earlier call are released first, because the assignments below overwrite
    // their pointers.
    FreePatientIdent(m_ident.Get());
    m_ident->pszFirstName = CopyText(ident.pszFirstName);
    m_ident->pszLastName = CopyText(ident.pszLastName);
    m_ident->pszMiddleInitial = CopyText(ident.pszMiddleInitial);
    m_ident->dtDateOfBirth = ident.dtDateOfBirth;
}

void CDlgImportTarget::SetCandidates(const _S_PATIENT_INFO* candidates, std::int16_t count)
{
    // With no candidates given, m_candidates stays empty, and ReadPatients takes that as the sign
    // to list the stored patients. Call this before DoModal: m_listed is pointed at the new list
    // only when ReadPatients runs.
    m_candidates.reset();
    if (!candidates || count <= 0) return;
    m_candidates = std::make_unique<CImportTargetList>(m_pAppContext->lcid);
    m_candidates->Assign(candidates, static_cast<std::size_t>(count));
}

int CDlgImportTarget::DoModal()
{
    OnInitDialog();
    return platform::ui::RunModal(*this);
}

void CDlgImportTarget::OnInitDialog()
{
    // The grid and the layout are made on the first call; the patients are read again on each one.
    if (!m_grid) {
        setWindowTitle(QString::fromStdString(DialogText(GetTemplateId())));
        auto* grid = new CListBoxGrid(this);
        grid->SetDlgCtrlID(static_cast<unsigned>(m_gridId));
        grid->setObjectName(QString::number(m_gridId));
        grid->SetupGrid();
        grid->SetPalette(m_pAppContext->hPalette);
        grid->SetColor(CGridWnd::ROW_HEADER, COrvScheme::GetPalRGBColor(COrvScheme::CLR_DLG_GRID_HEADER));
        grid->SetColor(CGridWnd::SCROLL_BAR_BACK, COrvScheme::GetPalRGBColor(COrvScheme::CLR_DLG_GRID_HEADER));
        grid->SetLocale(m_pAppContext->lcid);
        grid->SetInsertMode(CListBoxRowStore::Ascending);
        const std::vector<std::string> pairs = CListBoxRowStore::SplitRow(
            patient_dialogs::ResourceString(m_pAppContext->hResources, IDS_PATIENT_COLUMNS));
        // The resource holds headings and widths in turn: "Name", "120", "Born", "80" would give
        // two columns. A heading without a width at the end is passed over, and a width that is
        // not a number leaves the column at 0.
        for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
            int width = 0;
            std::from_chars(pairs[i + 1].data(), pairs[i + 1].data() + pairs[i + 1].size(), width);
            grid->AddColumn(pairs[i], width, 0);
        }
        grid->setMinimumSize(440, 200);
        m_grid = grid;
        BuildLayout(grid);
    }
    try {
        ReadPatients();
    } catch (const platform::com::ComError& error) {
        // The list stays empty; the other buttons still work.
        LogError(error.Code(), InitContext(), m_pAppContext->hErrorModule);
        m_listed = nullptr;
    }
    FillGrid();
}

// Points m_listed at the list to show without copying it. It is cleared first, so it stays null if
// reading the stored patients throws, and the methods that use it test for that.
void CDlgImportTarget::ReadPatients()
{
    m_listed = nullptr;
    if (m_candidates) {
        m_listed = m_candidates.get();
        return;
    }
    // m_stored may already be set. If it is not, the dialog makes its own list, and m_ownStored
    // keeps that alive as long as m_stored points to it.
    if (!m_stored) {
        m_ownStored = std::make_unique<CStoredPatientList>(m_pAppContext->lcid);
        m_stored = m_ownStored.get();
    }
    m_listed = &m_stored->Current();
}

void CDlgImportTarget::FillGrid()
{
    if (m_listed)
        m_grid->SetRows(m_listed->Rows());
    else
        m_grid->DeleteAllRows();
    // Rows are numbered from 1. The selection is then read back directly, so an empty list also
    // resets m_selected and turns the confirm button off.
    if (m_grid->GetRowCount() > 0) m_grid->SelectRow(1);
    OnSelectionChanged();
}

void CDlgImportTarget::OnSelectionChanged()
{
    std::vector<unsigned> rows;
    m_grid->GetSelectedRows(rows);
    // Cleared before the lookup, so a selection that leads to no patient leaves kNone.
    // m_selectedIndex has a meaning only while m_selected is not kNone.
    m_selected = kNone;
    if (!rows.empty()) {
        // The data of the row, not its number, is the index into m_listed, so the order of the
        // rows on screen does not matter.
        const std::uint32_t index = m_grid->GetRowData(static_cast<long>(rows.front()));
        if (m_listed && index < m_listed->size()) {
            m_selected = m_listed->Patient(index).orvyPatientID;
            m_selectedIndex = index;
        }
    }
    if (platform::ui::ControlSite* confirm = patient_dialogs::Site(this, m_confirmId))
        patient_dialogs::EnableControl(*confirm, m_selected != kNone);
}

// Returns null when the control cannot be hosted; LayOut passes over such entries.
QWidget* CDlgImportTarget::Text(int id, const std::string& text)
{
    platform::ui::ControlSite* site = patient_dialogs::HostControl(this, id, PelControlsLib::CLSID_PelText,
                                                                   InitContext(), m_pAppContext->hErrorModule);
    if (site) site->Driver().Put(PelControlsLib::PelStockDisp::Caption, platform::com::Variant(text));
    return site;
}

QWidget* CDlgImportTarget::Push(int id, std::function<void()> click)
{
    return patient_dialogs::HostPush(this, id, DialogText(static_cast<unsigned>(id)), std::move(click),
                                     InitContext(), m_pAppContext->hErrorModule);
}

void CDlgImportTarget::OnClickImportInto()
{
    // Enter on the list comes here without going through the confirm button, so the selection is
    // tested again.
    if (m_selected == kNone || !m_listed) return;
    const _S_PATIENT_INFO* chosen = &m_listed->Patient(m_selectedIndex);
    // No is the default: the question guards against one person's readings
    // going into another's record with Enter pressed twice.
    constexpr std::uint32_t type = CDlgOrvMessage::DLG_YES | CDlgOrvMessage::DLG_NO | CDlgOrvMessage::DLG_DEFAULT_NO;
    const int answer =
        CDlgOrvMessage(this).DoModal(MSG_CONFIRM_IMPORT_INTO_PATIENT, type,
                                     {BstrToUtf8(Ident().pszFirstName), BstrToUtf8(Ident().pszLastName),
                                      BstrToUtf8(chosen->pszFirstName), BstrToUtf8(chosen->pszLastName)});
    // The result 3 tells the caller to import into the selected patient. With another answer the
    // dialog stays open and a different patient can be picked.
    if (answer == CDlgOrvMessage::kYes) done(3);
}

bool CDlgImportTarget::PreTranslateKey(QWidget* receiver, QKeyEvent* key)
{
    // The dialog opens with the focus on the list: Enter there is the
    // keyboard's way to the patient chosen, not a key that does nothing.
    if (patient_dialogs::EnterOnList(receiver, *key, m_grid)) {
        OnClickImportInto();
        return true;
    }
    return CDlgAppBase::PreTranslateKey(receiver, key);
}

// Notifications end here, whichever control sent them, but only a changed selection in this
// dialog's own grid has an effect. The type is compared before the cast, since other events carry
// no header.
bool CDlgImportTarget::event(QEvent* event)
{
    if (event->type() == platform::ui::NotifyEvent::EventType()) {
        const auto& header = static_cast<platform::ui::NotifyEvent*>(event)->Header();
        if (header.idFrom == static_cast<unsigned>(m_gridId) && header.code == CGridWnd::kNotifySelChanged)
            OnSelectionChanged();
        return true;
    }
    return CDlgAppBase::event(event);
}

// Puts the texts on top and, below them, the grid with the buttons in a column to its right. Null
// entries are skipped.
void CDlgImportTarget::LayOut(const std::vector<QWidget*>& texts, CListBoxGrid* grid,
                              const std::vector<QWidget*>& buttons)
{
    constexpr int kMargin = 12, kButtonWidth = 110, kButtonHeight = 26, kTextHeight = 20;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    for (QWidget* text : texts)
        if (text) {
            text->setFixedHeight(kTextHeight);
            layout->addWidget(text);
        }
    auto* column = new QVBoxLayout;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (!buttons[i]) continue;
        // The stretch before the last button pushes it to the bottom of the column: of three
        // buttons, two stand at the top and the third at the foot of the grid.
        if (i + 1 == buttons.size()) column->addStretch();
        buttons[i]->setFixedSize(kButtonWidth, kButtonHeight);
        column->addWidget(buttons[i]);
    }
    auto* row = new QHBoxLayout;
    row->addWidget(grid);
    row->addSpacing(kMargin);
    row->addLayout(column);
    layout->addLayout(row);
}
