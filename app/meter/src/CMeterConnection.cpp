/*
 * Runs all traffic with a meter on one worker thread while the user-interface thread keeps its
 * windows alive. A caller waits until idle_ is set, resets it, sets the event of a command and
 * pumps messages until the worker sets idle_ again; the worker leaves its outcome in result_,
 * which is read only after that wait. Connect alone does not wait and reports through a posted
 * notification. lock_ guards connected_, and stopping the worker ends the connection for good, as
 * nothing here starts it again.
 */
#include "app/meter/CMeterConnection.h"

#include "app/meter/CMatchOperation.h"
#include "app/meter/CMeterOperation.h"
#include "app/meter/MeterFactory.h"
#include "app/meter/MeterNotify.h"
#include "app/meter/CDlgMeterConnection.h"
#include "app/shell/views/RecordUtilities.h"
#include "VelMeter/MeterErrors.h"
#include "VelOrviaData/VelOrviaData.h"
#include "VelUtilities/ExOrvia.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/db/DbError.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/sys/ProgramEnd.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/WindowMessages.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <exception>
#include <mutex>

using platform::com::ComPtr;
using namespace VELMETERLib;

namespace {

// Runs a match step or an operation step on the worker: its result, or the
// code of what it raised (nothing leaves the worker).
template <class Call>
HRESULT Guarded(Call call, const char* context)
{
    try {
        return call();
    } catch (const platform::com::ComError& e) {
        return e.Code();
    } catch (const ExOrvia& e) {
        return e.GetCode();
    } catch (const std::exception& e) {
        // Only this branch logs, since the other two exceptions carry a code that reaches the
        // waiting caller, whereas this text would be lost.
        LogError(E_FAIL, (std::string(context) + ": " + e.what()).c_str(), nullptr);
        return E_FAIL;
    }
}

} // namespace

CMeterConnection::CMeterConnection(S_APP_CONTEXT* context, CDlgMeterConnection* dialog)
    : m_pAppContext(context), dialog_(dialog)
{
    worker_.Start(&CMeterConnection::WorkerEntry, this);
}

CMeterConnection::~CMeterConnection()
{
    // The stop is carried out right here, so one put off earlier has no more to do.
    stopPending_ = false;
    worker_.StopEvent().Set();
    // Messages are pumped while waiting because the worker may have handed a question to this
    // thread and cannot end until it is answered.
    PumpUntil([this] { return worker_.HasEnded(); });
    worker_.Stop(INFINITE);
    ClearMeterInfo(meterInfo_);
}

// ---- user-interface thread -------------------------------------------------

void CMeterConnection::Connect(QWidget* notifyWindow)
{
    notifyWindow_ = notifyWindow ? platform::ui::WindowHandle(notifyWindow) : 0;
    WaitIdle();
    // The reset must come before the command event: with idle_ still set from the last command, a
    // following WaitIdle would return before the worker had begun.
    idle_.Reset();
    commands_[kConnect - 1].Set();
}

void CMeterConnection::Disconnect()
{
    if (!IsConnected()) return;
    WaitIdle();
    idle_.Reset();
    commands_[kDisconnect - 1].Set();
    WaitIdle();
}

void CMeterConnection::ReadMeterIdent(std::string& model, std::string& serialNumber)
{
    if (!IsConnected()) return;
    WaitIdle();
    idle_.Reset();
    commands_[kIdentity - 1].Set();
    WaitIdle();
    // The worker cleared both strings before asking the meter, so after a failed query the caller
    // gets no values of an earlier meter; the exception follows after the assignment.
    model = platform::com::BstrToUtf8(meterInfo_.pszModel);
    serialNumber = platform::com::BstrToUtf8(meterInfo_.pszSerialNo);
    if (FAILED(result_)) platform::com::ThrowComError(result_, "ReadMeterIdent");
}

bool CMeterConnection::IsConnected()
{
    platform::sys::CriticalSectionLock lock(lock_);
    return connected_;
}

// A worker that has ended never counts as busy. Otherwise a command set after a stop would keep
// WaitIdle waiting forever, as nobody is left to set idle_.
bool CMeterConnection::IsBusy() const { return !idle_.IsSet() && !worker_.HasEnded(); }

void CMeterConnection::WaitIdle()
{
    PumpUntil([this] { return !IsBusy(); });
    // A stop asked for while the worker's question was open is done now
    // that its command has finished.
    if (stopPending_ && !platform::ui::IsRunningHandedCall()) StopWorker();
}

// Alternates between handling window messages and sleeping up to 10 ms on idle_, so a finished
// command is noticed at once and the windows stay responsive. Events handled here can call back
// into this object.
void CMeterConnection::PumpUntil(const std::function<bool()>& done) const
{
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!done()) const_cast<platform::sys::Event&>(idle_).Wait(10);
    }
}

bool CMeterConnection::Issue(Command command)
{
    // The program is ending: the meter is asked nothing more, and the
    // operation ends as one whose meter went away (nothing of it is kept).
    if (platform::sys::ProgramEndAnnounced()) return false;
    if (!IsConnected()) return false;
    WaitIdle();
    idle_.Reset();
    commands_[command - 1].Set();
    WaitIdle();
    // Asked again after the command, because WaitIdle may have carried out a postponed stop;
    // result_ then no longer belongs to this command.
    return IsConnected();
}

bool CMeterConnection::CheckMatch(CMatchOperation* match)
{
    // Set before the command event so that the worker finds it, and cleared once the command has
    // finished so that no pointer to the caller's object remains.
    currentMatch_ = match;
    const bool connected = Issue(kMatchCheck);
    currentMatch_ = nullptr;
    if (!connected) return false;
    if (FAILED(result_)) platform::com::ThrowComError(result_, "CheckMatch");
    // False stands for two cases, a lost connection and a setting the meter does not support; the
    // match steps treat both as nothing to do.
    return result_ != S_MTR_NOT_SUPPORTED;
}

void CMeterConnection::ApplyMatch(CMatchOperation* match)
{
    currentMatch_ = match;
    const bool connected = Issue(kMatchApply);
    currentMatch_ = nullptr;
    // A lost connection is not reported to the caller here; IsConnected tells.
    if (!connected) return;
    if (FAILED(result_)) platform::com::ThrowComError(result_, "ApplyMatch");
    // The meter refused a value: the connection ends and the chain with it.
    if (result_ == S_MTR_OUT_OF_RANGE) StopWorker();
}

bool CMeterConnection::RunOperation(CMeterOperation* operation, std::int32_t step)
{
    // Operation and step must both be in place before Issue wakes the worker, which reads them
    // without a lock.
    currentOperation_ = operation;
    currentStep_ = step;
    const bool connected = Issue(kRunOperation);
    currentOperation_ = nullptr;
    if (!connected) return false;
    if (FAILED(result_)) platform::com::ThrowComError(result_, "RunOperation");
    return true;
}

void CMeterConnection::StopWorker()
{
    // Inside a question the worker handed over, the worker waits for this
    // very call to return: it cannot end before that, so the stop follows
    // its command (WaitIdle).
    if (platform::ui::IsRunningHandedCall()) {
        // WaitIdle picks this up once the worker's command is done and the handed call has
        // returned.
        stopPending_ = true;
        return;
    }
    stopPending_ = false;
    worker_.StopEvent().Set();
    // Pumping comes first so that Stop, which waits without limit, is called only when the thread
    // has already ended.
    PumpUntil([this] { return worker_.HasEnded(); });
    worker_.Stop(INFINITE);
}

std::string CMeterConnection::GetMeterName() const { return platform::com::BstrToUtf8(meterInfo_.pszMeterName); }

QWidget* CMeterConnection::DialogParent() const { return dialog_; }

// ---- worker thread -----------------------------------------------------------

unsigned CMeterConnection::WorkerEntry(CMeterConnection* self)
{
    // COM is set up for this thread, and the meter pointer is a local of WorkerLoop, so it is
    // released before CoUninitialize.
    CoInitialize(nullptr);
    self->WorkerLoop();
    CoUninitialize();
    return 0;
}

void CMeterConnection::WorkerLoop()
{
    ComPtr<IConnection> meter;
    // The stop event takes index 0 and each command event the index of its command, so the
    // signalled index can be switched on directly: handles[1] is commands_[0], and so on.
    platform::sys::Event* handles[kCommands] = {&worker_.StopEvent()};
    for (int i = 1; i < kCommands; ++i) handles[i] = &commands_[i - 1];
    for (;;) {
        const DWORD signalled = platform::sys::WaitForAny(std::span<platform::sys::Event* const>(handles), INFINITE);
        // Each command starts from success; the identity case, for one, writes result_ only on
        // failure.
        result_ = S_OK;
        switch (signalled - WAIT_OBJECT_0) {
        case kStop: {
            platform::sys::CriticalSectionLock lock(lock_);
            connected_ = false;
            if (meter) {
                result_ = meter->Disconnect();
                meter = nullptr;
            }
            // This case returns from the loop and skips the idle_.Set() at its end, so it sets the
            // event itself to wake a waiting caller.
            idle_.Set();
            return;
        }
        case kConnect:
            WorkerConnect(meter);
            break;
        case kDisconnect: {
            platform::sys::CriticalSectionLock lock(lock_);
            if (connected_ && meter) {
                result_ = meter->Disconnect();
                meter = nullptr;
                connected_ = false;
            }
            break;
        }
        case kIdentity: {
            // The old strings are freed and nulled first, because GetMeterIdent overwrites the
            // pointers and may fail halfway.
            SysFreeString(meterInfo_.pszModel);
            SysFreeString(meterInfo_.pszSerialNo);
            meterInfo_.pszModel = meterInfo_.pszSerialNo = nullptr;
            ComPtr<IAboutMeter> about;
            HRESULT hr = meter ? meter.As(about) : E_POINTER;
            if (SUCCEEDED(hr)) hr = about->GetMeterIdent(&meterInfo_.pszModel, &meterInfo_.pszSerialNo);
            if (FAILED(hr)) result_ = hr;
            break;
        }
        case kMatchCheck:
        case kMatchApply: {
            ComPtr<ISetup> setup;
            // If there is no meter or it lacks ISetup, setup stays null, and Check and Apply
            // answer S_MTR_NOT_SUPPORTED.
            if (meter) meter.As(setup);
            const bool check = signalled - WAIT_OBJECT_0 == kMatchCheck;
            CMatchOperation* match = currentMatch_;
            result_ = match ? Guarded([&] { return check ? match->Check(setup.Get()) : match->Apply(setup.Get()); },
                                      "meter settings")
                            : E_POINTER;
            break;
        }
        case kRunOperation: {
            CMeterOperation* operation = currentOperation_;
            const std::int32_t step = currentStep_;
            result_ = operation ? Guarded([&] { return operation->DoOperation(meter.Get(), step); }, "meter operation")
                                : E_POINTER;
            break;
        }
        default:
            break;
        }
        // Set last, after result_ is written, since this is what lets the waiting thread read it.
        idle_.Set();
    }
}

void CMeterConnection::WorkerConnect(ComPtr<IConnection>& meter)
{
    // Held through the whole attempt, so IsConnected on the other thread waits until the outcome
    // is known.
    platform::sys::CriticalSectionLock lock(lock_);
    meter = nullptr;
    HRESULT hr = CreateMeterObject(meter.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return WorkerFailedConnect(hr, meter);
    ComPtr<VELORVIADATALib::ISysConfig> config;
    hr = CoCreateInstance(VELORVIADATALib::CLSID_CoOrviaData, nullptr,
                          CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                          VELORVIADATALib::ISysConfig::Iid, config.ReleaseAndGetVoidAddress());
    if (FAILED(hr)) return WorkerFailedConnect(hr, meter);
    // The result of the read is not checked; a port left untouched stays 1.
    std::int16_t port = 1;
    config->GetMeterSerialPort(&port);
    std::int32_t portChanged = 0;
    // The port goes in as a proposal and may come back different, for example 1 in and 3 out with
    // portChanged set; the new one is then stored for the next connect.
    hr = meter->Connect(&port, &portChanged);
    result_ = hr;
    if (FAILED(hr)) return WorkerFailedConnect(hr, meter);
    connected_ = true;
    if (portChanged) {
        // A port that cannot be stored does not undo the connect: the failure is logged and kept
        // for the user-interface side.
        const platform::db::FailureWatch watch;
        if (const HRESULT put = config->PutMeterSerialPort(port); FAILED(put)) {
            LogError(put, "CMeterConnection: the meter's port could not be stored", nullptr);
            // Told on the user-interface side, which hears of the connect after this.
            portCause_ = watch.cause();
            portNotStored_ = true;
        }
    }
    Notify(1);
}

bool CMeterConnection::TakePortNotStored(DWORD& cause)
{
    cause = portCause_;
    // The exchange clears the flag, so a failure is handed out once; cause means something only
    // when this returns true.
    return portNotStored_.exchange(false);
}

// Called from WorkerConnect with lock_ held. It drops the half-made meter object, so later
// commands find a null meter.
void CMeterConnection::WorkerFailedConnect(HRESULT hr, ComPtr<IConnection>& meter)
{
    result_ = hr;
    connected_ = false;
    meter = nullptr;
    Notify(0);
}

void CMeterConnection::Notify(platform::ui::LPARAM connected) const
{
    // The window handle is copied because the queued call runs later and may outlive this object.
    // The call must stay queued: the caller holds lock_, and the GUI thread may be waiting for
    // that lock in IsConnected.
    const platform::ui::HWND window = notifyWindow_;
    if (!window || !QCoreApplication::instance()) return;
    // Queued to the GUI thread; a window gone by then hears nothing.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [window, connected] { platform::ui::SendMessage(window, MeterNotifyMessage(), 0, connected); },
        Qt::QueuedConnection);
}
