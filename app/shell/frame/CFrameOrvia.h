#pragma once
// The main window: menu bar and tool bar 128 from the satellite bundle, the
// shortcut bar docked at its left side, the report views the navigation
// shows in its one pane, the bars' visibility
// toggles, help requests, a minimum size of 800 by 600 pixels, and its
// placement and bar state kept under the user's application key. Closing it
// asks for a backup, saves that state and shuts the navigation down. Commands
// go the frame's usual way (active view, its document, the frame, the
// application, then the navigation). UI thread only.
#include "app/shell/frame/AppContext.h"
#include "app/shell/bars/COrvToolBar.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CView.h"
#include "platform/gdi/Monitors.h"
#include "platform/ui/WindowPlacement.h"

#include <memory>
#include <optional>
#include <string>

class CDlgLegend;
class CDlgPropertySheet;
class CDlgReportSettings;
class CDocPatient;
class COrvAppMenuPlugIn;
class CScreen;
class CViewPrinted;
class CWndShortcutBar;
class QAction;
class QDockWidget;

// Command ids the frame handles.
inline constexpr UINT ID_TOGGLE_TOOL_BAR = 32780;
inline constexpr UINT ID_TOGGLE_NAVIGATION_BAR = 32781;
inline constexpr UINT ID_TOGGLE_SETTINGS_BAR = 32782;
inline constexpr UINT ID_TOGGLE_LEGEND_BAR = 32783;
inline constexpr UINT ID_APP_EXIT = 57665;
// The menu bar and tool bar resource of the main window.
inline constexpr UINT IDR_MAINFRAME = 128;
// Menu items whose F1 opens their own help topic, and the topic's offset.
inline constexpr UINT c_firstHelpMenuItem = 32700;
inline constexpr UINT c_lastHelpMenuItem = 32900;
inline constexpr std::uint32_t c_menuHelpTopicBase = 0x10000;
// The smallest frame, also what the start-up asks of the screen.
inline constexpr int c_minFrameWidth = 800;
inline constexpr int c_minFrameHeight = 600;

class CFrameOrvia : public platform::ui::CFrameWnd {
public:
    explicit CFrameOrvia(S_APP_CONTEXT* context);
    ~CFrameOrvia() override;

    // Makes the bars from menu and tool bar `resourceId`, sets the default
    // title and restores the stored window and bar state, which shows the
    // frame. On failure writes "IDR_MAINFRAME" "ERROR: LoadFrame - failed."
    // to the error log and raises ExResources with the failing code (a
    // registry failure's, else E_FAIL).
    void LoadFrame(UINT resourceId = IDR_MAINFRAME);

    // The navigation bars from the screen list: the shortcut bar's groups are
    // filled from the navigation's screens and shortcuts and the custom-report
    // menu from its custom screens; the clearing empties both. Build raises the
    // navigation's ExNavigation.
    virtual void BuildNavigationBars();
    virtual void ClearNavigationBars();
    // A custom screen was added, redefined or deleted: the custom group is
    // filled again (selecting `name` when not empty), then My Shortcuts.
    void OnCustomScreensChanged(const std::string& name);
    // My Shortcuts changed.
    void RefreshShortcuts();
    CWndShortcutBar* GetShortcutBar() const { return shortcutBar_; }
    bool IsNavBarOn() const { return navBarOn_; }

    // Creates an on-screen (`onScreen`) or printed report view of the
    // document for the screen, which remembers it, and loads its control; an
    // on-screen view's control is handed to the settings and legend bars.
    CViewPrinted* CreateReportView(CScreen* screen, CDocPatient* document, bool onScreen);
    // Hides the active view, shows `view` (or none) as the active one and
    // switches the settings and legend bars to it; the focus goes to the frame.
    void ActivateView(platform::ui::CView* view) override;
    // Destroys the view; an active on-screen view first gives way to the
    // welcome screen when `showWelcome` is set, and leaves the bars.
    void DestroyReportView(CViewPrinted* view, bool showWelcome);
    // A view leaving with its document also leaves the bars.
    void DestroyView(platform::ui::CView* view) override;

    // The caption while no patient is open: string 61204, " - ", string 128.
    void SetDefaultTitle();
    // The open patient's name before the program's; with no document shown
    // (at start, between a shut-down of navigation and the next start-up, as
    // around a restore) the caption while no patient is open.
    void OnUpdateFrameTitle() override;
    // What the update of the Auto Import command shows.
    void EnableAutoImport(bool enable) { autoImport_ = enable; }
    bool IsAutoImportEnabled() const { return autoImport_; }

    // The stored window and bar state under the user's application key.
    // ExRegistry is logged and raised again.
    void RestorePersistentSettings();
    void SavePersistentSettings();
    // The placement stored under `valueName` applied to the frame (at least
    // 800 by 600 and wholly on the monitor holding its top-left corner;
    // centred on the monitor nearest to that corner when the corner is on
    // none, on the primary when nothing usable is stored; maximised on a
    // monitor of 800 by 600 or less) or, for another window, its position
    // only, kept when its corner is on no monitor.
    void RestoreWindowPosition(QWidget& window, const char* valueName);
    // Writes the window's placement under `valueName`; a maximised frame keeps
    // the stored normal rectangle. ExRegistry is only logged.
    void SaveWindowPosition(QWidget& window, const char* valueName);

    // F1 on a menu item (`menuItemId`, 0 for none): items 32700..32900 open
    // their help topic (id + 0x10000) of the application help file; anything
    // else goes to the active on-screen view. Always true.
    bool OnHelpInfo(UINT menuItemId);
    // Runs a command as the menus and tool bar do, then updates the bars.
    void OnCommand(UINT id);

    COrvToolBar* GetToolBar() const { return toolBar_; }
    CDlgLegend* GetLegendBar() const { return legendBar_.get(); }
    CDlgReportSettings* GetSettingsBar() const { return settingsBar_.get(); }
    COrvAppMenuPlugIn* GetMenuPlugIn() const { return menuPlugIn_.get(); }
    // Closes as File > Exit does but asks nothing (no backup): for an end
    // the system or the session asked for, when nobody may be there to answer.
    void CloseAskingNothing();
    bool IsLegendOn() const { return legendOn_; }
    bool IsSettingsOn() const { return settingsOn_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // F1 asks for help; Ins and Del, which the Records menu names beside Add
    // Record and Delete Record, run them wherever the frame has the keyboard.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string NoPatientCaption() const;
    // Ins or Del: its Records command, when the active report takes it now.
    bool RecordKey(int key);
    // The window's creation after the frame object exists: 0, or -1 with `code` set.
    int OnCreate(UINT resourceId, HRESULT& code);
    void CreateMenuBar(UINT resourceId);
    void CreateToolBar(UINT resourceId);
    void CreateBars();
    // Each command item, when triggered, runs its command.
    void ConnectCommands(const QList<QAction*>& actions);
    // Shows or hides the bar; a shown bar is placed at its real size, off the
    // frame's menus and bars and clear of the other bar.
    void ShowBar(CDlgPropertySheet& bar, bool on);
    // A bar never placed by the user, or placed over the frame's menus, tool
    // bar or shortcut bar, goes inside the report area at its right just
    // below the report's title band (the legend rightmost, the settings to
    // its left, or below it where the area is too narrow for both side by
    // side, or rightmost itself while the legend is switched off or elsewhere);
    // one the user put elsewhere stays.
    void PlaceBar(CDlgPropertySheet& bar);
    // Both bars, when the report area or the report changes.
    void PlaceBars();
    // The settings bar directly behind the legend bar, when both are shown.
    void StackSettingsBar();
    // The bars drop the view.
    void RemoveFromBars(platform::ui::CView* view);
    void OnClose();
    void OnToggleToolBar();
    void OnToggleNavigationBar();
    void CreateShortcutBar();
    void OnToggleSettingsBar();
    // F6: the shown settings window takes the keyboard.
    void OnNextPane();
    void OnToggleLegendBar();
    void MapHandlers();
    // The user's application key; ExRegistry when it is not open.
    HKEY UserKey() const;
    // The outer rectangle kept while the frame was last neither maximised nor minimised.
    void TrackNormalRect();
    // Holds the frame to its smallest outer size, its window manager's frame
    // included, which is known only once that frame is there: never more
    // than the work area of the frame's screen, so that a frame on a screen
    // of 800 by 600 fits it, maximised or placed. A placed frame larger than
    // the work area is made to fit it.
    void FitToScreen();
    bool fitPending_ = false; // a look at the placed frame is queued
    void WritePlacement(const char* valueName, const platform::ui::WINDOWPLACEMENT& placement);
    // The stored placement; false when it cannot be read or is no placement.
    bool ReadPlacement(const char* valueName, platform::ui::WINDOWPLACEMENT& placement) const;
    // The monitor holding the rectangle's top-left corner (reached), else the
    // one nearest to the corner; nothing without monitors.
    static std::optional<platform::gdi::MonitorArea> CornerMonitor(const platform::gdi::RECT& rect);
    void RestoreBarPosition(QWidget& bar, const char* valueName);
    // `restoring`: the frame was just restored from maximised and stays so.
    void RestoreFramePlacement(const char* valueName, bool restoring);
    void Log(HRESULT code, const char* context) const;

    S_APP_CONTEXT* m_pAppContext;
    std::unique_ptr<COrvAppMenuPlugIn> menuPlugIn_;
    COrvToolBar* toolBar_ = nullptr;
    std::unique_ptr<CDlgLegend> legendBar_;
    std::unique_ptr<CDlgReportSettings> settingsBar_;
    bool legendOn_ = true;
    bool settingsOn_ = true;
    bool autoImport_ = true;
    // The shortcut bar, docked at the left side; its dock owns it.
    QDockWidget* navDock_ = nullptr;
    CWndShortcutBar* shortcutBar_ = nullptr;
    bool navBarOn_ = true;
    platform::gdi::RECT normal_;
    // Set while the frame applies a placement, so its own state changes do not react.
    bool placing_ = false;
    bool closing_ = false;
    bool askNothing_ = false;
};
