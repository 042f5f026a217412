#pragma once
// What the user can look at: the report screens (the ten standard ones, then
// the user's custom ones), the one open patient document, and the shell
// commands bound to neither a document nor a view (patient and physician
// lists, system options, backup and restore, the print-only reports, the
// report screens). Commands no window handles reach it through the
// application's fallback. Start-up chooses the patient and shows the welcome
// screen; shut-down closes the document and forgets the screens. UI thread only.
#include "app/shell/frame/AppContext.h"
#include "app/shell/screens/CScreens.h"
#include "app/shell/views/CommandGuard.h"
#include "app/shell/bars/IShortcutBarNavigation.h"
#include "platform/ui/CCmdTarget.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CDocPatient;
class CViewOnScreen;
namespace platform::ui {
class CCmdUI;
}
class QWidget;
namespace VELMETAPATIENTLib {
struct IAllPatients;
}

// Command ids navigation handles.
inline constexpr UINT ID_PATIENT_LIST = 32771;
inline constexpr UINT ID_PRINT_PATIENT_INFORMATION = 32773;
inline constexpr UINT ID_PHYSICIAN_LIST = 32774;
inline constexpr UINT ID_PRINT_METER_SETUP = 32790;
inline constexpr UINT ID_SAVE_AS_CUSTOM_REPORT = 32795;
inline constexpr UINT ID_DELETE_CURRENT_REPORT = 32796;
inline constexpr UINT ID_PRINT_BLANK_LOGBOOK = 32797;
inline constexpr UINT ID_BACKUP_DATABASE = 32800;
inline constexpr UINT ID_RESTORE_DATABASE = 32801;
inline constexpr UINT ID_SYSTEM_OPTIONS = 32802;
inline constexpr UINT ID_SCREEN_WELCOME = 32823;
inline constexpr UINT ID_SCREEN_LOGBOOK = 32827;
inline constexpr UINT ID_SCREEN_HYPO_MEASUREMENTS = 32832;
inline constexpr UINT ID_CUSTOM_REPORT_FIRST = 33792;
inline constexpr UINT ID_CUSTOM_REPORT_LAST = 34303;

// Messages navigation shows.
inline constexpr std::uint32_t MSG_BACKUP_BEFORE_EXIT = 0x4F2F0003;
inline constexpr std::uint32_t MSG_RESTORE_RESTART_FAILED = 0x4F2F003C;
inline constexpr std::uint32_t MSG_STARTUP_FAILED = 0x4F2F0010;

class CNavigation : public platform::ui::CCmdTarget, public IShortcutBarNavigation {
public:
    // Stopped: no screens, no document; the next custom command id is 33792.
    explicit CNavigation(S_APP_CONTEXT* context);
    ~CNavigation() override;
    CNavigation(const CNavigation&) = delete;
    CNavigation& operator=(const CNavigation&) = delete;

    // Makes the screens, opens patient `orvyPatientID` (0: none chosen yet;
    // one no longer stored counts as 0) or lets the user choose one, and
    // shows the welcome screen. False when the user ended the program from a
    // start-up dialog or closed the patient list without choosing; raises
    // ExNavigation on failure.
    bool Startup(std::uint32_t orvyPatientID);
    // Closes the document with its views and forgets every screen.
    void Shutdown();

    // Shows the screen of command `commandId` (ExNavigation
    // E_NAV_SCREEN_NOT_FOUND when none has it), creating its view the first time.
    void DisplayScreen(UINT commandId);
    void DisplayScreen(CScreen* screen);
    // The frame's active view when it is an on-screen report view, else null;
    // and its screen.
    CViewOnScreen* GetActiveView() const;
    CScreen* GetActiveScreen() const;
    // Appends copies of the screens of report group `group` in list order;
    // group 0 replaces `screens` by a copy of the whole list.
    void GetScreens(CScreens& screens, _E_REPORT_GROUP group) const override;
    // Asks whether to back the database up first and does so on Yes.
    void AskBackupOnExit();

    // The open patient document, null while none is open.
    CDocPatient* GetDocument() const { return m_pDocument.get(); }
    UINT GetNextCustomCommandId() const { return m_nextCustomCommandId; }

    // Custom screens. Loading skips, with one log line each, a stored report
    // whose control is no standard screen and one past the last command id;
    // their rows stay stored.
    void InitializeCustomScreens();
    // Takes the name id and bitmaps of the standard screen of the same
    // control and the next command id; ExNavigation E_NAV_SCREEN_NOT_FOUND
    // for no such standard screen, E_NAV_NO_COMMAND_ID when no id is left.
    CScreen& AddCustomScreen(const CScreen& screen);
    // Destroys its view (the welcome screen first when it is shown), its
    // stored report and every shortcut to it.
    void DeleteCustomScreen(std::uint32_t commandId) override;

    // My Shortcuts, kept in the system store in display order.
    void LoadMyShortcuts();
    // Stores the list with nOrder 0, 1, 2, ... and reads it back. A store
    // that fails is raised after the list and the bar are put back on what
    // is stored, so that the bar never shows a shortcut that is not.
    void SaveMyShortcuts();
    // Reads the stored list again (none when it cannot be read) and shows it on the bar.
    void ShowStoredShortcuts();
    const std::vector<VELORVIADATALib::_S_MY_ORVIA_ITEM>& GetMyShortcuts() const override { return m_shortcuts; }
    void AddShortcut(std::uint32_t commandId) override;
    void RemoveShortcut(std::uint32_t commandId, std::int32_t position) override;
    void ReorderShortcuts(const std::vector<std::uint32_t>& commandIds) override;

protected:
    void OnReportCommand(UINT commandId);
    void OnCustomReportCommand(UINT commandId);
    void OnPatientList();
    void OnPhysicianList();
    void OnSystemOptions();
    void OnBackup();
    void OnRestore();
    void OnPrintBlankLogbook();
    void OnPrintPatientInformation();
    void OnPrintMeterSetup();
    void OnSaveAsCustomReport();
    void OnUpdateSaveAsCustomReport(platform::ui::CCmdUI& ui);
    void OnDeleteCurrentReport();
    void OnUpdateDeleteCurrentReport(platform::ui::CCmdUI& ui);
    // Prints the report of row `row` of the print-only table through a printed view.
    void PrintReport(int row);

private:
    void MapHandlers();
    void MapCustomScreenHandlers();
    // The shortcut item for a command: the download command and standard
    // screens by command id, custom screens by their stored sequence.
    VELORVIADATALib::_S_MY_ORVIA_ITEM BuildShortcut(std::uint32_t commandId);
    // The save-as-custom-report command: names the active screen's report
    // as a custom screen and shows it.
    void SaveAsCustomReport();
    // Replaces the custom screen `target` by one of the active screen's kind
    // named `name`, with the active control's settings stored under its sequence.
    void RedefineCustomScreen(CScreen& target, const std::string& name);
    void CreateCustomScreen(const std::string& name);
    // The frame rebuilds its custom-report lists, selecting `name` when not empty.
    void NotifyCustomScreensChanged(const std::string& name);
    void InitializeStandardScreens();
    // True when the store holds patient `orvyPatientID`.
    static bool IsStored(VELMETAPATIENTLib::IAllPatients* allPatients, std::uint32_t orvyPatientID);
    // Opens the patient in a new document, which becomes the open one.
    void OpenPatient(std::uint32_t orvyPatientID);
    void CloseOpenDocument();
    // Chooses the patient when none was given or found: false ends start-up.
    bool ChoosePatient(VELMETAPATIENTLib::IAllPatients* allPatients);
    // The system options of an empty database: false when cancelled.
    bool RunSystemOptionsAtStart();
    // The patient list at start-up: true when a patient was opened.
    bool RunPatientListAtStart();
    // Starts again with the chosen patient; when that fails without the user
    // having ended the program, says so and closes the main window.
    void RestartOrClose(std::uint32_t orvyPatientID);
    // Ends the program from a dialog: WM_CLOSE to the main window, then the quit.
    void EndProgram();
    // One pending message after a dialog closed, so the main window repaints.
    void RepaintMainWindow();
    QWidget* MainWindow() const;
    // Runs `step`; an ExNavigation is logged as "ExNavigation in CNavigation::<handler>" and ends the command.
    // Anything else is left to the command's guard.
    template <class Step>
    void EndingCommand(const char* handler, Step step);
    // Runs a command handler's body under the command guard
    // (app/shell/views/CommandGuard.h): what it lets out is logged as
    // "... in CNavigation::<handler>" and message `message` is shown.
    void Guarded(const char* handler, const std::function<void()>& body,
                 std::uint32_t message = CCommandGuard::MSG_UNEXPECTED_ERROR) const;
    void Log(HRESULT code, const std::string& context) const;

    S_APP_CONTEXT* m_pAppContext;
    CScreens m_screens;
    std::vector<VELORVIADATALib::_S_MY_ORVIA_ITEM> m_shortcuts;
    std::unique_ptr<CDocPatient> m_pDocument;
    UINT m_nextCustomCommandId = ID_CUSTOM_REPORT_FIRST;
    // Set once a dialog ended the program.
    bool m_ending = false;
};
