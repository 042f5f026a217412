/*
 * Runs a modal list of the stored patients and ends with the user's choice: open the selected
 * patient, cancel, or end the program. Each DoModal reads the store again into m_patients, which
 * Insert keeps sorted, and then fills the grid from it. Adding a patient changes m_patients first
 * and rebuilds the grid after. Whatever fills the grid or moves its selection ends in
 * OnSelectionChanged, which keeps m_selectedId and the Open button in step with the grid.
 */
#include "app/standin/CDlgPatientList.h"

#include "app/shell/views/CDocPatient.h"
#include "app/shell/grids/CListBoxGrid.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/CLocaleDateTime.h"
#include "VelUtilities/COrvScheme.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/locale/Locale.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CView.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/Notifications.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <string>

using namespace VELMETAPATIENTLib;
using platform::com::ComError;

namespace {

constexpr int IDCANCEL = 2;
// The short date of birth's field holds at most 20 characters.
constexpr int kDateLength = 21;

using CPatientArrayHolder = CRecordArrayHolder<_S_PATIENT_INFO, FreePatientInfo>;

std::string Text(BSTR text) { return platform::com::BstrToUtf8(text); }

// Negative, zero or positive, like strcmp. "Doe" and "doe" give 0, so the next key decides between
// them.
int CompareNames(BSTR a, BSTR b)
{
    return platform::locale::CompareText(Text(a), Text(b),
                                         platform::locale::CompareIgnoreCase | platform::locale::CompareIgnoreWidth);
}

// By last name, first name and middle initial, then the earlier date of birth first.
int ComparePatients(const _S_PATIENT_INFO& a, const _S_PATIENT_INFO& b)
{
    if (const int order = CompareNames(a.pszLastName, b.pszLastName)) return order;
    if (const int order = CompareNames(a.pszFirstName, b.pszFirstName)) return order;
    if (const int order = CompareNames(a.pszMiddleInitial, b.pszMiddleInitial)) return order;
    // Dates are plain numbers, so a missing date (0) comes before 1990. Records alike in all four
    // keys give 0.
    return a.dtDateOfBirth < b.dtDateOfBirth ? -1 : a.dtDateOfBirth > b.dtDateOfBirth ? 1 : 0;
}

// The patient document of the main window's active view, if any.
CDocPatient* ActivePatientDocument()
{
    // A dynamic_cast of null gives null, so a missing application, window or document, or one of
    // another type, ends as null here.
    platform::ui::CWinApp* app = platform::ui::CWinApp::GetApp();
    auto* frame = app ? dynamic_cast<platform::ui::CFrameWnd*>(app->GetMainWnd()) : nullptr;
    return frame ? dynamic_cast<CDocPatient*>(frame->GetActiveDocument()) : nullptr;
}

} // namespace

CDlgPatientList::CDlgPatientList(S_APP_CONTEXT* context, QWidget* parent) : CDlgAppBase(context, IDD, parent) {}

CDlgPatientList::~CDlgPatientList() = default;

int CDlgPatientList::DoModal()
{
    std::int16_t unreadable = 0;
    // Preparation comes before the modal loop, so the warning appears ahead of the list. The list
    // itself is not visible yet, hence the parent widget as the message's owner.
    if (const std::uint32_t message = OnInitDialog(unreadable)) {
        constexpr std::uint32_t type = CDlgOrvMessage::DLG_CONTINUE | CDlgOrvMessage::DLG_ICON_WARNING;
        if (CDlgOrvMessage(parentWidget()).DoModal(message, type, {std::to_string(unreadable)}) ==
            CDlgOrvMessage::kNotCreated)
            WriteErrorLog("CDlgPatientList::DoModal", "The patient list's message could not be shown");
    }
    // Runs after a failed read too; the list is then empty and the user still chooses how to go
    // on.
    return platform::ui::RunModal(*this);
}

std::uint32_t CDlgPatientList::OnInitDialog(std::int16_t& unreadable)
{
    // Taken anew on each run, because both the cancel caption below and the result in OnCancel
    // depend on it. BuildLayout must come before the caption is set, since it creates m_cancel.
    m_patientOpen = ActivePatientDocument() != nullptr;
    BuildLayout();
    m_cancel->setText(QString::fromStdString(String(m_patientOpen ? IDS_CANCEL : IDS_EXIT)));
    std::uint32_t message = 0;
    try {
        unreadable = ReadPatients();
        if (unreadable > 0) message = MSG_PATIENTS_UNREADABLE;
    } catch (const ComError& error) {
        LogError(error.Code(), "_com_error in CDlgPatientList::OnInitDialog", m_pAppContext->hErrorModule);
        // The failure may come after some records were inserted, for example from the final count,
        // so a partial list is dropped.
        m_patients.clear();
        message = MSG_PATIENT_LIST_FAILED;
    }
    // Needed on both paths: after a failure it also removes the rows of an earlier run from the
    // grid.
    InitializeListItems();
    return message;
}

std::int16_t CDlgPatientList::ReadPatients()
{
    m_patients.clear();
    CheckResult(m_pAllPatients.CreateInstance(CLSID_CoAllPatients));
    CheckResult(OleRun(m_pAllPatients.Get()));
    CPatientArrayHolder records;
    CheckResult(m_pAllPatients->GetAllPatientsInfo(records.Receive(), records.ReceiveCount()));
    // Insert makes its own copy, since the array belongs to the holder and goes with it at the end
    // of this method.
    for (const _S_PATIENT_INFO& record : records) Insert(record);
    // The list leaves out the rows it cannot read; the count counts them all.
    std::int16_t stored = 0;
    CheckResult(m_pAllPatients->GetNumPatients(&stored));
    // With 3 patients stored and 2 listed the result is 1. The lower bound of 0 covers a count
    // smaller than the list.
    return static_cast<std::int16_t>(std::max<int>(0, stored - static_cast<int>(m_patients.size())));
}

void CDlgPatientList::BuildLayout()
{
    // The dialog can be run more than once; building again would add a second set of widgets and
    // connections. The grid pointer serves as the mark that this was done.
    if (m_grid) return; // built before
    setWindowTitle(QString::fromStdString(DialogText(IDD)));
    m_grid = new CListBoxGrid(this);
    m_grid->SetDlgCtrlID(IDC_GRID);
    m_grid->setObjectName(QString::number(IDC_GRID));
    m_grid->SetupGrid();
    m_grid->SetPalette(m_pAppContext->hPalette);
    // The row header and the scroll bar take the dialog grid's header colour.
    m_grid->SetColor(CGridWnd::ROW_HEADER, COrvScheme::GetPalRGBColor(COrvScheme::CLR_DLG_GRID_HEADER));
    m_grid->SetColor(CGridWnd::SCROLL_BAR_BACK, COrvScheme::GetPalRGBColor(COrvScheme::CLR_DLG_GRID_HEADER));
    m_grid->SetLocale(m_pAppContext->lcid);
    m_grid->SetInsertMode(CListBoxRowStore::Append); // the list is kept in order here
    AddColumns();
    m_grid->setMinimumSize(420, 240);

    auto button = [this](int id, const std::string& text) {
        auto* push = new QPushButton(QString::fromStdString(text), this);
        push->setObjectName(QString::number(id));
        // Keeps QDialog from choosing one of these buttons as the one that Enter presses from
        // elsewhere in the dialog.
        push->setAutoDefault(false);
        return push;
    };
    QPushButton* add = button(IDC_ADD, DialogText(IDC_ADD));
    m_open = button(IDC_OPEN, DialogText(IDC_OPEN));
    m_cancel = button(IDC_CANCEL, {}); // its caption follows the open patient
    connect(add, &QPushButton::clicked, this, [this] { OnClickAdd(); });
    connect(m_open, &QPushButton::clicked, this, [this] { OnClickOpen(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addStretch();
    buttons->addWidget(m_open);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
}

void CDlgPatientList::AddColumns()
{
    // The text alternates caption and width: "Last", "120", "First", "90" makes two columns. A
    // last caption without a width is ignored, and an empty list makes no column.
    const std::vector<std::string> pairs = CListBoxRowStore::SplitRow(String(IDS_PATIENT_COLUMNS));
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        int width = 0;
        const std::string& text = pairs[i + 1];
        // from_chars leaves the width at 0 when the text does not start with a number.
        std::from_chars(text.data(), text.data() + text.size(), width);
        m_grid->AddColumn(pairs[i], width, 0);
    }
}

// Gives an empty string when there are no resources or the identifier is not found, so callers
// need no check.
std::string CDlgPatientList::String(std::uint32_t id) const
{
    return m_pAppContext->hResources ? m_pAppContext->hResources->FindString(id).value_or(std::string())
                                     : std::string();
}

void CDlgPatientList::Insert(const _S_PATIENT_INFO& record)
{
    auto holder = std::make_unique<CPatientInfoHolder>();
    CopyPatientInfo(holder->Get(), record);
    // The search relies on m_patients being sorted already. Baker goes between Adams and Clark; a
    // record equal to others goes after them, so equals keep their order of arrival.
    const auto place = std::upper_bound(m_patients.begin(), m_patients.end(), holder, [](const auto& a, const auto& b) {
        return ComparePatients(a->Get(), b->Get()) < 0;
    });
    m_patients.insert(place, std::move(holder));
}

// The cells are separated by tabs in column order: last name, first name, middle initial, date of
// birth. Empty values keep their tab, so later cells do not shift.
std::string CDlgPatientList::RowText(const _S_PATIENT_INFO& record) const
{
    std::string born;
    // 0 is the store's "no date of birth".
    if (record.dtDateOfBirth != 0.0) {
        char text[kDateLength] = {};
        CLocaleDateTime(platform::locale::UserDefaultLocale(), m_pAppContext->lcid)
            .Format(record.dtDateOfBirth, "%l", text, kDateLength);
        born = text;
    }
    return Text(record.pszLastName) + "\t" + Text(record.pszFirstName) + "\t" + Text(record.pszMiddleInitial) + "\t" +
           born;
}

void CDlgPatientList::InitializeListItems()
{
    m_grid->DeleteAllRows();
    // The row's data word carries the patient's identifier; the selection is traced back to a
    // patient through it, not through the row number.
    for (const auto& patient : m_patients) m_grid->AddRow(RowText(patient->Get()), patient->Get().orvyPatientID);
    // Rows count from 1, so this is the first patient.
    if (!m_patients.empty()) m_grid->SelectRow(1);
    // Called directly because an empty list selects nothing, and m_selectedId and the Open button
    // must still be reset.
    OnSelectionChanged();
}

// An identifier that is in no row leaves the selection as it was.
void CDlgPatientList::SelectPatient(std::uint32_t orvyPatientID)
{
    for (long row = 1; row <= m_grid->GetRowCount(); ++row) {
        if (m_grid->GetRowData(row) == orvyPatientID) {
            m_grid->SelectRow(row);
            break;
        }
    }
    OnSelectionChanged();
}

void CDlgPatientList::OnSelectionChanged()
{
    std::vector<unsigned> rows;
    m_grid->GetSelectedRows(rows);
    // 0 means that nothing is selected. If several rows are reported, the first one counts.
    m_selectedId = rows.empty() ? 0 : m_grid->GetRowData(static_cast<long>(rows.front()));
    m_open->setEnabled(m_selectedId != 0);
}

bool CDlgPatientList::event(QEvent* event)
{
    // The type check makes the cast below valid. Every notification is consumed here, including
    // those that are not acted on.
    if (event->type() == platform::ui::NotifyEvent::EventType()) {
        const auto& header = static_cast<platform::ui::NotifyEvent*>(event)->Header();
        if (header.idFrom == IDC_GRID && header.code == CGridWnd::kNotifySelChanged) OnSelectionChanged();
        // This opens m_selectedId, not the row that was hit, so it counts on the selection change
        // having been handled before.
        if (header.idFrom == IDC_GRID && header.code == CGridWnd::kNotifyDblClick) OnClickOpen();
        return true;
    }
    return CDlgAppBase::event(event);
}

void CDlgPatientList::OnClickAdd()
{
    try {
        CDocPatient document(m_pAppContext);
        // The document lives on the stack and must not delete itself.
        document.SetAutoDelete(false);
        // Also the way out when the user cancels the entry; the list and selection stay untouched.
        if (!document.NewDocument()) return;
        CDocPatient::IMetaPatientPtr patient = document.GetMetaPatient();
        platform::com::ComPtr<IPatient> personal;
        CheckResult(patient.As(personal));
        CPatientInfoHolder record;
        // Read back from the document's patient to get the identifier that SelectPatient needs.
        CheckResult(personal->GetPatientInfo(&record.Get()));
        Insert(record.Get());
        // Rebuilding selects the first row, so the new patient can be selected only afterwards.
        InitializeListItems();
        SelectPatient(record->orvyPatientID);
    } catch (const ComError& error) {
        // The checked COM calls all come before Insert, so a failure in one of them leaves the
        // list as it was.
        LogError(error.Code(), "_com_error in CDlgPatientList::OnClickAdd", m_pAppContext->hErrorModule);
    }
}

void CDlgPatientList::OnClickOpen()
{
    // A double click gets here without the Open button, so the button's disabled state alone is
    // not enough.
    if (m_selectedId != 0) done(kOpenPatient);
}

// Without an open patient there is nothing to return to, so cancelling ends the program.
void CDlgPatientList::OnCancel() { done(m_patientOpen ? IDCANCEL : kEndProgram); }

// QDialog calls this for Escape and for closing the window; both then give the Cancel button's
// result instead of QDialog's own 0.
void CDlgPatientList::reject() { OnCancel(); }
