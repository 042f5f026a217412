// The connection dialog and its worker against simulated meters through the
// real driver host: how it ends, the stored port, Cancel in each phase, a
// crashing driver, and where every meter call runs.
#include "DialogDriving.h"
#include "MeterOperationFixture.h"

#include "app/meter/MeterFactory.h"
#include "VelMeter/VelMeter.h"
#include "VelOrviaData/VelOrviaData.h"
#include "VelUtilities/CDlgOrvMessage.h"
#include "VelUtilities/NotStored.h"
#include "platform/com/ComObject.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "testing/OtherDatabaseProgram.h"

#include <QImage>
#include <QTimer>

#include <chrono>
#include <optional>
#include <thread>

namespace meter_testing {
namespace {

using namespace VELMETERLib;
using platform::com::ComPtr;

constexpr std::uint32_t kRetryQuestion = 0x4F2F001E;

// Each test starts with a simulated meter on port 1 that the patient already knows as "Kitchen",
// so identification finds it without asking. Tests that want the add dialog remove that meter
// first.
class Connection : public MeterOperationFixture {
protected:
    void SetUp() override
    {
        MeterOperationFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before the meter is set up.
        if (HasFatalFailure()) return;
        Solenne(1);
        AddMeter("Kitchen", kSolenneModel, kSolenneSerial);
    }
    // The stored meter port, as a new system data object reads it.
    std::int16_t StoredPort()
    {
        // The checks here are EXPECT because ASSERT needs a function that returns void; StorePort
        // can use ASSERT. If reading fails, the port stays 0.
        ComPtr<VELORVIADATALib::ISysConfig> config;
        EXPECT_EQ(config.CreateInstance(VELORVIADATALib::CLSID_CoOrviaData), S_OK);
        std::int16_t port = 0;
        EXPECT_EQ(config->GetMeterSerialPort(&port), S_OK);
        return port;
    }
    void StorePort(std::int16_t port)
    {
        ComPtr<VELORVIADATALib::ISysConfig> config;
        ASSERT_EQ(config.CreateInstance(VELORVIADATALib::CLSID_CoOrviaData), S_OK);
        ASSERT_EQ(config->PutMeterSerialPort(port), S_OK);
    }
    // Waits a bounded time for the simulated meter to see its sign-off.
    int SignOffs()
    {
        // At most 300 rounds of 10 ms, about 3 seconds. The loop ends at the first sign-off seen;
        // if none comes, the result is 0 and the caller's check fails.
        for (int i = 0; i < 300 && env.meter->signOffs() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return env.meter->signOffs();
    }
};

TEST_F(Connection, EndCodes)
{
    struct Case {
        const char* name;
        bool meterThere;
        int retryAnswer;      // 0: no question expected; Yes puts the meter there first
        HRESULT stepResult;   // what the operation's step answers
        bool operationResult; // what OnConnected answers after its step
        int code;
        HRESULT result;
    };
    const Case cases[] = {
        {"done", true, 0, S_OK, true, kDone, S_OK},
        {"no meter, then Yes with it there", false, kYes, S_OK, true, kDone, S_OK},
        {"no meter, No", false, kNo, S_OK, true, kNotDone, S_OK},
        {"failing step", true, 0, E_MTR_METER_ERR, true, kError, E_MTR_METER_ERR},
        {"operation answers false", true, 0, S_OK, false, kNotDone, S_OK},
    };
    const std::string missing = env.Root() + "/no-meter-here";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The meter keeps running in every case; only the path behind port 1 changes, so "not
        // there" means a path where nothing exists.
        env.Port(1, c.meterThere ? env.meter->devicePath() : missing);
        if (c.retryAnswer)
            answers->On(kRetryQuestion, [&](QDialog& question) {
                // The meter has to be reachable before the question ends, because the Yes answer
                // starts the next attempt to connect.
                if (c.retryAnswer == kYes) env.Port(1, env.meter->devicePath());
                question.done(c.retryAnswer);
            });
        TestOperation operation(&context);
        operation.doOperation = [&](IConnection*, std::int32_t) { return c.stepResult; };
        operation.onConnected = [&](CMeterConnection* connection, IUnknown*) {
            // The step runs first and operationResult is looked at only if it succeeded. In the
            // last case step 7 has therefore run, although the connection ends with kNotDone.
            return connection->RunOperation(&operation, 7) && c.operationResult;
        };
        // Runs() keeps the dialogs of the earlier cases, so only entries from this index on belong
        // to the current one.
        const std::size_t runsBefore = answers->Runs().size();
        EXPECT_EQ(RunConnection(operation), c.code);
        EXPECT_EQ(result, c.result);
        std::vector<std::uint32_t> questions;
        for (std::size_t i = runsBefore; i < answers->Runs().size(); ++i)
            if (answers->Runs()[i].id == kRetryQuestion) questions.push_back(kRetryQuestion);
        EXPECT_EQ(questions.size(), c.retryAnswer ? 1u : 0u);
        // Step 7 is expected in every case but "no meter, No": there the code is kNotDone while
        // stepResult is S_OK and operationResult is true, so all three conditions are false and
        // the list must be empty.
        EXPECT_EQ(operation.steps, (c.code == kDone || c.stepResult != S_OK || !c.operationResult)
                                       ? std::vector<std::int32_t>{7}
                                       : std::vector<std::int32_t>{});
        EXPECT_EQ(answers->Unanswered(), 0u);
    }
}

TEST_F(Connection, AMeterFoundOnAnotherPortIsStoredAnUnchangedPortIsNotWritten)
{
    // Stored before the triggers exist, so this write is not counted.
    StorePort(1);
    // Every write of the system settings is counted beside them.
    auto database = platform::db::Connection::create();
    database->open(env.Database().DatabasePath());
    database->execute("CREATE TABLE port_writes (port INTEGER)");
    // Updates and inserts each get a trigger, so a write is counted whichever way the settings row
    // is saved.
    database->execute("CREATE TRIGGER port_update AFTER UPDATE ON SYS_CONFIG BEGIN "
                      "INSERT INTO port_writes VALUES (NEW.MeterSerialPort); END");
    database->execute("CREATE TRIGGER port_insert AFTER INSERT ON SYS_CONFIG BEGIN "
                      "INSERT INTO port_writes VALUES (NEW.MeterSerialPort); END");
    auto writes = [&] {
        auto set = platform::db::Recordset::create();
        // group_concat joins all counted writes: none gives an empty text, one write of port 3
        // gives "3", and a second one would give "3,3". Comparing with "3" therefore checks the
        // number of writes as well as the port.
        set->open("SELECT group_concat(port) FROM port_writes", database, platform::db::CursorType::Static,
                  platform::db::LockType::ReadOnly, platform::db::CommandType::Text);
        return set->eof() ? std::string() : set->value(0).toText();
    };

    TestOperation operation(&context);
    EXPECT_EQ(RunConnection(operation), kDone); // the meter answers on the stored port
    EXPECT_EQ(writes(), "");
    EXPECT_EQ(StoredPort(), 1);

    // Port 1 is still the stored one while the meter now answers on port 3, so this run has to
    // write exactly once.
    Solenne(3, {1, 2});
    EXPECT_EQ(RunConnection(operation), kDone);
    EXPECT_EQ(writes(), "3");
    EXPECT_EQ(StoredPort(), 3);
}

// A meter found on another port than the stored one, whose port cannot be
// stored (another program holds the database), is told with its cause, and
// the step goes on; the database keeps the port it held.
TEST_F(Connection, APortThatCannotBeStoredIsToldAndTheStepGoesOn)
{
    // This has to come before the other program takes the database, or the test's own write would
    // fail.
    StorePort(1);
    Solenne(3, {1, 2});
    // Held in an optional so that the handler below can end the other program while the message is
    // still open.
    std::optional<beacon::testing::OtherDatabaseProgram> other(std::in_place, env.Database().DatabasePath());
    // BEGIN IMMEDIATE takes SQLite's write lock at once: the stored port can still be read, but
    // the new one cannot be written.
    ASSERT_EQ((*other)("sql BEGIN IMMEDIATE"), "ok");
    answers->On(not_stored::MSG_CHANGE_DATABASE_HELD, [&](QDialog& told) {
        // The lock is given up before the message is answered, so nothing later in the run is held
        // up by it. The port is not written afterwards either, as the check for "1" at the end
        // shows.
        EXPECT_EQ((*other)("sql ROLLBACK"), "ok");
        other.reset();
        told.done(kContinue);
    });
    TestOperation operation(&context);
    EXPECT_EQ(RunConnection(operation), kDone);
    EXPECT_EQ(answers->RunIds(),
              (std::vector<std::uint32_t>{CDlgMeterConnection::IDD, not_stored::MSG_CHANGE_DATABASE_HELD}));
    EXPECT_EQ(operation.steps, std::vector<std::int32_t>{1});
    // Read with plain SQL over a separate connection, so the check sees what the database holds
    // and not what a system data object reports.
    auto database = platform::db::Connection::create();
    database->open(env.Database().DatabasePath());
    auto inFile = [&] {
        auto set = platform::db::Recordset::create();
        set->open("SELECT MeterSerialPort FROM SYS_CONFIG", database, platform::db::CursorType::Static,
                  platform::db::LockType::ReadOnly, platform::db::CommandType::Text);
        return set->eof() ? std::string() : set->value(0).toText();
    };
    EXPECT_EQ(inFile(), "1");
}

TEST_F(Connection, WithoutTheMeterObjectTheRetryQuestionIsAsked)
{
    env.install.reset(); // nothing registered: CoMeter cannot be made
    answers->On(kRetryQuestion, ModalAnswers::EndWith(kNo));
    TestOperation operation(&context);
    EXPECT_EQ(RunConnection(operation), kNotDone);
    // The order counts too: the connection dialog runs first and the question comes up on top of
    // it.
    EXPECT_EQ(answers->RunIds(), (std::vector<std::uint32_t>{CDlgMeterConnection::IDD, kRetryQuestion}));
    EXPECT_TRUE(operation.steps.empty());
}

TEST_F(Connection, CancelIsIgnoredWhileConnectingAndIdentifying)
{
    // The patient does not know this meter any more: the add dialog is part of the identification.
    platform::com::Bstr kitchen("Kitchen");
    ASSERT_EQ(Meters()->RemoveMeterByName(kitchen.Get()), S_OK);
    ASSERT_EQ(env.patient->Save(), S_OK);
    bool visibleAfterCancel = false;
    answers->On(1007, [&](QDialog& add) {
        // The add dialog is open, so identification is still going on. This reject must leave the
        // connection dialog visible with Cancel disabled; the flag becomes true only if both hold.
        dialog->reject();
        visibleAfterCancel = dialog->isVisible() && !dialog->IsCancelEnabled();
        meter_dialogs_testing::TypeName(add, "Kitchen");
        meter_dialogs_testing::Click(add, 1167);
    });
    TestOperation operation(&context);
    // The last argument rejects the dialog when it is shown, which covers the connecting phase;
    // the handler above covers identification. The run must still end with kDone.
    EXPECT_EQ(RunConnection(operation, false, false, false, [](CDlgMeterConnection& shown) { shown.reject(); }),
              kDone);
    EXPECT_TRUE(visibleAfterCancel);
    EXPECT_EQ(operation.steps, std::vector<std::int32_t>{1});
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(dialog->GetMeterName(), "Kitchen");
    EXPECT_EQ(StoredMeters(), std::vector<std::string>{"Kitchen|1100|1234567890"});
}

TEST_F(Connection, CancelDuringASlowStepEndsAfterItSignedOffAndLaterCommandsFail)
{
    TestOperation operation(&context);
    // The step sleeps 400 ms and the timer below fires after 50 ms, so Cancel arrives in the
    // middle of the step.
    operation.doOperation = [](IConnection*, std::int32_t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return S_OK;
    };
    std::vector<bool> commands;
    operation.onConnected = [&](CMeterConnection* connection, IUnknown*) {
        // The timer can fire only because RunOperation keeps handling events on this thread while
        // the worker is busy. With the dialog as its context, it is dropped if the dialog is
        // destroyed first.
        QTimer::singleShot(50, dialog.get(), [this] { dialog->reject(); });
        // The first call answers false although its step returned S_OK, because the dialog was
        // cancelled meanwhile. The second answers false without reaching its step.
        commands.push_back(connection->RunOperation(&operation, 1));
        commands.push_back(connection->RunOperation(&operation, 2));
        commands.push_back(connection->IsConnected());
        // True on purpose: the expected kNotDone has to come from the Cancel and not from this
        // answer.
        return true;
    };
    EXPECT_EQ(RunConnection(operation), kNotDone);
    EXPECT_EQ(commands, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(operation.steps, std::vector<std::int32_t>{1}); // the running step finished, the next never ran
    EXPECT_EQ(SignOffs(), 1);
}

TEST_F(Connection, CancelWithAWorkerQuestionOpenDoesNotHang)
{
    TestOperation operation(&context);
    operation.doOperation = [](IConnection*, std::int32_t) {
        // Steps run on the worker, so the worker waits here for an answer that the user interface
        // thread has to deliver. If Cancel blocked that thread until the worker was done, each
        // would wait for the other.
        CDlgOrvMessage().DoModal(0x4F2F0047, CDlgOrvMessage::DLG_CONTINUE | CDlgOrvMessage::DLG_CANCEL);
        return S_OK;
    };
    answers->On(0x4F2F0047, [this](QDialog& question) {
        // The reject comes before the answer, so the connection is cancelled while the worker is
        // still inside DoModal.
        dialog->reject(); // the user closes the connection while the question is open
        question.done(kContinue);
    });
    std::vector<bool> commands;
    operation.onConnected = [&](CMeterConnection* connection, IUnknown*) {
        commands.push_back(connection->RunOperation(&operation, 1));
        return true;
    };
    EXPECT_EQ(RunConnection(operation), kNotDone);
    EXPECT_EQ(commands, std::vector<bool>{false});
    EXPECT_EQ(SignOffs(), 1);
}

TEST_F(Connection, TheStatusLineAndTheAnimationShowWhatIsGoingOn)
{
    platform::com::Bstr kitchen("Kitchen");
    ASSERT_EQ(Meters()->RemoveMeterByName(kitchen.Get()), S_OK);
    ASSERT_EQ(env.patient->Save(), S_OK);
    QImage identifying, working, frameBefore, frameAfter, identifyingPainted, workingPainted;
    // The open add dialog holds the run in the identification phase, so the status line can be
    // grabbed there without any timing.
    answers->On(1007, [&](QDialog& add) {
        identifying = meter_dialogs_testing::Grab(*dialog, CDlgMeterConnection::IDC_STATUS);
        identifyingPainted =
            meter_dialogs_testing::PaintedLabel(*dialog, CDlgMeterConnection::IDC_STATUS, "Connecting to the meter...");
        meter_dialogs_testing::TypeName(add, "Kitchen");
        meter_dialogs_testing::Click(add, 1167);
    });
    TestOperation operation(&context);
    // The step lasts 600 ms so that both timers below, at 100 ms and 400 ms, fire while it is
    // running. Shortening it below the second timer would break the comparison of the frames.
    operation.doOperation = [](IConnection*, std::int32_t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        return S_OK;
    };
    operation.onConnected = [&](CMeterConnection* connection, IUnknown*) {
        QWidget* animation = dialog->findChild<QWidget*>(QString::number(CDlgMeterConnection::IDC_ANIMATION));
        // The animation pointer is copied because it is a local of this handler; the images are
        // locals of the test body and are filled by reference.
        QTimer::singleShot(100, dialog.get(), [&, animation] {
            working = meter_dialogs_testing::Grab(*dialog, CDlgMeterConnection::IDC_STATUS);
            workingPainted = meter_dialogs_testing::PaintedLabel(*dialog, CDlgMeterConnection::IDC_STATUS,
                                                                 "Communicating with the meter...");
            frameBefore = animation->grab().toImage();
        });
        QTimer::singleShot(400, dialog.get(), [&, animation] { frameAfter = animation->grab().toImage(); });
        return connection->RunOperation(&operation, 1);
    };
    EXPECT_EQ(RunConnection(operation), kDone);
    // As null images compare equal, these checks make sure that the grabs took place before they
    // are compared.
    ASSERT_FALSE(identifying.isNull());
    ASSERT_FALSE(working.isNull());
    EXPECT_EQ(identifying, identifyingPainted);
    EXPECT_EQ(working, workingPainted);
    EXPECT_NE(identifying, working);
    ASSERT_FALSE(frameBefore.isNull());
    EXPECT_NE(frameBefore, frameAfter); // the clip plays while the step runs
}

TEST_F(Connection, AConnectionDestroyedIdleSignsTheMeterOff)
{
    {
        CMeterConnection connection(&context, nullptr);
        // Connecting goes on in the worker, so WaitIdle has to come before the question whether
        // the meter is connected. No step is run: leaving the block destroys an idle connection,
        // and that alone must sign the meter off.
        connection.Connect(nullptr);
        connection.WaitIdle();
        ASSERT_TRUE(connection.IsConnected());
    }
    EXPECT_EQ(SignOffs(), 1);
}

// A meter object that notes the thread of every call before passing it on.
// It has no settings, so the match chain passes it by.
class RecordingMeter : public platform::com::ComObjectRoot, public IConnection, public IAboutMeter, public IDownload {
public:
    // IDownload has to be listed because the step of the crash test asks for it through
    // QueryInterface.
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<RecordingMeter, IConnection, IAboutMeter, IDownload>();
    }
    // The vector and the mutex are only pointed to, so they must outlive this object. The meter is
    // held by a ComPtr, which keeps it alive after the local pointer in Install is gone.
    void Init(IConnection* real, std::vector<Qt::HANDLE>* threads, std::mutex* mutex)
    {
        real_ = real;
        threads_ = threads;
        mutex_ = mutex;
    }
    HRESULT Connect(std::int16_t* port, std::int32_t* changed) override
    {
        // Noted before the call is passed on, so a call that fails is recorded as well.
        Note();
        return real_->Connect(port, changed);
    }
    HRESULT Disconnect() override
    {
        Note();
        return real_->Disconnect();
    }
    HRESULT GetMeterIdent(BSTR* model, BSTR* serial) override
    {
        Note();
        // The model and serial come from another interface of the same meter object, so it is
        // asked for on each call.
        return real_.As<IAboutMeter>()->GetMeterIdent(model, serial);
    }

    HRESULT GetBGMeas(_S_DIARY_DATA** records, std::int16_t* count, double carbFactor) override
    {
        Note();
        return real_.As<IDownload>()->GetBGMeas(records, count, carbFactor);
    }
    // This call and the next are neither noted nor passed on; a step that needs them gets
    // E_NOTIMPL.
    HRESULT GetParamMeas(_E_MEAS_PARAM, _S_PARAM_DATA**, std::int16_t*) override { return E_NOTIMPL; }
    HRESULT GetPumpMeas(_E_PUMP_DATA, _S_PUMP_DATA**, std::int16_t*) override { return E_NOTIMPL; }

    // Makes the connection's worker wrap the meter object it makes; the
    // threads of the calls, the making included, go to `threads`.
    static void Install(std::vector<Qt::HANDLE>& threads, std::mutex& mutex)
    {
        // The factory stays set after Install returns and refers to the caller's vector and mutex.
        // The tests therefore reset it with SetMeterFactory(nullptr) before those locals go away.
        SetMeterFactory([&threads, &mutex](IConnection** out) {
            {
                std::lock_guard lock(mutex);
                threads.push_back(QThread::currentThreadId());
            }
            ComPtr<IConnection> real;
            HRESULT hr = real.CreateInstance(CLSID_CoMeter);
            // If the real meter cannot be made, its code goes back unchanged, and only the making
            // is on record.
            if (FAILED(hr)) return hr;
            hr = platform::com::CreateComInstance<RecordingMeter>(nullptr, IConnection::Iid,
                                                                   reinterpret_cast<void**>(out));
            // The cast is valid because the object was created just above as a RecordingMeter and
            // returned as its IConnection.
            if (SUCCEEDED(hr)) static_cast<RecordingMeter*>(*out)->Init(real.Get(), &threads, &mutex);
            return hr;
        });
    }

private:
    void Note()
    {
        // Calls arrive on the worker while the vector belongs to the test's thread, so each access
        // takes the mutex.
        std::lock_guard lock(*mutex_);
        threads_->push_back(QThread::currentThreadId());
    }
    ComPtr<IConnection> real_;
    std::vector<Qt::HANDLE>* threads_ = nullptr;
    std::mutex* mutex_ = nullptr;
};

TEST_F(Connection, ADriverCrashEndsWithItsCodeAndTheNextConnectWorks)
{
    env.Ports({1});
    env.install = std::make_unique<velmeter::testsupport::MeterInstall>(
        std::vector<velmeter::testsupport::InstalledDriver>{{"VelFAKE32.so", "Fake Meter"}});
    // The script gives the serial and model that AddMeter stores below, so identification
    // succeeds. The crash comes only when the step reads the measurements.
    env.install->FakeScript("config.3 F0001\nconfig.4 FAKE\ncrash JX_GetMeasData\n");
    std::mutex mutex;
    std::vector<Qt::HANDLE> threads;
    RecordingMeter::Install(threads, mutex); // a meter without settings: no match step reads the fake's
    AddMeter("Fake", "FAKE", "F0001");
    TestOperation operation(&context);
    operation.doOperation = [](IConnection* meter, std::int32_t) {
        ComPtr<IDownload> download;
        HRESULT hr = meter->QueryInterface(IDownload::Iid, download.ReleaseAndGetVoidAddress());
        // Starts as null so that the CoTaskMemFree below is harmless when the query or the read
        // fails; freeing null does nothing.
        _S_DIARY_DATA* records = nullptr;
        std::int16_t count = 0;
        if (SUCCEEDED(hr)) hr = download->GetBGMeas(&records, &count, 12.0);
        CoTaskMemFree(records);
        return hr;
    };
    EXPECT_EQ(RunConnection(operation), kError);
    EXPECT_EQ(result, E_MTR_VELCOM_EXCEPTION);

    // The same script without the crash line. The operation and the factory are unchanged, so
    // kDone shows that the crash left nothing behind that stops a new connection.
    env.install->FakeScript("config.3 F0001\nconfig.4 FAKE\nrecords 2\n");
    EXPECT_EQ(RunConnection(operation), kDone);
    SetMeterFactory(nullptr);
}

TEST_F(Connection, EveryMeterCallRunsOnTheWorker)
{
    std::mutex mutex;
    std::vector<Qt::HANDLE> meterThreads;
    RecordingMeter::Install(meterThreads, mutex);
    TestOperation operation(&context);
    const int code = RunConnection(operation);
    // Reset before the checks, because a failing ASSERT leaves the test at once and the factory
    // would keep references to destroyed locals.
    SetMeterFactory(nullptr);
    EXPECT_EQ(code, kDone);
    std::lock_guard lock(mutex);
    // Made, connected, identified, disconnected; and the operation's step.
    ASSERT_EQ(meterThreads.size(), 4u);
    // Guards the index 0 used below, where the thread of the step is what the meter calls are
    // compared with.
    ASSERT_EQ(operation.threads.size(), 1u);
    for (Qt::HANDLE thread : meterThreads) EXPECT_EQ(thread, operation.threads[0]);
    // Equal threads alone would also fit a run without a worker; this rules out that everything
    // ran on the test's own thread.
    EXPECT_NE(operation.threads[0], QThread::currentThreadId());
}

} // namespace
} // namespace meter_testing
