/*
 * Runs the page that shows and edits a patient's name, address, birth date and physicians.
 * OnInitDialog builds the controls, fills them from the patient object and takes two copies of the
 * physician ids: m_stored, what the store holds, and m_assigned, what is being edited. Add and
 * Remove change m_assigned alone; ApplyToPatient later writes the record and the difference
 * between the two copies. ValidatePage must run before ShowValidationError, which reads the
 * results it leaves behind. The picker's choice and the grid's clicks and menu commands come in
 * through event.
 */
#include "app/patient/CDlgPatientGenProp.h"

#include "app/patient/DateEntryPattern.h"

#include "app/patient/CDlgSelectPhysician.h"
#include "app/patient/CPhysicianListBoxGrid.h"
#include "app/patient/src/DialogControls.h"
#include "app/patient/src/PhysicianEditing.h"
#include "app/shell/bars/MenuResource.h"
#include "app/shell/views/RecordHolder.h"
#include "VelUtilities/CDlgOrvValidate.h"
#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/NotStored.h"
#include "VelUtilities/PelControls.h"
#include "common/errorlog/ErrorLog.h"
#include "data/common/MptErrors.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/db/DbError.h"
#include "platform/sys/Clock.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/Notifications.h"
#include "platform/ui/WindowMessages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace VELMETAPATIENTLib;
using platform::com::Variant;
using platform::ui::ControlSite;

namespace {

constexpr const char* kInitContext = "_com_error in CDlgPatientGenProp::OnInitDialog";
constexpr const char* kApplyContext = "_com_error in CDlgPatientGenProp::ApplyToPatient";
constexpr const char* kFillContext = "_com_error in CDlgPatientGenProp::FillList";
constexpr int kEditHeight = 22;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;

// One text edit of the page: its control, the record's text and the most
// characters the store keeps for it.
struct Field {
    int id;
    // A pointer to member, so one loop can read or write any of these texts in whatever record it
    // is given.
    BSTR _S_PATIENT_INFO::*text;
    int length;
};

using G = CDlgPatientGenProp;
// The order here is the order of the rows on the page. LoadControls and BuildRecord walk the same
// table, so a field added here is also loaded and saved.
const Field kFields[] = {
    {G::IDC_PATIENT_ID, &_S_PATIENT_INFO::pszPatientID, 20},
    {G::IDC_FIRST_NAME, &_S_PATIENT_INFO::pszFirstName, 40},
    {G::IDC_MIDDLE_INITIAL, &_S_PATIENT_INFO::pszMiddleInitial, 1},
    {G::IDC_LAST_NAME, &_S_PATIENT_INFO::pszLastName, 40},
    {G::IDC_ADDR_LINE1, &_S_PATIENT_INFO::pszAddrLine1, 40},
    {G::IDC_ADDR_LINE2, &_S_PATIENT_INFO::pszAddrLine2, 40},
    {G::IDC_CITY, &_S_PATIENT_INFO::pszCity, 40},
    {G::IDC_STATE_OR_PROV, &_S_PATIENT_INFO::pszStateOrProv, 40},
    {G::IDC_POSTAL_CODE, &_S_PATIENT_INFO::pszPostalCode, 10},
    {G::IDC_COUNTRY, &_S_PATIENT_INFO::pszCountry, 40},
    {G::IDC_PHONE, &_S_PATIENT_INFO::pszPhone, 25},
};

// An edit wide enough for its longest entry.
int EditWidth(int length) { return 30 + 7 * std::min(length, 30); }

// The interface of `object`; empty when it has none, a COM error for another failure.
template <class I>
platform::com::ComPtr<I> Query(IUnknown* object)
{
    platform::com::ComPtr<I> wanted;
    if (!object) return wanted;
    const HRESULT hr = object->QueryInterface(I::Iid, wanted.ReleaseAndGetVoidAddress());
    // A missing interface is no error at this point: the pointer stays empty, and LoadControls,
    // for one, raises E_NOINTERFACE when it needs the patient.
    if (hr == E_NOINTERFACE) return {};
    CheckResult(hr);
    return wanted;
}

} // namespace

// The base class is built before the body can test the context, hence the null checks in the
// initializer list; the body then throws E_POINTER. The patient object is asked for both its
// record and its physician list, while the physicians' own records come from the system data.
CDlgPatientGenProp::CDlgPatientGenProp(S_APP_CONTEXT* context, IUnknown* patient, IUnknown* systemData)
    : COrvPropertyPage(IDD, context ? context->hPalette : nullptr, context ? context->lcid : 0), m_pAppContext(context)
{
    if (!context) platform::com::ThrowComError(E_POINTER);
    m_pPatient = Query<IPatient>(patient);
    m_pPatientPhysicians = Query<IPatientPhysicians>(patient);
    m_pPhysicians = Query<VELORVIADATALib::IPhysicians>(systemData);
    // The caption names the page on its tab and in the wizard's title.
    const auto texts = patient_dialogs::DialogTexts(context->hResources, IDD);
    if (const auto caption = texts.find(IDD); caption != texts.end())
        setWindowTitle(QString::fromStdString(caption->second));
}

CDlgPatientGenProp::~CDlgPatientGenProp() = default;

// Builds the controls once and reloads them on a later call: BuildLayout sets m_pGrid as its last
// step, so a set pointer means a finished layout.
bool CDlgPatientGenProp::OnInitDialog()
{
    if (!m_pGrid && !BuildLayout()) return false;
    LoadControls();
    m_stored = StoredPhysicians(kInitContext);
    m_assigned = m_stored;
    FillList(0);
    // Set last. Until then ApplyToPatient does nothing and CopyPatientInfo reads the store, so an
    // exception during the first load cannot lead to half-filled edits being saved.
    m_bInitialized = true;
    return true;
}

bool CDlgPatientGenProp::BuildLayout()
{
    using namespace patient_dialogs;
    const platform::locale::MessageTable* log = m_pAppContext->hErrorModule;
    const std::map<std::uint32_t, std::string> texts = DialogTexts(m_pAppContext->hResources, IDD);
    auto DialogText = [&texts](unsigned id) {
        const auto it = texts.find(id);
        return it == texts.end() ? std::string() : it->second;
    };
    auto* fields = new QGridLayout;
    auto label = [this, &DialogText](int id) {
        QString caption = QString::fromStdString(DialogText(unsigned(id)));
        // The date's label shows the order the date edit takes it in.
        if (id == IDC_DATE_OF_BIRTH) caption.replace("%1", QString::fromStdString(UserDateEntryPattern()));
        auto* text = new QLabel(caption, this);
        text->setObjectName("label" + QString::number(id));
        return text;
    };
    int row = 0;
    for (const Field& field : kFields) {
        ControlSite* edit = HostTextEdit(this, field.id, field.length, kInitContext, log);
        if (!edit) return false;
        // A length of 20 gives 30 + 7 * 20 = 170 pixels; lengths above 30 all stop at 240.
        edit->setFixedSize(EditWidth(field.length), kEditHeight);
        fields->addWidget(label(field.id), row, 0);
        fields->addWidget(edit, row, 1, Qt::AlignLeft);
        ++row;
        // The birth date has its own kind of control and is not in kFields, so its row is slipped
        // in here: last name in row 3, date in row 4, first address line in row 5.
        if (field.id == IDC_LAST_NAME) {
            ControlSite* born = HostControl(this, IDC_DATE_OF_BIRTH, PelControlsLib::CLSID_PelDEdit, kInitContext, log);
            if (!born) return false;
            born->setFixedSize(EditWidth(12), kEditHeight);
            fields->addWidget(label(IDC_DATE_OF_BIRTH), row, 0);
            fields->addWidget(born, row, 1, Qt::AlignLeft);
            ++row;
        }
    }
    // Held by the smart pointer until the layout is done, so an early return for a failed button
    // deletes the grid.
    auto grid = std::make_unique<CPhysicianListBoxGrid>(m_pAppContext);
    grid->Initialize(IDC_PHYSICIANS, this, CPhysicianListBoxGrid::IDS_PHYSICIAN_COLUMNS, IDR_CONTEXT_MENU,
                     ID_EDIT_PHYSICIAN);
    grid->SetListStyle(CListBoxRowStore::Append, COrvScheme::CLR_DLG_GRID_LINES);
    grid->EnableScrollHost(false);
    grid->setMinimumSize(300, 110);
    auto* buttons = new QHBoxLayout;
    const PushButton pushes[] = {
        {IDC_ADD_PHYSICIAN, [this] { OnClickAdd(); }},
        {IDC_EDIT_PHYSICIAN, [this] { OnClickEdit(); }},
        {IDC_REMOVE_PHYSICIAN, [this] { OnClickRemove(); }},
    };
    for (const PushButton& push : pushes) {
        ControlSite* button = HostPush(this, push.id, DialogText(unsigned(push.id)), push.click, kInitContext, log);
        if (!button) return false;
        button->setFixedSize(kButtonWidth, kButtonHeight);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto* physicians = new QVBoxLayout;
    physicians->addWidget(label(IDC_PHYSICIANS));
    physicians->addWidget(grid.get());
    physicians->addLayout(buttons);
    // The spare height goes below the buttons: the label stays just above its list.
    physicians->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(12);
    layout->addLayout(physicians);
    m_pGrid = grid.release(); // the page owns it now
    return true;
}

// Fills the edits from the patient object. A record id of 0 means no stored patient: the texts are
// blank and the date starts at the current time, which BuildRecord later cuts down to the day.
void CDlgPatientGenProp::LoadControls()
{
    CPatientInfoHolder record;
    CheckResult(m_pPatient ? m_pPatient->GetPatientInfo(&record.Get()) : E_NOINTERFACE);
    // No control shows this number, so it is kept for BuildRecord to put back.
    m_orvyPatientID = record->orvyPatientID;
    const bool stored = m_orvyPatientID != 0;
    for (const Field& field : kFields)
        patient_dialogs::SetEditText(*patient_dialogs::Site(this, field.id),
                                     stored ? platform::com::BstrToUtf8(record.Get().*field.text) : std::string());
    Variant born;
    born.vt = VT_DATE;
    born.date = stored ? record->dtDateOfBirth : platform::sys::Now();
    patient_dialogs::Site(this, IDC_DATE_OF_BIRTH)->Driver().Put(PelControlsLib::PelDEditDisp::Value, born);
}

// Reads the controls back into a record. The text pointers are overwritten without being freed, so
// the record should come in empty, and its owner must free the new strings.
void CDlgPatientGenProp::BuildRecord(_S_PATIENT_INFO& record) const
{
    record.orvyPatientID = m_orvyPatientID;
    for (const Field& field : kFields)
        record.*field.text =
            platform::com::AllocBstr(patient_dialogs::EditText(*patient_dialogs::Site(this, field.id)));
    const Variant born =
        patient_dialogs::Site(this, IDC_DATE_OF_BIRTH)->Driver().Get(PelControlsLib::PelDEditDisp::Value);
    // A birth date is a day: a time of day typed with it is not kept.
    record.dtDateOfBirth = born.vt == VT_DATE ? std::floor(born.date) : 0.0;
}

// A failed read is logged under the caller's context and gives an empty list, as does a patient
// object without the physician interface, so the page can still open.
std::vector<std::uint32_t> CDlgPatientGenProp::StoredPhysicians(const char* context) const
{
    std::vector<std::uint32_t> ids;
    if (!m_pPatientPhysicians) return ids;
    std::uint32_t* stored = nullptr;
    std::int16_t count = 0;
    const HRESULT hr = m_pPatientPhysicians->GetAssignedPhysicians(&stored, &count);
    if (FAILED(hr)) {
        LogError(hr, context, m_pAppContext->hErrorModule);
        return ids;
    }
    if (stored) {
        // The count is signed, so a negative one is raised to 0 before the pointer arithmetic. The
        // ids must be copied before the array is freed.
        ids.assign(stored, stored + std::max<std::int16_t>(count, 0));
        CoTaskMemFree(stored);
    }
    return ids;
}

// Rebuilds the rows from m_assigned, reading each physician afresh. If selectId has no row, the
// first row is selected; callers pass 0 when they have no id to keep.
void CDlgPatientGenProp::FillList(std::uint32_t selectId)
{
    m_pGrid->DeleteAllRows();
    for (std::uint32_t id : m_assigned) {
        CPhysicianInfoHolder record;
        record->orvyPhysicianID = id;
        const HRESULT hr = m_pPhysicians ? m_pPhysicians->GetPhysicianInfo(&record.Get()) : E_NOINTERFACE;
        // A physician that cannot be read gets no row but stays in m_assigned, so ApplyToPatient
        // does not unassign it. With ids 5 and 9 and a failed read of 5, the list shows 9 alone.
        if (FAILED(hr)) {
            LogError(hr, kFillContext, m_pAppContext->hErrorModule); // the list shows the others
            continue;
        }
        m_pGrid->AddPhysician(record.Get(), CPhysicianListBoxGrid::IDS_PHYSICIAN_ROW);
    }
    // Rows count from 1, so a result of 0 means not found.
    if (const long row = m_pGrid->FindPhysician(selectId))
        m_pGrid->SelectRow(row);
    else if (m_pGrid->GetRowCount() > 0)
        m_pGrid->SelectRow(1);
    SetButtonStates();
}

void CDlgPatientGenProp::SetButtonStates()
{
    using patient_dialogs::Site;
    const bool rows = m_pGrid->GetRowCount() > 0;
    ControlSite* add = Site(this, IDC_ADD_PHYSICIAN);
    ControlSite* edit = Site(this, IDC_EDIT_PHYSICIAN);
    ControlSite* remove = Site(this, IDC_REMOVE_PHYSICIAN);
    // Done before the buttons are disabled, because a disabled control cannot keep the keyboard
    // focus.
    if (!rows) patient_dialogs::MoveFocusOff(this, {IDC_EDIT_PHYSICIAN, IDC_REMOVE_PHYSICIAN}, IDC_ADD_PHYSICIAN);
    patient_dialogs::EnableControl(*edit, rows);
    patient_dialogs::EnableControl(*remove, rows);
    // Counts the ids and not the rows, since a physician that could not be read still takes up a
    // place.
    const bool room = m_assigned.size() < kMaxPhysicians;
    patient_dialogs::EnableControl(*add, room);
    if (QMenu* menu = m_pGrid->GetContextSubMenu()) {
        EnableCommand(*menu, ID_ADD_PHYSICIAN, room);
        EnableCommand(*menu, ID_EDIT_PHYSICIAN, rows);
        EnableCommand(*menu, ID_DELETE_PHYSICIAN, rows);
    }
}

void CDlgPatientGenProp::OnClickAdd()
{
    if (m_assigned.size() >= kMaxPhysicians) return;
    CDlgSelectPhysician picker(m_pAppContext, this, m_pPhysicians.Get());
    // Physicians already assigned are kept out of the choice; event still tests for duplicates
    // itself.
    for (std::uint32_t id : m_assigned) picker.AddExcludedPhysician(id);
    picker.DoModal(); // the choice arrives as its notification
}

// Edits the physician's own record, not the assignment. The list is refilled when EditPhysician
// returns true, and after a COM error as well, so the rows show what can be read now. The same
// physician stays selected if it still has a row.
void CDlgPatientGenProp::OnClickEdit()
{
    const std::uint32_t id = m_pGrid->GetSelectedPhysicianId();
    if (id == 0) return;
    try {
        if (patient_dialogs::EditPhysician(m_pAppContext, this, m_pPhysicians.Get(), id)) FillList(id);
    } catch (const platform::com::ComError& error) {
        LogError(error.Code(), "_com_error in CDlgPatientGenProp::OnClickEdit", m_pAppContext->hErrorModule);
        FillList(id);
    }
}

// Takes the id out of m_assigned alone; the patient object is told when ApplyToPatient runs.
void CDlgPatientGenProp::OnClickRemove()
{
    const std::uint32_t id = m_pGrid->GetSelectedPhysicianId();
    if (id == 0) return;
    m_assigned.erase(std::remove(m_assigned.begin(), m_assigned.end(), id), m_assigned.end());
    FillList(0);
}

// Writes the record first, then the physicians that differ between the two lists. With m_stored
// {3, 5} and m_assigned {5, 8} it unassigns 3, assigns 8 and leaves 5 alone. A COM error is logged
// and thrown on, so the caller learns that the apply failed.
void CDlgPatientGenProp::ApplyToPatient()
{
    if (!m_bInitialized) return;
    try {
        CPatientInfoHolder record;
        BuildRecord(record.Get());
        CheckResult(m_pPatient ? m_pPatient->PutPatientInfo(&record.Get()) : E_NOINTERFACE);
        // Removals first, so that a patient never holds more than four.
        for (std::uint32_t id : m_stored)
            if (std::find(m_assigned.begin(), m_assigned.end(), id) == m_assigned.end())
                CheckResult(m_pPatientPhysicians->UnassignPhysician(id));
        for (std::uint32_t id : m_assigned)
            if (std::find(m_stored.begin(), m_stored.end(), id) == m_stored.end())
                CheckResult(m_pPatientPhysicians->AssignPhysician(id));
        // From here both lists agree, so a second apply without edits makes no assignment calls.
        m_stored = m_assigned;
    } catch (const platform::com::ComError& error) {
        LogError(error.Code(), kApplyContext, m_pAppContext->hErrorModule);
        throw;
    }
}

// Returns 0 when the checks pass and a negative HRESULT otherwise. A date that the edit itself
// calls invalid is reported at once, and the patient object is not asked.
int CDlgPatientGenProp::ValidatePage()
{
    // Cleared so that marks from an earlier check do not steer ShowValidationError.
    m_validation = {};
    const Variant valid =
        patient_dialogs::Site(this, IDC_DATE_OF_BIRTH)->Driver().Call(PelControlsLib::PelDEditDisp::IsValid, {});
    if (valid.vt == VT_I4 && valid.lVal == 0) {
        CDlgOrvValidate(this).DoModal(MSG_DATE_INVALID, false);
        patient_dialogs::FocusControl(this, IDC_DATE_OF_BIRTH);
        // E_FAIL stands for a failure the user has just been told about; ShowValidationError shows
        // nothing for it.
        m_lastValidation = E_FAIL;
        return m_lastValidation;
    }
    CPatientInfoHolder record;
    BuildRecord(record.Get());
    // The check reads the other patients (a duplicate): a read the database
    // refused is told with its cause.
    const platform::db::FailureWatch watch;
    m_lastValidation = m_pPatient ? m_pPatient->Validate(&record.Get(), &m_validation) : E_NOINTERFACE;
    m_validationCause = watch.cause();
    return FAILED(m_lastValidation) ? m_lastValidation : 0;
}

// Tells the user about one problem at a time, in the order first name, last name, birth date, and
// puts the focus on the field to correct. A duplicate patient leads back to the first name.
void CDlgPatientGenProp::ShowValidationError()
{
    using VELORVIADATALib::DATA_VALID;
    if (m_lastValidation == E_MPT_DUPLICATE_PATIENT) {
        CDlgOrvValidate(this).DoModal(MSG_PATIENT_DATA_REJECTED, false);
        patient_dialogs::FocusControl(this, IDC_FIRST_NAME);
    } else if (m_lastValidation == E_MPT_INVALID_DATA) {
        if (m_validation.pszFirstName != DATA_VALID) {
            CDlgOrvValidate(this).DoModal(MSG_FIELD_REQUIRED, true,
                                          {patient_dialogs::ResourceString(m_pAppContext->hResources, IDS_FIRST_NAME)});
            patient_dialogs::FocusControl(this, IDC_FIRST_NAME);
        } else if (m_validation.pszLastName != DATA_VALID) {
            CDlgOrvValidate(this).DoModal(MSG_FIELD_REQUIRED, true,
                                          {patient_dialogs::ResourceString(m_pAppContext->hResources, IDS_LAST_NAME)});
            patient_dialogs::FocusControl(this, IDC_LAST_NAME);
        } else if (m_validation.dtDateOfBirth != DATA_VALID) {
            CDlgOrvValidate(this).DoModal(MSG_DATE_INVALID, false);
            patient_dialogs::FocusControl(this, IDC_DATE_OF_BIRTH);
        }
    } else if (FAILED(m_lastValidation) && m_lastValidation != E_FAIL) {
        LogError(m_lastValidation, "_com_error in CDlgPatientGenProp::ValidatePage", m_pAppContext->hErrorModule);
        // Nothing was stored, and the page keeps what was typed.
        not_stored::Tell(this, not_stored::What::Change, m_validationCause);
        patient_dialogs::FocusControl(this, IDC_FIRST_NAME);
    }
}

// Copies the page's content into the caller's record and to another patient; a null target is
// skipped. An initialized page gives its current edits and m_assigned, saved or not, and any other
// gives the stored data. COM errors are logged and not passed on.
void CDlgPatientGenProp::CopyPatientInfo(_S_PATIENT_INFO* record, IUnknown* otherPatient)
{
    try {
        if (record) {
            if (m_bInitialized)
                BuildRecord(*record);
            else
                CheckResult(m_pPatient ? m_pPatient->GetPatientInfo(record) : E_NOINTERFACE);
        }
        const std::vector<std::uint32_t> ids = m_bInitialized ? m_assigned : StoredPhysicians(kApplyContext);
        if (auto other = Query<IPatientPhysicians>(otherPatient))
            for (std::uint32_t id : ids) CheckResult(other->AssignPhysician(id));
    } catch (const platform::com::ComError& error) {
        LogError(error.Code(), "_com_error in CDlgPatientGenProp::CopyPatientInfo", m_pAppContext->hErrorModule);
    }
}

// The picker sends the chosen physician's id in header.code. With room left and the id not yet
// assigned, it is appended and its row selected. A zero, duplicate or surplus id changes nothing,
// but the message still counts as handled.
bool CDlgPatientGenProp::event(QEvent* event)
{
    if (event->type() == platform::ui::NotifyEvent::EventType()) {
        const auto& header = static_cast<platform::ui::NotifyEvent*>(event)->Header();
        if (header.idFrom == kPickerNotifyId && header.code != 0 && m_assigned.size() < kMaxPhysicians &&
            std::find(m_assigned.begin(), m_assigned.end(), header.code) == m_assigned.end()) {
            m_assigned.push_back(header.code);
            FillList(header.code);
            return true;
        }
        if (header.idFrom == IDC_PHYSICIANS && header.code == CGridWnd::kNotifySelChanged) SetButtonStates();
        if (header.idFrom == IDC_PHYSICIANS && header.code == CGridWnd::kNotifyDblClick) OnClickEdit();
        if (header.idFrom == kPickerNotifyId || header.idFrom == IDC_PHYSICIANS) return true;
    }
    if (event->type() == platform::ui::WindowMessageEvent::EventType()) {
        auto* message = static_cast<platform::ui::WindowMessageEvent*>(event);
        // Commands of the grid's context menu arrive here and share the buttons' handlers, which
        // is why OnClickAdd tests the limit itself.
        if (message->Message() == CGridWnd::kCommandMessage) {
            switch (message->WParam()) {
            case ID_ADD_PHYSICIAN: OnClickAdd(); break;
            case ID_EDIT_PHYSICIAN: OnClickEdit(); break;
            case ID_DELETE_PHYSICIAN: OnClickRemove(); break;
            default: break;
            }
            return true;
        }
    }
    return COrvPropertyPage::event(event);
}
