#pragma once
// The base of every report view: a view of the patient document that hosts
// one report control (control id 103), created from the class identifier its
// screen names. It gives the control the open patient, answers the control's
// locale and palette ambients from the application context, and passes the
// print cycle on to the control's printed interface, which receives the
// device context and the print information as pointer-sized values.
// UI thread only.
#include "app/shell/frame/AppContext.h"
#include "VelGridReports/VelGridReports.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/AmbientSource.h"
#include "platform/ui/CView.h"

#include <QPointer>

#include <string>

class CScreen;
namespace platform::ui {
class CCmdUI;
class ControlSite;
} // namespace platform::ui

inline constexpr UINT ID_PRINT_REPORT = 32776;
// The hosted report control's id.
inline constexpr int IDC_REPORT_CONTROL = 103;

class CViewPrinted : public platform::ui::CView, public platform::ui::AmbientSource {
public:
    using IOrvReportPtr = platform::com::ComPtr<VELGRIDREPORTSLib::IOrvReport>;

    explicit CViewPrinted(QWidget* parent = nullptr);
    // Unloads a control still loaded.
    ~CViewPrinted() override;

    // Creates the screen's control and gives it the open patient. A control
    // that cannot be created raises a COM error with
    // E_NAV_CREATE_CONTROL_FAILED; every COM error is logged and raised again.
    virtual void LoadScreen();
    virtual void SetContext(S_APP_CONTEXT* context) { m_pContext = context; }
    virtual void SetScreen(CScreen* screen) { m_pScreen = screen; }
    // Releases the control's interfaces (E_POINTER, logged and raised, when
    // no report was held) and destroys its window.
    virtual void UnloadScreen();

    CScreen* GetScreen() const { return m_pScreen; }
    // A new reference to the control's report interface; null when none is loaded.
    IOrvReportPtr GetReport() const { return m_pReport; }

    // Locale and palette from the context; the rest as any control site answers.
    bool AmbientProperty(DISPID id, VARIANT* value) override;

    // Loads the control; a COM error leaves the view without one.
    void OnInitialUpdate() override;
    // The control draws itself.
    void OnDraw(platform::gdi::CDC* dc) override;

    // The print cycle, passed on to the control. Preparing shows the print
    // dialog first; any failure stops the job after a log line.
    bool OnPreparePrinting(platform::print::CPrintInfo* info) override;
    void OnBeginPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override;
    void OnPrepareDC(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override;
    void OnPrint(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override;
    void OnEndPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override;

protected:
    // The print command and its state: enabled only with a printed interface.
    void OnPrintReport();
    void OnUpdatePrintReport(platform::ui::CCmdUI& ui);

    // The hosted control's window; null while none is loaded.
    platform::ui::ControlSite* GetControlWnd() const;
    // One error-log line with the context's message module.
    void Log(HRESULT code, const std::string& context) const;
    // What the view's destruction does first: unloads, logging a COM error.
    void OnDestroy();

    S_APP_CONTEXT* m_pContext = nullptr;
    CScreen* m_pScreen = nullptr;
    IOrvReportPtr m_pReport;
    platform::com::ComPtr<VELGRIDREPORTSLib::IOrvReportPrinted> m_pReportPrinted;

private:
    // Runs one printing step on the printed interface; a failure is logged
    // as "_com_error in CViewPrinted::<step>" and stops the job.
    template <class Call>
    void PrintStep(const char* step, platform::print::CPrintInfo* info, Call call);

    QPointer<platform::ui::ControlSite> m_wndControl;
};
