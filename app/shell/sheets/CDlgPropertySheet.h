#pragma once
// A modeless window of the main frame that shows one property page of the
// active report view: the page the view's report control names first (its
// legend page or its settings page, as the derived window asks). It keeps an
// entry per view, so a view's page is created once and parked out of sight
// at (500, 500) while another view is active. It is the pages' site: a page
// that turns dirty is applied at once. The window is shown only while the
// user wants it and the active view has a page of some size; each time it is
// fitted to its page it is brought back onto the nearest monitor when it lies
// wholly outside every monitor. It tells a place the user gave it from one
// the program gave it. Escape and F6 hand the keyboard back to the main
// window; an Alt+letter the page does not take opens the main window's menu
// of that access key. Failures of the page calls are ComErrors passed on to
// the caller. UI thread only.
#include "app/shell/frame/CDlgAppBase.h"
#include "VelGridReports/VelGridReports.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ControlInterfaces.h"

#include <QPoint>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QCloseEvent;
class QKeyEvent;

namespace platform::ui {
class CView;
}

class CDlgPropertySheet : public CDlgAppBase {
public:
    // The show commands SetVisible takes and pages are given.
    static constexpr UINT SW_HIDE = 0;
    static constexpr UINT SW_SHOW = 5;
    // The system command that closes a window.
    static constexpr UINT SC_CLOSE = 0xF060;
    // Where a page waits while its view is not the active one.
    static constexpr int kParkedPosition = 500;
    // The desktop's bottom strip that a window may not be kept in alone (the task bar's place).
    static constexpr int kDesktopBottomMargin = 30;

    // What an entry knows of its view's page.
    enum PageState {
        PS_NEW = 0,      // nothing asked yet
        PS_LISTED = 1,   // the page's class is known
        PS_ACTIVE = 2,   // the page is created and active
        PS_NO_PAGES = 3, // the report control offers no page
    };

    ~CDlgPropertySheet() override;

    // Initialises the window, which stays hidden: caption, non-client frame
    // size. False when it could not (the window then ended with IDCANCEL).
    bool Create();

    // Makes (or replaces) the view's entry for `objects` (the first is the
    // report control) and asks the control for its page.
    void AddView(platform::ui::CView* view, const std::vector<IUnknown*>& objects);
    // Switches to the view's entry, creating its page; none (null) hides the window.
    void ShowView(platform::ui::CView* view);
    // Destroys the view's page and forgets the view.
    void RemoveView(platform::ui::CView* view);
    // SW_SHOW: the user wants the window; SW_HIDE: not. Other commands give FALSE and change nothing.
    BOOL SetVisible(UINT showCommand);
    // The active view's report control offers a page (the bar's toggle is enabled by it).
    bool HasPages() const;
    // A shown window comes forward and takes the keyboard on its page's first
    // control, as when the user asks for it; a hidden one stays as it is.
    void TakeFocus();

    // The site the pages talk to; it lives as long as the window.
    IPropertyPageSite* GetPageSite() { return &m_xPropertyPageSite; }
    // The window's interface map: its page site (also as IUnknown).
    HRESULT InternalQueryInterface(REFIID iid, void** object);
    // References the pages hold on the window's site.
    ULONG SiteReferences() const { return m_dwRef; }

    // The active view's entry state; PS_NEW when no view is active.
    PageState CurrentState() const;
    // Called each time the window has been fitted to a page of some size,
    // before it is kept on the desktop and shown: the owner places it
    // knowing its real size.
    void SetPlacer(std::function<void()> placer) { m_placer = std::move(placer); }
    // Moves the window where the program places it: not a place of the user's.
    void PlaceAt(const QPoint& place);
    // The window stands where it was moved other than by the program's own
    // placing (by the user, or to a stored place): farther from the
    // program's last place than the window manager's frame may shift it.
    bool PlacedByUser() const;

protected:
    CDlgPropertySheet(S_APP_CONTEXT* context, unsigned templateId, QWidget* parent);

    // Asks the report control for its pages (legend or settings).
    virtual HRESULT GetPages(VELGRIDREPORTSLib::IOrvReportOnScreen* report, CAUUID* pages) = 0;
    // What the system menu's Close does.
    virtual void OnCloseCommand() = 0;
    // A page turned dirty: the active page applies its changes.
    virtual void OnPageDirty();

    // The active page writes its values to the report control.
    void Apply();
    // Shows, fits or hides the window after a change.
    void UpdateWindow();

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct PageEntry {
        PageState state = PS_NEW;
        int width = 0;
        int height = 0;
        std::vector<platform::com::ComPtr<IUnknown>> objects;
        std::vector<CLSID> pageList;
        std::vector<platform::com::ComPtr<IPropertyPage>> pages;
    };

    // The site, answered through the window's interface map and counted by it.
    class XPropertyPageSite : public IPropertyPageSite {
    public:
        explicit XPropertyPageSite(CDlgPropertySheet& outer) : outer_(outer) {}
        HRESULT QueryInterface(REFIID iid, void** object) override { return outer_.InternalQueryInterface(iid, object); }
        ULONG AddRef() override { return ++outer_.m_dwRef; }
        ULONG Release() override { return --outer_.m_dwRef; }
        HRESULT OnStatusChange(DWORD flags) override;
        HRESULT GetLocaleID(LCID* lcid) override;
        HRESULT GetPageContainer(IUnknown** container) override;
        HRESULT TranslateAccelerator(MSG* message) override;

    private:
        CDlgPropertySheet& outer_;
    };

    void LoadPageList(PageEntry& entry);
    void CreatePage(PageEntry& entry);
    void DestroyPage(PageEntry& entry);
    void MovePageAway(PageEntry& entry);
    void ShowPage(PageEntry& entry);
    void FitToPage(PageEntry& entry);
    void KeepOnDesktop();
    // The main window the window belongs to; null without one.
    QWidget* Owner() const;
    // The main window takes the keyboard back.
    void ReturnKeyboard();
    // Opens the owner's menu whose access key is Alt+`key`; false when none has it.
    bool OpenOwnerMenu(int key);

    std::map<platform::ui::CView*, PageEntry> m_mapViews;
    PageEntry* m_pCurrent = nullptr;
    bool m_bVisible = false;
    int m_nFrameWidth = 0;
    int m_nFrameHeight = 0;
    ULONG m_dwRef = 0;
    XPropertyPageSite m_xPropertyPageSite{*this};
    std::function<void()> m_placer;
    std::optional<QPoint> m_ownPlace; // where the program last put the window itself
};
