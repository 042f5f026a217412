#pragma once
// A report view on the screen: above the control a title bar with the
// screen's icon and the report's title (and its adornments), a sunken frame
// around the control, the record commands and the scroll keys sent to the
// control, the user commands the control raises back, and the document's
// update hints, which a view that is not active keeps until it is activated.
// UI thread only.
#include "app/shell/views/CViewPrinted.h"
#include "VelUtilities/CDrawing.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/ui/ControlHost.h"

// Record commands the view sends to its control.
inline constexpr UINT ID_ADD_RECORD = 32777;
inline constexpr UINT ID_EDIT_RECORD = 32778;
inline constexpr UINT ID_DELETE_RECORD = 32779;
// Commands the view posts to the main window for the control's user commands.
inline constexpr UINT ID_SCREEN_DIARY = 32824;

class CViewOnScreen : public CViewPrinted, public platform::ui::ControlHost {
public:
    explicit CViewOnScreen(QWidget* parent = nullptr);
    ~CViewOnScreen() override;

    // Loads the control, places it, loads its stored settings and the title
    // icon, and advises the view's event sink. COM errors and navigation
    // failures are logged and raised again.
    void LoadScreen() override;
    // Unadvises, saves the settings of a standard screen, releases the
    // interfaces and destroys the control. A failing step is logged and the
    // others still run, so the control never outlives the unload.
    void UnloadScreen() override;

    void OnInitialUpdate() override;
    void OnDraw(platform::gdi::CDC* dc) override;
    // Draws the title bar into `dc` (nothing while no report is held).
    void DrawTitleBar(platform::gdi::CDC* dc);
    // Merges the hint into the pending one; the active view passes it on at once.
    void OnUpdate(platform::ui::CView* sender, platform::ui::LPARAM hint, void* hintObject) override;
    // A view being activated passes the pending hint on.
    void OnActivateView(bool activate, platform::ui::CView* activated, platform::ui::CView* deactivated) override;
    // Help asked for the view: the control's help; false when the call failed.
    bool OnHelpInfo();

    // Notices of the control: patient data changed (1), title (3) or adornments (4).
    void OnControlChanged(int controlId, DISPID id) override;
    // As OnControlChanged; false when the patient's change was not stored.
    bool OnControlChangeKept(int controlId, DISPID id) override;
    bool OnControlRequestEdit(int, DISPID) override { return true; }

    const platform::gdi::RECT& GetTitleRect() const { return m_rcTitle; }
    // The title bar's height at the top of every on-screen view (less only in a lower view).
    static int TitleBarHeight();
    const platform::gdi::RECT& GetControlRect() const { return m_rcControl; }
    const VELGRIDREPORTSLib::_S_REPORT_HINT& GetPendingHint() const { return m_hint; }

    // The fonts all on-screen views share; null until the first drawing and
    // after the last view went.
    static platform::gdi::HFONT TitleFont();
    static platform::gdi::HFONT AdornmentFont();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // What the control's standard-reports user command shows. Nothing here:
    // the navigation shows the logbook screen.
    virtual void DisplayStandardReports() {}
    // Opens group `index` of the frame's shortcut bar. Nothing here.
    virtual void SelectShortcutGroup(int /*index*/) {}

private:
    // The view's sink of the control's user commands.
    class XOrvReportEvents : public VELGRIDREPORTSLib::IOrvReportEvents {
    public:
        explicit XOrvReportEvents(CViewOnScreen& outer) : outer_(outer) {}
        HRESULT QueryInterface(REFIID iid, void** object) override;
        // The view owns the sink; the control's references do not count.
        ULONG AddRef() override { return 1; }
        ULONG Release() override { return 1; }
        HRESULT UserCommand(VELGRIDREPORTSLib::_E_USER_COMMAND command) override;

    private:
        CViewOnScreen& outer_;
    };

    void Layout();
    void OnRecordCommand(VELGRIDREPORTSLib::_E_REPORT_COMMAND command, const char* handler);
    void OnUpdateRecordCommand(platform::ui::CCmdUI& ui, VELGRIDREPORTSLib::_E_REPORT_COMMAND command,
                               const char* handler);
    // A scroll key for the control; true when the control took it.
    bool ScrollKey(int key);
    // Ins adds a record and Del deletes, when the report takes the command now.
    bool RecordKey(int key);
    void PassOnHint(const char* handler);
    void UserCommand(VELGRIDREPORTSLib::_E_USER_COMMAND command);
    void Advise();
    void Unadvise();
    static void MakeFonts(platform::gdi::CDC* dc);

    platform::com::ComPtr<VELGRIDREPORTSLib::IOrvReportOnScreen> m_pReportOnScreen;
    DWORD m_dwCookie = 0;
    // Whether the control shows the screen's stored (or its own accepted)
    // settings, which closing the view then stores.
    bool m_bSettingsShown = false;
    VELGRIDREPORTSLib::_S_REPORT_HINT m_hint{};
    CDrawing m_drawing;
    platform::gdi::HBITMAP m_hTitleBitmap = nullptr;
    platform::gdi::RECT m_rcTitle{};
    platform::gdi::RECT m_rcReport{};
    platform::gdi::RECT m_rcControl{};
    XOrvReportEvents m_xOrvReportEvents{*this};
};
