/*
 * Runs the modal patient list: patients are read through IAllPatients into m_patients, kept there
 * in sorted order and shown as grid rows that carry the patient ID. That ID, copied to
 * m_selectedId when the selection changes, links the grid to the record, the detail fields, the
 * search edit and the commands. Adding, editing and deleting go through a document or the store
 * first; then m_patients is changed and the grid is rebuilt from it. DoModal prepares the data
 * before the dialog runs, and its result tells the caller to open the patient, to cancel or to end
 * the program.
 */
#include "app/patient/CDlgPatientList.h"

#include "app/patient/CAppListBoxGrid.h"
#include "app/patient/src/DialogControls.h"
#include "app/patient/src/PatientNameText.h"
#include "app/shell/bars/MenuResource.h"
#include "app/shell/frame/CFrameOrvia.h"
#include "app/shell/views/CDocPatient.h"
#include "app/shell/views/CommandGuard.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/CLocaleDateTime.h"
#include "VelUtilities/COrvMessageText.h"
#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/NotStored.h"
#include "VelUtilities/PelControls.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/db/DbError.h"
#include "platform/locale/Locale.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/Notifications.h"
#include "platform/ui/WindowMessages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

using namespace VELMETAPATIENTLib;
using platform::com::ComError;
using platform::ui::ControlSite;

namespace {

constexpr const char* kInitContext = "_com_error in CDlgPatientList::OnInitDialog";
constexpr int kButtonWidth = 88;
constexpr int kSearchLength = 40;
constexpr int kAddressLines = 4;
// The short date's field holds at most 20 characters.
constexpr int kDateLength = 21;

using CPatientArrayHolder = CRecordArrayHolder<_S_PATIENT_INFO, FreePatientInfo>;

std::string Text(BSTR text) { return platform::com::BstrToUtf8(text); }

// By last name, first name and middle initial in the locale's comparison
// without regard to case or width, then the earlier date of birth first.
int ComparePatients(platform::locale::LCID lcid, const _S_PATIENT_INFO& a, const _S_PATIENT_INFO& b)
{
    constexpr unsigned flags = platform::locale::CompareIgnoreCase | platform::locale::CompareIgnoreWidth;
    // The first name part that differs decides. "Smith, Ann" and "smith, Bob" tie on the last
    // name, so Ann comes before Bob by first name.
    for (BSTR _S_PATIENT_INFO::*name :
         {&_S_PATIENT_INFO::pszLastName, &_S_PATIENT_INFO::pszFirstName, &_S_PATIENT_INFO::pszMiddleInitial})
        if (const int order = platform::locale::CompareText(lcid, Text(a.*name), Text(b.*name), flags)) return order;
    // Zero is returned only for equal names and equal dates; Insert then puts the newer record
    // behind the older one.
    return a.dtDateOfBirth < b.dtDateOfBirth ? -1 : a.dtDateOfBirth > b.dtDateOfBirth ? 1 : 0;
}

// The patient document of the main window's active view when it holds a patient.
CDocPatient* OpenPatientDocument()
{
    // Each step may yield null: no application, a main window of another type, or an active
    // document that is no CDocPatient.
    platform::ui::CWinApp* app = platform::ui::CWinApp::GetApp();
    auto* frame = app ? dynamic_cast<platform::ui::CFrameWnd*>(app->GetMainWnd()) : nullptr;
    auto* document = frame ? dynamic_cast<CDocPatient*>(frame->GetActiveDocument()) : nullptr;
    return document && document->GetMetaPatient() ? document : nullptr;
}

// An ID without a hosted control is passed over silently.
void SetText(const QWidget* dialog, int id, const std::string& text)
{
    if (ControlSite* site = patient_dialogs::Site(dialog, id))
        site->Driver().Put(PelControlsLib::PelStockDisp::Caption, platform::com::Variant(text));
}

// An empty text counts as blank too, since nothing is found in it; tabs and other white space do
// not.
bool Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

} // namespace

CDlgPatientList::CDlgPatientList(S_APP_CONTEXT* context, QWidget* parent) : CDlgAppBase(context, IDD, parent)
{
    SetEscapeCancels(true);
    // The signal comes for focus changes in the whole application, so OnFocusChanged has to sort
    // out those that touch the search edit. The connection is kept for the destructor to cut.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this,
                           [this](QWidget* old, QWidget* now) { OnFocusChanged(old, now); });
}

// Its controls give up the focus as they go: the watch ends before.
CDlgPatientList::~CDlgPatientList() { disconnect(m_focusWatch); }

void CDlgPatientList::Log(HRESULT code, const char* context) const
{
    LogError(code, context, m_pAppContext->hErrorModule);
}

// Prepares the list and only then starts the modal loop. A failed preparation gives the same
// result as Cancel would, so the caller needs no separate case for it.
int CDlgPatientList::DoModal()
{
    std::int16_t unreadable = 0;
    // OnInitDialog sets m_pOpenDocument before anything can fail, so it is current here even when
    // false comes back.
    if (!OnInitDialog(unreadable)) return m_pOpenDocument ? platform::ui::IDCANCEL : kEndProgram;
    if (unreadable > 0) {
        constexpr std::uint32_t type = CDlgOrvMessage::DLG_CONTINUE | CDlgOrvMessage::DLG_ICON_WARNING;
        // The dialog is not running yet, so the message gets the dialog's parent as its own. A
        // message that cannot be shown is logged and the list opens all the same.
        if (CDlgOrvMessage(parentWidget()).DoModal(MSG_PATIENTS_UNREADABLE, type, {std::to_string(unreadable)}) ==
            CDlgOrvMessage::kNotCreated)
            WriteErrorLog("CDlgPatientList::DoModal", "The patient list's message could not be shown");
    }
    return platform::ui::RunModal(*this);
}

// Looks up the open document first, because DoModal, the first selection and the Cancel caption
// depend on it. Returns false when the layout or the reading fails; unreadable is set only when
// the reading succeeds.
bool CDlgPatientList::OnInitDialog(std::int16_t& unreadable)
{
    m_pOpenDocument = OpenPatientDocument();
    m_searchActive = false;
    // m_pGrid is set at the very end of BuildLayout, so a non-null value means the controls are
    // complete and a second DoModal uses them again.
    if (!m_pGrid && !BuildLayout()) return false;
    setWindowTitle(QString::fromStdString(DialogText(IDD)));
    try {
        unreadable = ReadPatients();
    } catch (const ComError& error) {
        Log(error.Code(), kInitContext);
        // The reading may have failed halfway; a partial list must not stay behind.
        m_patients.clear();
        return false;
    }
    InitializeListItems();
    // The open patient is the one the user works on: the list starts on it,
    // so that Open, Edit or a quick Delete never reach another person.
    if (m_pOpenDocument)
        for (const auto& patient : m_patients)
            if (m_pOpenDocument->IsOpenPatient(patient->Get().orvyPatientID)) {
                // InitializeListItems has already selected row 1; this moves the selection to the
                // open patient and stops at the first match.
                SelectPatient(patient->Get().orvyPatientID);
                break;
            }
    SetCancelCaption();
    m_pGrid->setFocus(); // the list first, then its buttons
    return true;
}

// Hosts the controls and arranges them. It returns false as soon as one cannot be made, and
// m_pGrid then stays null.
bool CDlgPatientList::BuildLayout()
{
    using namespace patient_dialogs;
    const platform::locale::MessageTable* log = m_pAppContext->hErrorModule;
    // Made in Tab order: the search edit, the list, then the buttons.
    ControlSite* search = HostTextEdit(this, IDC_SEARCH, kSearchLength, kInitContext, log);
    if (!search) return false;
    search->Driver().Put(PelControlsLib::PelMEditDisp::UseMaskChars, platform::com::Variant(true));
    // The handler does nothing unless the search edit has the focus, so text that the dialog
    // itself puts there starts no search.
    search->Events().On(PelControlsLib::PelMEditDisp::Change, [this] { OnChangedLastName(); });
    search->setFixedSize(300, 22);

    // The unique_ptr deletes the grid on each early return below; release() at the end hands it
    // over.
    auto grid = std::make_unique<CAppListBoxGrid>(m_pAppContext);
    grid->Initialize(IDC_GRID, this, IDS_PATIENT_COLUMNS, IDR_CONTEXT_MENU, 0);
    // The list is kept in its order here; the grid appends.
    grid->SetListStyle(CListBoxRowStore::Append, COrvScheme::CLR_DLG_GRID_HEADER);
    grid->setMinimumSize(420, 240);

    // New comes first, so that Tab from the list reaches it, then Open.
    const std::vector<PushButton> buttons = {
        {IDC_ADD, [this] { OnClickAdd(); }},       {IDC_OPEN, [this] { OnClickOpen(); }},
        {IDC_EDIT, [this] { OnClickEdit(); }},     {IDC_DELETE, [this] { OnClickDelete(); }},
        {IDC_CANCEL, [this] { OnCancel(); }},      {IDC_HELP, [this] { DisplayHelp(0); }},
    };
    QVBoxLayout* column = ButtonColumn(
        this, buttons, IDC_DELETE, kButtonWidth, [this](int id) { return DialogText(unsigned(id)); }, kInitContext,
        log);
    if (!column) return false;

    // A label takes its caption from the dialog text stored under the ID of the control it
    // describes.
    auto label = [this](int id) {
        auto* text = new QLabel(QString::fromStdString(DialogText(unsigned(id))), this);
        text->setObjectName("label" + QString::number(id));
        return text;
    };
    // Returns null when the control cannot be hosted; the callers below must check before they add
    // it to a layout.
    auto detail = [this, log](int id, int width) {
        ControlSite* text = HostControl(this, id, PelControlsLib::CLSID_PelText, kInitContext, log);
        if (text) text->setFixedSize(width, 18);
        return text;
    };
    // This layout has no parent until the end of the method, and neither does the button column,
    // so the failing returns must delete both by hand.
    auto* details = new QGridLayout;
    ControlSite* name = detail(IDC_NAME, 280);
    ControlSite* patientId = detail(IDC_PATIENT_ID, 180);
    ControlSite* born = detail(IDC_DATE_OF_BIRTH, 180);
    if (!name || !patientId || !born) {
        delete details;
        delete column;
        return false;
    }
    // The name spans the two left columns. The address lines stand in column 2, rows 0 to 3,
    // beside the name, ID and date of birth.
    details->addWidget(name, 0, 0, 1, 2);
    details->addWidget(label(IDC_PATIENT_ID), 1, 0);
    details->addWidget(patientId, 1, 1);
    details->addWidget(label(IDC_DATE_OF_BIRTH), 2, 0);
    details->addWidget(born, 2, 1);
    // The address controls need consecutive IDs from IDC_ADDRESS1 to IDC_ADDRESS1 + 3; ShowDetails
    // counts through them in the same way.
    for (int line = 0; line < kAddressLines; ++line) {
        ControlSite* address = detail(IDC_ADDRESS1 + line, 280);
        if (!address) {
            delete details;
            delete column;
            return false;
        }
        details->addWidget(address, line, 2);
    }

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(label(IDC_SEARCH));
    searchRow->addWidget(search);
    searchRow->addStretch();
    auto* list = new QVBoxLayout;
    list->addLayout(searchRow);
    list->addWidget(grid.get());
    list->addLayout(details);
    // Constructed on the dialog, this becomes its layout, and the nested layouts added below pass
    // into its ownership.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addLayout(list);
    layout->addSpacing(12);
    layout->addLayout(column);
    m_pGrid = grid.release(); // the dialog owns it now
    return true;
}

// Fills m_patients anew and returns how many stored patients could not be read. A failing call
// leaves through a ComError, which OnInitDialog catches.
std::int16_t CDlgPatientList::ReadPatients()
{
    m_patients.clear();
    // The object is created once and kept, as OnClickDelete uses it too. The member is assigned
    // only after both calls succeed, so a failure leaves it null and the next reading tries again.
    if (!m_pAllPatients) {
        platform::com::ComPtr<IAllPatients> all;
        CheckResult(all.CreateInstance(CLSID_CoAllPatients));
        CheckResult(OleRun(all.Get()));
        m_pAllPatients = all;
    }
    CPatientArrayHolder records;
    CheckResult(m_pAllPatients->GetAllPatientsInfo(records.Receive(), records.ReceiveCount()));
    // Insert copies each record, because the array's own strings belong to the holder and end with
    // this method.
    for (const _S_PATIENT_INFO& record : records) Insert(record);
    // The store leaves out the rows it cannot read (and logs them); the count counts them all.
    std::int16_t stored = 0;
    CheckResult(m_pAllPatients->GetNumPatients(&stored));
    // With 12 stored and 10 read, 2 are reported. The subtraction is done in int, and a count
    // lower than the number read gives 0 instead of a negative number.
    return static_cast<std::int16_t>(std::max<int>(0, stored - static_cast<int>(m_patients.size())));
}

// Puts a copy of the record in its sorted place. The binary search needs m_patients to be ordered
// by ComparePatients already, so records must enter the list only through here.
void CDlgPatientList::Insert(const _S_PATIENT_INFO& record)
{
    auto holder = std::make_unique<CPatientInfoHolder>();
    CopyPatientInfo(holder->Get(), record);
    const platform::locale::LCID lcid = m_pAppContext->lcid;
    // upper_bound finds the place behind all equal records, so patients with the same name and
    // date of birth keep the order in which they were inserted.
    const auto place =
        std::upper_bound(m_patients.begin(), m_patients.end(), holder, [lcid](const auto& a, const auto& b) {
            return ComparePatients(lcid, a->Get(), b->Get()) < 0;
        });
    m_patients.insert(place, std::move(holder));
}

// Destroys the holder as well, so a pointer that Find returned for this patient is invalid
// afterwards. An unknown ID changes nothing.
void CDlgPatientList::Remove(std::uint32_t orvyPatientID)
{
    m_patients.erase(std::remove_if(m_patients.begin(), m_patients.end(),
                                    [orvyPatientID](const auto& p) { return p->Get().orvyPatientID == orvyPatientID; }),
                     m_patients.end());
}

// ID 0 stands for no selection and never finds a record. The pointer refers to the holder in
// m_patients and must not be used after that patient is removed.
const _S_PATIENT_INFO* CDlgPatientList::Find(std::uint32_t orvyPatientID) const
{
    if (orvyPatientID == 0) return nullptr;
    for (const auto& patient : m_patients)
        if (patient->Get().orvyPatientID == orvyPatientID) return &patient->Get();
    return nullptr;
}

std::string CDlgPatientList::DateText(DATE date) const
{
    // A zero date is treated as not given and shown as empty text, not as a calendar day.
    if (date == 0.0) return {};
    char text[kDateLength] = {};
    CLocaleDateTime(platform::locale::UserDefaultLocale(), m_pAppContext->lcid).Format(date, "%l", text, kDateLength);
    return text;
}

// Joins last name, first name, middle initial and date of birth with tabs. An empty field still
// leaves its tab, so the fields after it keep their columns.
std::string CDlgPatientList::RowText(const _S_PATIENT_INFO& record) const
{
    return Text(record.pszLastName) + "\t" + Text(record.pszFirstName) + "\t" + Text(record.pszMiddleInitial) + "\t" +
           DateText(record.dtDateOfBirth);
}

// Rebuilds the grid from m_patients, whose order becomes the row order. The earlier selection is
// lost: callers that want another row than the first must select it afterwards.
void CDlgPatientList::InitializeListItems()
{
    ShowDetails(nullptr);
    m_selectedId = 0;
    m_pGrid->DeleteAllRows();
    for (const auto& patient : m_patients) m_pGrid->AddRow(RowText(patient->Get()), patient->Get().orvyPatientID);
    // Grid rows count from 1; 0 means no row.
    if (!m_patients.empty()) m_pGrid->SelectRow(1);
    // Called even for an empty list, so that m_selectedId, the details and the search edit match
    // the grid.
    OnSelectionChanged();
}

void CDlgPatientList::ShowPatient(std::uint32_t orvyPatientID)
{
    InitializeListItems();
    SelectPatient(orvyPatientID);
}

void CDlgPatientList::SelectPatient(std::uint32_t orvyPatientID)
{
    // When no row carries the ID, the present selection stays and is merely read again below.
    if (const long row = m_pGrid->FindRowByData(orvyPatientID)) {
        m_pGrid->ClearSelection(true);
        m_pGrid->SelectRow(row);
    }
    OnSelectionChanged();
}

// Takes the selection from the grid and brings m_selectedId, the detail fields and the search edit
// into line. Code that selects a row itself calls this afterwards.
void CDlgPatientList::OnSelectionChanged()
{
    m_selectedId = m_pGrid->GetSelectedData();
    ShowDetails(Find(m_selectedId));
    // While the user is typing, the search text must stay; otherwise the full last name would
    // replace the letters typed so far.
    if (!m_searchActive) ShowSelectedLastName();
}

void CDlgPatientList::ShowSelectedLastName()
{
    if (ControlSite* search = patient_dialogs::Site(this, IDC_SEARCH)) {
        const _S_PATIENT_INFO* record = Find(m_selectedId);
        patient_dialogs::SetEditText(*search, record ? Text(record->pszLastName) : std::string());
    }
}

// A null record empties all the fields.
void CDlgPatientList::ShowDetails(const _S_PATIENT_INFO* record)
{
    std::vector<std::string> address;
    if (record) {
        const platform::locale::SatelliteBundle* bundle = m_pAppContext->hResources;
        const std::string city = Text(record->pszCity);
        // The two templates number their inserts differently: without a city the state or province
        // is the first insert, with a city it is the second.
        const std::string cityLine =
            city.empty() ? COrvMessageText::ExpandInserts(
                               patient_dialogs::ResourceString(bundle, IDS_CITY_LINE_NO_CITY),
                               {Text(record->pszStateOrProv), Text(record->pszPostalCode)})
                         : COrvMessageText::ExpandInserts(patient_dialogs::ResourceString(bundle, IDS_CITY_LINE),
                                                          {city, Text(record->pszStateOrProv),
                                                           Text(record->pszPostalCode)});
        // Empty lines are skipped, so the lines shown close up.
        for (const std::string& line :
             {Text(record->pszAddrLine1), Text(record->pszAddrLine2), cityLine, Text(record->pszCountry)})
            if (!Blank(line)) address.push_back(line);
    }
    SetText(this, IDC_NAME, record ? patient_dialogs::PatientNameText(m_pAppContext->hResources, *record) : "");
    SetText(this, IDC_PATIENT_ID, record ? Text(record->pszPatientID) : "");
    SetText(this, IDC_DATE_OF_BIRTH, record ? DateText(record->dtDateOfBirth) : "");
    // If the second address line is blank, the city line moves up to the second field and the
    // country to the third. Fields beyond the collected lines are emptied, so nothing remains from
    // the patient shown before.
    for (int line = 0; line < kAddressLines; ++line)
        SetText(this, IDC_ADDRESS1 + line, std::size_t(line) < address.size() ? address[std::size_t(line)] : "");
}

// The focus may sit on a widget inside the hosted control, so descendants count as well as the
// control itself.
bool CDlgPatientList::InSearch(const QWidget* widget) const
{
    const ControlSite* search = patient_dialogs::Site(this, IDC_SEARCH);
    return widget && search && (widget == search || search->isAncestorOf(widget));
}

// Acts only when the focus enters or leaves the search edit. A move between widgets inside it
// makes both values true and changes nothing.
void CDlgPatientList::OnFocusChanged(QWidget* old, QWidget* now)
{
    const bool was = InSearch(old);
    const bool is = InSearch(now);
    if (is && !was) {
        m_searchActive = true;
    } else if (was && !is) {
        // The flag is cleared first, so that a Change event raised by setting the name below is
        // ignored by OnChangedLastName.
        m_searchActive = false;
        ShowSelectedLastName();
    }
}

void CDlgPatientList::OnChangedLastName()
{
    if (!m_searchActive) return;
    try {
        const std::string text = patient_dialogs::EditText(*patient_dialogs::Site(this, IDC_SEARCH));
        // Clearing the edit keeps the current selection.
        if (text.empty()) return;
        m_pGrid->SelectRowByText(text, false);
        // m_searchActive is still true here, so the details follow the row found while the typed
        // text is left alone.
        OnSelectionChanged();
    } catch (const ComError& error) {
        Log(error.Code(), "_com_error in CDlgPatientList::OnChangedLastName");
    }
}

// Derives the state of the buttons and menu commands from m_selectedId on each pass, so the
// methods that change the selection need not do it.
void CDlgPatientList::OnIdlePass()
{
    if (!m_pGrid) return;
    const bool selected = m_selectedId != 0;
    // The focus is moved before the buttons are disabled, so it does not remain on a disabled one.
    if (!selected) patient_dialogs::MoveFocusOff(this, {IDC_OPEN, IDC_EDIT, IDC_DELETE}, IDC_ADD);
    for (int id : {IDC_OPEN, IDC_EDIT, IDC_DELETE})
        if (ControlSite* button = patient_dialogs::Site(this, id)) patient_dialogs::EnableControl(*button, selected);
    if (QMenu* menu = m_pGrid->GetContextSubMenu()) {
        EnableCommand(*menu, ID_EDIT_PATIENT, selected);
        EnableCommand(*menu, ID_DELETE_PATIENT, selected);
    }
}

// Reads the patient's data back from the document. A missing patient or a failing call throws, so
// the record is filled whenever this returns.
void CDlgPatientList::ReadRecord(CDocPatient& document, _S_PATIENT_INFO& record)
{
    CDocPatient::IMetaPatientPtr patient = document.GetMetaPatient();
    platform::com::ComPtr<IPatient> personal;
    CheckResult(patient ? patient.As(personal) : E_POINTER);
    CheckResult(personal->GetPatientInfo(&record));
}

void CDlgPatientList::OnClickAdd()
{
    // The wizard's Finish stores the patient and tells a store that failed
    // (CDocPatient::NewDocument); anything else failing is told here.
    CCommandGuard(m_pAppContext, this, "CDlgPatientList::OnClickAdd").Run([this] {
        CDocPatient document(m_pAppContext);
        // The document lives on the stack and must not delete itself.
        document.SetAutoDelete(false);
        // Nothing was added, so the list and the selection stay as they are.
        if (!document.NewDocument()) return;
        CPatientInfoHolder record;
        ReadRecord(document, record.Get());
        Insert(record.Get());
        ShowPatient(record->orvyPatientID);
    });
}

void CDlgPatientList::OnClickEdit()
{
    // The ID is copied because rebuilding the list below changes m_selectedId, while the patient
    // must still be found under the same ID.
    const std::uint32_t id = m_selectedId;
    if (id == 0) return;
    // As OnClickAdd: the sheet's OK stores and tells its own failure.
    CCommandGuard(m_pAppContext, this, "CDlgPatientList::OnClickEdit").Run([&] {
        // The open patient is edited in its own document, so that what the
        // main window shows follows the edit.
        std::unique_ptr<CDocPatient> own;
        CDocPatient* document = m_pOpenDocument;
        // For any other patient a document is opened just for this edit; own destroys it at the
        // end of the block.
        if (!document || !document->IsOpenPatient(id)) {
            own = std::make_unique<CDocPatient>(m_pAppContext);
            own->SetAutoDelete(false);
            own->OpenDocument(id);
            document = own.get();
        }
        if (!document->EditDocument()) return;
        CPatientInfoHolder record;
        ReadRecord(*document, record.Get());
        // The old record goes first, as the edit may change the sort position: a patient renamed
        // from Adams to Young moves down the list. Without the removal the patient would be listed
        // twice.
        Remove(id);
        Insert(record.Get());
        ShowPatient(id);
    });
}

// Asks, deletes in the store, and only then touches the list. A refused deletion leaves both the
// list and the open document unchanged.
void CDlgPatientList::OnClickDelete()
{
    const std::uint32_t id = m_selectedId;
    const _S_PATIENT_INFO* record = Find(id);
    if (!record) return;
    // The question names whom it deletes; only Yes deletes: closing the
    // question keeps the patient and their data.
    constexpr std::uint32_t kQuestion =
        CDlgOrvMessage::DLG_YES | CDlgOrvMessage::DLG_NO | CDlgOrvMessage::DLG_HELP | CDlgOrvMessage::DLG_DEFAULT_NO;
    const std::string name = patient_dialogs::PatientNameText(m_pAppContext->hResources, *record);
    if (CDlgOrvMessage(this).DoModal(MSG_CONFIRM_DELETE_PATIENT, kQuestion, {name}) != CDlgOrvMessage::kYes) return;
    try {
        // The row is noted before the rebuild so that a neighbouring row can be selected
        // afterwards.
        const long row = m_pGrid->FindRowByData(id);
        // Created before the deletion, so that cause() can tell why it failed.
        const platform::db::FailureWatch watch;
        if (const HRESULT deleted = m_pAllPatients->DeletePatient(id); FAILED(deleted)) {
            // Not deleted (another program holds the database, a full disk):
            // the patient stays, in the list too, and the clinic is told why.
            Log(deleted, "_com_error in CDlgPatientList::OnClickDelete");
            not_stored::Tell(this, not_stored::What::Change, watch.cause());
            return;
        }
        if (m_pOpenDocument && m_pOpenDocument->IsOpenPatient(id)) {
            // The open patient is gone: its views close as closing the
            // patient closes them, and from now on Cancel ends the program.
            CDocPatient* const closed = m_pOpenDocument;
            // The member is cleared before closing, so code that runs during the close finds no
            // open patient in this dialog; the local pointer carries the document that far.
            m_pOpenDocument = nullptr;
            closed->CloseDocument();
            SetCancelCaption();
            if (m_pAppContext->pMainFrame) m_pAppContext->pMainFrame->SetDefaultTitle();
        }
        Remove(id);
        InitializeListItems();
        const long rows = m_pGrid->GetRowCount();
        if (rows > 0) {
            m_pGrid->ClearSelection(true);
            // The patient who moved up into the deleted row is selected. Of 5 rows, deleting row 2
            // selects the new row 2; deleting row 5 selects min(5, 4) = 4, the new last row.
            m_pGrid->SelectRow(std::min(row, rows));
            OnSelectionChanged();
        }
    } catch (const ComError& error) {
        Log(error.Code(), "_com_error in CDlgPatientList::OnClickDelete");
    }
}

// Only ends the dialog with kOpenPatient; the document is not opened here. Without a selection,
// double-click and Enter do nothing.
void CDlgPatientList::OnClickOpen()
{
    if (m_selectedId != 0) done(kOpenPatient);
}

void CDlgPatientList::OnCancel() { done(m_pOpenDocument ? platform::ui::IDCANCEL : kEndProgram); }

// Qt calls this for its own ways of closing a dialog; sending them through OnCancel gives them the
// same result code as the button.
void CDlgPatientList::reject() { OnCancel(); }

bool CDlgPatientList::PreTranslateKey(QWidget* receiver, QKeyEvent* key)
{
    // Enter in the search edit or on a row of the list opens the selected
    // patient, as Open does.
    QWidget* focus = QApplication::focusWidget();
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // With the focus on a button, Enter goes on to the base class, so it is not taken for Open.
    // The grid is tested separately because isAncestorOf is false for the widget itself.
    if (enter && key->type() == QEvent::KeyPress && receiver == focus &&
        (InSearch(focus) || (m_pGrid && m_pGrid->isAncestorOf(focus)) || focus == m_pGrid)) {
        OnClickOpen();
        return true;
    }
    return CDlgAppBase::PreTranslateKey(receiver, key);
}

// The caption tells what OnCancel will do, so it must be set again whenever m_pOpenDocument
// changes.
void CDlgPatientList::SetCancelCaption()
{
    if (ControlSite* cancel = patient_dialogs::Site(this, IDC_CANCEL))
        cancel->Driver().Put(PelControlsLib::PelStockDisp::Caption,
                             platform::com::Variant(patient_dialogs::ResourceString(
                                 m_pAppContext->hResources, m_pOpenDocument ? IDS_CANCEL : IDS_EXIT)));
}

// Turns the grid's notifications and menu commands into calls of the same handlers that the
// buttons use.
bool CDlgPatientList::event(QEvent* event)
{
    if (event->type() == platform::ui::NotifyEvent::EventType()) {
        const auto& header = static_cast<platform::ui::NotifyEvent*>(event)->Header();
        if (header.idFrom == IDC_GRID && header.code == CGridWnd::kNotifySelChanged) OnSelectionChanged();
        if (header.idFrom == IDC_GRID && header.code == CGridWnd::kNotifyDblClick) OnClickOpen();
        // Notifications are consumed here even when neither case applied; other window messages
        // than the grid's command go on to the base class.
        return true;
    }
    if (event->type() == platform::ui::WindowMessageEvent::EventType()) {
        auto* message = static_cast<platform::ui::WindowMessageEvent*>(event);
        if (message->Message() == CGridWnd::kCommandMessage) {
            switch (message->WParam()) {
            case ID_ADD_PATIENT: OnClickAdd(); break;
            case ID_EDIT_PATIENT: OnClickEdit(); break;
            case ID_DELETE_PATIENT: OnClickDelete(); break;
            default: break;
            }
            return true;
        }
    }
    return CDlgAppBase::event(event);
}
