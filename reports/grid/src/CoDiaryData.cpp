#include "reports/grid/src/CoDiaryData.h"

#include "reports/common/COrvControlModuleExt.h"
#include "reports/grid/src/CDailyDiaryGridWnd.h"
#include "reports/grid/src/GridResources.h"

#include "PelControls/PelControlsIds.h"
#include "VelReport/CDlgReportDateRangeGroup.h"
#include "VelUtilities/AccessKeys.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/GenErrors.h"
#include "VelUtilities/HeldKeys.h"
#include "VelUtilities/Registration.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/ComError.h"
#include "platform/print/CPrintInfo.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/GdiHandleNumbers.h"
#include "platform/ui/Notifications.h"
#include "platform/ui/WindowMessages.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include <new>

using namespace VELGRIDREPORTSLib;
namespace com = platform::com;
namespace gdi = platform::gdi;
namespace ui = platform::ui;

namespace {

// The screen's own dispatch event interface: the stock events of its window.
constexpr IID DIID_DiaryDataEvents = "{5B0C7E21-8F3A-4D19-9C64-2E7A1B93D5F0}"_guid;

// Where the controls of the template lie, in dialog units: the date-range
// group's placeholder at the top left (its left and top are the screen's
// margins), the buttons at the bottom right (laid out again on every size).
constexpr gdi::RECT kPlaceholderDlu{7, 7, 250, 33};
constexpr int kButtonWidthDlu = 50, kButtonHeightDlu = 14;

constexpr std::uint32_t kButtons[] = {kAddButtonId, kEditButtonId, kDeleteButtonId};

// The message of a failed change: Continue with the error icon.
constexpr std::uint32_t kErrorContinue = CDlgOrvMessage::DLG_CONTINUE | CDlgOrvMessage::DLG_ICON_ERROR;

// Hands the dialog's notifications to the control, the window's gaining the
// focus as notification id kFocusIn and a command of the grid's menu as id
// kMenuCommand with the command as its code.
constexpr unsigned kFocusIn = 0xFFFFFFFFu;
constexpr unsigned kMenuCommand = 0xFFFFFFFEu;
class NotifyFilter : public QObject {
public:
    NotifyFilter(QObject* parent, std::function<bool(unsigned, unsigned)> handler)
        : QObject(parent), handler_(std::move(handler))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::FocusIn) return handler_(kFocusIn, 0);
        if (watched == parent() && event->type() == ui::WindowMessageEvent::EventType()) {
            auto* message = static_cast<ui::WindowMessageEvent*>(event);
            if (message->Message() == CGridWnd::kCommandMessage)
                return handler_(kMenuCommand, static_cast<unsigned>(message->WParam()));
        }
        if (watched != parent() || event->type() != ui::NotifyEvent::EventType()) return false;
        const ui::NotifyHeader& header = static_cast<ui::NotifyEvent*>(event)->Header();
        return handler_(header.idFrom, header.code);
    }

private:
    std::function<bool(unsigned, unsigned)> handler_;
};

// The screen's keyboard rules before a control inside it sees a key: Tab and
// Shift+Tab (not with Ctrl) go to `handler`, which answers whether it took
// the key; the date-range group keeps its own order. Alt and a button's
// marked letter press that button, before the main window's menu bar can
// take the key for a menu of the same letter. Lives as a child of the
// screen's window, so it goes with it.
class TabFilter : public QObject {
public:
    TabFilter(QWidget* screen, QWidget* group, std::function<bool(bool)> handler)
        : QObject(screen), screen_(screen), group_(group), handler_(std::move(handler))
    {
        qApp->installEventFilter(this);
        // A held key is judged first: a held Alt and letter presses a button once.
        HeldKeys::Watch();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
        auto* receiver = qobject_cast<QWidget*>(watched);
        if (!receiver || receiver != QApplication::focusWidget() || !screen_->isAncestorOf(receiver)) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::ShortcutOverride) {
            // The screen's own access key is no shortcut of the window's.
            if (!access_keys::Answers(*screen_, *key)) return false;
            event->accept();
            return true;
        }
        if (access_keys::Press(*screen_, *key)) return true;
        if (group_ && (group_ == receiver || group_->isAncestorOf(receiver))) return false;
        const platform::ui::TabStep step = platform::ui::TabKeyStep(key);
        return step != platform::ui::TabStep::None && handler_(step == platform::ui::TabStep::Next);
    }

private:
    QWidget* screen_;
    QWidget* group_;
    std::function<bool(bool)> handler_;
};

} // namespace

const com::InterfaceEntry* CoDiaryData::InterfaceMap()
{
    using com::Via;
    return com::InterfaceMapOf<CoDiaryData, Via<IDispatch, ui::COleControl>, IWindowedControl,
                               IConnectionPointContainer, com::IPersistBag, ISpecifyPropertyPages, IOrvReport,
                               IOrvReportOnScreen, IOrvReportPrinted, IOrvReportSettings, ILocale>();
}

HRESULT CoDiaryData::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(com::ThisComModule(), kDiaryDataScript, registering);
}

CoDiaryData::CoDiaryData()
    : COrvCompositeControl(DIID_DiaryDataEvents, kDiaryDataTemplate, ThisControlModule()),
      ui_(nullptr, 0, HF_APPLICATION), reportEvents_(static_cast<IConnectionPointContainer*>(this), IOrvReportEvents::Iid)
{
}

void CoDiaryData::FinalRelease()
{
    reportEvents_.UnadviseAll();
    COleControl::FinalRelease();
}

std::string CoDiaryData::GetName() const
{
    const char* name = model_.GetName();
    return name ? name : "";
}

void CoDiaryData::SetName(std::string name) { model_.PutName(name.c_str()); }

void CoDiaryData::SetMetaPatient(com::ComPtr<IUnknown> patient)
{
    model_.PutMetaPatient(std::move(patient));
    if (initialized_ && HasParts()) onScreen_.Update(nullptr);
}

HRESULT CoDiaryData::GetTypeInfoCount(UINT* count) { return COleControl::GetTypeInfoCount(count); }

HRESULT CoDiaryData::GetTypeInfo(UINT index, LCID locale, ITypeInfo** info)
{
    return COleControl::GetTypeInfo(index, locale, info);
}

HRESULT CoDiaryData::GetIDsOfNames(REFIID iid, OLECHAR** names, UINT count, LCID locale, DISPID* ids)
{
    return COleControl::GetIDsOfNames(iid, names, count, locale, ids);
}

HRESULT CoDiaryData::Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                            EXCEPINFO* exception, UINT* argError)
{
    return COleControl::Invoke(id, iid, locale, flags, params, result, exception, argError);
}

HRESULT CoDiaryData::EnumConnectionPoints(IEnumConnectionPoints** points)
{
    return EnumConnectionPointsWith(DIID_DiaryDataEvents, reportEvents_, points);
}

HRESULT CoDiaryData::FindConnectionPoint(REFIID iid, IConnectionPoint** point)
{
    if (iid == IOrvReportEvents::Iid) return com::FindConnectionPointIn({&reportEvents_}, iid, point);
    return COleControl::FindConnectionPoint(iid, point);
}

bool CoDiaryData::HasParts() const { return grid_ && group_ && onScreen_.IsInitialized(); }

HRESULT CoDiaryData::CommandEnabled(_E_REPORT_COMMAND command, std::int32_t* enabled)
{
    if (!enabled) return E_POINTER;
    *enabled = initialized_ && HasParts() && onScreen_.CommandEnabled(command) ? 1 : 0;
    return S_OK;
}

HRESULT CoDiaryData::CommandSupported(_E_REPORT_COMMAND command, std::int32_t* supported)
{
    if (!supported) return E_POINTER;
    *supported = onScreen_.CommandSupported(command) ? 1 : 0;
    return S_OK;
}

HRESULT CoDiaryData::GetLegendElements(_S_LEGEND_OBJECT**, std::int16_t*) { return E_NOTIMPL; }

HRESULT CoDiaryData::GetReportLegendPages(tagCAUUID* pages) { return NoPages(pages); }

HRESULT CoDiaryData::GetReportSettingsPages(tagCAUUID* pages) { return NoPages(pages); }

HRESULT CoDiaryData::SendCommand(_E_REPORT_COMMAND command)
{
    if (!initialized_) return E_FAIL;
    return Guarded([&] {
        switch (command) {
        case RC_HELP:
            ui_.DisplayHelp(Widget(), kDiaryDataHelpContext);
            return S_OK;
        case RC_DELETE:
            if (!HasParts()) return E_FAIL;
            RunChange("CoDiaryData::SendCommand(RC_DELETE)", [this] { return onScreen_.DeleteRecords(); });
            return S_OK;
        case RC_ADD:
        case RC_EDIT:
            if (!HasParts()) return E_FAIL;
            // Adding and editing need the record dialog; without one they are not offered.
            if (!onScreen_.HasRecordEditor()) return E_NOTIMPL;
            if (command == RC_ADD)
                RunChange("CoDiaryData::SendCommand(RC_ADD)", [this] { return onScreen_.AddRecord(); });
            else
                RunChange("CoDiaryData::SendCommand(RC_EDIT)", [this] { return onScreen_.EditRecord(); });
            return S_OK;
        default: return E_NOTIMPL;
        }
    });
}

HRESULT CoDiaryData::Update(_S_REPORT_HINT* hint)
{
    if (!initialized_ || !HasParts()) return E_FAIL;
    return Guarded([&] {
        onScreen_.Update(hint);
        return S_OK;
    });
}

namespace {

gdi::CDC* DcOf(std::intptr_t dc) { return reinterpret_cast<gdi::CDC*>(dc); }
platform::print::CPrintInfo* InfoOf(std::intptr_t info) { return reinterpret_cast<platform::print::CPrintInfo*>(info); }

} // namespace

HRESULT CoDiaryData::PreparePrinting(std::int32_t* continuePrinting, std::intptr_t printInfo)
{
    if (!continuePrinting) return E_POINTER;
    *continuePrinting = 1;
    if (!initialized_) return E_FAIL;
    return Guarded([&] { return HRESULT(printed_.PrepareGridPrinting(InfoOf(printInfo))); });
}

HRESULT CoDiaryData::BeginPrinting(std::intptr_t dc, std::intptr_t printInfo)
{
    if (!initialized_) return E_FAIL;
    return Guarded([&] { return HRESULT(printed_.BeginGridPrinting(DcOf(dc), InfoOf(printInfo))); });
}

HRESULT CoDiaryData::PrepareDC(std::intptr_t dc, std::intptr_t printInfo)
{
    if (!initialized_) return E_FAIL;
    return Guarded([&] { return HRESULT(printed_.PrepareGridDC(DcOf(dc), InfoOf(printInfo))); });
}

HRESULT CoDiaryData::Print(std::intptr_t dc, std::intptr_t printInfo)
{
    if (!initialized_) return E_FAIL;
    return Guarded([&] { return HRESULT(printed_.PrintGridPage(DcOf(dc), InfoOf(printInfo))); });
}

HRESULT CoDiaryData::EndPrinting(std::intptr_t dc, std::intptr_t printInfo)
{
    if (!initialized_) return E_FAIL;
    return Guarded([&] { return HRESULT(printed_.EndGridPrinting(DcOf(dc), InfoOf(printInfo))); });
}

HRESULT CoDiaryData::get_DateRangeList(_E_DATE_RANGE** ranges, std::int16_t* count)
{
    if (!ranges || !count) return E_POINTER;
    return Guarded([&] {
        short n = 0;
        model_.GetDateRangeList(ranges, &n);
        *count = n;
        return S_OK;
    });
}

HRESULT CoDiaryData::get_ShownMeasLevel(_E_SETTINGS_DATA_TYPE*) { return E_NOTIMPL; }
HRESULT CoDiaryData::put_ShownMeasLevel(_E_SETTINGS_DATA_TYPE) { return E_NOTIMPL; }
HRESULT CoDiaryData::get_DateRangeSubset(_E_DATE_RANGE*) { return E_NOTIMPL; }
HRESULT CoDiaryData::put_DateRangeSubset(_E_DATE_RANGE) { return E_NOTIMPL; }
HRESULT CoDiaryData::get_Compare(_E_COMPARE_TYPE*) { return E_NOTIMPL; }
HRESULT CoDiaryData::put_Compare(_E_COMPARE_TYPE) { return E_NOTIMPL; }

HRESULT CoDiaryData::GetDateRange(_E_DATE_RANGE* range, DATE* start, DATE* end)
{
    if (!range || !start || !end) return E_POINTER;
    return Guarded([&] {
        model_.CTimeRangeSelection::GetDateRange(*range, *start, *end);
        return S_OK;
    });
}

HRESULT CoDiaryData::PutDateRange(_E_DATE_RANGE range, DATE start, DATE end)
{
    return Guarded([&] {
        // A range the diary does not offer (a stand-in's zeros): its own default.
        if (range != DATERANGE_ALL && range != DATERANGE_RANGE) range = DATERANGE_ALL;
        model_.CTimeRangeSelection::PutDateRange(range, start, end);
        if (initialized_ && HasParts()) onScreen_.RefreshDateRangeGroup();
        return S_OK;
    });
}

HRESULT CoDiaryData::SetLocale(std::uint32_t locale)
{
    if (!Module().Init(locale)) return E_GEN_RESOURCE_LOAD_FAILED;
    return Guarded([&] {
        model_.Initialize(true);
        return S_OK;
    });
}

const com::DispatchTable& CoDiaryData::DispatchMap() const { return ReportDispatchTable("VelGridReports"); }

std::vector<COrvDialogImpl::HostedControl> CoDiaryData::HostedControls() const
{
    std::vector<HostedControl> hosted;
    int left = kPlaceholderDlu.left;
    for (std::uint32_t id : kButtons) {
        hosted.push_back({id, PelControlsLib::CLSID_PelPush,
                          {left, 200, left + kButtonWidthDlu, 200 + kButtonHeightDlu}});
        left += kButtonWidthDlu + kPlaceholderDlu.left;
    }
    return hosted;
}

bool CoDiaryData::ReadAmbientPalette()
{
    com::Variant ambient, number;
    if (!GetAmbientProperty(ui::DISPID_AMBIENT_PALETTE, ambient) || FAILED(com::CoerceTo(VT_I4, ambient, number)))
        return false;
    paletteNumber_ = number.lVal;
    ui_.SetPalette(ui::PaletteFromNumber(static_cast<std::uint32_t>(paletteNumber_)));
    return true;
}

void CoDiaryData::OnInitDialog()
{
    // The screen counts as set up whatever step fails below: each command
    // then checks for the parts it uses.
    struct MarkInitialized {
        bool& flag;
        ~MarkInitialized() { flag = true; }
    } mark{initialized_};
    ReadAmbientPalette();
    onScreen_.SetPalette(ui_.GetPalette());
    ui_.SetLocale(Module().GetLocale());
    model_.Initialize(false);

    CRptOSDiaryData::Parts parts;
    parts.dialog = Widget();
    grid_ = new CDailyDiaryGridWnd(Widget());
    grid_->SetDlgCtrlID(kDiaryGridId);
    grid_->setObjectName(QString::number(kDiaryGridId));
    auto* group = new CDlgReportDateRangeGroup();
    if (!group->Create(Widget(), kRangeGroupId)) {
        delete group;
        throw com::ComError(E_FAIL, "the date-range group could not be made");
    }
    group->setObjectName(QString::number(kRangeGroupId));
    group_ = group;
    parts.grid = grid_;
    parts.group = group_;
    for (int i = 0; i < 3; ++i) parts.buttons[i] = Site(kButtons[i]);
    const gdi::RECT place = Template()->ToPixels(kPlaceholderDlu);
    parts.placeholder = QRect(QPoint(place.left, place.top), QPoint(place.right - 1, place.bottom - 1));
    notifyFilter_ = new NotifyFilter(Widget(), [this](unsigned id, unsigned code) { return OnNotify(id, code); });
    Widget()->installEventFilter(notifyFilter_);
    new TabFilter(Widget(), group_, [this](bool forward) {
        if (!initialized_ || !HasParts()) return false;
        return forward ? onScreen_.ProcessTab() : onScreen_.ProcessShiftTab();
    });
    onScreen_.SetRecordEditor(&recordDialog_);
    // A record added or edited is stored at the record dialog's OK by the
    // container, which answers whether it was stored.
    onScreen_.SetStore([this] { return BoundPropertyChanged(OrvReportDisp::MetaPatient); });
    onScreen_.Initialize(parts, &model_, paletteNumber_);
    printed_.Initialize(Widget(), &model_);
    ConnectSink(kDeleteButtonId, ui::DISPID_CLICK, [this] {
        if (initialized_ && HasParts())
            RunChange("CoDiaryData delete button", [this] { return onScreen_.DeleteRecords(); });
    });
    ConnectSink(kAddButtonId, ui::DISPID_CLICK, [this] {
        if (initialized_ && HasParts() && onScreen_.HasRecordEditor())
            RunChange("CoDiaryData add button", [this] { return onScreen_.AddRecord(); });
    });
    ConnectSink(kEditButtonId, ui::DISPID_CLICK, [this] {
        if (initialized_ && HasParts() && onScreen_.HasRecordEditor())
            RunChange("CoDiaryData edit button", [this] { return onScreen_.EditRecord(); });
    });
    onScreen_.LayoutReport(gdi::CSize(Widget()->width(), Widget()->height()));
}

bool CoDiaryData::OnNotify(unsigned id, unsigned code)
{
    if (!initialized_ || !HasParts()) return false;
    if (id == kFocusIn) {
        onScreen_.FocusDateRangeGroup();
        return false;
    }
    if (id == kMenuCommand) {
        if (code == kMenuAdd) RunChange("CoDiaryData menu add", [this] { return onScreen_.AddRecord(); });
        if (code == kMenuEdit) RunChange("CoDiaryData menu edit", [this] { return onScreen_.EditRecord(); });
        if (code == kMenuDelete) RunChange("CoDiaryData menu delete", [this] { return onScreen_.DeleteRecords(); });
        return true;
    }
    try {
        if (id == kDiaryGridId && code == CGridWnd::kNotifySelChanged) {
            onScreen_.UpdateCommandStates();
            return true;
        }
        if (id == kDiaryGridId && code == CGridWnd::kNotifyDblClick) {
            if (onScreen_.HasRecordEditor())
                RunChange("CoDiaryData grid double click", [this] { return onScreen_.EditRecord(); });
            return true;
        }
        if (id == kRangeGroupId && code == CDlgDateRangeGroup::NOTIFY_DATE_RANGE_CHANGED) {
            onScreen_.OnDateRangeChanged();
            return true;
        }
        if (id == kRangeGroupId &&
            (code == CDlgOrvContained::NOTIFY_TAB || code == CDlgOrvContained::NOTIFY_SHIFT_TAB)) {
            onScreen_.FocusFromDateRangeGroup(code == CDlgOrvContained::NOTIFY_TAB);
            return true;
        }
        if (id == kRangeGroupId && code == 3) {
            ui_.DisplayHelp(Widget(), kDiaryDataHelpContext);
            return true;
        }
    } catch (const com::ComError& error) {
        LogError(error.Code(), (std::string("CoDiaryData notification: ") + error.what()).c_str(), nullptr);
        CDlgOrvMessage(Widget()).DoModal(MSG_SETUP_UNEXPECTED_ERROR, kErrorContinue);
        return true;
    }
    return false;
}

void CoDiaryData::RunChange(const char* context, const std::function<bool()>& operation)
{
    bool changed = false;
    try {
        changed = operation();
    } catch (const com::ComError& error) {
        LogError(error.Code(), (std::string(context) + ": " + error.what()).c_str(), nullptr);
        CDlgOrvMessage(Widget()).DoModal(MSG_SETUP_UNEXPECTED_ERROR, kErrorContinue);
        return;
    }
    if (changed) BoundPropertyChanged(OrvReportDisp::MetaPatient);
}

void CoDiaryData::OnSize(int cx, int cy)
{
    if (initialized_ && HasParts()) onScreen_.LayoutReport(gdi::CSize(cx, cy));
}

void CoDiaryData::OnDestroy()
{
    onScreen_.Uninitialize();
    initialized_ = false;
    grid_ = nullptr;
    group_ = nullptr;
    notifyFilter_ = nullptr;
}

void CoDiaryData::OnAmbientChanged(DISPID id)
{
    if (id != ui::DISPID_AMBIENT_PALETTE) return;
    if (!ReadAmbientPalette()) paletteNumber_ = 0;
    onScreen_.SetPalette(ui_.GetPalette());
    InvalidateControl();
}

void CoDiaryData::OnDraw(gdi::CDC& dc, const gdi::CRect& bounds, const gdi::CRect&)
{
    // Palette-relative colours draw as plain RGB: no palette needs selecting.
    dc.FillSolidRect(bounds, COrvScheme::GetPalRGBColor(COrvScheme::CLR_DIALOG_BACK));
}

bool CoDiaryData::ClaimsKey(int key) const { return key == Qt::Key_Return || key == Qt::Key_Enter; }
