/*
 * Hosts a report control under a title bar painted here, and carries commands, keys and hints to
 * it and its events back to the shell. Layout sets the rectangles that loading, resizing and
 * drawing share, so it runs before LoadScreen places the control. LoadScreen also obtains
 * m_pReportOnScreen, the interface behind the commands, keys and hints, and connects the event
 * sink last. UnloadScreen disconnects the sink and saves the settings while m_pReport is still
 * held, then lets the base class finish.
 */
#include "app/shell/views/CViewOnScreen.h"

#include "app/shell/screens/CDbScreen.h"
#include "app/shell/views/CDocPatient.h"
#include "app/shell/views/CommandGuard.h"
#include "app/shell/screens/CScreen.h"
#include "app/shell/navigation/ExNavigation.h"
#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/HeldKeys.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/CommandMessages.h"
#include "platform/ui/ControlSite.h"
#include "platform/ui/WindowHandles.h"

#include <QApplication>
#include <QKeyEvent>

using namespace VELGRIDREPORTSLib;
using namespace platform::gdi;
using platform::com::Bstr;
using platform::com::CheckHr;
using platform::com::ComError;
using platform::com::ComPtr;

namespace {

// The on-screen views alive and the fonts they share.
int s_viewCount = 0;
HFONT s_titleFont = nullptr;
HFONT s_adornmentFont = nullptr;

// Each handle is cleared as it is deleted, so MakeFonts creates the fonts afresh if another view
// is drawn later.
void FreeFonts()
{
    if (s_titleFont) DeleteObject(std::exchange(s_titleFont, nullptr));
    if (s_adornmentFont) DeleteObject(std::exchange(s_adornmentFont, nullptr));
}

// The control's connection point of the report events.
ComPtr<IConnectionPoint> EventsPoint(IUnknown* report)
{
    ComPtr<IConnectionPointContainer> container;
    // Advise and Unadvise both look the point up anew; the cookie alone links the two calls.
    CheckHr(report->QueryInterface(IConnectionPointContainer::Iid, container.ReleaseAndGetVoidAddress()),
            "the report has no connection points");
    ComPtr<IConnectionPoint> point;
    CheckHr(container->FindConnectionPoint(IOrvReportEvents::Iid, point.ReleaseAndGetAddressOf()),
            "the report has no report events");
    return point;
}

} // namespace

CViewOnScreen::CViewOnScreen(QWidget* parent) : CViewPrinted(parent)
{
    // Balanced in the destructor. The fonts themselves wait for the first drawing, because
    // creating them needs a device context.
    ++s_viewCount;
    // The quoted name only labels the handler in messages; the RC_ code decides what the control
    // is told to do.
    MapCommand(ID_ADD_RECORD, [this] { OnRecordCommand(RC_ADD, "OnAddRecord"); });
    MapCommand(ID_EDIT_RECORD, [this] { OnRecordCommand(RC_EDIT, "OnEditRecord"); });
    MapCommand(ID_DELETE_RECORD, [this] { OnRecordCommand(RC_DELETE, "OnDeleteRecord"); });
    MapUpdate(ID_ADD_RECORD, [this](platform::ui::CCmdUI& ui) { OnUpdateRecordCommand(ui, RC_ADD, "OnUpdateAddRecord"); });
    MapUpdate(ID_EDIT_RECORD,
              [this](platform::ui::CCmdUI& ui) { OnUpdateRecordCommand(ui, RC_EDIT, "OnUpdateEditRecord"); });
    MapUpdate(ID_DELETE_RECORD,
              [this](platform::ui::CCmdUI& ui) { OnUpdateRecordCommand(ui, RC_DELETE, "OnUpdateDeleteRecord"); });
    // Keys reach the view before the focused control inside it, after the
    // judge of held keys.
    qApp->installEventFilter(this);
    // Qt asks the filter installed last first, so this call follows the view's own installation.
    HeldKeys::Watch();
}

CViewOnScreen::~CViewOnScreen()
{
    // Taken off first, so that no key press enters eventFilter while the view is being torn down.
    qApp->removeEventFilter(this);
    // Covers a view destroyed while it still holds a report or a control. Virtual calls made from
    // a destructor stop at this class, so overrides in a derived class are not reached.
    if (m_pReport || GetControlWnd()) OnDestroy();
    // With two views open, closing one takes the count from 2 to 1 and the fonts stay; closing the
    // other reaches 0 and frees them.
    if (--s_viewCount == 0) FreeFonts();
}

HFONT CViewOnScreen::TitleFont() { return s_titleFont; }
HFONT CViewOnScreen::AdornmentFont() { return s_adornmentFont; }

void CViewOnScreen::LoadScreen()
{
    // Stays false until the settings step is past, so a load that throws earlier leaves
    // UnloadScreen nothing to save.
    m_bSettingsShown = false;
    try {
        CViewPrinted::LoadScreen();
        if (platform::ui::ControlSite* site = GetControlWnd()) {
            // m_rcControl holds edges while setGeometry takes a size, hence the subtractions.
            site->setGeometry(m_rcControl.left, m_rcControl.top, m_rcControl.right - m_rcControl.left,
                              m_rcControl.bottom - m_rcControl.top);
            site->raise();
            site->show();
        }
        const HRESULT onScreen = m_pReport.As(m_pReportOnScreen);
        // E_NOINTERFACE is accepted: the report still opens, but the record commands are disabled,
        // the scroll keys pass by and hints stay pending. Other failures end the load.
        if (FAILED(onScreen) && onScreen != E_NOINTERFACE) CheckHr(onScreen, "the on-screen interface failed");
        // Stored settings the report cannot take leave it with its own: it
        // still opens, and the refusal is written to the error log.
        if (const HRESULT refused = CDbScreen(m_pContext).LoadSettings(*m_pScreen, m_pReport.Get()); FAILED(refused))
            Log(refused, "stored settings refused in CViewOnScreen::LoadScreen");
        // Set after a refusal as well: the control then shows settings of its own, and those are
        // what the unload stores.
        m_bSettingsShown = true;
        SIZE size{GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)};
        // Frees the icon of an earlier load, whose handle the next line overwrites.
        if (m_hTitleBitmap) DeleteObject(m_hTitleBitmap);
        m_hTitleBitmap = m_pScreen->LoadBitmap(0, size);
        // Connected last, so a load that fails earlier has made no new connection that would need
        // undoing.
        Advise();
    } catch (const ComError& error) {
        Log(error.Code(), "_com_error in CViewOnScreen::LoadScreen");
        throw;
    } catch (const ExNavigation& error) {
        Log(error.GetCode(), "ExNavigation in CViewOnScreen::LoadScreen");
        throw;
    }
}

void CViewOnScreen::Advise()
{
    ComPtr<IConnectionPoint> point = EventsPoint(m_pReport.Get());
    // The sink is a member of the view and ignores reference counts, so the connection has to end
    // before the view does. The cookie stored here is what Unadvise needs for that.
    CheckHr(point->Advise(&m_xOrvReportEvents, &m_dwCookie), "the report events could not be advised");
}

void CViewOnScreen::Unadvise()
{
    // The cookie is cleared before the attempt, so a second call returns at once even if this one
    // fails. Zero means that nothing is connected.
    const DWORD cookie = std::exchange(m_dwCookie, 0);
    if (!cookie) return;
    if (!m_pReport) platform::com::ThrowComError(E_POINTER, "no report is loaded");
    CheckHr(EventsPoint(m_pReport.Get())->Unadvise(cookie), "the report events could not be unadvised");
}

void CViewOnScreen::UnloadScreen()
{
    // Each step runs even when one before it failed: a failure is logged and
    // the control is still released and its window destroyed.
    const auto step = [this](auto run) {
        try {
            run();
        } catch (const ComError& error) {
            Log(error.Code(), "_com_error in CViewOnScreen::UnloadScreen");
        } catch (const ExNavigation& error) {
            Log(error.GetCode(), "ExNavigation in CViewOnScreen::UnloadScreen");
        }
    };
    // Comes first because both this step and the saving of settings need m_pReport, and the base
    // unload must not run before them.
    step([this] { Unadvise(); });
    step([this] {
        // Only settings that were loaded and shown are stored: after a failed
        // load the control holds its defaults, which must not replace a good row.
        const bool shown = std::exchange(m_bSettingsShown, false);
        // Only screens of the standard group have their settings stored. The flag was cleared just
        // above, so a repeated unload does not save again.
        if (shown && m_pScreen && m_pReport && m_pScreen->eGroup == VELORVIADATALib::RPTGRP_STANDARD)
            CDbScreen(m_pContext).SaveSettings(*m_pScreen, m_pReport.Get());
    });
    step([this] {
        // Noted before the reset, so the pointer is let go first and its absence then only
        // produces a log entry through the step wrapper.
        const bool held = m_pReportOnScreen.Get() != nullptr;
        m_pReportOnScreen.Reset();
        if (!held) platform::com::ThrowComError(E_POINTER, "the report was not on screen");
    });
    // The base unload follows once this class has given up its own interface to the control.
    step([this] { CViewPrinted::UnloadScreen(); });
    // Setting the handle to null makes DrawTitleBar leave the icon out and keeps a later
    // LoadScreen from deleting it twice.
    if (m_hTitleBitmap) DeleteObject(std::exchange(m_hTitleBitmap, nullptr));
}

void CViewOnScreen::OnInitialUpdate()
{
    // LoadScreen positions the control from m_rcControl, which is still all zeros until this call.
    Layout();
    CView::OnInitialUpdate();
    try {
        LoadScreen();
    } catch (const ComError& error) {
        // A navigation failure goes on to whoever displays the screen.
        Log(error.Code(), "_com_error in CViewOnScreen::OnInitialUpdate");
    }
}

int CViewOnScreen::TitleBarHeight()
{
    // Adds the bands that DrawTitleBar cuts off above and below, so the coloured bar inside is
    // exactly one caption high. With a caption of 23, a frame of 4 and an edge of 2 the result is
    // 23 + 2 * (4 - 2) = 27.
    return GetSystemMetrics(SM_CYCAPTION) + 2 * (GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYEDGE));
}

void CViewOnScreen::Layout()
{
    // For a view of 400 by 300 with a 27 pixel title and 2 pixel edges, the title spans 0 to 27,
    // the report area 27 to 300, and the control runs from (2, 29) to (398, 298). In a view lower
    // than the title bar the title takes the whole height.
    m_rcTitle = {0, 0, width(), std::min(TitleBarHeight(), height())};
    m_rcReport = {0, m_rcTitle.bottom, width(), height()};
    m_rcControl = {m_rcReport.left + GetSystemMetrics(SM_CXEDGE), m_rcReport.top + GetSystemMetrics(SM_CYEDGE),
                   m_rcReport.right - GetSystemMetrics(SM_CXEDGE), m_rcReport.bottom - GetSystemMetrics(SM_CYEDGE)};
    update();
}

void CViewOnScreen::resizeEvent(QResizeEvent* event)
{
    CViewPrinted::resizeEvent(event);
    Layout();
    platform::ui::ControlSite* site = GetControlWnd();
    // QRect takes a corner and a size, so the edges 2 and 398 become x = 2 and width = 396.
    const QRect wanted(m_rcControl.left, m_rcControl.top, m_rcControl.right - m_rcControl.left,
                       m_rcControl.bottom - m_rcControl.top);
    // A control already in place is left alone, which spares it a needless move.
    if (site && site->geometry() != wanted) {
        site->setGeometry(wanted);
        site->raise();
        site->show();
    }
}

void CViewOnScreen::MakeFonts(CDC* dc)
{
    // Each font is tested by itself, so a failed creation is tried again at the next drawing
    // without replacing the other font.
    if (!s_titleFont)
        s_titleFont = COrvScheme::CreateFont(dc, COrvScheme::FNT_DIALOG, 13, 600, false, false, false, 0, 0, 0);
    if (!s_adornmentFont)
        s_adornmentFont = COrvScheme::CreateFont(dc, COrvScheme::FNT_DIALOG, 11, 400, false, false, false, 0, 0, 0);
}

void CViewOnScreen::OnDraw(CDC* dc)
{
    MakeFonts(dc);
    DrawTitleBar(dc);
    // The sunken edge around the report area.
    CRect edge(m_rcReport);
    // Two nested frames of one pixel, dark at the top left and light at the bottom right, make the
    // area look sunken. They lie in the margin that Layout leaves around the control.
    dc->Draw3dRect(edge, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHILIGHT));
    edge.DeflateRect(1, 1);
    dc->Draw3dRect(edge, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
}

void CViewOnScreen::DrawTitleBar(CDC* dc)
{
    if (!m_pReport) return;
    std::string title;
    std::string adornments;
    // Both texts are read before any drawing object is selected, so a failure can return with
    // nothing to restore.
    try {
        Bstr text;
        CheckHr(m_pReport->get_Title(text.GetAddress()), "the report's title could not be read");
        title = text.ToUtf8();
        Bstr more;
        CheckHr(m_pReport->get_TitleAdornments(more.GetAddress()), "the report's adornments could not be read");
        adornments = more.ToUtf8();
    } catch (const ComError& error) {
        Log(error.Code(), "_com_error in CViewOnScreen::DrawTitleBar");
        return;
    }
    // Repeated here because this method is public and may be called without OnDraw.
    MakeFonts(dc);
    const HPALETTE palette = m_pContext ? m_pContext->hPalette : nullptr;
    // The true argument selects it as a background palette, so realizing it does not claim the
    // system palette as a foreground window would.
    const HPALETTE oldPalette = palette ? dc->SelectPalette(palette, true) : nullptr;
    if (palette) dc->RealizePalette();

    const int width = m_rcTitle.right - m_rcTitle.left;
    const int height = m_rcTitle.bottom - m_rcTitle.top;
    // The bar is composed in memory and copied in one go, so its half-drawn stages do not flicker
    // on screen.
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap bitmap;
    // Made compatible with dc and not with memory: a new memory context holds a monochrome bitmap,
    // and one made to match it would lose the colours.
    bitmap.CreateCompatibleBitmap(dc, width, height);
    const HBITMAP oldBitmap = memory.SelectObject(static_cast<HBITMAP>(bitmap));
    const HPALETTE oldMemoryPalette = palette ? memory.SelectPalette(palette, true) : nullptr;

    CRect bar(0, 0, width, height);
    memory.FillSolidRect(bar, COrvScheme::GetPalRGBColor(COrvScheme::CLR_FRAME_BACK));
    CRect inner = bar;
    inner.DeflateRect(GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYEDGE));
    memory.FillSolidRect(inner, COrvScheme::GetPalRGBColor(COrvScheme::CLR_TITLE_BACK));

    // Centres the icon and serves as its left margin too. With an inner height of 23 and an icon
    // of 16 the offset is (23 - 16) / 2 = 3, and the text starts 16 + 2 * 3 = 22 pixels into the
    // bar.
    const int offset = (inner.Height() - GetSystemMetrics(SM_CYSMICON)) / 2;
    if (m_hTitleBitmap)
        m_drawing.TransparentBlt(memory, inner.left + offset, inner.top + offset, m_hTitleBitmap, palette,
                                 COrvScheme::GetRGBColor(COrvScheme::CLR_TRANSPARENT));

    CRect text = inner;
    text.left = inner.left + GetSystemMetrics(SM_CXSMICON) + 2 * offset;
    memory.SetBkMode(TRANSPARENT);
    memory.SetTextColor(COrvScheme::GetPalRGBColor(COrvScheme::CLR_TITLE_TEXT));
    // The separator belongs to the title, so it is drawn in the title font and counted in the
    // width measured below.
    if (!adornments.empty()) title += ": ";
    const HFONT oldFont = memory.SelectObject(s_titleFont);
    const std::string shown = " " + title;
    memory.DrawText(shown, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (!adornments.empty()) {
        // Measured while the title font is still selected; after the switch below the width would
        // be that of the smaller font.
        text.left += memory.GetTextExtent(title).cx;
        memory.SelectObject(s_adornmentFont);
        memory.DrawText(adornments, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    memory.SelectObject(oldFont);

    dc->BitBlt(m_rcTitle.left, m_rcTitle.top, width, height, &memory, 0, 0, SRCCOPY);
    if (palette) memory.SelectPalette(oldMemoryPalette, true);
    // The bitmap has to leave the context before the two go out of scope, since GDI does not
    // delete a bitmap that is still selected.
    memory.SelectObject(oldBitmap);
    if (palette) dc->SelectPalette(oldPalette, true);
}

void CViewOnScreen::PassOnHint(const char* handler)
{
    try {
        if (!m_pReportOnScreen) return;
        CheckHr(m_pReportOnScreen->Update(&m_hint), "the report was not updated");
        // Cleared only after the control took the hint. A failed update or a missing interface
        // leaves it pending for the next attempt.
        m_hint = {};
    } catch (const ComError& error) {
        Log(error.Code(), std::string("_com_error in CViewOnScreen::") + handler);
    }
}

void CViewOnScreen::OnUpdate(platform::ui::CView* sender, platform::ui::LPARAM hint, void* hintObject)
{
    CViewPrinted::OnUpdate(sender, hint, hintObject);
    // The hint parameter carries a pointer to the flags, and zero means none were given; what is
    // already pending then stays as it was.
    if (const auto* given = reinterpret_cast<const _S_REPORT_HINT*>(hint)) {
        // Flags add up: a change of units followed by a patient change, both while the view is
        // inactive, reaches the control as one update with both set.
        m_hint.displayUnitsChanged |= given->displayUnitsChanged;
        m_hint.metaPatientChanges |= given->metaPatientChanges;
    }
    const platform::ui::CFrameWnd* frame = GetParentFrame();
    if (frame && frame->GetActiveView() == this) PassOnHint("OnUpdate");
}

void CViewOnScreen::OnActivateView(bool activate, platform::ui::CView* activated, platform::ui::CView* deactivated)
{
    // When both arguments name the same view no switch took place, so nothing is passed on.
    if (activated != deactivated && activate) PassOnHint("OnActivateView");
    CViewPrinted::OnActivateView(activate, activated, deactivated);
}

void CViewOnScreen::OnRecordCommand(_E_REPORT_COMMAND command, const char* handler)
{
    // The report's change notice stores the change and answers a failed
    // store (OnControlChanged); a command the report refuses is told here.
    CCommandGuard(m_pContext, this, std::string("CViewOnScreen::") + handler).Run([&] {
        // Thrown inside the guard, so a missing interface is answered in the same way as a command
        // the control refuses.
        if (!m_pReportOnScreen) platform::com::ThrowComError(E_POINTER, "the report is not on screen");
        CheckHr(m_pReportOnScreen->SendCommand(command), "the report did not take the command");
    });
}

void CViewOnScreen::OnUpdateRecordCommand(platform::ui::CCmdUI& ui, _E_REPORT_COMMAND command, const char* handler)
{
    try {
        if (!m_pReportOnScreen) {
            ui.Enable(false);
            return;
        }
        std::int32_t supported = 0;
        std::int32_t enabled = 0;
        CheckHr(m_pReportOnScreen->CommandSupported(command, &supported), "CommandSupported failed");
        // Asked only about a supported command; otherwise enabled stays 0 and the item is greyed.
        if (supported) CheckHr(m_pReportOnScreen->CommandEnabled(command, &enabled), "CommandEnabled failed");
        ui.Enable(supported && enabled);
    } catch (const ComError& error) {
        Log(error.Code(), std::string("_com_error in CViewOnScreen::") + handler);
    }
}

bool CViewOnScreen::OnHelpInfo()
{
    try {
        if (!m_pReportOnScreen) platform::com::ThrowComError(E_POINTER, "the report is not on screen");
        // A failure becomes the false result, which eventFilter hands on for F1.
        CheckHr(m_pReportOnScreen->SendCommand(RC_HELP), "the report did not show its help");
        return true;
    } catch (const ComError& error) {
        Log(error.Code(), "_com_error in CViewOnScreen::OnHelpInfo");
        return false;
    }
}

bool CViewOnScreen::ScrollKey(int key)
{
    _E_REPORT_COMMAND command;
    switch (key) {
    case Qt::Key_PageUp: command = RC_SCROLL_PAGE_UP; break;
    case Qt::Key_PageDown: command = RC_SCROLL_PAGE_DOWN; break;
    case Qt::Key_Up: command = RC_SCROLL_LINE_UP; break;
    case Qt::Key_Down: command = RC_SCROLL_LINE_DOWN; break;
    // Other keys are left to the caller, which passes them on.
    default: return false;
    }
    if (!m_pReportOnScreen) return false;
    // Whether the command is enabled is the control's business.
    std::int32_t supported = 0;
    if (FAILED(m_pReportOnScreen->CommandSupported(command, &supported)) || !supported) return false;
    // The result is not looked at: once supported, the key counts as taken, so it does not also
    // move something in the focused widget.
    m_pReportOnScreen->SendCommand(command);
    return true;
}

bool CViewOnScreen::RecordKey(int key)
{
    _E_REPORT_COMMAND command;
    const char* handler;
    switch (key) {
    case Qt::Key_Insert: command = RC_ADD, handler = "OnAddRecord"; break;
    case Qt::Key_Delete: command = RC_DELETE, handler = "OnDeleteRecord"; break;
    default: return false;
    }
    if (!m_pReportOnScreen) return false;
    // As the menu item: only while the report takes the command now.
    std::int32_t supported = 0, enabled = 0;
    // A query that fails is treated like a refusal: the key is not consumed and goes on its way.
    if (FAILED(m_pReportOnScreen->CommandSupported(command, &supported)) || !supported) return false;
    if (FAILED(m_pReportOnScreen->CommandEnabled(command, &enabled)) || !enabled) return false;
    OnRecordCommand(command, handler);
    // The key is used up even if the command then fails, because OnRecordCommand runs it under the
    // guard.
    return true;
}

bool CViewOnScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Installed on the application, the filter sees the events of its objects in general, so
    // everything but key presses is passed to the base at once.
    if (event->type() != QEvent::KeyPress) return CViewPrinted::eventFilter(watched, event);
    auto* target = qobject_cast<QWidget*>(watched);
    // Only this view and the widgets inside it count. isAncestorOf stops at window borders, so
    // keys typed in a separate dialog are left alone.
    if (!target || (target != this && !isAncestorOf(target))) return CViewPrinted::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // False lets F1 continue to the widget it was meant for.
    if (key == Qt::Key_F1) return OnHelpInfo();
    // Ins and Del, which the Records menu names beside its items.
    // The keypad's Ins and Del (Num Lock off) count as the same keys.
    if ((static_cast<QKeyEvent*>(event)->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && RecordKey(key))
        return true;
    // ScrollKey looks at the key alone, so Shift+Down scrolls just as Down does, whereas Ins and
    // Del above need to come without modifiers.
    return ScrollKey(key) || CViewPrinted::eventFilter(watched, event);
}

// For callers that have no use for the answer whether the change was stored.
void CViewOnScreen::OnControlChanged(int controlId, DISPID id) { OnControlChangeKept(controlId, id); }

bool CViewOnScreen::OnControlChangeKept(int controlId, DISPID id)
{
    // True means that no store failed, so notices that store nothing return it as well.
    if (controlId != IDC_REPORT_CONTROL) return true;
    switch (id) {
    case OrvReportDisp::MetaPatient: {
        // The report changed the open patient: the document stores the change
        // and tells a store that failed; anything else failing is told here.
        // The report hears whether it was stored, to keep its dialog open.
        auto* document = dynamic_cast<CDocPatient*>(GetDocument());
        if (!document) return true;
        // Starts as false, so an error the guard absorbs before the assignment is reported to the
        // control as not stored.
        bool stored = false;
        CCommandGuard(m_pContext, this, "CViewOnScreen::OnControlChanged").Run([document, &stored] {
            stored = document->StoreChanges(nullptr, FALSE);
        });
        return stored;
    }
    case OrvReportDisp::Title:
    case OrvReportDisp::TitleAdornments:
        // Only the title bar is marked for repainting; DrawTitleBar then reads the new texts from
        // the report itself.
        update(m_rcTitle.left, m_rcTitle.top, m_rcTitle.right - m_rcTitle.left, m_rcTitle.bottom - m_rcTitle.top);
        return true;
    default: return true;
    }
}

HRESULT CViewOnScreen::XOrvReportEvents::QueryInterface(REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    // Only these two interfaces are offered. The pointer goes out without AddRef, as the sink's
    // lifetime is the view's.
    if (iid == IID_IUnknown || iid == IOrvReportEvents::Iid) {
        *object = static_cast<IOrvReportEvents*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT CViewOnScreen::XOrvReportEvents::UserCommand(_E_USER_COMMAND command)
{
    try {
        outer_.UserCommand(command);
    } catch (const ExNavigation& error) {
        // A navigation failure ends here, because a C++ exception must not cross the COM call back
        // into the control, which gets S_OK all the same.
        outer_.Log(error.GetCode(), "ExNavigation in CViewOnScreen::XOrvReportEvents::raw_UserCommand");
    }
    return S_OK;
}

void CViewOnScreen::UserCommand(_E_USER_COMMAND command)
{
    platform::ui::CWinApp* app = platform::ui::CWinApp::GetApp();
    // Without an application or main window the posts below are skipped and only the shortcut
    // group is selected.
    QWidget* main = app ? app->GetMainWnd() : nullptr;
    switch (command) {
    case UC_DOWNLOAD_METER_DATA:
        SelectShortcutGroup(0);
        // Posted and not sent, so the control's event call can return before the main window acts
        // on the command.
        if (main) platform::ui::PostCommand(platform::ui::WindowHandle(main), ID_DOWNLOAD_METER);
        break;
    case UC_DIARY_DATA:
        SelectShortcutGroup(0);
        if (main) platform::ui::PostCommand(platform::ui::WindowHandle(main), ID_SCREEN_DIARY);
        break;
    case UC_STANDARD_REPORTS:
        SelectShortcutGroup(1);
        // Like SelectShortcutGroup a virtual hook that is empty in this class; a derived view
        // gives it an effect.
        DisplayStandardReports();
        break;
    default: break;
    }
}
