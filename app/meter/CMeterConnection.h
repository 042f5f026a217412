#pragma once
// The connection to one meter, owned by one connection dialog. A worker
// thread alone creates and uses the meter object (and through it the driver
// host, the driver and the port); the user-interface thread hands it one
// command at a time and keeps its event loop running while it waits, so
// the dialog stays painted, its Cancel stays live and a question the worker
// hands over is answered. Connect is the one asynchronous command: its
// outcome arrives at the notify window as MeterNotifyMessage(). Every other
// member is called on the user-interface thread and is synchronous.
#include "app/meter/CQWorkerThread.h"
#include "app/shell/frame/AppContext.h"
#include "VelMeter/MeterInterfaces.h"
#include "VelMetaPatient/ProfileInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/sys/Event.h"
#include "platform/sys/Threads.h"
#include "platform/ui/UiTypes.h"

#include <atomic>
#include <functional>
#include <cstdint>
#include <string>

class CDlgMeterConnection;
class CMatchOperation;
class CMeterOperation;
class QWidget;

class CMeterConnection {
public:
    // Starts the worker; `dialog` (not owned) is the parent of the dialogs
    // the identity check and the match chain show.
    CMeterConnection(S_APP_CONTEXT* context, CDlgMeterConnection* dialog);
    // Stops the worker (which disconnects a connected meter), answering
    // handed-over questions meanwhile.
    virtual ~CMeterConnection();
    CMeterConnection(const CMeterConnection&) = delete;
    CMeterConnection& operator=(const CMeterConnection&) = delete;

    // Starts a connect and returns at once; `notifyWindow` (or nobody, when
    // null) hears the outcome, unless it is gone by then.
    void Connect(QWidget* notifyWindow);
    // Disconnects a connected meter; nothing otherwise.
    void Disconnect();
    // The connected meter's model and serial number; a failed read raises a
    // COM error after both are assigned. Not connected: leaves both alone.
    void ReadMeterIdent(std::string& model, std::string& serialNumber);
    bool IsConnected();
    // True while a command runs on a live worker.
    bool IsBusy() const;
    // Runs the event loop until the worker is idle or has ended.
    void WaitIdle();
    // The match step's Check on the worker. False when not connected before
    // or after, or when the meter lacks the item; a failure raises a COM error.
    bool CheckMatch(CMatchOperation* match);
    // The match step's Apply on the worker; a failure raises a COM error, a
    // value the meter refused ends the connection.
    void ApplyMatch(CMatchOperation* match);
    // Step `step` of the operation on the worker. False when not connected
    // before or after; a failure raises a COM error.
    bool RunOperation(CMeterOperation* operation, std::int32_t step);
    // Ends the worker once its running command is done; it disconnects the
    // meter first. Asked while a question the worker handed over is open,
    // the stop waits until that command is done.
    void StopWorker();
    // The name the meter was added under in this connection, else empty.
    std::string GetMeterName() const;
    // Whether the port the meter was found on at the last connect, another
    // than the stored one, could not be stored; `cause` then says why
    // (platform::db::causeOf, 0 unknown). Asking forgets it.
    bool TakePortNotStored(DWORD& cause);
    // Checks the connected meter against the patient; true when the
    // operation may go on with it.
    bool IdentifyMeter(VELMETAPATIENTLib::IPatientMeters* meters, bool offerUnassigned, bool refuseOwnMeter,
                       bool askPatient);
    // The settings match chain; true when every step passed and the meter is
    // still connected.
    bool RunMatches(IUnknown* patient);

    S_APP_CONTEXT* GetAppContext() const { return m_pAppContext; }

private:
    enum Command { kStop, kConnect, kDisconnect, kIdentity, kMatchCheck, kMatchApply, kRunOperation, kCommands };

    static unsigned WorkerEntry(CMeterConnection* self);
    void WorkerLoop();
    // Worker: the connect step; `meter` is the worker's held meter object.
    void WorkerConnect(platform::com::ComPtr<VELMETERLib::IConnection>& meter);
    void WorkerFailedConnect(HRESULT hr, platform::com::ComPtr<VELMETERLib::IConnection>& meter);
    // Worker: tells the notify window how the connect ended (queued to the GUI thread).
    void Notify(platform::ui::LPARAM connected) const;
    // User-interface side of a synchronous command: false when not connected
    // before or after it.
    bool Issue(Command command);
    // The user-interface thread's wait: events run until `done` says so.
    void PumpUntil(const std::function<bool()>& done) const;
    // The window the identity check's notices are shown over.
    QWidget* DialogParent() const;

    platform::sys::CriticalSection lock_; // connected flag and meter pointer during connect, disconnect, stop
    CQWorkerThread<CMeterConnection> worker_;
    platform::sys::Event commands_[kCommands - 1]; // auto reset, for kConnect .. kRunOperation
    platform::sys::Event idle_{true, true};
    platform::ui::HWND notifyWindow_ = 0;
    std::atomic<HRESULT> result_{S_OK};
    std::atomic<bool> portNotStored_{false};
    std::atomic<DWORD> portCause_{0};
    bool connected_ = false;
    VELMETAPATIENTLib::_S_METER_INFO meterInfo_{};
    CMatchOperation* currentMatch_ = nullptr;
    CMeterOperation* currentOperation_ = nullptr;
    std::int32_t currentStep_ = 0;
    bool stopPending_ = false;
    S_APP_CONTEXT* m_pAppContext;
    CDlgMeterConnection* dialog_;
};
