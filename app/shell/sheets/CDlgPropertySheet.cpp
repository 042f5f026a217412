#include "app/shell/sheets/CDlgPropertySheet.h"

#include "common/errorlog/ErrorLog.h"
#include "platform/com/Activation.h"
#include "platform/com/ComError.h"
#include "platform/com/ComObject.h"
#include "platform/gdi/Monitors.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowHandles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QShortcut>
#include <QRect>

#include <algorithm>
#include <cstdlib>
#include <optional>

using platform::com::CheckHr;
using platform::com::ComError;
using platform::com::ComPtr;

namespace {

platform::gdi::RECT PageRect(int left, int top, int width, int height)
{
    return {left, top, left + width, top + height};
}

} // namespace

CDlgPropertySheet::CDlgPropertySheet(S_APP_CONTEXT* context, unsigned templateId, QWidget* parent)
    : CDlgAppBase(context, templateId, parent)
{
    // A tool window: showing it leaves the keyboard with the main window
    // (its menus stay reachable by keys); a click still activates it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Escape, F6 and Shift+F6 hand the keyboard back to the main window (its
    // report), as F6 there brought it here; a control that claims the key
    // for itself (an open list) keeps it.
    for (const QKeySequence& key :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::Key_F6), QKeySequence(Qt::SHIFT | Qt::Key_F6)}) {
        auto* back = new QShortcut(key, this);
        connect(back, &QShortcut::activated, this, [this] { ReturnKeyboard(); });
    }
}

CDlgPropertySheet::~CDlgPropertySheet()
{
    m_pCurrent = nullptr;
    for (auto& [view, entry] : m_mapViews) {
        try {
            DestroyPage(entry);
        } catch (const ComError& e) {
            LogError(e.Code(), "_com_error in CDlgPropertySheet::~CDlgPropertySheet", m_pAppContext->hErrorModule);
        }
    }
    m_mapViews.clear();
}

bool CDlgPropertySheet::Create()
{
    try {
        setWindowTitle(QString::fromStdString(DialogText(GetTemplateId())));
        const QRect window = frameGeometry();
        m_nFrameWidth = window.width() - width();
        m_nFrameHeight = window.height() - height();
        return true;
    } catch (const ComError&) {
        done(platform::ui::IDCANCEL);
        return false;
    }
}

void CDlgPropertySheet::AddView(platform::ui::CView* view, const std::vector<IUnknown*>& objects)
{
    PageEntry& entry = m_mapViews[view];
    entry.objects.clear();
    for (IUnknown* object : objects) entry.objects.emplace_back(object);
    LoadPageList(entry);
}

void CDlgPropertySheet::ShowView(platform::ui::CView* view)
{
    if (m_pCurrent) {
        MovePageAway(*m_pCurrent);
        m_pCurrent = nullptr;
        hide();
    }
    if (view) {
        m_pCurrent = &m_mapViews[view];
        CreatePage(*m_pCurrent);
    }
    UpdateWindow();
}

void CDlgPropertySheet::RemoveView(platform::ui::CView* view)
{
    const auto it = m_mapViews.find(view);
    if (it == m_mapViews.end()) return;
    // The entry goes even when its page fails to let go; the failure is passed on after.
    std::optional<ComError> failure;
    try {
        DestroyPage(it->second);
    } catch (const ComError& e) {
        failure = e;
    }
    const bool current = m_pCurrent == &it->second;
    m_mapViews.erase(it);
    if (current) {
        m_pCurrent = nullptr;
        UpdateWindow();
    }
    if (failure) throw *failure;
}

BOOL CDlgPropertySheet::SetVisible(UINT showCommand)
{
    if (showCommand == SW_SHOW)
        m_bVisible = true;
    else if (showCommand == SW_HIDE)
        m_bVisible = false;
    else
        return FALSE;
    UpdateWindow();
    return TRUE;
}

bool CDlgPropertySheet::HasPages() const
{
    return m_pCurrent && (m_pCurrent->state == PS_LISTED || m_pCurrent->state == PS_ACTIVE);
}

void CDlgPropertySheet::TakeFocus()
{
    if (isHidden()) return;
    raise();
    activateWindow();
    // The shown page's window passes the focus on to its first control; the
    // pages of other views wait out of sight and are passed by.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this) &&
            rect().intersects(QRect(w->mapTo(this, QPoint(0, 0)), w->size()))) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

QWidget* CDlgPropertySheet::Owner() const { return parentWidget() ? parentWidget()->window() : nullptr; }

void CDlgPropertySheet::ReturnKeyboard()
{
    // The main window gives the keyboard back to the control that had it.
    if (QWidget* owner = Owner()) owner->activateWindow();
}

void CDlgPropertySheet::keyPressEvent(QKeyEvent* event)
{
    // An Alt+letter that nothing here took opens the main window's menu of
    // that access key, as it does from the report.
    if (event->modifiers() == Qt::AltModifier && OpenOwnerMenu(event->key())) {
        event->accept();
        return;
    }
    CDlgAppBase::keyPressEvent(event);
}

bool CDlgPropertySheet::OpenOwnerMenu(int key)
{
    QWidget* owner = Owner();
    QMenuBar* bar = owner ? owner->findChild<QMenuBar*>() : nullptr;
    if (!bar || !bar->isVisible() || key < Qt::Key_0 || key > Qt::Key_Z) return false;
    const QKeySequence wanted(Qt::ALT | Qt::Key(key));
    for (QAction* menu : bar->actions()) {
        if (!menu->isVisible() || !menu->isEnabled() || QKeySequence::mnemonic(menu->text()) != wanted) continue;
        owner->activateWindow();
        bar->setActiveAction(menu);
        return true;
    }
    return false;
}

CDlgPropertySheet::PageState CDlgPropertySheet::CurrentState() const
{
    return m_pCurrent ? m_pCurrent->state : PS_NEW;
}

HRESULT CDlgPropertySheet::InternalQueryInterface(REFIID iid, void** object)
{
    static const platform::com::InterfaceEntry* map =
        platform::com::InterfaceMapOf<XPropertyPageSite, IPropertyPageSite>();
    return platform::com::ComObjectRoot::InternalQueryInterface(&m_xPropertyPageSite, map, iid, object);
}

void CDlgPropertySheet::OnPageDirty()
{
    Apply();
}

void CDlgPropertySheet::Apply()
{
    if (!m_pCurrent || m_pCurrent->state != PS_ACTIVE) return;
    for (auto& page : m_pCurrent->pages) CheckHr(page->Apply());
}

void CDlgPropertySheet::closeEvent(QCloseEvent* event)
{
    // The frame decides: its toggle command hides the window.
    event->ignore();
    OnCloseCommand();
}

void CDlgPropertySheet::UpdateWindow()
{
    if (m_pCurrent && m_pCurrent->state == PS_ACTIVE && m_bVisible) {
        FitToPage(*m_pCurrent);
        if (m_pCurrent->width > 0 && m_pCurrent->height > 0) {
            if (isHidden()) {
                // Where the platform activates a shown window all the same
                // (possibly later), the window that had the keyboard asks it back.
                QWidget* const active = QApplication::activeWindow();
                show();
                if (active && active != this) active->activateWindow();
                ShowPage(*m_pCurrent);
            }
            update();
            return;
        }
    }
    if (m_pCurrent) MovePageAway(*m_pCurrent);
    hide();
}

void CDlgPropertySheet::LoadPageList(PageEntry& entry)
{
    DestroyPage(entry);
    entry.pageList.clear();
    // Without a list the control offers nothing, also when asking fails.
    entry.state = PS_NO_PAGES;
    if (entry.objects.empty() || !entry.objects.front()) return;
    ComPtr<VELGRIDREPORTSLib::IOrvReportOnScreen> report;
    CheckHr(entry.objects.front()->QueryInterface(VELGRIDREPORTSLib::IOrvReportOnScreen::Iid,
                                                  report.ReleaseAndGetVoidAddress()));
    CAUUID pages{0, nullptr};
    const HRESULT hr = GetPages(report.Get(), &pages);
    if (SUCCEEDED(hr) && pages.cElems > 0 && pages.pElems) {
        entry.pageList.push_back(pages.pElems[0]);
        entry.state = PS_LISTED;
    }
    CoTaskMemFree(pages.pElems);
    CheckHr(hr);
}

void CDlgPropertySheet::CreatePage(PageEntry& entry)
{
    if (entry.state != PS_NEW && entry.state != PS_LISTED) return;
    if (entry.pageList.empty()) return; // nothing known to create yet
    ComPtr<IPropertyPage> page;
    CheckHr(CoCreateInstance(entry.pageList.front(), nullptr, CLSCTX_INPROC_SERVER, IPropertyPage::Iid,
                             page.ReleaseAndGetVoidAddress()));
    IUnknown* object = entry.objects.front().Get();
    CheckHr(page->SetObjects(1, &object));
    CheckHr(page->SetPageSite(GetPageSite()));
    // A page that fails from here on has the site: it is let go of the site before it goes.
    struct Release {
        IPropertyPage* page;
        bool active = false;
        ~Release()
        {
            if (!page) return;
            if (active) page->Deactivate();
            page->SetPageSite(nullptr);
        }
    } release{page.Get()};
    PROPPAGEINFO info{};
    info.cb = sizeof info;
    CheckHr(page->GetPageInfo(&info));
    CoTaskMemFree(info.pszTitle);
    CoTaskMemFree(info.pszDocString);
    CoTaskMemFree(info.pszHelpFile);
    entry.width = info.size.cx;
    entry.height = info.size.cy;
    const platform::gdi::RECT parked = PageRect(kParkedPosition, kParkedPosition, entry.width, entry.height);
    CheckHr(page->Activate(platform::ui::WindowHandle(this), &parked, TRUE));
    release.active = true;
    CheckHr(page->Show(SW_SHOW));
    release.page = nullptr;
    entry.pages.push_back(std::move(page));
    entry.state = PS_ACTIVE;
}

void CDlgPropertySheet::DestroyPage(PageEntry& entry)
{
    if (entry.state == PS_NO_PAGES) return;
    HRESULT first = S_OK;
    for (auto& page : entry.pages) {
        const HRESULT hr = page->Deactivate();
        if (FAILED(hr) && SUCCEEDED(first)) first = hr;
        page->SetPageSite(nullptr);
    }
    entry.pages.clear();
    entry.state = PS_LISTED;
    CheckHr(first);
}

void CDlgPropertySheet::MovePageAway(PageEntry& entry)
{
    if (entry.state != PS_ACTIVE) return;
    const platform::gdi::RECT parked = PageRect(kParkedPosition, kParkedPosition, entry.width, entry.height);
    for (auto& page : entry.pages) CheckHr(page->Move(&parked));
}

void CDlgPropertySheet::ShowPage(PageEntry& entry)
{
    const platform::gdi::RECT bounds = PageRect(0, 0, entry.width, entry.height);
    for (auto& page : entry.pages) {
        CheckHr(page->Move(&bounds));
        CheckHr(page->Show(SW_SHOW));
    }
}

void CDlgPropertySheet::FitToPage(PageEntry& entry)
{
    PROPPAGEINFO info{};
    info.cb = sizeof info;
    CheckHr(entry.pages.front()->GetPageInfo(&info));
    CoTaskMemFree(info.pszTitle);
    CoTaskMemFree(info.pszDocString);
    CoTaskMemFree(info.pszHelpFile);
    entry.width = info.size.cx;
    entry.height = info.size.cy;
    // The client area takes the page's size; the top-left corner stays.
    resize(std::max(0, entry.width), std::max(0, entry.height));
    const platform::gdi::RECT client = PageRect(0, 0, width(), height());
    for (auto& page : entry.pages) CheckHr(page->Move(&client));
    update();
    // The owner places the window at its new size first; the desktop check
    // then only brings back a place that lies wholly outside.
    if (m_placer && entry.width > 0 && entry.height > 0) m_placer();
    KeepOnDesktop();
}

void CDlgPropertySheet::PlaceAt(const QPoint& place)
{
    move(place);
    m_ownPlace = pos();
}

bool CDlgPropertySheet::PlacedByUser() const
{
    if (!testAttribute(Qt::WA_Moved)) return false;
    if (!m_ownPlace) return true;
    // A window manager framing the window after the program placed it may
    // shift it by the frame's edges; only a move beyond them is the user's.
    const QPoint shift = pos() - *m_ownPlace;
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    return std::abs(shift.x()) > outer.width() - inner.width() || std::abs(shift.y()) > outer.height() - inner.height();
}

void CDlgPropertySheet::KeepOnDesktop()
{
    const QRect window(pos(), QSize(width() + m_nFrameWidth, height() + m_nFrameHeight));
    // Each monitor less its bottom strip; a window reaching into one stays,
    // else it comes back onto the nearest.
    const std::optional<platform::gdi::MonitorArea> monitor = platform::gdi::MonitorAreaFor(
        {window.x(), window.y(), window.x() + window.width(), window.y() + window.height()}, kDesktopBottomMargin);
    if (!monitor || monitor->reached) return;
    const QRect area(monitor->area.left, monitor->area.top, monitor->area.right - monitor->area.left,
                     monitor->area.bottom - monitor->area.top);
    // Right and bottom edges as exclusive coordinates.
    const int areaRight = area.x() + area.width();
    const int areaBottom = area.y() + area.height();
    const int windowRight = window.x() + window.width();
    const int windowBottom = window.y() + window.height();
    int x = window.x();
    int y = window.y();
    if (windowRight <= area.x()) {
        x = area.x();
        if (window.y() >= areaBottom) y = areaBottom - window.height();
    } else if (window.x() >= areaRight) {
        x = areaRight - window.width();
        if (window.y() >= areaBottom) y = areaBottom - window.height();
    } else {
        y = windowBottom <= area.y() ? area.y() : areaBottom - window.height();
        if (window.x() < area.x())
            x = area.x();
        else if (windowRight > areaRight)
            x = areaRight - window.width();
    }
    // Brought back by this check, not put there by the user.
    PlaceAt(QPoint(x, y));
}

HRESULT CDlgPropertySheet::XPropertyPageSite::OnStatusChange(DWORD flags)
{
    if (!(flags & PROPPAGESTATUS_DIRTY)) return S_OK;
    try {
        outer_.OnPageDirty();
    } catch (const ComError& e) {
        return e.Code();
    }
    return S_OK;
}

HRESULT CDlgPropertySheet::XPropertyPageSite::GetLocaleID(LCID* lcid)
{
    if (!lcid) return E_POINTER;
    *lcid = outer_.m_pAppContext->lcid;
    return S_OK;
}

HRESULT CDlgPropertySheet::XPropertyPageSite::GetPageContainer(IUnknown** container)
{
    if (container) *container = nullptr;
    return E_NOTIMPL;
}

HRESULT CDlgPropertySheet::XPropertyPageSite::TranslateAccelerator(MSG*)
{
    return E_NOTIMPL;
}
