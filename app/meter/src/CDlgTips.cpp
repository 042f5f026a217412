/*
 * Lets the user pick which tips go on the meter and maintain custom ones. LoadFromPatient joins
 * the patient's chosen ids with the catalogue into m_standard and m_custom, which the grid
 * displays and whose chosen flags ReadChosen updates. Validate turns those flags back into
 * m_chosenIds, which Store and SendToMeter use, so it has to run before either for the user's
 * changes to count. Adding, editing and deleting change the catalogue at once, before the patient
 * is saved. PrepareSend must come before SendToMeter, which relies on the languages it collects.
 */
#include "app/meter/CDlgTips.h"

#include "app/meter/CDlgAddEditTip.h"
#include "app/meter/LocalisedObject.h"
#include "app/shell/bars/MenuResource.h"
#include "app/shell/views/CommandGuard.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/COrvMessageText.h"
#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/CPelCheck.h"
#include "VelUtilities/CPelPush.h"
#include "VelUtilities/CPelText.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/db/DbError.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Notifications.h"
#include "platform/ui/WindowMessages.h"

#include <QImage>

#include <algorithm>

using namespace VELMETAPATIENTLib;
using platform::com::CheckHr;

namespace {

constexpr QRect kCountRect(10, 10, 300, 20);
constexpr QRect kEnabledRect(330, 10, 220, 20);
constexpr QRect kGridRect(10, 36, 440, 250);
constexpr int kButtonLeft = 460, kButtonTop = 36, kButtonWidth = 88, kButtonHeight = 26;

// The locale of a meter text language for the catalogue's translations;
// English and the values without a locale of their own read US English.
VELORVIADATALib::_E_LOCALE LocaleOfMeterLanguage(std::int32_t language)
{
    switch (language) {
    case 1: return VELORVIADATALib::LOCALE_GERMAN;
    case 3: return VELORVIADATALib::LOCALE_FRENCH;
    case 4: return VELORVIADATALib::LOCALE_SPANISH;
    case 5: return VELORVIADATALib::LOCALE_ITALIAN;
    case 6: return VELORVIADATALib::LOCALE_DUTCH;
    case 7: return VELORVIADATALib::LOCALE_SWEDISH;
    default: return VELORVIADATALib::LOCALE_US_ENGLISH;
    }
}

// A system data object in the program's language, for its tip catalogue.
platform::com::ComPtr<VELORVIADATALib::ITips> OpenCatalogue(const S_APP_CONTEXT* context)
{
    platform::com::ComPtr<VELORVIADATALib::ITips> tips;
    CheckHr(meter_dialogs::OpenLocalised(context, VELORVIADATALib::CLSID_CoOrviaData, "CoOrviaData").As(tips),
            "CoOrviaData ITips");
    return tips;
}

} // namespace

// The catalogue is opened with the page, so a failure throws from the constructor.
CDlgTips::CDlgTips(S_APP_CONTEXT* context) : CMeterSetupPage(context, IDD), m_pCatalogue(OpenCatalogue(context)) {}

CDlgTips::~CDlgTips() = default;

void CDlgTips::LoadFromPatient(IUnknown* patient)
{
    m_pPatientTips = Require<ITips>(patient);
    std::uint32_t* ids = nullptr;
    std::int16_t count = 0;
    HRESULT hr = m_pPatientTips->GetTips(&ids, &count);
    // The ids are copied and their memory freed before hr is checked, so a throw cannot leak them.
    // A null array gives an empty list, and a negative count is taken as 0.
    m_chosenIds.assign(ids, ids ? ids + std::max<std::int16_t>(count, 0) : ids);
    CoTaskMemFree(ids);
    CheckHr(hr, "GetTips");
    std::int32_t enabled = 0;
    CheckHr(m_pPatientTips->GetTipMsgsStatus(&enabled), "GetTipMsgsStatus");
    m_enabled = enabled != 0;

    VELORVIADATALib::_S_TIP_MSG* tips = nullptr;
    std::int16_t n = 0;
    hr = m_pCatalogue->GetAllTips(&tips, &n);
    // The lists are refilled in place because BuildControls gives the grid their addresses.
    m_standard.clear();
    m_custom.clear();
    // Each string is freed as soon as its entry holds a copy. Chosen ids the catalogue lacks get
    // no entry: with ids 5 and 9 and no tip 9, only 5 is flagged, and the next Validate drops 9
    // from m_chosenIds.
    for (std::int16_t i = 0; tips && i < n; ++i) {
        TipEntry entry{tips[i].nTipMsgID, platform::com::BstrToUtf8(tips[i].pszText),
                       std::find(m_chosenIds.begin(), m_chosenIds.end(), std::uint32_t(tips[i].nTipMsgID)) !=
                           m_chosenIds.end()};
        (tips[i].eTipMsg == VELORVIADATALib::TIPMSGS_CUSTOM ? m_custom : m_standard).push_back(std::move(entry));
        SysFreeString(tips[i].pszText);
    }
    CoTaskMemFree(tips);
    CheckHr(hr, "GetAllTips");
    // Before the controls exist, the members alone carry the data.
    if (IsBuilt()) LoadControls();
}

bool CDlgTips::BuildControls()
{
    auto* count = MakeControl<CPelText>(IDC_COUNT, kCountRect, " ", false);
    // The check box gets its real state in LoadControls.
    auto* enabled = MakeControl<CPelCheck>(IDC_ENABLED, kEnabledRect, DialogText(IDC_ENABLED));
    if (!count || !enabled) return false;
    count->SetBackColor(GetBackColor());
    enabled->SetBackColor(GetBackColor());

    auto grid = std::make_unique<CTipsGridWnd>(this);
    grid->SetDlgCtrlID(IDC_GRID);
    grid->setObjectName(QString::number(IDC_GRID));
    grid->setGeometry(kGridRect);
    grid->SetupGrid();
    grid->SetPalette(m_pAppContext->hPalette);
    const COLORREF heading = COrvScheme::GetPalRGBColor(COrvScheme::CLR_DLG_GRID_HEADER);
    grid->SetColor(CGridWnd::ROW_HEADER, heading);
    grid->SetColor(CGridWnd::SCROLL_BAR_BACK, heading);
    grid->SetContextMenu(LoadPopupMenus(m_pAppContext->hResources, IDR_CONTEXT_MENU), m_pAppContext->hResources);
    grid->SetStretchLastColumn(true);
    // Column 0 is given no width, so it does not show.
    grid->SetColWidth(0, 0);
    // The boxes' pictures: unchecked, then checked, side by side.
    if (const auto bytes = m_pAppContext->hResources ? m_pAppContext->hResources->ReadFile("bitmaps/" + std::to_string(IDB_CHECK_BOXES) + ".png")
                                                      : std::nullopt) {
        const QImage boxes = QImage::fromData(reinterpret_cast<const uchar*>(bytes->data()), int(bytes->size()), "PNG");
        // Each box is half the picture: 32 by 16 pixels give two of 16 by 16. An unreadable
        // picture has width 0, and no images are set.
        const int side = boxes.width() / 2;
        if (side > 0) grid->Kinds().SetBoxImages(boxes.copy(0, 0, side, boxes.height()), boxes.copy(side, 0, side, boxes.height()));
    }
    grid->SetLists(&m_standard, &m_custom, ProgramString(IDS_STANDARD_HEADING), ProgramString(IDS_CUSTOM_HEADING));
    m_pGrid = grid.release(); // the page owns it now

    const std::pair<int, void (CDlgTips::*)()> buttons[] = {
        {IDC_ADD, &CDlgTips::OnAdd}, {IDC_EDIT, &CDlgTips::OnEdit}, {IDC_DELETE, &CDlgTips::OnDelete}};
    // The tops step by 34, a button's height plus 8: 36, 70 and 104.
    int top = kButtonTop;
    for (const auto& [id, handler] : buttons) {
        auto* button = MakeControl<CPelPush>(unsigned(id), QRect(kButtonLeft, top, kButtonWidth, kButtonHeight),
                                             DialogText(unsigned(id)));
        if (!button) return false;
        // The init capture copies the method pointer, since a structured binding cannot be
        // captured by name in C++17 and the loop variable is gone by the time of a click.
        button->Events().On(PelControlsLib::PelStockDisp::Click, [this, handler = handler] { (this->*handler)(); });
        top += kButtonHeight + 8;
    }
    // This comes to 558 by 295; QRect::bottom() is the top plus the height less one, here 285.
    setMinimumSize(kButtonLeft + kButtonWidth + 10, kGridRect.bottom() + 10);
    return true;
}

void CDlgTips::LoadControls()
{
    // The control is used without a null test, so BuildControls must have succeeded first.
    meter_dialogs::Find(*this, IDC_ENABLED)
        ->Driver()
        .Put(PelControlsLib::PelCheckDisp::Checked, platform::com::Variant(m_enabled));
    m_pGrid->Fill();
    m_pGrid->SelectRow(2);
}

std::size_t CDlgTips::ChosenCount() const
{
    // The flags are as fresh as the last ReadChosen, which is why OnIdle calls that first.
    const auto chosen = [](const TipEntry& entry) { return entry.chosen; };
    return std::size_t(std::count_if(m_standard.begin(), m_standard.end(), chosen) +
                       std::count_if(m_custom.begin(), m_custom.end(), chosen));
}

void CDlgTips::OnIdle()
{
    // The lines below use m_pGrid and the controls directly, which exist only once the page is
    // built.
    if (!IsBuilt()) return;
    m_pGrid->ReadChosen();
    const std::string count = COrvMessageText::ExpandInserts(ProgramString(IDS_COUNT), {std::to_string(ChosenCount())});
    meter_dialogs::SetCaption(meter_dialogs::Find(*this, IDC_COUNT), count);
    // Standard tips can be chosen but not edited or deleted, so the buttons and the menu commands
    // follow this one test.
    const bool custom = m_pGrid->SelectedRow() >= m_pGrid->FirstCustomRow();
    meter_dialogs::Enable(meter_dialogs::Find(*this, IDC_EDIT), custom);
    meter_dialogs::Enable(meter_dialogs::Find(*this, IDC_DELETE), custom);
    if (QMenu* menu = m_pGrid->GetContextSubMenu()) {
        EnableCommand(*menu, ID_EDIT_TIP, custom);
        EnableCommand(*menu, ID_DELETE_TIP, custom);
    }
}

HRESULT CDlgTips::Validate()
{
    const platform::com::Variant checked =
        meter_dialogs::Find(*this, IDC_ENABLED)->Driver().Get(PelControlsLib::PelCheckDisp::Checked);
    // m_enabled and m_chosenIds are updated even when the check below fails.
    m_enabled = checked.vt == VT_BOOL && checked.boolVal != VARIANT_FALSE;
    m_pGrid->ReadChosen();
    m_chosenIds.clear();
    for (const auto* list : {&m_standard, &m_custom})
        for (const TipEntry& entry : *list)
            if (entry.chosen) m_chosenIds.push_back(std::uint32_t(entry.id));
    // The number must match exactly: one tip too many fails just as one too few does. It is
    // required even when tips are switched off.
    if (m_chosenIds.size() == kTipsRequired) return S_OK;
    CDlgOrvMessage(this).DoModal(MSG_TIPS_INVALID, CDlgOrvMessage::DLG_CONTINUE | CDlgOrvMessage::DLG_HELP);
    return E_FAIL;
}

bool CDlgTips::SaveToPatient()
{
    // There is no patient to write to until LoadFromPatient has run.
    if (!m_pPatientTips) platform::com::ThrowComError(E_POINTER);
    Store(m_pPatientTips.Get());
    return true;
}

void CDlgTips::StoreInto(IUnknown* patient) { Store(Require<ITips>(patient).Get()); }

void CDlgTips::Store(ITips* tips) const
{
    CheckHr(tips->PutTipMsgsStatus(m_enabled ? 1 : 0), "PutTipMsgsStatus");
    // In this const method m_chosenIds.data() points to const values; the copy gives PutTips an
    // array it may write to.
    std::vector<std::uint32_t> ids = m_chosenIds;
    CheckHr(tips->PutTips(ids.data(), static_cast<std::int16_t>(ids.size())), "PutTips");
}

void CDlgTips::PrepareSend()
{
    // The setup is asked of the same patient object that LoadFromPatient kept. The languages are
    // stored in a member so that SendToMeter need not go back to the patient.
    auto setup = Require<IMeterSetup>(m_pPatientTips.Get());
    _E_METER_LANGUAGE* languages = nullptr;
    std::int16_t count = 0;
    const HRESULT hr = setup->GetMeterTextLanguages(&languages, &count);
    m_textLanguages.assign(languages, languages ? languages + std::max<std::int16_t>(count, 0) : languages);
    CoTaskMemFree(languages);
    CheckHr(hr, "GetMeterTextLanguages");
}

void CDlgTips::SendToMeter(VELMETERLib::ISetup* setup, std::int32_t)
{
    if (!setup) platform::com::ThrowComError(E_POINTER);
    CheckHr(setup->PutMessagesStatus(m_enabled ? 1 : 0), "PutMessagesStatus");
    const platform::com::ComPtr<VELORVIADATALib::ITips> catalogue = OpenCatalogue(m_pAppContext);
    VELORVIADATALib::_E_LOCALE locales[4];
    // A translation request takes four locales, and slots without a language get US English.
    // Languages 1 and 4 give German, Spanish, US English, US English.
    for (std::size_t i = 0; i < 4; ++i)
        locales[i] = LocaleOfMeterLanguage(i < m_textLanguages.size() ? m_textLanguages[i] : 0);
    // The records start zeroed, so their text pointers are null and can be freed even if the
    // catalogue fills none of them.
    std::vector<VELORVIADATALib::_S_TIP_MSG_TRANSLATIONS> texts(m_chosenIds.size());
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i].nTipMsgID = std::int32_t(m_chosenIds[i]);
    const auto free = [&texts] {
        for (auto& text : texts)
            for (BSTR* one : {&text.pszLang1Text, &text.pszLang2Text, &text.pszLang3Text, &text.pszLang4Text}) {
                SysFreeString(*one);
                *one = nullptr;
            }
    };
    // From here to the call of free nothing may throw, or the texts would leak. hr therefore
    // carries a failure of either call to the single check at the end.
    HRESULT hr = catalogue->GetTipsTranslations(locales[0], locales[1], locales[2], locales[3],
                                                static_cast<std::int16_t>(texts.size()), texts.data());
    if (SUCCEEDED(hr)) {
        // The meter object's record has the catalogue's layout.
        static_assert(sizeof(VELMETERLib::_S_TIP_MSG_TRANSLATIONS) == sizeof(VELORVIADATALib::_S_TIP_MSG_TRANSLATIONS));
        hr = setup->PutTextMessages(reinterpret_cast<VELMETERLib::_S_TIP_MSG_TRANSLATIONS*>(texts.data()),
                                    static_cast<std::int16_t>(texts.size()));
    }
    free();
    CheckHr(hr, "PutTextMessages");
}

TipEntry* CDlgTips::SelectedCustom(std::size_t* index) const
{
    const long row = m_pGrid->SelectedRow();
    const long first = m_pGrid->FirstCustomRow();
    // The row becomes an index into m_custom: if custom rows began at 12, row 14 would be index 2
    // and need at least three entries. A row outside the list gives null, and index is then left
    // unset.
    if (row < first || std::size_t(row - first) >= m_custom.size()) return nullptr;
    if (index) *index = std::size_t(row - first);
    return m_pGrid->EntryOfRow(row);
}

bool CDlgTips::Guarded(const char* handler, const std::function<void()>& body)
{
    bool ran = false;
    CCommandGuard(m_pAppContext, this, handler).Run([&] {
        body();
        // This is reached only if body returns normally, so ran stays false when it throws and the
        // guard handles the error.
        ran = true;
    });
    // The body may have changed the lists or the selection, so the count and buttons are refreshed
    // after a failure too.
    OnIdle();
    return ran;
}

void CDlgTips::EnterTip(std::uint32_t caption, std::string text, const char* handler,
                        const std::function<void(const std::string&)>& store)
{
    // The dialog opens again, with the typed text still in it, when storing fails and the watch
    // has a cause. Cancelling counts as a normal run and ends the loop, as does a failure before
    // any text was accepted or one without a cause.
    for (;;) {
        bool entered = false;
        const platform::db::FailureWatch watch;
        const bool ran = Guarded(handler, [&] {
            CDlgAddEditTip dialog(m_pAppContext, this);
            dialog.SetCaption(ProgramString(caption));
            dialog.SetTipText(text);
            if (dialog.DoModal() != platform::ui::IDOK) return;
            text = dialog.GetTipText();
            entered = true;
            store(text);
        });
        if (ran || !entered || !watch.cause()) return;
    }
}

void CDlgTips::OnAdd()
{
    // The ticks are read into the entries first, because Fill rebuilds the rows from those
    // entries.
    m_pGrid->ReadChosen();
    EnterTip(IDS_ADD_CAPTION, {}, "CDlgTips::OnAdd", [this](const std::string& typed) {
        platform::com::Bstr text(typed);
        // The id goes in as 0 and is read back from the same record after AddTip. The list changes
        // only once the catalogue has accepted the tip.
        VELORVIADATALib::_S_TIP_MSG tip{0, VELORVIADATALib::TIPMSGS_CUSTOM, text.Get()};
        CheckHr(m_pCatalogue->AddTip(&tip), "AddTip");
        m_custom.push_back(TipEntry{tip.nTipMsgID, typed, false});
        m_pGrid->Fill(typed);
    });
}

void CDlgTips::OnEdit()
{
    m_pGrid->ReadChosen();
    TipEntry* entry = SelectedCustom(nullptr);
    if (!entry) return;
    // The row and the entry are held while the dialog is open, so m_custom must not grow or shrink
    // meanwhile.
    const long row = m_pGrid->SelectedRow();
    EnterTip(IDS_EDIT_CAPTION, entry->text, "CDlgTips::OnEdit", [this, entry, row](const std::string& typed) {
        platform::com::Bstr text(typed);
        VELORVIADATALib::_S_TIP_MSG tip{entry->id, VELORVIADATALib::TIPMSGS_CUSTOM, text.Get()};
        CheckHr(m_pCatalogue->UpdateTip(&tip), "UpdateTip");
        entry->text = typed;
        m_pGrid->Fill();
        m_pGrid->SelectRow(row);
    });
}

void CDlgTips::OnDelete()
{
    Guarded("CDlgTips::OnDelete", [this] {
        m_pGrid->ReadChosen();
        std::size_t index = 0;
        TipEntry* entry = SelectedCustom(&index);
        if (!entry) return;
        // The catalogue goes first: if it refuses, the throw leaves the list and grid as they
        // were.
        CheckHr(m_pCatalogue->DeleteTip(entry->id), "DeleteTip");
        m_custom.erase(m_custom.begin() + std::ptrdiff_t(index));
        m_pGrid->Fill();
        if (index == 0) {
            m_pGrid->SelectRow(m_pGrid->FirstCustomRow() - 3);
            m_pGrid->setFocus();
        } else {
            // An index above 0 means an earlier entry remains, so size() - 1 cannot wrap round.
            m_pGrid->SelectRow(m_pGrid->CustomRow(m_custom.size() - 1));
        }
    });
}

bool CDlgTips::event(QEvent* event)
{
    if (event->type() == platform::ui::NotifyEvent::EventType()) {
        const auto& header = static_cast<platform::ui::NotifyEvent*>(event)->Header();
        if (header.idFrom == IDC_GRID) {
            // A change in the grid refreshes the count and the buttons at once.
            OnIdle();
            return true;
        }
    }
    if (event->type() == platform::ui::WindowMessageEvent::EventType()) {
        auto* message = static_cast<platform::ui::WindowMessageEvent*>(event);
        if (message->Message() == CGridWnd::kCommandMessage) {
            // The grid's context menu arrives as a command message and runs the same handlers as
            // the buttons. Unknown ids are swallowed, not passed to the base.
            switch (message->WParam()) {
            case ID_ADD_TIP: OnAdd(); break;
            case ID_EDIT_TIP: OnEdit(); break;
            case ID_DELETE_TIP: OnDelete(); break;
            default: break;
            }
            return true;
        }
    }
    return CMeterSetupPage::event(event);
}
