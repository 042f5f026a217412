#include "app/CAppOrvia.h"

#include "app/InstallationSettings.h"
#include "app/ProgramStrings.h"
#include "app/StartupFailures.h"
#include "app/patient/CRestore.h"
#include "app/shell/views/RecordHolder.h"
#include "app/shell/frame/CDlgAbout.h"
#include "app/shell/registry/CRegistryKeyGuard.h"
#include "app/shell/registry/CVersionChecker.h"
#include "app/shell/frame/CWndSplashScreen.h"
#include "app/shell/navigation/ExNavigation.h"
#include "app/shell/registry/ExVersion.h"
#include "VelDBAccess/VelDBAccess.h"
#include "VelMetaPatient/VelMetaPatient.h"
#include "VelOrviaData/VelOrviaData.h"
#include "VelReport/VelReport.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/COrvMessageText.h"
#include "VelUtilities/COrvScheme.h"
#include "VelUtilities/COrvUIHelper.h"
#include "VelUtilities/ExResources.h"
#include "VelUtilities/GenErrors.h"
#include "VelUtilities/HelpMissing.h"
#include "VelUtilities/Locale.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/com/Activation.h"
#include "platform/com/ComError.h"
#include "platform/com/ComPtr.h"
#include "platform/db/DbError.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/registry/Hive.h"
#include "platform/sys/Files.h"
#include "platform/ui/MessageBox.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <optional>

using platform::com::ComError;
using platform::com::ComPtr;

namespace {

// The data servers of the process and the access key: one set for the
// program's run, reached by the restore callback, which has no arguments.
struct DataServers {
    ComPtr<VELDBACCESSLib::IAccess> access;
    ComPtr<VELORVIADATALib::IOrvDataInit> orviaData;
    ComPtr<VELMETAPATIENTLib::IMetaPatientInit> metaPatient;
    ComPtr<VELDBACCESSLib::IBkupRstorInit> backupRestore;
    DWORD accessKey = 0;
    // What the backup and restore object is given; it keeps the address.
    VELDBACCESSLib::_S_DB_RESTORE_APP_INFO restoreInfo{};
};

DataServers& Servers()
{
    static DataServers servers;
    return servers;
}

// Creates `clsid` the way every start-up server is made and asks it for `I`.
// A failed creation is logged with `failure` and raised; a missing interface
// raises E_POINTER.
template <class I>
void CreateServer(ComPtr<I>& server, REFCLSID clsid, const char* failure)
{
    server.Reset();
    ComPtr<IUnknown> unknown;
    const HRESULT hr =
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                         IUnknown::Iid, unknown.ReleaseAndGetVoidAddress());
    if (FAILED(hr)) {
        LogError(hr, failure, nullptr);
        platform::com::ThrowComError(hr);
    }
    OleRun(unknown.Get());
    unknown.As(server);
    if (!server) platform::com::ThrowComError(E_POINTER);
}

} // namespace

std::string CAppOrvia::InstanceName(const std::string& databasePath)
{
    if (databasePath.empty()) return c_mutexName;
    // One file reached by two spellings (a link, "..") is one installation;
    // a file not made yet is named by its folder's real path.
    auto resolve = [](const std::string& path) -> std::optional<std::string> {
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (!resolved) return std::nullopt;
        std::string real = resolved;
        std::free(resolved);
        return real;
    };
    std::string real = databasePath;
    if (const auto file = resolve(databasePath)) {
        real = *file;
    } else if (const std::size_t slash = databasePath.rfind('/'); slash != std::string::npos && slash > 0) {
        if (const auto folder = resolve(databasePath.substr(0, slash))) real = *folder + databasePath.substr(slash);
    }
    // FNV-1a: a short, stable mark that fits the lock's file and socket names.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : real) hash = (hash ^ c) * 1099511628211ull;
    char mark[20];
    std::snprintf(mark, sizeof mark, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(c_mutexName) + " " + mark;
}

std::string CAppOrvia::InstanceName() { return InstanceName(RegisteredDatabasePath()); }

std::string CAppOrvia::InstanceFolder()
{
    const std::string hive = platform::registry::HiveFilePath(platform::registry::Hive::Machine);
    const std::size_t slash = hive.rfind('/');
    return slash == std::string::npos ? std::string() : hive.substr(0, slash);
}

CAppOrvia::CAppOrvia(std::string programPath) : programPath_(std::move(programPath))
{
    TakeInstanceLock();
    MapCommand(ID_SHOW_ABOUT, [this] { OnShowAbout(); });
    MapCommand(ID_HELP_CONTENTS, [this] { OnHelpContents(); });
}

void CAppOrvia::TakeInstanceLock()
{
    instance_.reset();
    instanceName_ = InstanceName();
    instanceFolder_ = InstanceFolder();
    auto instance = std::make_unique<platform::sys::SingleInstance>(instanceFolder_, instanceName_);
    anotherMayRun_ = true;
    if (instance->Owned()) {
        instance_ = std::move(instance);
        anotherMayRun_ = false;
    }
    anotherHoldsLock_ = instance && instance->GetState() == platform::sys::SingleInstance::State::AlreadyExists;
}

CAppOrvia::~CAppOrvia()
{
    // What the servers still hold goes now, in this order.
    DataServers& servers = Servers();
    servers.backupRestore.Reset();
    servers.access.Reset();
    servers.metaPatient.Reset();
    servers.orviaData.Reset();
    servers.accessKey = 0;
}

DWORD CAppOrvia::AccessKey() { return Servers().accessKey; }

bool CAppOrvia::InitInstance()
{
    bool localeSet = false;
    try {
        return Start(localeSet);
    } catch (const ExVersion& e) {
        LogError(e.GetCode(), "ExVersion in CAppOrvia::InitInstance", context_.hErrorModule);
        CloseSplash();
        ShowMessage(MSG_STARTUP_FAILED, TYPE_ERROR_CONTINUE_HELP);
    } catch (const ExNavigation& e) {
        LogError(e.GetCode(), "ExNavigation in CAppOrvia::InitInstance", context_.hErrorModule);
        CloseSplash();
        ShowMessage(MSG_STARTUP_FAILED, TYPE_ERROR_CONTINUE_HELP);
    } catch (const ExRegistry& e) {
        LogError(e.GetCode(), "ExRegistry in CAppOrvia::InitInstance", context_.hErrorModule);
        CloseSplash();
        localeSet ? void(ShowMessage(MSG_REGISTRY_ERROR, TYPE_ERROR_CONTINUE)) : ShowResourcesMissing();
    } catch (const ExResources& e) {
        LogError(e.GetCode(), "ExResources in CAppOrvia::InitInstance", context_.hErrorModule);
        CloseSplash();
        localeSet ? void(ShowMessage(MSG_STARTUP_FAILED, TYPE_ERROR_CONTINUE_HELP)) : ShowResourcesMissing();
    } catch (const ComError& e) {
        LogError(e.Code(), "_com_error in CAppOrvia::InitInstance", context_.hErrorModule);
        CloseSplash();
        localeSet ? void(ShowMessage(MSG_UNEXPECTED_ERROR, TYPE_ERROR_CONTINUE)) : ShowResourcesMissing();
    } catch (const std::exception& e) {
        // Anything else (out of memory, a failing file system) ends start-up the same way.
        LogError(E_UNEXPECTED, (std::string(e.what()) + " in CAppOrvia::InitInstance").c_str(), context_.hErrorModule);
        CloseSplash();
        localeSet ? void(ShowMessage(MSG_UNEXPECTED_ERROR, TYPE_ERROR_CONTINUE)) : ShowResourcesMissing();
    }
    return false;
}

bool CAppOrvia::Start(bool& localeSet)
{
    // A damaged hive is told by its file and line before anything reads it.
    if (!SetDamagedHivesAside()) return false;
    // 1. A first instance with a window is asked for before anything is opened.
    const bool firstHasWindow =
        anotherMayRun_ && platform::sys::SingleInstance::FirstHasWindow(instanceFolder_, instanceName_);
    // 2. The component runtime; the program's control sites come from
    // COrvOccManager wherever its windows host controls.
    OleInitialize(nullptr);
    // 3.-4.
    if (!OpenSettings()) return false;
    ReadLocale();
    // 5.-7.
    LoadSatellites(localeSet);
    // Help asked for while no help file is installed is told, in the user's language.
    platform::help::SetMissingHelpHandler(&VelUtilities::ShowHelpMissing);
    // 8. The message is in the user's language; then the first comes forward.
    if (firstHasWindow) {
        ShowMessage(MSG_ALREADY_RUNNING, TYPE_WARNING_CONTINUE);
        platform::sys::SingleInstance::AskFirstToComeForward(instanceFolder_, instanceName_);
        return false;
    }
    // Another start holds this installation's lock but did not answer in
    // time (stopped, busy, or still starting): the database is its, so this
    // start says so at once, without opening the database, in one log line.
    if (anotherHoldsLock_) {
        WriteErrorLog("ALREADY RUNNING",
                      "AppOrvia::InitInstance - Another start holds this installation and did not answer.");
        ShowMessage(MSG_ALREADY_RUNNING, TYPE_WARNING_CONTINUE);
        return false;
    }
    // 9.
    if (!CreateDataServers()) return false;
    // 10.-11.
    if (!CheckScreen()) return false;
    if (!CheckDiskSpace()) return false;
    // 12.
    context_.hErrorModule = VelUtilities::GetErrorModule();
    context_.hPalette = COrvScheme::GetPalette();
    // 13.-14.
    ShowSplashScreen(&context_);
    if (!CVersionChecker(&context_).Check()) {
        CloseSplash();
        ShowMessage(MSG_STARTUP_FAILED, TYPE_ERROR_CONTINUE_HELP);
        return false;
    }
    // 15.-17. The frame shows itself where it was last placed.
    frame_ = std::make_unique<CFrameOrvia>(&context_);
    SetMainWnd(frame_.get());
    context_.pMainFrame = frame_.get();
    navigation_ = std::make_unique<CNavigation>(&context_);
    context_.pNavigation = navigation_.get();
    frame_->LoadFrame(IDR_MAINFRAME);
    AcceptForwardRequests();
    // A database whose patients cannot be read is damaged: it is told before
    // navigation would end on it.
    if (!PatientsReadable()) {
        CloseSplash();
        if (!RestoreDamagedDatabase()) return false;
    }
    // 18.-19.
    HideSplashScreen(false);
    if (!navigation_->Startup(0)) {
        WriteErrorLog("STARTUP FAILED", "ERROR: Navigation startup - failed.");
        return false;
    }
    // 20. The welcome screen is up; the caption names the open patient.
    frame_->OnUpdateFrameTitle();
    frame_->update();
    return true;
}

namespace {

// A box of the program's own texts (no satellite is loaded yet): `text` with its inserts.
int ShowHiveBox(std::uint32_t text, const std::vector<std::string>& inserts, UINT type,
                std::uint32_t caption = IDS_HIVE_DAMAGED_CAPTION)
{
    const std::string shown = COrvMessageText::ExpandInserts(ProgramString(text), inserts);
    return platform::ui::MessageBox(nullptr, QString::fromStdString(shown), QString::fromUtf8(ProgramString(caption)),
                                    type);
}

void LogHive(const std::string& what)
{
    WriteErrorLog("REGISTRY DAMAGED", ("AppOrvia::InitInstance - The " + what).c_str());
}

} // namespace

bool CAppOrvia::SetDamagedHivesAside()
{
    using namespace platform::registry;
    using platform::ui::MB_ICONWARNING;
    using platform::ui::MB_OK;
    bool machineAnew = false;
    // A start that ended after it set the damaged machine hive aside and
    // before the installer wrote it anew left the kept copy and no hive:
    // its step is finished as it would have been, before anything reads
    // the hive. (A start that holds the installation may be doing it.)
    const std::string machine = HiveFilePath(Hive::Machine);
    // What a start cut while it wrote the settings left beside the hive goes.
    if (!anotherHoldsLock_) RemoveLeftByCutInstallationSettings();
    std::error_code missing;
    if (!anotherHoldsLock_ && !machine.empty() && !std::filesystem::exists(machine, missing) && !missing) {
        if (const std::string kept = KeptDamagedHiveCopyName(Hive::Machine); !kept.empty()) {
            const std::string found = "registry file " + machine + " was set aside as " + kept +
                                      " by a start that ended before it was written anew";
            std::string why;
            if (!WriteInstallationSettings(why)) {
                LogHive(found + "; the installation's settings could not be written: " + why);
                ShowHiveBox(IDS_HIVE_NOT_WRITTEN_AGAIN, {kept, why}, MB_OK | MB_ICONWARNING);
                return false;
            }
            LogHive(found + "; the installation's settings are written anew");
            machineAnew = true;
        }
    }
    for (const Hive hive : {Hive::Machine, Hive::User}) {
        HiveDamage damage;
        if (!FindHiveDamage(hive, damage)) continue;
        const std::string found = damage.Text();
        const std::vector<std::string> where{damage.path, std::to_string(damage.line), damage.what};
        if (anotherHoldsLock_) {
            // The start that holds the installation asks; one question is enough.
            LogHive(found + "; another start holds this installation, the file is left as it is");
            ShowHiveBox(IDS_HIVE_DAMAGED_ELSEWHERE, where, MB_OK | MB_ICONWARNING);
            return false;
        }
        std::vector<std::string> question = where;
        question.push_back(DamagedHiveCopyName(hive));
        const std::uint32_t ask = hive == Hive::Machine ? IDS_HIVE_DAMAGED_ASK_MACHINE : IDS_HIVE_DAMAGED_ASK_USER;
        if (ShowHiveBox(ask, question, platform::ui::MB_YESNO | MB_ICONWARNING) != platform::ui::IDYES) {
            LogHive(found + "; the user left it as it is and the program ends");
            return false;
        }
        std::string kept;
        if (SetDamagedHiveAside(hive, kept) != ERROR_SUCCESS) {
            const std::string why = RegLastErrorText();
            LogHive(found + "; it could not be set aside: " + why);
            ShowHiveBox(IDS_HIVE_NOT_SET_ASIDE, {damage.path, why}, MB_OK | MB_ICONWARNING);
            return false;
        }
        if (kept.empty()) continue; // no longer damaged: repaired meanwhile
        if (hive == Hive::User) {
            LogHive(found + "; it is kept as " + kept + " and the user's settings start afresh");
            continue;
        }
        std::string why;
        if (!WriteInstallationSettings(why)) {
            LogHive(found + "; it is kept as " + kept +
                    ", but the installation's settings could not be written: " + why);
            ShowHiveBox(IDS_HIVE_NOT_WRITTEN_AGAIN, {kept, why}, MB_OK | MB_ICONWARNING);
            return false;
        }
        LogHive(found + "; it is kept as " + kept + " and the installation's settings are written anew");
        machineAnew = true;
    }
    // The lock is named after the database the registry names: a machine hive
    // written anew may name it now.
    if (machineAnew && InstanceName() != instanceName_) TakeInstanceLock();
    return true;
}

bool CAppOrvia::OpenSettings()
{
    try {
        context_.registry.Initialize();
        return true;
    } catch (const ExRegistry&) {
        // Only the user's key is made here; the installation's key is read.
        if (!context_.registry.GetKey(0)) throw;
        // Already logged with its code; the registry's words say which file and why.
        const std::string why = context_.registry.LastFailureText();
        WriteErrorLog("REGISTRY", ("AppOrvia::InitInstance - The user's settings cannot be written: " + why).c_str());
        ShowHiveBox(IDS_USER_SETTINGS_NOT_WRITTEN, {why}, platform::ui::MB_OK | platform::ui::MB_ICONWARNING,
                    IDS_USER_SETTINGS_CAPTION);
        return false;
    }
}

void CAppOrvia::ReadLocale()
{
    CRegistryKeyGuard language(
        context_.registry.OpenSubKey(context_.registry.GetKey(0), COrvRegistry::s_names[REG_LANGUAGE], true));
    DWORD lcid = 0;
    if (!context_.registry.QueryValue(language, COrvRegistry::s_names[REG_LOCALE], lcid)) {
        // An installation without a locale runs in US English.
        lcid = 1033;
        WriteErrorLog("Resource error", "AppOrvia::InitInstance - No locale in the registry, using 1033");
    }
    context_.lcid = lcid;
}

void CAppOrvia::LoadSatellites(bool& localeSet)
{
    if (!VelUtilities::SetLocale(context_.lcid)) {
        WriteErrorLog("Resource error", "AppOrvia::InitInstance - Unable to set locale for VelUtilities");
        throw ExResources(E_GEN_RESOURCE_LOAD_FAILED);
    }
    localeSet = true;
    if (!VelReport::SetLocale(context_.lcid)) {
        WriteErrorLog("Resource error", "AppOrvia::InitInstance - Unable to set locale for VelReport");
        throw ExResources(E_GEN_RESOURCE_LOAD_FAILED);
    }
    context_.hResources = resources_.Load(context_.lcid, programPath_);
}

bool CAppOrvia::CreateDataServers()
{
    DataServers& servers = Servers();
    // What kept the database's connections from the file, if it was no fault of the file.
    const platform::db::FailureWatch watch;
    try {
        CreateServer(servers.access, VELDBACCESSLib::CLSID_CoDatabaseAccess, "CreateInstance CoDatabaseAccess failed");
        platform::com::CheckHr(servers.access->Open(&servers.accessKey));
        CreateServer(servers.orviaData, VELORVIADATALib::CLSID_CoOrviaData, "CreateInstance CoOrviaData failed");
        platform::com::CheckHr(servers.orviaData->Initialize(servers.accessKey));
        CreateServer(servers.metaPatient, VELMETAPATIENTLib::CLSID_CoMetaPatient,
                     "CreateInstance CoMetaPatient failed");
        platform::com::CheckHr(servers.metaPatient->Initialize(servers.accessKey));
        CreateServer(servers.backupRestore, VELORVIADATALib::CLSID_CoBackupRestore,
                     "CreateInstance CoBackupRestore failed");
        servers.restoreInfo = {&servers.accessKey, &CAppOrvia::ReinitializeDataStores};
        platform::com::CheckHr(servers.backupRestore->Initialize(&servers.restoreInfo));
    } catch (const ComError& e) {
        const S_STARTUP_MESSAGE failure =
            ReportDatabaseFailure(e.Code(), context_.hErrorModule, anotherMayRun_, watch.cause());
        ShowMessage(failure.message, failure.type, failure.inserts);
        return false;
    }
    return true;
}

bool CAppOrvia::PatientsReadable()
{
    using namespace VELMETAPATIENTLib;
    ComPtr<IAllPatients> patients;
    if (FAILED(patients.CreateInstance(CLSID_CoAllPatients))) return true;
    // The patient list takes the program's locale, as navigation's does.
    if (ComPtr<ILocale> locale; SUCCEEDED(patients.As(locale))) context_.ApplyLocale(locale.Detach());
    std::int16_t count = 0;
    HRESULT hr = patients->GetNumPatients(&count);
    if (SUCCEEDED(hr)) {
        CRecordArrayHolder<_S_PATIENT_INFO, FreePatientInfo> listed;
        hr = patients->GetAllPatientsInfo(listed.Receive(), listed.ReceiveCount());
    }
    if (SUCCEEDED(hr)) return true;
    LogError(hr, "The patients could not be read in CAppOrvia::InitInstance", context_.hErrorModule);
    return false;
}

bool CAppOrvia::RestoreDamagedDatabase()
{
    do {
        if (ShowMessage(MSG_RESTORE_DAMAGED, TYPE_ERROR_YES_NO, {RegisteredDatabasePath()}) != CDlgOrvMessage::kYes)
            return false;
        CRestore restore(&context_, GetMainWnd());
        restore.RestoreAtStart();
    } while (!PatientsReadable());
    return true;
}

bool CAppOrvia::CheckScreen()
{
    using namespace platform::gdi;
    if (GetSystemMetrics(SM_CXSCREEN) < c_minScreenWidth || GetSystemMetrics(SM_CYSCREEN) < c_minScreenHeight) {
        ShowMessage(MSG_SCREEN_TOO_SMALL, TYPE_ERROR_CONTINUE_HELP);
        return false;
    }
    if (ScreenDeviceCaps().bitsPixel <= 7) {
        ShowMessage(MSG_TOO_FEW_COLOURS, TYPE_ERROR_CONTINUE_HELP);
        return false;
    }
    return true;
}

bool CAppOrvia::CheckDiskSpace()
{
    const std::string folder = platform::sys::DirectoryOf(programPath_);
    std::uint64_t freeBytes = 0;
    if (const DWORD err = platform::sys::GetFreeDiskSpace(folder, freeBytes)) {
        // Not knowing is no reason to refuse to start.
        const std::string message = "AppOrvia::CheckDiskSpace - Unable to read the free space of " + folder + ": " +
                                    ComErrorText(HRESULT_FROM_WIN32(err));
        WriteErrorLog("Disk space", message.c_str());
        return true;
    }
    if (freeBytes >= c_diskSpaceWarning) return true;
    if (freeBytes >= c_diskSpaceMinimum) {
        ShowMessage(MSG_LOW_DISK_SPACE, TYPE_WARNING_CONTINUE_HELP);
        return true;
    }
    ShowMessage(MSG_DISK_FULL, TYPE_ERROR_CONTINUE_HELP);
    return false;
}

void CAppOrvia::ShowResourcesMissing()
{
    platform::ui::MessageBox(nullptr, QString::fromUtf8(ProgramString(IDS_RESOURCES_MISSING_TEXT)),
                             QString::fromUtf8(ProgramString(IDS_RESOURCES_MISSING_CAPTION)),
                             platform::ui::MB_OK | platform::ui::MB_ICONWARNING);
}

void CAppOrvia::EndAsked(int signal)
{
    endAsked_ = true;
    const std::string text = signal != 0 ? "CAppOrvia: Ended at the system's request (signal " +
                                               std::to_string(signal) + "), as File > Exit ends, asking nothing."
                                         : std::string("CAppOrvia: Ended with the desktop session, as File > Exit ends, "
                                                       "asking nothing.");
    WriteErrorLog("END REQUESTED", text.c_str());
    QCoreApplication::exit(0);
}

int CAppOrvia::ExitInstance()
{
    if (endAsked_ && frame_ && frame_->isVisible()) frame_->CloseAskingNothing();
    DataServers& servers = Servers();
    // The frame was closed (and navigation shut down) before; it goes first,
    // then navigation with its screen lists.
    if (instance_) instance_->SetForwardHandler({});
    SetMainWnd(nullptr);
    context_.pMainFrame = nullptr;
    frame_.reset();
    context_.pNavigation = nullptr;
    navigation_.reset();
    try {
        servers.orviaData.Reset();
        servers.metaPatient.Reset();
        servers.backupRestore.Reset();
        if (servers.access) {
            // A failing close leaves the broker to be released at process end.
            if (servers.accessKey != 0) platform::com::CheckHr(servers.access->Close(servers.accessKey));
            servers.accessKey = 0;
            servers.access.Reset();
        }
    } catch (const ComError&) {
        servers.accessKey = 0;
    }
    return 0;
}

HRESULT CAppOrvia::ReinitializeDataStores()
{
    DataServers& servers = Servers();
    if (!servers.orviaData || !servers.metaPatient) return E_POINTER;
    HRESULT hr = servers.orviaData->Initialize(servers.accessKey);
    if (FAILED(hr)) return hr;
    hr = servers.metaPatient->Initialize(servers.accessKey);
    return FAILED(hr) ? hr : S_OK;
}

bool CAppOrvia::OnCmdMsg(UINT id, int code, platform::ui::CCmdUI* ui, platform::ui::CmdHandlerInfo* handlerInfo)
{
    if (CWinApp::OnCmdMsg(id, code, ui, handlerInfo)) return true;
    return navigation_ && navigation_->OnCmdMsg(id, code, ui, handlerInfo);
}

void CAppOrvia::OnShowAbout()
{
    CDlgAbout about(&context_, GetMainWnd());
    about.DoModal();
}

void CAppOrvia::OnHelpContents()
{
    COrvUIHelper helper(nullptr, context_.lcid, HF_APPLICATION);
    helper.DisplayContents(GetMainWnd());
}

int CAppOrvia::ShowMessage(std::uint32_t id, std::uint32_t type, const std::vector<std::string>& inserts)
{
    return CDlgOrvMessage(nullptr).DoModal(id, type, inserts);
}

void CAppOrvia::CloseSplash() { HideSplashScreen(true); }

void CAppOrvia::BringForward(QWidget* window)
{
    if (!window) return;
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

void CAppOrvia::AcceptForwardRequests()
{
    if (!instance_) return;
    // The request arrives on the lock's listening thread; the window is
    // handled on the user-interface thread.
    QPointer<QWidget> window = GetMainWnd();
    instance_->SetForwardHandler([window] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [window] { BringForward(window); }, Qt::QueuedConnection);
    });
}
