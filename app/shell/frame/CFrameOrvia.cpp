#include "app/shell/frame/CFrameOrvia.h"

#include "app/shell/sheets/CDlgLegend.h"
#include "app/shell/sheets/CDlgReportSettings.h"
#include "app/shell/views/CDocPatient.h"
#include "app/shell/views/CViewOnScreen.h"
#include "app/shell/navigation/CNavigatedView.h"
#include "app/shell/bars/COrvAppMenuPlugIn.h"
#include "app/shell/bars/COrvMenuBar.h"
#include "app/shell/bars/COrvToolBar.h"
#include "app/shell/navigation/CNavigation.h"
#include "app/shell/bars/CWndShortcutBar.h"
#include "app/shell/bars/CommandBarResources.h"
#include "app/shell/navigation/ExNavigation.h"
#include "VelUtilities/COrvUIHelper.h"
#include "VelUtilities/ExResources.h"
#include "VelUtilities/HeldKeys.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/ComError.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Monitors.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/CView.h"
#include "platform/ui/CommandUpdate.h"
#include "platform/ui/OwnerDrawMenu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QImage>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <limits>

using platform::ui::WINDOWPLACEMENT;

namespace {

// The navigation dock's title bar: nothing, asking for no room. (A plain
// widget asks for an invalid size, which the dock turned into a negative
// minimum height.)
class NoTitleBar : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {0, 0}; }
};

constexpr std::uint32_t IDS_APP_TITLE = 128;
constexpr std::uint32_t IDS_NO_PATIENT_TITLE = 61204;

// The menu bitmaps of the ten standard screen commands.
struct CommandBitmap {
    unsigned command;
    unsigned bitmap;
};
constexpr CommandBitmap c_commandBitmaps[] = {
    {32823, 333}, {32824, 317}, {32825, 331}, {32826, 325}, {32827, 323},
    {32828, 329}, {32829, 313}, {32830, 315}, {32831, 327}, {32832, 320},
};
constexpr int c_menuImageSize = 16;

// The shortcut bar's window style and child id.
constexpr unsigned c_shortcutBarStyle = 0x50001004;
constexpr unsigned c_shortcutBarId = 59393;

const char* Name(E_REGISTRY_NAME name) { return COrvRegistry::s_names[name]; }

} // namespace

CFrameOrvia::CFrameOrvia(S_APP_CONTEXT* context) : m_pAppContext(context)
{
    // What a second start looks for.
    setObjectName(QStringLiteral("OrvFrame"));
    winId();
    FitToScreen();
    normal_ = {0, 0, c_minFrameWidth, c_minFrameHeight};
    // A held key acts in the main window as in the dialogs.
    HeldKeys::Watch();
    MapHandlers();
    // F6 and Shift+F6 move the keyboard from the report to its settings
    // window, as between a window's panes (the window's own keys lead back).
    for (const QKeySequence& key : {QKeySequence(Qt::Key_F6), QKeySequence(Qt::SHIFT | Qt::Key_F6)}) {
        auto* pane = new QShortcut(key, this);
        connect(pane, &QShortcut::activated, this, [this] { OnNextPane(); });
    }
}

CFrameOrvia::~CFrameOrvia() = default;

void CFrameOrvia::MapHandlers()
{
    MapCommand(ID_TOGGLE_TOOL_BAR, [this] { OnToggleToolBar(); });
    MapUpdate(ID_TOGGLE_TOOL_BAR, [this](platform::ui::CCmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(toolBar_ && !toolBar_->isHidden() ? 1 : 0);
    });
    MapCommand(ID_TOGGLE_NAVIGATION_BAR, [this] { OnToggleNavigationBar(); });
    MapUpdate(ID_TOGGLE_NAVIGATION_BAR, [this](platform::ui::CCmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(navBarOn_ ? 1 : 0);
    });
    MapCommand(ID_TOGGLE_SETTINGS_BAR, [this] { OnToggleSettingsBar(); });
    MapUpdate(ID_TOGGLE_SETTINGS_BAR, [this](platform::ui::CCmdUI& ui) {
        ui.Enable(settingsBar_ && settingsBar_->HasPages());
        ui.SetCheck(settingsOn_ ? 1 : 0);
    });
    MapCommand(ID_TOGGLE_LEGEND_BAR, [this] { OnToggleLegendBar(); });
    MapUpdate(ID_TOGGLE_LEGEND_BAR, [this](platform::ui::CCmdUI& ui) {
        ui.Enable(legendBar_ && legendBar_->HasPages());
        ui.SetCheck(legendOn_ ? 1 : 0);
    });
    // Kept available when no document takes them (the document's handlers come first).
    for (UINT id : {32787u, 32788u, 32861u}) MapCommand(id, [] {});
    MapUpdate(32861, [this](platform::ui::CCmdUI& ui) { ui.Enable(autoImport_); });
    MapCommand(ID_APP_EXIT, [this] { close(); });
}

void CFrameOrvia::LoadFrame(UINT resourceId)
{
    HRESULT code = E_FAIL;
    if (OnCreate(resourceId, code) == 0) return;
    WriteErrorLog("IDR_MAINFRAME", "ERROR: LoadFrame - failed.");
    throw ExResources(code);
}

int CFrameOrvia::OnCreate(UINT resourceId, HRESULT& code)
{
    code = E_FAIL;
    try {
        if (!m_pAppContext || !m_pAppContext->hResources) return -1;
        CreateMenuBar(resourceId);
        CreateToolBar(resourceId);
        CreateBars();
        SetDefaultTitle();
        RestorePersistentSettings();
        return 0;
    } catch (const ExRegistry& error) {
        code = error.GetCode();
        Log(code, "ExRegistry in CFrameOrvia::OnCreate");
    } catch (const ExNavigation& error) {
        code = error.GetCode();
        Log(code, "ExNavigation in CFrameOrvia::OnCreate");
    } catch (const ExResources& error) {
        code = error.GetCode();
    }
    return -1;
}

void CFrameOrvia::CreateMenuBar(UINT resourceId)
{
    menuPlugIn_ = std::make_unique<COrvAppMenuPlugIn>(m_pAppContext);
    // The ten screen commands' pictures, side by side in one strip.
    QImage strip(c_menuImageSize * static_cast<int>(std::size(c_commandBitmaps)), c_menuImageSize,
                 QImage::Format_RGB32);
    strip.fill(Qt::white);
    unsigned ids[std::size(c_commandBitmaps)];
    {
        QPainter painter(&strip);
        int x = 0;
        for (std::size_t i = 0; i < std::size(c_commandBitmaps); ++i, x += c_menuImageSize) {
            ids[i] = c_commandBitmaps[i].command;
            const QImage image(QString::fromStdString(m_pAppContext->hResources->ResourcePath(
                "bitmaps/" + std::to_string(c_commandBitmaps[i].bitmap) + ".png")));
            if (!image.isNull()) painter.drawImage(QRect(x, 0, c_menuImageSize, c_menuImageSize), image);
        }
    }
    auto bitmaps = std::make_unique<platform::ui::MenuBitmaps>();
    bitmaps->SetStrip(platform::gdi::CreateBitmapFromImage(strip), ids, static_cast<int>(std::size(ids)),
                      c_menuImageSize, c_menuImageSize);
    menuPlugIn_->SetBitmaps(std::move(bitmaps));

    auto* bar = new COrvMenuBar(m_pAppContext); // the frame owns it
    setMenuBar(bar);
    if (!LoadMenuResource(*m_pAppContext->hResources, resourceId, *bar, menuPlugIn_.get()))
        throw ExResources(E_FAIL);
    AddCommandBar(bar);
    for (QAction* action : bar->actions())
        if (QMenu* menu = action->menu()) {
            menu->installEventFilter(this);
            ConnectCommands(menu->actions());
        }
}

void CFrameOrvia::CreateToolBar(UINT resourceId)
{
    auto bar = std::make_unique<COrvToolBar>(m_pAppContext);
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->SetImageSize(QSize(c_menuImageSize, c_menuImageSize));
    if (!LoadToolBarResource(*m_pAppContext->hResources, resourceId, *bar, *menuBar())) throw ExResources(E_FAIL);
    toolBar_ = bar.release();
    addToolBar(Qt::TopToolBarArea, toolBar_);
    AddCommandBar(toolBar_);
    ConnectCommands(toolBar_->actions());
}

void CFrameOrvia::ConnectCommands(const QList<QAction*>& actions)
{
    for (QAction* action : actions) {
        if (QMenu* menu = action->menu()) ConnectCommands(menu->actions());
        if (const unsigned id = platform::ui::CommandId(action))
            connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
}

void CFrameOrvia::OnCommand(UINT id)
{
    RunCommand(id);
    UpdateCommandBars();
}

void CFrameOrvia::BuildNavigationBars()
{
    if (shortcutBar_) {
        shortcutBar_->SetNavigation(m_pAppContext->pNavigation);
        shortcutBar_->Build();
    }
    if (menuPlugIn_) menuPlugIn_->RefreshScreens();
}

void CFrameOrvia::ClearNavigationBars()
{
    if (shortcutBar_) shortcutBar_->Clear();
    if (menuPlugIn_) menuPlugIn_->ClearScreens();
}

void CFrameOrvia::OnCustomScreensChanged(const std::string& name)
{
    if (menuPlugIn_) menuPlugIn_->RefreshScreens();
    if (!shortcutBar_) return;
    shortcutBar_->RefreshCustomReports(name);
    shortcutBar_->RefreshMyShortcuts();
}

void CFrameOrvia::RefreshShortcuts()
{
    if (shortcutBar_) shortcutBar_->RefreshMyShortcuts();
}

std::string CFrameOrvia::NoPatientCaption() const
{
    const platform::locale::SatelliteBundle* bundle = m_pAppContext ? m_pAppContext->hResources : nullptr;
    const std::string none = bundle ? bundle->FindString(IDS_NO_PATIENT_TITLE).value_or("") : "";
    return none + " - " + GetAppTitle();
}

void CFrameOrvia::SetDefaultTitle()
{
    const platform::locale::SatelliteBundle* bundle = m_pAppContext ? m_pAppContext->hResources : nullptr;
    SetAppTitle(bundle ? bundle->FindString(IDS_APP_TITLE).value_or("") : "");
    // Also while a deleted patient's document is still shown.
    setWindowTitle(QString::fromStdString(NoPatientCaption()));
}

void CFrameOrvia::OnUpdateFrameTitle()
{
    const platform::ui::CDocument* document = GetActiveDocument();
    // Before the program's title is known the frame has nothing to add.
    if ((document && !document->GetTitle().empty()) || GetAppTitle().empty())
        CFrameWnd::OnUpdateFrameTitle();
    else
        setWindowTitle(QString::fromStdString(NoPatientCaption()));
}

// ---- bars -------------------------------------------------------------------

void CFrameOrvia::OnToggleToolBar()
{
    if (!toolBar_) return;
    toolBar_->setVisible(toolBar_->isHidden());
}

void CFrameOrvia::CreateBars()
{
    legendBar_ = std::make_unique<CDlgLegend>(m_pAppContext, this);
    settingsBar_ = std::make_unique<CDlgReportSettings>(m_pAppContext, this);
    if (!legendBar_->Create() || !settingsBar_->Create()) throw ExResources(E_FAIL);
    // Each bar is placed once it has its page's size, before it shows.
    legendBar_->SetPlacer([this] { PlaceBars(); });
    settingsBar_->SetPlacer([this] { PlaceBars(); });
    CreateShortcutBar();
}

void CFrameOrvia::CreateShortcutBar()
{
    // A dock without title or features holds the bar at the left edge.
    navDock_ = new QDockWidget(this);
    navDock_->setObjectName(QStringLiteral("NavigationBar"));
    navDock_->setTitleBarWidget(new NoTitleBar(navDock_));
    navDock_->setFeatures(QDockWidget::NoDockWidgetFeatures);
    shortcutBar_ = new CWndShortcutBar(m_pAppContext, m_pAppContext->pNavigation);
    if (!shortcutBar_->Create(navDock_, c_shortcutBarStyle, 0, 0, 0, 0, c_shortcutBarId)) {
        delete shortcutBar_;
        shortcutBar_ = nullptr;
        throw ExResources(E_FAIL);
    }
    navDock_->setWidget(shortcutBar_);
    addDockWidget(Qt::LeftDockWidgetArea, navDock_);
}

void CFrameOrvia::OnToggleNavigationBar()
{
    navBarOn_ = !navBarOn_;
    if (navDock_) navDock_->setVisible(navBarOn_);
}

void CFrameOrvia::ShowBar(CDlgPropertySheet& bar, bool on)
{
    bar.SetVisible(on ? CDlgPropertySheet::SW_SHOW : CDlgPropertySheet::SW_HIDE);
    // Once more: a shown bar's window frame is known now; a hidden legend
    // leaves its place to the settings.
    PlaceBars();
}

void CFrameOrvia::PlaceBar(CDlgPropertySheet& bar)
{
    QWidget* area = centralWidget();
    if (!area) return;
    constexpr int kMargin = 8;
    const QRect report(area->mapToGlobal(QPoint(0, 0)), area->size());
    const QRect window(bar.pos(), bar.frameGeometry().size());
    // Where the user put it (or a stored place) stays, unless that covers the
    // frame's menus and bars; a place of the program's own follows the report area.
    const bool overFrameBars = frameGeometry().intersects(window) && !report.contains(window);
    if (bar.PlacedByUser() && !overFrameBars) return;
    // Below the report's title band (its name, patient and dates), at the
    // right; where the area is too small the bar rather reaches past the
    // report's bottom or right edge than over the band or the frame's bars.
    const int top = report.y() + std::min(report.height(), CViewOnScreen::TitleBarHeight()) + kMargin;
    const int right = report.x() + report.width() - kMargin;
    int x = right - window.width();
    int y = top;
    if (&bar == settingsBar_.get() && legendBar_ && legendOn_ && !legendBar_->PlacedByUser()) {
        // Beside the legend in its place, or below it where the report area is too narrow for both.
        const QSize legend = legendBar_->frameGeometry().size();
        if (x - legend.width() - kMargin >= report.x())
            x -= legend.width() + kMargin;
        else
            y += legend.height() + kMargin;
    }
    bar.PlaceAt(QPoint(std::max(report.x(), x), y));
}

void CFrameOrvia::PlaceBars()
{
    if (legendBar_) PlaceBar(*legendBar_);
    if (settingsBar_) PlaceBar(*settingsBar_);
}

void CFrameOrvia::StackSettingsBar()
{
    if (settingsBar_ && legendBar_ && settingsBar_->isVisible() && legendBar_->isVisible())
        settingsBar_->stackUnder(legendBar_.get());
}

void CFrameOrvia::OnToggleSettingsBar()
{
    settingsOn_ = !settingsOn_;
    if (!settingsBar_) return;
    ShowBar(*settingsBar_, settingsOn_);
    if (!settingsOn_) return;
    StackSettingsBar();
    // Asked for by the user: the window takes the keyboard, so its settings
    // can be changed by keys at once.
    settingsBar_->TakeFocus();
}

void CFrameOrvia::OnNextPane()
{
    if (settingsOn_ && settingsBar_ && settingsBar_->isVisible()) settingsBar_->TakeFocus();
}

void CFrameOrvia::OnToggleLegendBar()
{
    legendOn_ = !legendOn_;
    if (legendBar_) ShowBar(*legendBar_, legendOn_);
}

// ---- views ------------------------------------------------------------------

CViewPrinted* CFrameOrvia::CreateReportView(CScreen* screen, CDocPatient* document, bool onScreen)
{
    std::unique_ptr<CViewPrinted> made;
    if (onScreen)
        made = std::make_unique<CNavigatedView>();
    else
        made = std::make_unique<CViewPrinted>();
    made->SetContext(m_pAppContext);
    made->SetScreen(screen);
    auto* view = static_cast<CViewPrinted*>(CreateView(std::move(made), document));
    if (screen) screen->SetView(view);
    try {
        view->OnInitialUpdate();
    } catch (...) {
        // A view whose report did not load is not kept: showing the screen
        // again would bring it back half made, without its settings or events.
        DestroyView(view);
        throw;
    }
    if (onScreen) {
        if (const CViewPrinted::IOrvReportPtr report = view->GetReport()) {
            const std::vector<IUnknown*> objects{static_cast<IUnknown*>(report.Get())};
            if (settingsBar_) settingsBar_->AddView(view, objects);
            if (legendBar_) legendBar_->AddView(view, objects);
        }
    }
    return view;
}

void CFrameOrvia::ActivateView(platform::ui::CView* view)
{
    if (view == GetActiveView()) return;
    CFrameWnd::ActivateView(view);
    if (legendBar_) legendBar_->ShowView(view);
    if (settingsBar_) settingsBar_->ShowView(view);
    // Each report shows the bars where they were, off the frame's menus and
    // bars, now at the size of this report's pages and with their frames.
    PlaceBars();
    if (settingsOn_) StackSettingsBar();
    // The keyboard then goes where Tab from the frame takes it, into the
    // view (the report's first control), so its keys work and its focus
    // shows at once; the frame keeps it when Tab leads out of the view, or
    // when something else took the keyboard meanwhile. Either way it stays
    // in the main window, off the bars. The move waits until the view has
    // been shown, so the control taking the keyboard paints its focus.
    setFocus();
    QTimer::singleShot(0, this, [this, shown = QPointer<QWidget>(view)] {
        if (!shown || GetActiveView() != shown || !hasFocus()) return;
        if (focusNextChild() && !shown->isAncestorOf(QApplication::focusWidget())) setFocus();
    });
}

void CFrameOrvia::RemoveFromBars(platform::ui::CView* view)
{
    if (!dynamic_cast<CViewOnScreen*>(view)) return;
    if (legendBar_) legendBar_->RemoveView(view);
    if (settingsBar_) settingsBar_->RemoveView(view);
}

void CFrameOrvia::DestroyReportView(CViewPrinted* view, bool showWelcome)
{
    if (!view) return;
    if (dynamic_cast<CViewOnScreen*>(view) && showWelcome && view == GetActiveView() && m_pAppContext->pNavigation)
        m_pAppContext->pNavigation->DisplayScreen(ID_SCREEN_WELCOME);
    DestroyView(view);
}

void CFrameOrvia::DestroyView(platform::ui::CView* view)
{
    if (!view) return;
    RemoveFromBars(view);
    if (auto* report = dynamic_cast<CViewPrinted*>(view))
        if (CScreen* screen = report->GetScreen(); screen && screen->GetView() == view) screen->SetView(nullptr);
    CFrameWnd::DestroyView(view);
}

// ---- help -------------------------------------------------------------------

bool CFrameOrvia::OnHelpInfo(UINT menuItemId)
{
    if (menuItemId >= c_firstHelpMenuItem && menuItemId <= c_lastHelpMenuItem) {
        COrvUIHelper helper(nullptr, m_pAppContext ? m_pAppContext->lcid : 0, HF_APPLICATION);
        helper.DisplayHelp(this, c_menuHelpTopicBase + menuItemId);
    } else if (auto* view = dynamic_cast<CViewOnScreen*>(GetActiveView())) {
        view->OnHelpInfo();
    }
    return true;
}

void CFrameOrvia::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        OnHelpInfo(0);
        event->accept();
        return;
    }
    // The keypad's Ins and Del (Num Lock off) count as the same keys.
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && RecordKey(event->key())) {
        event->accept();
        return;
    }
    CFrameWnd::keyPressEvent(event);
}

bool CFrameOrvia::RecordKey(int key)
{
    UINT id = 0;
    switch (key) {
    case Qt::Key_Insert: id = ID_ADD_RECORD; break;
    case Qt::Key_Delete: id = ID_DELETE_RECORD; break;
    default: return false;
    }
    // As the Records menu item, which names the key: only while the active
    // report takes the command now.
    platform::ui::CCmdUI ui(id);
    platform::ui::UpdateCommand(*this, ui);
    if (!ui.Enabled().value_or(false)) return false;
    OnCommand(id);
    return true;
}

bool CFrameOrvia::eventFilter(QObject* watched, QEvent* event)
{
    // F1 on an open popup asks for the help of the highlighted item.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        if (auto* menu = qobject_cast<QMenu*>(watched)) {
            const QAction* item = menu->activeAction();
            OnHelpInfo(item ? platform::ui::CommandId(item) : 0);
            return true;
        }
    }
    return CFrameWnd::eventFilter(watched, event);
}

// ---- window state -----------------------------------------------------------

HKEY CFrameOrvia::UserKey() const
{
    HKEY key = m_pAppContext ? m_pAppContext->registry.GetKey(1) : nullptr;
    if (!key) throw ExRegistry(E_GEN_KEY_FAILED_OPEN);
    return key;
}

void CFrameOrvia::TrackNormalRect()
{
    if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) return;
    // A frame smaller than its client area is one the window manager is still making.
    if (!frameGeometry().contains(geometry())) return;
    normal_ = platform::ui::OuterRect(*this);
}

void CFrameOrvia::FitToScreen()
{
    // The window manager frames the window after it is shown: its margins
    // are 0 until then, and change with the state (a maximised frame may
    // have no borders).
    const QRect area = platform::ui::WorkArea(*this);
    const QMargins frame = platform::ui::FrameMarginsOf(*this);
    QSize smallest(c_minFrameWidth, c_minFrameHeight);
    if (!area.isEmpty()) smallest = smallest.boundedTo(area.size());
    const QSize minimum =
        QSize(smallest.width() - frame.left() - frame.right(), smallest.height() - frame.top() - frame.bottom())
            .expandedTo(QSize(0, 0));
    // Not framed yet (or no window manager), the margins count as none; the
    // move or resize of the framing sets it again with them.
    if (minimum != minimumSize()) setMinimumSize(minimum);
    // A frame placed (neither maximised nor minimised) that the window
    // manager's frame made larger than the work area, as a restore of 800 by
    // 600 does on a screen of that size, is made to fit it: looked at once
    // the events of the step that moved it are done, since a restore passes
    // through sizes of its own on the way to the placement.
    if (fitPending_) return;
    fitPending_ = true;
    QTimer::singleShot(0, this, [this] {
        fitPending_ = false;
        if (!isVisible() || (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
            return;
        const QRect area = platform::ui::WorkArea(*this);
        const QRect outer = frameGeometry();
        if (area.isEmpty() || (outer.width() <= area.width() && outer.height() <= area.height())) return;
        const platform::gdi::RECT in = platform::ui::FitInside(
            platform::ui::OuterRect(*this),
            {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()});
        const QRect fitted(in.left, in.top, in.right - in.left, in.bottom - in.top);
        setGeometry(QRect(geometry().topLeft() - outer.topLeft() + fitted.topLeft(),
                          geometry().size() - outer.size() + fitted.size()));
    });
}

void CFrameOrvia::moveEvent(QMoveEvent* event)
{
    CFrameWnd::moveEvent(event);
    FitToScreen();
    TrackNormalRect();
    PlaceBars();
}

void CFrameOrvia::resizeEvent(QResizeEvent* event)
{
    CFrameWnd::resizeEvent(event);
    FitToScreen();
    TrackNormalRect();
    PlaceBars();
}

void CFrameOrvia::WritePlacement(const char* valueName, const WINDOWPLACEMENT& placement)
{
    const platform::ui::PlacementBytes bytes = platform::ui::SerializePlacement(placement);
    // Written at once (the user key stays open): a failure is told here.
    if (RegSetValueEx(UserKey(), valueName, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())) !=
            ERROR_SUCCESS ||
        RegFlushKey(UserKey()) != ERROR_SUCCESS)
        throw ExRegistry(E_GEN_VALUE_SET_FAILED);
}

void CFrameOrvia::changeEvent(QEvent* event)
{
    CFrameWnd::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || placing_) return;
    const Qt::WindowStates was = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    const Qt::WindowStates now = windowState();
    try {
        if ((now & Qt::WindowMaximized) && !(was & Qt::WindowMaximized)) {
            // Maximising: the normal placement from before is kept for the restore.
            WINDOWPLACEMENT placement;
            placement.showCmd = platform::ui::SW_SHOWNORMAL;
            placement.rcNormalPosition = normal_;
            WritePlacement(Name(REG_WINDOW_POS), placement);
        } else if ((was & Qt::WindowMaximized) && !(now & (Qt::WindowMaximized | Qt::WindowMinimized))) {
            // Restoring: the stored normal rectangle, and the frame stays restored.
            RestoreFramePlacement(Name(REG_WINDOW_POS), true);
        }
    } catch (const ExRegistry& error) {
        // Already logged where it could be; the window keeps its new state.
        Log(error.GetCode(), "ExRegistry in CFrameOrvia::OnSysCommand");
    }
}

void CFrameOrvia::RestoreWindowPosition(QWidget& window, const char* valueName)
{
    if (&window == this)
        RestoreFramePlacement(valueName, false);
    else
        RestoreBarPosition(window, valueName);
}

bool CFrameOrvia::ReadPlacement(const char* valueName, WINDOWPLACEMENT& placement) const
{
    std::uint8_t bytes[64] = {};
    DWORD size = sizeof bytes;
    DWORD type = 0;
    const LONG err = RegQueryValueEx(UserKey(), valueName, nullptr, &type, bytes, &size);
    return err == ERROR_SUCCESS && type == REG_BINARY && platform::ui::ParsePlacement(bytes, size, placement);
}

std::optional<platform::gdi::MonitorArea> CFrameOrvia::CornerMonitor(const platform::gdi::RECT& rect)
{
    // The corner as a pixel (a stored corner may lie at the very end of the int range).
    const int left = std::min(rect.left, std::numeric_limits<int>::max() - 1);
    const int top = std::min(rect.top, std::numeric_limits<int>::max() - 1);
    return platform::gdi::MonitorAreaFor({left, top, left + 1, top + 1});
}

void CFrameOrvia::RestoreBarPosition(QWidget& bar, const char* valueName)
{
    try {
        // A bar keeps its size and, without a usable placement, its position.
        WINDOWPLACEMENT stored;
        if (!ReadPlacement(valueName, stored)) return;
        // A corner on no monitor (one no longer there) makes the place unusable.
        const auto monitor = CornerMonitor(stored.rcNormalPosition);
        if (!monitor || !monitor->reached) return;
        bar.move(stored.rcNormalPosition.left, stored.rcNormalPosition.top);
        bar.raise();
    } catch (const ExRegistry& error) {
        Log(error.GetCode(), "ExRegistry in CFrameOrvia::RestoreWindowPosition");
        throw;
    }
}

void CFrameOrvia::RestoreFramePlacement(const char* valueName, bool restoring)
{
    try {
        WINDOWPLACEMENT stored;
        const bool read = ReadPlacement(valueName, stored);
        // The monitor holding the stored top-left corner; a corner on none (a
        // monitor no longer there) makes the placement unusable, and the
        // window comes back onto the monitor nearest to it.
        const std::optional<platform::gdi::MonitorArea> monitor =
            read ? CornerMonitor(stored.rcNormalPosition) : std::nullopt;
        const bool valid = monitor && monitor->reached;
        const platform::gdi::RECT screen =
            monitor ? monitor->area
                    : platform::gdi::RECT{0, 0, platform::gdi::GetSystemMetrics(platform::gdi::SM_CXSCREEN),
                                          platform::gdi::GetSystemMetrics(platform::gdi::SM_CYSCREEN)};
        const int screenWidth = screen.right - screen.left, screenHeight = screen.bottom - screen.top;
        WINDOWPLACEMENT placement;
        platform::gdi::RECT& rect = placement.rcNormalPosition;
        if (valid) {
            placement = stored;
            rect.right = std::max(rect.right, rect.left + c_minFrameWidth);
            rect.bottom = std::max(rect.bottom, rect.top + c_minFrameHeight);
            // Only the corner was checked: the whole window comes back on its monitor.
            rect = platform::ui::FitInside(rect, screen);
        } else {
            placement = platform::ui::GetWindowPlacement(*this, normal_);
            rect.left = screen.left + (screenWidth - c_minFrameWidth) / 2;
            rect.top = screen.top + (screenHeight - c_minFrameHeight) / 2;
            rect.right = rect.left + c_minFrameWidth;
            rect.bottom = rect.top + c_minFrameHeight;
        }
        if (placement.showCmd != platform::ui::SW_SHOWMAXIMIZED) placement.showCmd = platform::ui::SW_SHOWNORMAL;
        if (screenWidth <= c_minFrameWidth || screenHeight <= c_minFrameHeight)
            placement.showCmd = platform::ui::SW_SHOWMAXIMIZED;
        placement.flags = 0;
        // A restore already chose the state; it only takes the rectangle.
        if (restoring) placement.showCmd = platform::ui::SW_SHOWNORMAL;
        // The smallest size by the frame's margins now (a restore changes them).
        FitToScreen();
        placing_ = true;
        platform::ui::SetWindowPlacement(*this, placement);
        placing_ = false;
        normal_ = rect;
    } catch (const ExRegistry& error) {
        placing_ = false;
        Log(error.GetCode(), "ExRegistry in CFrameOrvia::RestoreWindowPosition");
        throw;
    }
}

void CFrameOrvia::SaveWindowPosition(QWidget& window, const char* valueName)
{
    try {
        const HKEY key = UserKey();
        // The frame as it stands now: its window manager may have changed it since its last move.
        if (&window == this) TrackNormalRect();
        WINDOWPLACEMENT placement =
            platform::ui::GetWindowPlacement(window, &window == this ? normal_ : platform::ui::OuterRect(window));
        if (&window == this && isMaximized()) {
            // The normal rectangle saved when the frame was maximised survives.
            std::uint8_t bytes[64] = {};
            DWORD size = sizeof bytes;
            DWORD type = 0;
            if (RegQueryValueEx(key, valueName, nullptr, &type, bytes, &size) == ERROR_SUCCESS && type == REG_BINARY)
                platform::ui::ParsePlacement(bytes, size, placement);
            placement.showCmd = platform::ui::SW_SHOWMAXIMIZED;
        }
        WritePlacement(valueName, placement);
    } catch (const ExRegistry& error) {
        Log(error.GetCode(), "ExRegistry in CFrameOrvia::SaveWindowPosition");
    }
}

void CFrameOrvia::RestorePersistentSettings()
{
    try {
        COrvRegistry& registry = m_pAppContext->registry;
        const HKEY key = UserKey();
        RestoreWindowPosition(*this, Name(REG_WINDOW_POS));
        DWORD value = 0;
        if (legendBar_) RestoreWindowPosition(*legendBar_, Name(REG_LEGEND_POS));
        if (registry.QueryValue(key, Name(REG_LEGEND_ON), value)) legendOn_ = value != 0;
        if (legendBar_) ShowBar(*legendBar_, legendOn_);
        if (settingsBar_) RestoreWindowPosition(*settingsBar_, Name(REG_SETTINGS_POS));
        if (registry.QueryValue(key, Name(REG_SETTINGS_ON), value)) settingsOn_ = value != 0;
        if (settingsBar_) ShowBar(*settingsBar_, settingsOn_);
        if (registry.QueryValue(key, Name(REG_NAV_BAR_ON), value)) navBarOn_ = value != 0;
        if (navDock_) navDock_->setVisible(navBarOn_);
        if (registry.QueryValue(key, Name(REG_TOOL_BAR_ON), value) && toolBar_) toolBar_->setVisible(value != 0);
    } catch (const ExRegistry& error) {
        Log(error.GetCode(), "ExRegistry in CFrameOrvia::RestorePersistentSettings");
        throw;
    }
}

void CFrameOrvia::SavePersistentSettings()
{
    try {
        COrvRegistry& registry = m_pAppContext->registry;
        const HKEY key = UserKey();
        SaveWindowPosition(*this, Name(REG_WINDOW_POS));
        if (legendBar_) SaveWindowPosition(*legendBar_, Name(REG_LEGEND_POS));
        registry.SetValue(key, Name(REG_LEGEND_ON), DWORD{legendOn_ ? 1u : 0u});
        if (settingsBar_) SaveWindowPosition(*settingsBar_, Name(REG_SETTINGS_POS));
        registry.SetValue(key, Name(REG_SETTINGS_ON), DWORD{settingsOn_ ? 1u : 0u});
        registry.SetValue(key, Name(REG_NAV_BAR_ON), DWORD{navBarOn_ ? 1u : 0u});
        registry.SetValue(key, Name(REG_TOOL_BAR_ON), DWORD{toolBar_ && !toolBar_->isHidden() ? 1u : 0u});
    } catch (const ExRegistry& error) {
        Log(error.GetCode(), "ExRegistry in CFrameOrvia::SavePersistentSettings");
        throw;
    }
}

// ---- closing ----------------------------------------------------------------

void CFrameOrvia::closeEvent(QCloseEvent* event)
{
    if (!closing_) {
        closing_ = true;
        OnClose();
    }
    event->accept();
}

void CFrameOrvia::CloseAskingNothing()
{
    askNothing_ = true;
    close();
}

void CFrameOrvia::OnClose()
{
    try {
        CNavigation* navigation = m_pAppContext ? m_pAppContext->pNavigation : nullptr;
        if (navigation && !askNothing_) navigation->AskBackupOnExit();
        SavePersistentSettings();
        if (navigation) navigation->Shutdown();
    } catch (const ExNavigation& error) {
        Log(error.GetCode(), "ExNavigation in CFrameOrvia::OnClose");
    } catch (const ExRegistry& error) {
        Log(error.GetCode(), "ExRegistry in CFrameOrvia::OnClose");
    } catch (const platform::com::ComError& error) {
        // A failed backup must not keep the window from closing.
        Log(error.Code(), "_com_error in CFrameOrvia::OnClose");
    }
}

void CFrameOrvia::Log(HRESULT code, const char* context) const
{
    LogError(code, context, m_pAppContext ? m_pAppContext->hErrorModule : nullptr);
}
