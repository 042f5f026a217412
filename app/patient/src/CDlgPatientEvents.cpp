/*
 * A page with two lists that moves events between a catalogue and a patient. Each catalogue entry
 * has a flag saying whether it is still available: the left list shows the entries with the flag
 * set, the right one shows m_patient, and every move updates both. OnInitDialog has to load the
 * catalogue before the patient's events, which clear the flags. One list at a time is active,
 * which decides whether Add or Remove is on. Nothing is stored until ApplyToPatient or
 * CopyToPatient is called.
 */
#include "app/patient/CDlgPatientEvents.h"

#include "app/patient/src/DialogControls.h"
#include "app/patient/src/EnterOnList.h"
#include "app/patient/src/QueryIfAny.h"
#include "app/shell/grids/CListBoxGrid.h"
#include "app/shell/views/RecordHolder.h"
#include "VelUtilities/COrvScheme.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/Notifications.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

using namespace VELORVIADATALib;
using VELMETAPATIENTLib::IPatientEvents;

namespace {

constexpr const char* kInitContext = "_com_error in CDlgPatientEvents::OnInitDialog";
constexpr const char* kApplyContext = "_com_error in CDlgPatientEvents::ApplyToPatient";
constexpr const char* kCopyContext = "_com_error in CDlgPatientEvents::CopyToPatient";
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 26;
constexpr int kListWidth = 200;

// The pointer is cleared after freeing, so freeing the same record again does nothing:
// SysFreeString accepts null.
void FreeEventRecord(_S_EVENT& record)
{
    SysFreeString(record.pszEventName);
    record.pszEventName = nullptr;
}
using CEventArrayHolder = CRecordArrayHolder<_S_EVENT, FreeEventRecord>;

// Stores `ids` as the patient's events; the store refuses a null array, so
// an empty list goes as an empty one that is not null.
HRESULT PutEvents(IPatientEvents* target, std::vector<_E_EVENT> ids)
{
    // Serves only as an address that is not null; the count passed with it is 0.
    _E_EVENT none = EVNT_NONE;
    return target->PutEvents(ids.empty() ? &none : ids.data(), std::int16_t(ids.size()));
}

} // namespace

// The base class is built before the body can test the context, hence the tests for null in its
// arguments. A null context then ends in E_POINTER. A patient or system data object without the
// needed interface shows up later, as E_NOINTERFACE when it is used.
CDlgPatientEvents::CDlgPatientEvents(S_APP_CONTEXT* context, IUnknown* patient, IUnknown* systemData)
    : COrvPropertyPage(IDD, context ? context->hPalette : nullptr, context ? context->lcid : 0), m_pAppContext(context)
{
    if (!context) platform::com::ThrowComError(E_POINTER);
    m_pPatientEvents = patient_dialogs::QueryIfAny<IPatientEvents>(patient);
    m_pEvents = patient_dialogs::QueryIfAny<IEvents>(systemData);
    // The caption names the page on its tab and in the wizard's title.
    patient_dialogs::SetPageCaption(this, context->hResources, IDD);
}

CDlgPatientEvents::~CDlgPatientEvents() = default;

// A failed read throws out of here before m_bInitialized is set, so ApplyToPatient then leaves the
// stored events alone.
bool CDlgPatientEvents::OnInitDialog()
{
    if (!m_pAvailable && !BuildLayout()) return false;
    LoadCatalogue();
    LoadPatientEvents();
    // EVNT_NONE is never in the catalogue, so no row is selected by this call and the first one is
    // selected below.
    RebuildAvailable(EVNT_NONE);
    m_pAvailable->SelectRow(1);
    m_leftRow = SelectedRow(*m_pAvailable);
    SetButtonStates(true);
    m_bInitialized = true;
    return true;
}

CListBoxGrid* CDlgPatientEvents::MakeList(unsigned id)
{
    auto* list = new CListBoxGrid(this);
    // The grid sends this id back as idFrom, by which event() tells the two lists apart.
    list->SetDlgCtrlID(id);
    list->setObjectName(QString::number(id));
    list->SetupGrid();
    list->SetPalette(m_pAppContext->hPalette);
    list->SetLocale(m_pAppContext->lcid);
    list->AddColumn("", kListWidth, 0);
    const COLORREF header = COrvScheme::GetPalRGBColor(COrvScheme::CLR_DLG_GRID_LINES);
    list->SetColor(CGridWnd::ROW_HEADER, header);
    list->SetColor(CGridWnd::SCROLL_BAR_BACK, header);
    list->EnableScrollHost(false);
    list->setMinimumSize(kListWidth, 260);
    return list;
}

bool CDlgPatientEvents::BuildLayout()
{
    using namespace patient_dialogs;
    const platform::locale::MessageTable* log = m_pAppContext->hErrorModule;
    const std::map<std::uint32_t, std::string> texts = DialogTexts(m_pAppContext->hResources, IDD);
    // An id without a text gives an empty string, so the control appears without a caption.
    auto text = [&texts](unsigned id) {
        const auto it = texts.find(id);
        return QString::fromStdString(it == texts.end() ? std::string() : it->second);
    };
    // Made as they read, left to right, so Tab runs from the available
    // events over the buttons between the lists to the patient's events.
    m_pAvailable = MakeList(IDC_AVAILABLE);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    const PushButton pushes[] = {
        {IDC_ADD, [this] { OnClickAdd(); }},
        {IDC_REMOVE, [this] { OnClickRemove(); }},
        {IDC_REMOVE_ALL, [this] { OnClickRemoveAll(); }},
    };
    for (const PushButton& push : pushes) {
        platform::ui::ControlSite* button = HostPush(this, push.id, text(unsigned(push.id)).toStdString(), push.click, kInitContext, log);
        // SetButtonStates uses the three buttons without testing for null, so the page is not
        // shown if one of them is missing.
        if (!button) return false;
        button->setFixedSize(kButtonWidth, kButtonHeight);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    m_pChosen = MakeList(IDC_PATIENT_EVENTS);
    auto column = [&](unsigned id, QWidget* list) {
        auto* box = new QVBoxLayout;
        auto* label = new QLabel(text(id), this);
        label->setObjectName("label" + QString::number(id));
        box->addWidget(label);
        box->addWidget(list);
        return box;
    };
    auto* lists = new QHBoxLayout;
    lists->addLayout(column(IDC_AVAILABLE, m_pAvailable));
    lists->addLayout(buttons);
    lists->addLayout(column(IDC_PATIENT_EVENTS, m_pChosen));
    // The spare height goes below the lists: each label stays just above its
    // list, and the buttons stay beside the lists.
    m_pFullNote = new QLabel(text(IDC_FULL_NOTE), this);
    m_pFullNote->setObjectName("label" + QString::number(IDC_FULL_NOTE));
    m_pFullNote->setWordWrap(true);
    m_pFullNote->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addWidget(m_pFullNote);
    layout->addStretch();
    return true;
}

void CDlgPatientEvents::LoadCatalogue()
{
    m_catalogue.clear();
    CEventArrayHolder records;
    // Without the events interface this throws E_NOINTERFACE, just as a failed read throws its own
    // code. The entries start out as available, and LoadPatientEvents then clears the flag of
    // those the patient has.
    CheckResult(m_pEvents ? m_pEvents->GetAllEvents(records.Receive(), records.ReceiveCount()) : E_NOINTERFACE);
    for (const _S_EVENT& record : records)
        if (record.eEvent != EVNT_NONE)
            m_catalogue.push_back({platform::com::BstrToUtf8(record.pszEventName), record.eEvent, true});
}

void CDlgPatientEvents::LoadPatientEvents()
{
    m_patient.clear();
    m_pChosen->DeleteAllRows();
    for (_E_EVENT id : StoredEvents()) {
        // Clearing the flag of each event taken is what reveals a repeated one: of the ids 4, 9, 4
        // the second 4 finds its entry no longer available and is logged. What is passed over here
        // does not enter m_patient, the list that ApplyToPatient stores.
        Entry* entry = CatalogueEntry(id);
        if (!entry || !entry->available || m_patient.size() >= kMaxEvents) {
            // Not in the catalogue, twice, or beyond the store's limit: not shown.
            LogError(E_INVALIDARG, kInitContext, m_pAppContext->hErrorModule);
            continue;
        }
        entry->available = false;
        m_patient.push_back({entry->name, id, false});
        m_pChosen->AddRow(entry->name, std::uint32_t(id));
    }
    if (!m_patient.empty()) {
        m_pChosen->SelectRow(1);
        m_rightRow = 1;
    }
}

std::vector<_E_EVENT> CDlgPatientEvents::StoredEvents() const
{
    std::vector<_E_EVENT> ids;
    _E_EVENT* stored = nullptr;
    std::int16_t count = 0;
    CheckResult(m_pPatientEvents ? m_pPatientEvents->GetEvents(&stored, &count) : E_NOINTERFACE);
    if (stored) {
        // A negative count is taken as 0. The ids are copied so that the array, which belongs to
        // the caller of GetEvents, can be freed here.
        ids.assign(stored, stored + std::max<std::int16_t>(count, 0));
        CoTaskMemFree(stored);
    }
    return ids;
}

// Returns null for an unknown id. The pointer goes into m_catalogue and holds until LoadCatalogue
// fills that again.
CDlgPatientEvents::Entry* CDlgPatientEvents::CatalogueEntry(_E_EVENT id)
{
    const auto it = std::find_if(m_catalogue.begin(), m_catalogue.end(), [id](const Entry& e) { return e.id == id; });
    return it == m_catalogue.end() ? nullptr : &*it;
}

std::vector<_E_EVENT> CDlgPatientEvents::PatientEvents() const
{
    std::vector<_E_EVENT> ids;
    for (const Entry& entry : m_patient) ids.push_back(entry.id);
    return ids;
}

// Fills the left list anew from the entries still available, in the order of the catalogue, and
// selects the row of `returning` if it is among them. The flags have to be up to date before the
// call. Row numbers kept from before may now mean other events.
void CDlgPatientEvents::RebuildAvailable(_E_EVENT returning)
{
    m_pAvailable->LockUpdate(true);
    m_pAvailable->DeleteAllRows();
    long select = 0;
    for (const Entry& entry : m_catalogue) {
        if (!entry.available) continue;
        const long row = m_pAvailable->AddRow(entry.name, std::uint32_t(entry.id));
        if (entry.id == returning) select = row;
    }
    if (select) m_pAvailable->SelectRow(select);
    m_pAvailable->LockUpdate(false);
}

// Returns 0 when nothing is selected; rows count from 1, so 0 is never a real row.
long CDlgPatientEvents::SelectedRow(const CListBoxGrid& list)
{
    std::vector<unsigned> rows;
    list.GetSelectedRows(rows);
    return rows.empty() ? 0 : long(rows.front());
}

// `leftActive` says which list holds the selection. With the right list active and three events in
// it, Add is off while Remove and Remove all are on. Remove all depends only on there being
// events, not on the active list.
void CDlgPatientEvents::SetButtonStates(bool leftActive)
{
    using patient_dialogs::EnableControl;
    using patient_dialogs::MoveFocusOff;
    using patient_dialogs::Site;
    const std::size_t n = m_patient.size();
    const bool full = n >= kMaxEvents;
    const bool add = leftActive && !full;
    const bool remove = !leftActive && n > 0;
    // A button turned off while it holds the focus hands it to the list it
    // acts on, never to another button, where the next Enter would act.
    QWidget* patientList = m_pChosen->isEnabled() ? static_cast<QWidget*>(m_pChosen) : m_pAvailable;
    // These moves come before the buttons are turned off. If the patient's list is itself
    // disabled, as after Remove all, the available list takes the focus instead.
    if (!add) MoveFocusOff(this, {IDC_ADD}, m_pAvailable);
    if (!remove) MoveFocusOff(this, {IDC_REMOVE}, patientList);
    if (n == 0) MoveFocusOff(this, {IDC_REMOVE_ALL}, patientList);
    EnableControl(*Site(this, IDC_ADD), add);
    EnableControl(*Site(this, IDC_REMOVE), remove);
    EnableControl(*Site(this, IDC_REMOVE_ALL), n > 0);
    // A full list says why Add is off.
    m_pFullNote->setVisible(full);
    Site(this, IDC_ADD)->setToolTip(full ? m_pFullNote->text() : QString());
}

void CDlgPatientEvents::TakeSelection(bool left)
{
    CListBoxGrid* other = left ? m_pChosen : m_pAvailable;
    // Keeps the row of the list that loses the selection, so that event() can select it again when
    // the focus returns. If that list has no selected row, the number kept earlier stays.
    if (const long row = SelectedRow(*other)) (left ? m_rightRow : m_leftRow) = row;
    other->ClearSelection(true);
}

void CDlgPatientEvents::OnClickAdd()
{
    const long row = SelectedRow(*m_pAvailable);
    // The keyboard and a double click come here too, so the selection and the limit are tested
    // again.
    if (row == 0 || m_patient.size() >= kMaxEvents) return;
    Entry* entry = CatalogueEntry(_E_EVENT(m_pAvailable->GetRowData(row)));
    if (!entry || !entry->available) return;
    // OnClickRemoveAll turns the right list off; the first event added turns it on again.
    m_pChosen->setEnabled(true);
    m_patient.push_back({entry->name, entry->id, false});
    const long added = m_pChosen->AddRow(entry->name, std::uint32_t(entry->id));
    m_pChosen->SelectRow(added);
    m_rightRow = added;
    // Cleared before the rebuild, which would otherwise put the event back in the left list.
    entry->available = false;
    RebuildAvailable(EVNT_NONE);
    const long rows = m_pAvailable->GetRowCount();
    // The same row number now holds the next event, so pressing Add repeatedly works down the
    // list. After adding the last of 6 rows, 5 are left and row 5 is selected.
    if (rows > 0) m_pAvailable->SelectRow(std::min(row, rows));
    m_leftRow = SelectedRow(*m_pAvailable);
    SetButtonStates(true);
    // The fifteenth turned Add off and handed its focus to the left list.
    if (m_patient.size() < kMaxEvents) patient_dialogs::FocusControl(this, IDC_ADD);
}

void CDlgPatientEvents::OnClickRemove()
{
    const long row = SelectedRow(*m_pChosen);
    if (row == 0) return;
    const auto id = _E_EVENT(m_pChosen->GetRowData(row));
    m_patient.erase(std::remove_if(m_patient.begin(), m_patient.end(), [id](const Entry& e) { return e.id == id; }),
                    m_patient.end());
    m_pChosen->DeleteRow(row);
    // Set before the rebuild, so that the event has a row again in the left list and can be
    // selected there.
    if (Entry* entry = CatalogueEntry(id)) entry->available = true;
    RebuildAvailable(id);
    // With nothing left to remove, the left list becomes the active one and its first row is
    // selected, ready for Add.
    if (m_patient.empty()) {
        m_pAvailable->ClearSelection(true);
        m_pAvailable->SelectRow(1);
        m_leftRow = 1;
        // Remove, now off, hands its focus to the emptied list.
        SetButtonStates(true);
        return;
    }
    // The selection stays at the same place: removing row 1 of 3 selects the former second row,
    // and removing row 3 selects row 2.
    m_pChosen->SelectRow(std::min(row, m_pChosen->GetRowCount()));
    m_rightRow = SelectedRow(*m_pChosen);
    SetButtonStates(false);
    patient_dialogs::FocusControl(this, IDC_REMOVE);
}

void CDlgPatientEvents::OnClickRemoveAll()
{
    m_patient.clear();
    m_pChosen->DeleteAllRows();
    m_pChosen->setEnabled(false);
    m_rightRow = 0;
    // The right list is empty now, so the whole catalogue is available again.
    for (Entry& entry : m_catalogue) entry.available = true;
    RebuildAvailable(EVNT_NONE);
    m_pAvailable->SelectRow(1);
    m_leftRow = 1;
    SetButtonStates(true);
    m_pAvailable->setFocus();
}

// A page that was never initialised has an empty m_patient, and storing that would wipe the
// patient's events, so nothing is written. A failure is logged and then thrown on, and the caller
// has to deal with it.
void CDlgPatientEvents::ApplyToPatient()
{
    if (!m_bInitialized) return;
    const HRESULT hr = m_pPatientEvents ? PutEvents(m_pPatientEvents.Get(), PatientEvents()) : E_NOINTERFACE;
    if (FAILED(hr)) {
        LogError(hr, kApplyContext, m_pAppContext->hErrorModule);
        platform::com::ThrowComError(hr);
    }
}

void CDlgPatientEvents::CopyToPatient(platform::com::ComPtr<IUnknown> patient)
{
    try {
        // If the page was not initialised, the events stored for its own patient are copied
        // instead of the list on the screen.
        const std::vector<_E_EVENT> ids = m_bInitialized ? PatientEvents() : StoredEvents();
        // A target without the events interface is passed over silently. Other errors are logged
        // but not thrown on, unlike in ApplyToPatient.
        if (auto other = patient_dialogs::QueryIfAny<IPatientEvents>(patient.Get()))
            CheckResult(PutEvents(other.Get(), ids));
    } catch (const platform::com::ComError& error) {
        LogError(error.Code(), kCopyContext, m_pAppContext->hErrorModule);
    }
}

bool CDlgPatientEvents::PreTranslateKey(QWidget* receiver, QKeyEvent* key)
{
    // Tab from the left list lands on the right one, which takes the
    // selection and turns Add off: without this the keyboard never adds.
    if (patient_dialogs::EnterOnList(receiver, *key, m_pAvailable)) {
        // On a full list Enter is still taken as handled, though it adds nothing.
        if (m_patient.size() < kMaxEvents) OnClickAdd();
        return true;
    }
    if (patient_dialogs::EnterOnList(receiver, *key, m_pChosen)) {
        OnClickRemove();
        return true;
    }
    return COrvPropertyPage::PreTranslateKey(receiver, key);
}

bool CDlgPatientEvents::event(QEvent* event)
{
    if (event->type() == platform::ui::NotifyEvent::EventType()) {
        const auto& header = static_cast<platform::ui::NotifyEvent*>(event)->Header();
        const bool left = header.idFrom == IDC_AVAILABLE;
        if (!left && header.idFrom != IDC_PATIENT_EVENTS) return COrvPropertyPage::event(event);
        CListBoxGrid* list = left ? m_pAvailable : m_pChosen;
        // The pointer is still null while MakeList is setting up the list, and notifications sent
        // then have nothing to act on.
        if (!list || m_bBusy) return true;
        m_bBusy = true; // clearing the other list must not come back here
        switch (header.code) {
        case CGridWnd::kNotifySelChanged:
            TakeSelection(left);
            SetButtonStates(left);
            break;
        case platform::ui::NM_SETFOCUS:
            // An empty right list does not become active by getting the focus, so the selection on
            // the left and the Add button stay as they are.
            if (left || !m_patient.empty()) {
                TakeSelection(left);
                // Clearing the selection dropped this row when the other list became active, so it
                // is selected again from the number kept then.
                if (SelectedRow(*list) == 0) list->SelectRow(left ? m_leftRow : m_rightRow);
                SetButtonStates(left);
            }
            break;
        case CGridWnd::kNotifyDblClick:
            // The guard is lifted before the move, so that selection changes during it are handled
            // in the usual way. In the right list a double click removes the event.
            m_bBusy = false;
            if (left && m_patient.size() < kMaxEvents) OnClickAdd();
            if (!left) OnClickRemove();
            break;
        default: break;
        }
        m_bBusy = false;
        return true;
    }
    return COrvPropertyPage::event(event);
}
