#pragma once
// The one application object of the main program: it guards against a second
// instance, reads the locale, loads the satellites, creates and initialises
// the four data servers in a fixed order, checks the screen and the free disk
// space, shows the splash screen, runs the version check, creates the main
// frame and the navigation object and starts navigation. Any failure on that
// road ends the program with a message. At the end it releases the data
// servers and closes the database. Commands no window handles end here and
// go on to navigation. UI thread only.
#include "app/CMFCResources.h"
#include "app/shell/frame/AppContext.h"
#include "app/shell/frame/CFrameOrvia.h"
#include "app/shell/navigation/CNavigation.h"
#include "platform/sys/SingleInstance.h"
#include "platform/ui/CWinApp.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAppOrvia : public platform::ui::CWinApp {
public:
    // The stem of the lock that lets one program run on an installation's
    // database; InstanceName adds the database's mark.
    static constexpr const char* c_mutexName = "Orvia Single Instance Mutex";
    // The smallest screen the program runs on, in pixels (the frame's minimum too).
    static constexpr int c_minScreenWidth = 800;
    static constexpr int c_minScreenHeight = 600;
    // Free bytes below which start-up warns, and below which it ends.
    static constexpr std::uint64_t c_diskSpaceWarning = 20971520; // 20 MB
    static constexpr std::uint64_t c_diskSpaceMinimum = 5242880;  // 5 MB

    enum {
        ID_HELP_CONTENTS = 32784,
        ID_SHOW_ABOUT = 32785,
    };
    // Messages of start-up (ids of VelUtilities' message table).
    enum : std::uint32_t {
        MSG_STARTUP_FAILED = 0x4F2F0010,
        MSG_TOO_FEW_COLOURS = 0x4F2F0014,
        MSG_LOW_DISK_SPACE = 0x4F2F0015,
        MSG_SCREEN_TOO_SMALL = 0x4F2F0016,
        MSG_DISK_FULL = 0x4F2F001C,
        MSG_REGISTRY_ERROR = 0x4F2F0028,
        MSG_UNEXPECTED_ERROR = 0x4F2F0029,
        MSG_ALREADY_RUNNING = 0x4F2F0030,
        MSG_DATABASE_ERROR_C = 0x4F2F003E,
        MSG_DATABASE_ERROR_7 = 0x4F2F003F,
        MSG_DATABASE_ERROR_5 = 0x4F2F0040,
        MSG_DATABASE_DAMAGED = 0x4F2F0062, // %1 the database file
        MSG_DATABASE_IN_USE = 0x4F2F0086,  // %1 the database file
        MSG_DATABASE_NEWER = 0x4F2F008E,   // %1 the database file
        MSG_DATABASE_HELD_ELSEWHERE = 0x4F2F008A, // %1 the database file, %2 the workstation, %3 since, %4 last sign of life, %5 the record
        MSG_DATABASE_HOLDER_UNREADABLE = 0x4F2F008B, // %1 the database file, %2 the record, %3 why
        MSG_DATABASE_HOLD_UNTOLD = 0x4F2F008D, // %1 the database file, %2 why
        MSG_RESTORE_DAMAGED = 0x4F2F0087,  // %1 the database file; Yes restores a backup
        MSG_RESTORE_NOT_SETTLED = 0x4F2F008C, // %1 the database file, %2 the system's text of the cause
    };
    // Dialog types of those messages.
    enum : std::uint32_t {
        TYPE_ERROR_CONTINUE = 0x20004,
        TYPE_ERROR_CONTINUE_HELP = 0x20014,
        TYPE_WARNING_CONTINUE = 0x10004,
        TYPE_WARNING_CONTINUE_HELP = 0x10014,
        TYPE_ERROR_YES_NO = 0x20003,
    };

    // The single-instance lock of the installation whose database is
    // `databasePath`: the stem and a mark of the file's real path, so that two
    // installations (two databases) run side by side while a second start on
    // one database finds the first. An empty path gives the bare stem.
    static std::string InstanceName(const std::string& databasePath);
    // The lock of this installation: its database as the registry names it.
    static std::string InstanceName();
    // Where the lock lives: the folder of the machine hive, one per
    // installation whatever the environment or user of a start.
    static std::string InstanceFolder();

    // Takes the single-instance lock. `programPath` is the program file, whose
    // folder holds the satellites and whose file system the disk check asks.
    explicit CAppOrvia(std::string programPath);
    ~CAppOrvia() override;

    // The start-up road; false ends the program (ExitInstance follows).
    bool InitInstance();
    // The shut-down: navigation, the data servers and the database go. After
    // an end asked from outside (EndAsked) the main frame is closed first, as
    // File > Exit closes it, asking nothing.
    int ExitInstance();
    // An end the system or the session asked for (a signal's number; 0: the
    // session ends): every event loop ends (an open dialog answers nothing),
    // and the program closes in ExitInstance.
    void EndAsked(int signal);

    // Its own commands (About, Help contents), then navigation.
    bool OnCmdMsg(UINT id, int code, platform::ui::CCmdUI* ui, platform::ui::CmdHandlerInfo* handlerInfo) override;
    void OnShowAbout();
    void OnHelpContents();

    // The screen is at least 800 x 600 pixels with more than 7 bits per pixel;
    // else its message and false.
    bool CheckScreen();
    // At least 20 MB free: silent; at least 5 MB: a warning; fewer: a message
    // and false. Free space that cannot be read is logged and passes.
    bool CheckDiskSpace();
    // The box shown when the satellites cannot be had: texts compiled into the
    // program, warning icon, OK, no owner.
    static void ShowResourcesMissing();

    // What a later start asks of this one: a minimised window is restored,
    // then raised and activated.
    static void BringForward(QWidget* window);

    // After a restore: initialises the system and the patient data store again
    // with the access key. S_OK when both succeed, else the failing result
    // (E_POINTER without data objects). Raises nothing.
    static HRESULT ReinitializeDataStores();

    S_APP_CONTEXT& Context() { return context_; }
    CFrameOrvia* GetFrame() const { return frame_.get(); }
    CNavigation* GetNavigation() const { return navigation_.get(); }
    // Whether another instance held the lock when this one was made.
    bool AnotherInstanceMayRun() const { return anotherMayRun_; }
    // The access key, 0 while the database is not open.
    static DWORD AccessKey();

protected:
    // Shows message `id` with dialog type `type` and `inserts`, without parent.
    virtual int ShowMessage(std::uint32_t id, std::uint32_t type, const std::vector<std::string>& inserts = {});

private:
    bool Start(bool& localeSet);
    // Takes the single-instance lock of the installation as the registry now names it.
    void TakeInstanceLock();
    // Each damaged hive file is told by file and line (in the error log too)
    // and, at the user's word, set aside with the damaged copy kept: the
    // machine hive's registrations and defaults are then written again by the
    // installer, a user hive starts empty. A machine hive that a start set
    // aside and ended before writing anew (its kept copy there, no hive) is
    // written anew first, as that start would have. False ends the program:
    // the user kept the file, another start of the installation asks about
    // it, or it could not be set aside or written again.
    bool SetDamagedHivesAside();
    // Opens the program's registry keys. User settings this account cannot
    // write (a first start while the disk of the home folder is full, a home
    // folder it may not write or none at all) are told by that cause, with
    // the registry's words, and end the program (false): nothing of the
    // installation is missing. A failure of the installation's key is
    // raised as before.
    bool OpenSettings();
    void ReadLocale();
    void LoadSatellites(bool& localeSet);
    bool CreateDataServers();
    // Whether the patients of the database can be counted and listed; a
    // failure is logged. A patient store that cannot be made is navigation's
    // failure, not the database's, and passes here.
    bool PatientsReadable();
    // The patients cannot be read: the user restores a backup (asked again
    // until the patients read) or ends the program (false).
    bool RestoreDamagedDatabase();
    void CloseSplash();
    // From now on a later start finds this one's main window and brings it forward.
    void AcceptForwardRequests();

    std::string programPath_;
    S_APP_CONTEXT context_;
    CMFCResources resources_;
    std::unique_ptr<CFrameOrvia> frame_;
    bool endAsked_ = false;
    std::unique_ptr<CNavigation> navigation_;
    std::string instanceName_;                                // the lock of this installation
    std::string instanceFolder_;                              // where it lives
    std::unique_ptr<platform::sys::SingleInstance> instance_; // null when this process has not the lock
    bool anotherMayRun_ = true;
    bool anotherHoldsLock_ = false; // another process held the lock when this one was made
};
