#pragma once
// The base of the program's property sheets: the standard sheet parts with
// their buttons hidden in place of two button panels at the bottom (the
// derived sheets' contained dialogs), the scheme's background, page help,
// and a keyboard protocol that moves the focus from page to panels and back:
// a page's notifications (id 9999) say the focus ran off its first (code 1)
// or last (code 2) tab stop or that F1 was pressed (code 3). Keys on the
// sheet's own controls follow the same rules through FocusForward and
// FocusBackward. Escape never closes the sheet; Enter reaches the focused
// control. The sheet passes its idle passes on to the active page. UI thread
// only.
#include "app/shell/sheets/COrvPropertyPage.h"
#include "app/shell/views/IPatientInfoPrintSource.h"
#include "VelGridReports/VelGridReports.h"
#include "VelMetaPatient/PatientInfo.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/ComPtr.h"
#include "VelUtilities/CDlgOrvBase.h"

#include "platform/ui/IdlePass.h"
#include "platform/ui/Notifications.h"
#include "platform/ui/PropertySheetFrame.h"

#include <QImage>
#include <QSize>
#include <QString>

class QLabel;

namespace platform::locale {
class SatelliteBundle;
}

class COrvPropertySheetBase : public CDlgOrvBase, public IPatientInfoPrintSource, public platform::ui::IdleHandler {
public:
    // The help context of a page is its help id plus this.
    static constexpr std::uint32_t kHelpOffset = 0x20000;
    // The satellite bitmap drawn at the sheet's top left.
    static constexpr int IDB_SHEET_BACK = 254;

    COrvPropertySheetBase(const QString& caption, platform::gdi::HPALETTE palette, unsigned long locale,
                          QWidget* parent, int firstPage);

    // Pages and panels are given before the sheet is initialised.
    void AddPage(COrvPropertyPage* page);
    virtual void SetLeftPanel(CDlgOrvContained* panel) { leftPanel_ = panel; }
    virtual void SetRightPanel(CDlgOrvContained* panel) { rightPanel_ = panel; }
    CDlgOrvContained* GetLeftPanel() const { return leftPanel_; }
    CDlgOrvContained* GetRightPanel() const { return rightPanel_; }

    // The satellite the background bitmap comes from (not owned); set before initialisation.
    void SetResources(const platform::locale::SatelliteBundle* resources) { resources_ = resources; }
    // Lays out the standard parts, shows the first page and loads the
    // background bitmap (none without satellite or bitmap); false ends the sheet.
    virtual bool OnInitDialog();
    const QImage& GetBackground() const { return background_; }
    // Initialises the sheet and runs it through the modal seam: the code it ended with.
    int DoModal();

    int GetPageCount() const { return frame_.GetPageCount(); }
    COrvPropertyPage* GetPage(int index) const;
    COrvPropertyPage* GetActivePage() const;
    int GetActiveIndex() const { return frame_.GetActiveIndex(); }
    virtual bool SetActivePage(int index) { return frame_.SetActivePage(index); }
    platform::ui::PropertySheetFrame& Frame() { return frame_; }

    // Hides OK (1), Cancel (2), Apply (0x3021) and Help (9).
    void HideStandardButtons();
    // Moves the left panel at its own size to the bottom-left corner of the client area and shows it.
    void PlaceLeftButtons();
    // Moves the right panel at its own size to the bottom-right corner and shows it.
    void PlaceRightButtons();
    // Makes and shows the band of bold text across the sheet's top `height`
    // pixels, `margin` from either side, that names what the sheet shows
    // (object name "titleBand"); the sheet owns it.
    QLabel* AddTitleBand(int margin, int height);
    // Opens the active page's help: its help id + 0x20000.
    void ShowPageHelp();
    // Focuses the panel's first (forward) or last tab stop; when the panel
    // takes no focus, goes on: left forward to the right panel, right
    // forward to the page's first stop, right backward to the left panel,
    // left backward to the page's last stop.
    void FocusPanel(bool left, bool forward);
    // Focuses the active page's first or last tab stop, if it has one.
    void FocusActivePage(bool first);
    // Moves `window` (size kept) so that its top is the main window's when
    // the desktop is at most 800 by 600 pixels; otherwise nothing.
    void FitToSmallScreen(QWidget* window);

    // Prints the patient profile of `patient` with `record`, the sheet's
    // current (possibly unsaved) values, in place of the stored ones: the
    // profile report control prints through an invisible print view whose
    // dialog uses the sheet's satellite. Failures before printing raise a
    // COM error (ComError); the control is let go in every case.
    void PrintPatientProfile(IUnknown* patient, VELMETAPATIENTLib::_S_PATIENT_INFO* record);
    // The same print path for any printed report control of class `report`
    // that takes a patient record in place of the stored one (the meter
    // set-up report, the patient profile).
    void PrintReport(const CLSID& report, IUnknown* patient, VELMETAPATIENTLib::_S_PATIENT_INFO* record);
    // A new, empty patient object in the locale `lcid` into which the pages
    // copy their current values for printing; `opened` receives OpenNew's
    // result. A patient object that cannot be made raises its COM error.
    static platform::com::ComPtr<VELMETAPATIENTLib::IMetaPatient> NewPrintPatient(unsigned long lcid,
                                                                                  HRESULT* opened);

    // The print steps, passed to the report control being printed; nothing
    // while none is. A failing step raises a COM error, which stops the job.
    void OnBeginPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override;
    void OnEndPrinting(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override;
    void OnPreparePrinting(platform::print::CPrintInfo* info) override;
    void OnPrint(platform::gdi::CDC* dc, platform::print::CPrintInfo* info) override;

    // Passes the pass on to the active page.
    void OnIdlePass() override;

    // Tab off the page's last stop.
    virtual void FocusAfterPage() { FocusPanel(true, true); }
    // Shift+Tab off the page's first stop.
    virtual void FocusBeforePage() { FocusPanel(false, false); }
    // Shift+Tab on the sheet's own controls; nothing in the base.
    virtual void FocusBackward() {}
    // Tab on the sheet's own controls; nothing in the base.
    virtual void FocusForward() {}

protected:
    // A notification from a child; true when handled. The base handles the
    // pages' focus codes and opens page help on code 3 before passing it on.
    virtual bool OnNotify(const platform::ui::NotifyHeader& header);
    // The desktop's size; tests give their own.
    virtual QSize DesktopSize() const;
    // The program's main window: the parent's top-level window.
    virtual QWidget* MainWindow() const;

    bool PreTranslateKey(QWidget* receiver, QKeyEvent* key) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    platform::ui::PropertySheetFrame frame_;
    CDlgOrvContained* leftPanel_ = nullptr;
    CDlgOrvContained* rightPanel_ = nullptr;
    int firstPage_;
    const platform::locale::SatelliteBundle* resources_ = nullptr;
    QImage background_;
    // The report control's printed interface while the sheet prints it.
    platform::com::ComPtr<VELGRIDREPORTSLib::IOrvReportPrinted> reportPrinted_;
};
