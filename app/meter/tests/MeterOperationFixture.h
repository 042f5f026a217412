#pragma once
// What the meter operations' tests stand on: the meter environment (driver
// host, simulated meters, an open patient "Ann Archer" on a fresh database),
// the program's English texts in an application context, dialogs answered
// and recorded through the modal seam, and a test operation whose steps run
// through the connection.
#include "VelBeaconBundle.h"

#include "app/meter/CDlgMeterConnection.h"
#include "app/meter/CMeterConnection.h"
#include "app/meter/CMeterOperation.h"
#include "app/shell/views/RecordHolder.h"
#include "VelMeter/MeterErrors.h"
#include "VelUtilities/Locale.h"
#include "platform/com/Bstr.h"
#include "platform/ui/ModalAnswers.h"
#include "platform/db/Connection.h"
#include "testing/DatabaseSnapshot.h"
#include "testing/MeterTestEnvironment.h"
#include "testing/WidgetApplication.h"

#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace meter_testing {

using platform::ui::ModalAnswers;
using velmeter::testsupport::MeterTestEnvironment;

inline constexpr int kDone = 3, kNotDone = 2, kError = 4;
inline constexpr int kCancel = 2, kContinue = 3, kYes = 4, kNo = 5;

// An operation for tests: OnConnected runs step 1 on the worker, or what the
// test says; DoOperation does what the test says and records its thread.
class TestOperation : public CMeterOperation {
public:
    explicit TestOperation(S_APP_CONTEXT* context) : CMeterOperation(context) {}

    bool OnConnected(CMeterConnection* connection, IUnknown* patient) override
    {
        return onConnected ? onConnected(connection, patient) : connection->RunOperation(this, 1);
    }
    HRESULT DoOperation(VELMETERLib::IConnection* meter, std::int32_t step) override
    {
        {
            std::lock_guard lock(mutex);
            threads.push_back(QThread::currentThreadId());
            steps.push_back(step);
        }
        return doOperation ? doOperation(meter, step) : S_OK;
    }

    std::function<bool(CMeterConnection*, IUnknown*)> onConnected;
    std::function<HRESULT(VELMETERLib::IConnection*, std::int32_t)> doOperation;
    std::mutex mutex;
    std::vector<Qt::HANDLE> threads;
    std::vector<std::int32_t> steps;
};

class MeterOperationFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        beacon_testing::EnsureWidgetApplication();
        ASSERT_NO_THROW(env.OpenPatient("Ann", "", "Archer"));
        ASSERT_TRUE(VelUtilities::SetLocale(1033));
        context.lcid = 1033;
        context.hErrorModule = VelUtilities::GetErrorModule();
        resources = shell_testing::LoadVelBeaconBundle("ENU");
        ASSERT_NE(resources, nullptr);
        context.hResources = resources.get();
    }

    // The Solenne simulator behind `port`, pseudo-terminals behind `present`;
    // its clock shows the test's fixed time, so the clock matches.
    void Solenne(int port = 1, const std::set<int>& present = {})
    {
        velmeter::testsupport::MeterProfile solenne = velmeter::testsupport::kSolenne;
        solenne.setup["1"] = "261214";
        solenne.setup["2"] = "093000";
        env.Simulate(solenne, velmeter::testsupport::kSolenneDriver, port, present);
    }
    // The simulated Solenne's identity, as the meter object reads it.
    static constexpr const char* kSolenneModel = "1100";
    static constexpr const char* kSolenneSerial = "1234567890";

    // The open patient's identifier.
    std::uint32_t PatientId()
    {
        platform::com::ComPtr<VELMETAPATIENTLib::IPatient> personal;
        EXPECT_EQ(env.patient.As(personal), S_OK);
        CPatientInfoHolder info;
        EXPECT_EQ(personal->GetPatientInfo(&info.Get()), S_OK);
        return info->orvyPatientID;
    }
    VELMETAPATIENTLib::IPatientMeters* Meters()
    {
        meters_ = nullptr;
        EXPECT_EQ(env.patient.As(meters_), S_OK);
        return meters_.Get();
    }
    // Gives the patient a meter and saves.
    void AddMeter(const std::string& name, const std::string& model, const std::string& serial)
    {
        platform::com::Bstr n(name), m(model), s(serial);
        VELMETAPATIENTLib::_S_METER_INFO info{n.Get(), m.Get(), s.Get()};
        ASSERT_EQ(Meters()->AddMeter(&info), S_OK);
        ASSERT_EQ(env.patient->Save(), S_OK);
    }
    // The patient's meters as "name|model|serial", in the store's order.
    std::vector<std::string> StoredMeters() { return MeterRows(Meters()); }
    static std::vector<std::string> MeterRows(VELMETAPATIENTLib::IPatientMeters* meters)
    {
        CRecordArrayHolder<VELMETAPATIENTLib::_S_METER_INFO, ClearMeterInfo> assigned;
        EXPECT_EQ(meters->GetAssignedMeters(assigned.Receive(), assigned.ReceiveCount()), S_OK);
        std::vector<std::string> rows;
        for (const auto& meter : assigned)
            rows.push_back(platform::com::BstrToUtf8(meter.pszMeterName) + "|" +
                           platform::com::BstrToUtf8(meter.pszModel) + "|" +
                           platform::com::BstrToUtf8(meter.pszSerialNo));
        return rows;
    }
    // Every row of the database, but the system's display units, which the
    // first reader of them fills in and which belong to no patient.
    std::string StoredRows() const
    {
        auto database = platform::db::Connection::create();
        database->open(env.Database().DatabasePath());
        std::istringstream all(beacon_testing::DatabaseSnapshot(database));
        std::string rows, line;
        while (std::getline(all, line))
            if (line.rfind("DISPLAY_UNIT|", 0) != 0 && line.rfind("sqlite_sequence|DISPLAY_UNIT|", 0) != 0)
                rows += line + "\n";
        return rows;
    }

    // Runs a connection dialog for the operation with the identity flags;
    // `whileRunning` (if any) is called once the dialog is shown.
    int RunConnection(CMeterOperation& operation, bool offerUnassigned = false, bool refuseOwnMeter = false,
                      bool askPatient = false, std::function<void(CDlgMeterConnection&)> whileRunning = {})
    {
        dialog = std::make_unique<CDlgMeterConnection>(&context, nullptr, env.patient.Get(), &operation,
                                                       offerUnassigned, refuseOwnMeter, askPatient);
        answers->On(CDlgMeterConnection::IDD, [whileRunning, this](QDialog& shown) {
            if (whileRunning) whileRunning(*dialog);
            ModalAnswers::RunEvents()(shown);
        });
        const int code = dialog->DoModal();
        result = dialog->GetResult();
        return code;
    }

    MeterTestEnvironment env;
    std::unique_ptr<platform::locale::SatelliteBundle> resources;
    S_APP_CONTEXT context;
    platform::ui::ScopedModalAnswers answers;
    std::unique_ptr<CDlgMeterConnection> dialog;
    HRESULT result = S_OK;

private:
    platform::com::ComPtr<VELMETAPATIENTLib::IPatientMeters> meters_;
};

// The same with the program's registry object initialised on the test's
// registry, for operations that keep settings there.
class MeterOperationWithRegistry : public MeterOperationFixture {
protected:
    void SetUp() override
    {
        MeterOperationFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_THROW(context.registry.Initialize());
    }
};

} // namespace meter_testing
