/*
 * Runs the modal review of staged meter records: the user looks through them in a grid, corrects
 * dates, deletes rows, prints, and accepts or cancels. The staged store behind meterData_ holds
 * the truth: an edit or deletion is written there first, then Reload reads the recordsets again,
 * and the invalid count and the buttons are worked out anew from the grid. Commands come in from
 * push buttons, from the context menu through OnCommand, and from grid notifications through
 * event(). For printing, the dialog is itself the print source and passes the callbacks on to
 * printed_, which must be initialised first. Accepting ends the dialog with IDOK and leaves the
 * staged data as it stands.
 */
#include "app/meter/CDlgMeterDataReview.h"

#include "app/meter/CDlgEditMeterDataRecord.h"
#include "app/meter/DialogControls.h"
#include "app/shell/bars/MenuResource.h"
#include "app/shell/views/CViewPrintOnly.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/CLocaleDateTime.h"
#include "VelUtilities/COrvMessageText.h"
#include "VelUtilities/COrvScheme.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/ComError.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/Notifications.h"
#include "platform/ui/WindowMessages.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cstdio>

using namespace VELMETAPATIENTLib;
using platform::com::CheckHr;
using platform::com::ComError;

namespace {

constexpr unsigned long kUserDefaultLocale = 0x400;

// Gives the record type a readable name for the error log of a failed edit; RST_NONE and unknown
// values come out as an empty string.
const char* TypeName(CMeterDataGridWnd::E_RECORD_TYPE type)
{
    switch (type) {
    case CMeterDataGridWnd::RST_DIARY: return "RST_DIARY";
    case CMeterDataGridWnd::RST_PUMP: return "RST_PUMP";
    case CMeterDataGridWnd::RST_PARAM: return "RST_PARAM";
    default: return "";
    }
}

} // namespace

// The formatter is initialised from the store before the grid receives its address. The grid keeps
// using that same formatter_ member, which the edit dialog is given as well, so both show values
// alike.
CDlgMeterDataReview::CDlgMeterDataReview(S_APP_CONTEXT* context, IMeterData* meterData, QWidget* parent)
    : CDlgAppBase(context, IDD, parent), meterData_(meterData), printed_(context), model_(context)
{
    if (!meterData) platform::com::ThrowComError(E_POINTER, "no staging to review");
    formatter_.Initialize(meterData);
    grid_ = new CMeterDataGridWnd(context, this);
    grid_->SetFormatter(&formatter_);
    model_.InitModel();
}

CDlgMeterDataReview::~CDlgMeterDataReview() = default;

// A failed set-up is reported as IDCANCEL, so the caller cannot tell it from a user who cancelled;
// the reason is in the error log if a ComError caused it.
int CDlgMeterDataReview::DoModal()
{
    if (!OnInitDialog()) return platform::ui::IDCANCEL;
    return platform::ui::RunModal(*this);
}

// Fills the grid before anything that reads from it: UpdateInvalidCount and UpdateButtons ask the
// grid for its counts and selection, so they have to follow Reload. A ComError from any step is
// logged and turned into false.
bool CDlgMeterDataReview::OnInitDialog()
{
    try {
        // The accept button stands for the whole layout: if it exists, the controls were built by
        // an earlier call and are not made a second time.
        if (!meter_dialogs::Find(*this, IDC_ACCEPT) && !BuildLayout()) return false;
        grid_->SetMeterData(meterData_.Get());
        grid_->SetPalette(m_pAppContext->hPalette);
        grid_->SetColor(CGridWnd::GRID_LINES, COrvScheme::GetPalRGBColor(COrvScheme::CLR_SHEET_BACK));
        // The default item is set while the menu is still owned here, because the move below hands
        // it to the grid. A menu that could not be loaded does not stop the dialog; the grid then
        // gets a null pointer.
        std::unique_ptr<platform::ui::OwnerDrawMenu> menu = LoadPopupMenus(m_pAppContext->hResources, IDR_CONTEXT_MENU);
        if (menu)
            if (platform::ui::OwnerDrawMenu* popup = FirstPopup(menu.get()))
                if (QAction* item = FindMenuCommand(*popup, ID_EDIT_RECORD)) popup->setDefaultAction(item);
        grid_->SetContextMenu(std::move(menu), m_pAppContext->hResources);
        Reload(0);
        UpdateInvalidCount();
        UpdateButtons();
    } catch (const ComError& error) {
        LogError(error.Code(), "_com_error in CDlgMeterDataReview::OnInitDialog", m_pAppContext->hErrorModule);
        return false;
    }
    FocusGrid();
    return true;
}

// Creates the controls and lays them out; false means that at least one button or the count label
// could not be made. The controls are tested together before the first one is placed.
bool CDlgMeterDataReview::BuildLayout()
{
    using namespace meter_dialogs;
    setWindowTitle(QString::fromStdString(DialogText(IDD)));
    grid_->setObjectName(QString::number(IDC_GRID));
    // event() compares a notification's idFrom with this id, so without it selection changes and
    // double clicks in the grid would go unnoticed.
    grid_->SetDlgCtrlID(IDC_GRID);
    grid_->SetupGrid();
    grid_->setMinimumSize(720, 300);

    auto* count = Label(*this, IDC_INVALID_COUNT, "", QSize(240, 20));
    // Made in reading order (the row below the list left to right, then the
    // bottom row), so that Tab runs that way.
    auto* next = Button(*this, IDC_NEXT_INVALID, [this] { OnNextInvalid(); });
    auto* edit = Button(*this, IDC_EDIT, [this] { OnEditRecord(); });
    auto* remove = Button(*this, IDC_DELETE, [this] { OnDeleteRecords(); });
    auto* print = Button(*this, IDC_PRINT, [this] { OnPrint(); });
    auto* accept = Button(*this, IDC_ACCEPT, [this] { OnAccept(); });
    auto* cancel = Button(*this, IDC_CANCEL, [this] { done(platform::ui::IDCANCEL); });
    auto* help = Button(*this, IDC_HELP, [this] { DisplayHelp(0); });
    if (!count || !accept || !cancel || !help || !print || !remove || !edit || !next) return false;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    // The stretch factor of 1 gives the grid the extra height when the dialog grows; the two
    // button rows keep theirs.
    layout->addWidget(grid_, 1);
    auto* tools = new QHBoxLayout;
    tools->addWidget(count);
    tools->addStretch(1);
    for (QWidget* button : {static_cast<QWidget*>(next), static_cast<QWidget*>(edit), static_cast<QWidget*>(remove),
                            static_cast<QWidget*>(print)})
        tools->addWidget(button);
    layout->addLayout(tools);
    auto* ending = new QHBoxLayout;
    ending->addStretch(1);
    for (QWidget* button : {static_cast<QWidget*>(accept), static_cast<QWidget*>(cancel), static_cast<QWidget*>(help)})
        ending->addWidget(button);
    layout->addLayout(ending);
    return true;
}

// Fetches the three recordsets afresh and has the grid load them, with selectRow as the row to
// select. The grid is touched only after the three reads have succeeded, so a failing read leaves
// its old contents in place. Failures are thrown as ComError, and the callers catch them.
void CDlgMeterDataReview::Reload(long selectRow)
{
    if (!meterData_) platform::com::ThrowComError(E_POINTER, "no staging to review");
    platform::com::ComPtr<IUnknown> bg, pump, param;
    CheckHr(meterData_->GetBGRecordset(bg.ReleaseAndGetAddressOf()));
    CheckHr(meterData_->GetPumpRecordset(pump.ReleaseAndGetAddressOf()));
    CheckHr(meterData_->GetParamRecordset(param.ReleaseAndGetAddressOf()));
    CheckHr(grid_->LoadRecordsets(bg.Get(), pump.Get(), param.Get(), selectRow, 0));
}

// Must run after each Reload, since the count comes from the grid's loaded rows. The context menu
// is optional here, so its command is switched only if there is one.
void CDlgMeterDataReview::UpdateInvalidCount()
{
    const long invalid = grid_->GetInvalidCount();
    QMenu* menu = grid_->GetContextSubMenu();
    if (invalid == 0) {
        // Corrections only ever lower the count: the button stays off from here on.
        meter_dialogs::Enable(meter_dialogs::Find(*this, IDC_NEXT_INVALID), false);
        if (menu) EnableCommand(*menu, ID_NEXT_INVALID, false);
    } else if (menu) {
        EnableCommand(*menu, ID_NEXT_INVALID, true);
    }
    // The number is put into the program's own message text, so the word order stays with the
    // translation.
    meter_dialogs::SetCaption(meter_dialogs::Find(*this, IDC_INVALID_COUNT),
                              COrvMessageText::ExpandInserts(meter_dialogs::ProgramString(m_pAppContext, IDS_INVALID_COUNT),
                                                             {std::to_string(invalid)}));
}

// Editing works on exactly one record, deleting on one or more: with two rows selected, Edit is
// off and Delete is on. The row count is tested too, so that a selection reported by an empty grid
// enables nothing.
void CDlgMeterDataReview::UpdateButtons()
{
    const std::size_t selected = grid_->GetSelectedRows().size();
    const bool rows = grid_->GetRowCount() > 0;
    meter_dialogs::Enable(meter_dialogs::Find(*this, IDC_EDIT), selected == 1 && rows);
    meter_dialogs::Enable(meter_dialogs::Find(*this, IDC_DELETE), selected > 0 && rows);
    if (QMenu* menu = grid_->GetContextSubMenu()) EnableCommand(*menu, ID_EDIT_RECORD, selected == 1 && rows);
}

void CDlgMeterDataReview::FocusGrid() { grid_->View().setFocus(); }

// Invalid records do not forbid accepting; they only call for a confirmation. Any answer other
// than Continue returns to the review with nothing changed.
void CDlgMeterDataReview::OnAccept()
{
    if (grid_->GetInvalidCount() > 0) {
        constexpr std::uint32_t kQuestion =
            CDlgOrvMessage::DLG_CONTINUE | CDlgOrvMessage::DLG_CANCEL | CDlgOrvMessage::DLG_HELP;
        if (CDlgOrvMessage(parentWidget()).DoModal(MSG_INVALID_RECORDS, kQuestion) != CDlgOrvMessage::kContinue)
            return;
    }
    done(platform::ui::IDOK);
}

// With no invalid row left there is nowhere to go, so the selection is cleared instead. Otherwise
// the grid picks the next invalid row, and the buttons are refreshed for the new selection.
void CDlgMeterDataReview::OnNextInvalid()
{
    if (grid_->GetInvalidCount() < 1) {
        grid_->ClearSelection(true);
        return;
    }
    grid_->SelectAndShowRow(grid_->GetNextInvalidRow());
    UpdateButtons();
}

// Reads the first selected record into a local structure, lets the edit dialog work on it, and
// writes it back to the store. The three structures exist side by side, but just the one matching
// the row's type is filled and used.
void CDlgMeterDataReview::OnEditRecord()
{
    const auto& selected = grid_->GetSelectedRows();
    if (selected.empty()) return;
    const long row = selected.front();
    const CMeterDataGridWnd::E_RECORD_TYPE type = grid_->GetRecordType(row);
    // A row that stands for no record has nothing to edit. The test also means that the default
    // branches below can only be reached by parameter records or a type unknown here.
    if (type == CMeterDataGridWnd::RST_NONE) return;
    _S_DIARY_DATA bg{};
    _S_PUMP_DATA pump{};
    _S_PARAM_DATA param{};
    // Position and date are declared outside the try block because the error log below reports
    // them. They are still 0 if the failure comes before the user has confirmed the edit.
    std::uint32_t position = 0;
    DATE newDate = 0;
    try {
        CDlgEditMeterDataRecord edit(m_pAppContext, this);
        edit.SetFormatter(&formatter_);
        switch (type) {
        case CMeterDataGridWnd::RST_DIARY: grid_->ReadBGRecord(row, &bg); edit.SetBGRecord(bg); break;
        case CMeterDataGridWnd::RST_PUMP: grid_->ReadPumpRecord(row, &pump); edit.SetPumpRecord(pump); break;
        default: grid_->ReadParamRecord(row, &param); edit.SetParamRecord(param); break;
        }
        if (edit.DoModal() == platform::ui::IDOK) {
            newDate = edit.GetDateTime();
            // The grid counts record positions from 1 and the store's update calls count from 0,
            // so grid position 5 is sent as 4.
            position = static_cast<std::uint32_t>(grid_->RowToRecordPosition(row) - 1);
            // Only the date and time change; every other field goes back as read.
            switch (type) {
            case CMeterDataGridWnd::RST_DIARY:
                bg.dtDateTime = newDate;
                CheckHr(meterData_->UpdateMeterBGRecord(position, &bg));
                break;
            case CMeterDataGridWnd::RST_PUMP:
                pump.dtDateTime = newDate;
                CheckHr(meterData_->UpdateMeterPumpRecord(position, &pump));
                break;
            default:
                param.dtDateTime = newDate;
                CheckHr(meterData_->UpdateMeterParamRecord(position, &param));
                break;
            }
            // Still inside the try block: if the refresh fails after a successful update, it is
            // logged with the same text as a failed update.
            Reload(row);
            UpdateInvalidCount();
        }
    } catch (const ComError& error) {
        const std::string when = CLocaleDateTime(kUserDefaultLocale, m_pAppContext->lcid).Format(newDate, "%l %t");
        char text[512];
        std::snprintf(text, sizeof text, "CDlgMeterDataReview::OnClickEditRecord: rsType=%s, recNum=%u, newDate=%s\n",
                      TypeName(type), position, when.c_str());
        LogError(error.Code(), text, m_pAppContext->hErrorModule);
    }
    // Reached after success, cancellation and a logged error alike, so the buttons and the
    // keyboard focus are right in each case.
    UpdateButtons();
    FocusGrid();
}

// Deletes the selected rows after a confirmation whose default answer is No. Rows are first sorted
// into one list per record type, as the store has a separate delete call for each type; then the
// grid is loaded again.
void CDlgMeterDataReview::OnDeleteRecords()
{
    constexpr std::uint32_t kQuestion = CDlgOrvMessage::DLG_YES | CDlgOrvMessage::DLG_NO | CDlgOrvMessage::DLG_DEFAULT_NO;
    if (CDlgOrvMessage(this).DoModal(MSG_DELETE_RECORDS, kQuestion) != CDlgOrvMessage::kYes) {
        FocusGrid();
        return;
    }
    // A copy is needed: the next steps clear the grid's selection, while the rows are still used
    // for the positions and for the reload.
    const std::vector<long> selected = grid_->GetSelectedRows();
    if (selected.empty()) return;
    grid_->ClearSelection(true);
    // Positions as the sets stand before any deletion.
    std::vector<std::uint32_t> bg, pump, param;
    for (const long row : selected) {
        // Converted from the grid's count from 1 to the store's count from 0. Selecting two diary
        // rows at positions 1 and 4 and one pump row at position 2 gives bg {0, 3} and pump {1}.
        const auto position = static_cast<std::uint32_t>(grid_->RowToRecordPosition(row) - 1);
        switch (grid_->GetRecordType(row)) {
        case CMeterDataGridWnd::RST_DIARY: bg.push_back(position); break;
        case CMeterDataGridWnd::RST_PUMP: pump.push_back(position); break;
        case CMeterDataGridWnd::RST_PARAM: param.push_back(position); break;
        default: break;
        }
    }
    try {
        using Delete = HRESULT (IMeterData::*)(std::uint32_t*, std::int16_t);
        // Pairs each list with its delete call, so one loop serves the three types. An exception
        // ends the loop: if the pump call fails, the diary records are already gone and the
        // parameter records are not tried.
        for (auto [list, remove] : {std::pair<std::vector<std::uint32_t>*, Delete>{&bg, &IMeterData::DeleteMeterBGMeas},
                                    std::pair<std::vector<std::uint32_t>*, Delete>{&pump, &IMeterData::DeleteMeterPumpMeas},
                                    std::pair<std::vector<std::uint32_t>*, Delete>{&param, &IMeterData::DeleteMeterParamMeas}}) {
            if (list->empty()) continue;
            // The store takes the count as a signed 16-bit number. 0x7FFF is 32767, the largest it
            // can hold; 32768 would arrive as a negative count.
            if (list->size() > 0x7FFF) platform::com::ThrowComError(E_INVALIDARG, "too many records to delete at once");
            CheckHr((meterData_.Get()->*remove)(list->data(), static_cast<std::int16_t>(list->size())));
        }
    } catch (const ComError& error) {
        // The store may have deleted a part: the grid shows what is staged now.
        LogError(error.Code(), "_com_error in CDlgMeterDataReview::OnDeleteRecords", m_pAppContext->hErrorModule);
    }
    // A separate try block, so that the grid is reloaded even when a deletion failed, and a
    // failing reload still lets the buttons and the focus be set.
    try {
        Reload(selected.front());
        UpdateInvalidCount();
    } catch (const ComError& error) {
        LogError(error.Code(), "_com_error in CDlgMeterDataReview::OnDeleteRecords", m_pAppContext->hErrorModule);
    }
    UpdateButtons();
    FocusGrid();
}

// Points the report model and the printing helper at the same staged store. It has to run before
// Print, because the callbacks below go straight to printed_.
void CDlgMeterDataReview::PreparePrintSource()
{
    model_.PutMetaPatient(platform::com::ComPtr<IUnknown>(meterData_.Get()));
    printed_.InitPrinting(&model_, this, meterData_.Get());
}

// Handles the print button. The view exists for this call only and gets its pages by calling back
// into this dialog as its print source.
void CDlgMeterDataReview::OnPrint()
{
    CViewPrintOnly view(m_pAppContext);
    view.SetPrintSource(this);
    PreparePrintSource();
    view.Print();
    FocusGrid();
}

// This and the following print callbacks add nothing of their own; they depend on InitPrinting
// having been called in PreparePrintSource.
void CDlgMeterDataReview::OnPrepareDC(platform::gdi::CDC* dc, platform::print::CPrintInfo* info)
{
    printed_.ReviewPrepareDC(dc, info);
}

void CDlgMeterDataReview::OnBeginPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info)
{
    printed_.ReviewBeginPrinting(dc, info);
}

void CDlgMeterDataReview::OnEndPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info)
{
    printed_.ReviewEndPrinting(dc, info);
}

void CDlgMeterDataReview::OnPreparePrinting(platform::print::CPrintInfo* info) { printed_.ReviewPreparePrinting(info); }

// Not to be mixed up with the button handler of the same name: this overload is the print callback
// that draws a page.
void CDlgMeterDataReview::OnPrint(platform::gdi::CDC* dc, platform::print::CPrintInfo* info)
{
    printed_.ReviewPrintPage(dc, info);
}

// Qt calls reject for the Escape key, for example. The override makes that end with the same
// IDCANCEL as the cancel button.
void CDlgMeterDataReview::reject() { done(platform::ui::IDCANCEL); }

// Menu commands run the same handlers as the push buttons, and those check the selection
// themselves. Unknown ids are ignored.
void CDlgMeterDataReview::OnCommand(unsigned command)
{
    switch (command) {
    case ID_NEXT_INVALID: OnNextInvalid(); break;
    case ID_EDIT_RECORD: OnEditRecord(); break;
    case ID_DELETE_RECORDS: OnDeleteRecords(); break;
    default: break;
    }
}

// Receives what the grid reports. Every NotifyEvent counts as handled here, even from another
// control or with another code, and does not reach the base class. Of the window messages only the
// grid's command message is taken; the rest go on to the base class.
bool CDlgMeterDataReview::event(QEvent* event)
{
    if (event->type() == platform::ui::NotifyEvent::EventType()) {
        const auto& header = static_cast<platform::ui::NotifyEvent*>(event)->Header();
        if (header.idFrom == IDC_GRID) {
            if (header.code == CGridWnd::kNotifySelChanged) UpdateButtons();
            if (header.code == CGridWnd::kNotifyDblClick) OnEditRecord();
        }
        return true;
    }
    if (event->type() == platform::ui::WindowMessageEvent::EventType()) {
        auto* message = static_cast<platform::ui::WindowMessageEvent*>(event);
        if (message->Message() == CGridWnd::kCommandMessage) {
            // The message carries the id of the chosen menu command in its WParam.
            OnCommand(static_cast<unsigned>(message->WParam()));
            return true;
        }
    }
    return CDlgAppBase::event(event);
}
