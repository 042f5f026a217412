/*
 * Connects one meter driver at a time through the helper process and passes calls on to it. A
 * connect first unloads the previous driver, then probes the port, reads the registered drivers
 * and either loads the named one or tries them in turn; a driver counts as loaded once it has come
 * online and passed the key check. Failures inside a connect travel as exceptions or as false and
 * end up in the caller's error object, while a dead helper in a named connect or a call goes on to
 * the caller as HelperFault.
 */
#include "HostDriver.h"

#include <chrono>

#include "OldException.h"
#include "VelComConException.h"
#include "common/errorlog/ErrorLog.h"
#include "platform/registry/RegKey.h"
#include "platform/serial/Port.h"
#include "platform/sys/ProgramEnd.h"

namespace velcom32 {

namespace {

void LogLine(const std::string& text) { WriteErrorLog("VelCom32", text.c_str()); }

} // namespace

// The clock's count seeds the generator from which Authentic draws its values, so they differ from
// run to run.
HostDriver::HostDriver(std::string binDir)
    : helper_(std::move(binDir)),
      random_(static_cast<std::mt19937::result_type>(std::chrono::steady_clock::now().time_since_epoch().count()))
{
}

// A failure can leave the error object empty: port 0 or an unknown meter name returns 1 with
// number 0.
std::int32_t HostDriver::Connect(std::string& driverName, std::int16_t port, std::string& meterName, ErrorObj& error)
{
    error.Clear();
    Unload();
    bool answered = false;
    try {
        // The port is opened here just as a test and the result is not kept; the driver gets the
        // port's number later.
        if (ProbeComPort(port, error)) {
            TMeterList list;
            if (!list.ReadDrivers()) {
                error.message = list.FailureText();
                error.hostError = true;
            } else if (!meterName.empty()) {
                answered = LoadMeterDriver(list, driverName, port, meterName);
            } else {
                answered = DetectMeterDriver(list, driverName, port, meterName);
            }
        }
    } catch (const HelperFault&) {
        // This handler must stand before the general one, which would store the fault as an
        // ordinary error and return 1. The progress flag needs no reset, as Unload has cleared it
        // and it is set again only after the last helper call.
        driverName.clear();
        meterName.clear();
        loaded_ = false;
        throw;
    } catch (...) {
        error.SetFromCurrentException();
        answered = false;
    }
    if (!answered) {
        driverName.clear();
        meterName.clear();
    }
    return answered ? 0 : 1;
}

void HostDriver::Disconnect() { Unload(); }

DriverReply HostDriver::Call(const DriverCall& call, const DriverHelper::Progress& progress)
{
    if (!loaded_) {
        throw VelComConException::FunctionNotAvailable();
    }
    DriverReply reply;
    try {
        reply = helper_.CallDriver(call, progress);
    } catch (const HelperFault&) {
        // The driver went with its helper, so later calls get error 105 until a new connect
        // succeeds.
        loaded_ = false;
        simulateProgress_ = false;
        throw;
    }
    if (reply.result != 0) {
        throw DriverError();
    }
    return reply;
}

// Asks the helper twice, for the record and then for the text, so the driver that failed must
// still be loaded. The exception is returned, not thrown, which lets LoadMeterDriver unload before
// throwing it.
OldException HostDriver::DriverError()
{
    const DriverHelper::ErrorReply driverError = helper_.ErrorCode();
    const DriverHelper::MessageReply driverMessage = helper_.GetErrorMsg();
    return OldException(driverError.record.number, driverError.record.classId, driverError.record.systemError,
                        driverMessage.message);
}

// Only a missing port and one already in use fill the error object; another failure to open
// returns false and leaves it cleared.
bool HostDriver::ProbeComPort(std::int16_t port, ErrorObj& error)
{
    if (port == 0) {
        return false;
    }
    std::uint32_t lastError = 0;
    if (platform::serial::Port::open("COM" + std::to_string(port), &lastError)) {
        return true;
    }
    if (lastError == platform::serial::ERROR_FILE_NOT_FOUND) {
        error.classId = EC_PORT;
        error.number = JX_ERR_PORT_INVALID_DEVICE;
        error.message = JX_TEXT_INVALID_DEVICE;
        error.hostError = true;
    } else if (lastError == platform::serial::ERROR_ACCESS_DENIED) {
        error.classId = EC_PORT;
        error.number = JX_ERR_PORT_ALREADY_OPEN;
        error.message = JX_TEXT_ALREADY_OPEN;
        error.hostError = true;
    }
    return false;
}

bool HostDriver::LoadMeterDriver(const TMeterList& list, std::string& driverName, std::int16_t port,
                                 std::string& meterName)
{
    // The position is 1-based as GetEntry expects, and -1 stands for a name that is not
    // registered.
    const int index = list.IndexOfMeter(meterName);
    if (index < 0) {
        return false;
    }
    const TMeterRec& entry = list.GetEntry(index);
    const DriverHelper::LoadReply load = helper_.Load(entry.driverPath);
    if (load.number != 0) {
        LogLine(load.message + (load.loaderText.empty() ? "" : " " + load.loaderText));
        // Connect catches this and stores it in the error object; the loader's own text goes to
        // the log alone.
        throw VelComConException(load.number, load.message);
    }
    const DriverHelper::OnlineReply online = helper_.GetMtrOnline(port, entry.driverPath, entry.meterName);
    if (online.result != 0) {
        // The error is fetched before the unload, because afterwards there is no driver left to
        // ask.
        OldException driverError = DriverError();
        helper_.Unload();
        throw driverError;
    }
    // A result of 0 with an empty driver name also counts as no answer, and leaves no error
    // behind.
    if (online.driverName.empty()) {
        helper_.Unload();
        return false;
    }
    if (!Authentic()) {
        helper_.Unload();
        throw VelComConException::NotADriver(online.driverName);
    }
    // The named connect hands back the registry's path and name, whereas detection hands back what
    // the driver itself reported.
    driverName = entry.driverPath;
    meterName = entry.meterName;
    // Set last, so that a failure in an earlier step leaves Loaded() false.
    loaded_ = true;
    simulateProgress_ = entry.simulateProgressbar == 1;
    return true;
}

bool HostDriver::DetectMeterDriver(TMeterList& list, std::string& driverName, std::int16_t port,
                                   std::string& meterName)
{
    // The program's end stops the detection: no further driver is tried.
    for (int i = 1; i <= list.Count() && !platform::sys::ProgramEndAnnounced(); ++i) {
        // A copy, not a reference: PromoteDriver sorts the list, and a reference into it could
        // then show another meter.
        const TMeterRec entry = list.GetEntry(i);
        if (TryEntry(entry, driverName, port, meterName)) {
            list.PromoteDriver(entry);
            loaded_ = true;
            simulateProgress_ = entry.simulateProgressbar == 1;
            return true;
        }
    }
    return false;
}

// Loads one entry, brings it online and checks its key. A driver that passes stays loaded for the
// caller; one that fails after loading is unloaded before the next entry is tried.
bool HostDriver::TryEntry(const TMeterRec& entry, std::string& driverName, std::int16_t port,
                          std::string& meterName)
{
    try {
        const DriverHelper::LoadReply load = helper_.Load(entry.driverPath);
        if (load.number != 0) {
            LogLine("Detection skipped [" + entry.meterName + "]: " + load.message);
            return false;
        }
        const DriverHelper::OnlineReply online = helper_.GetMtrOnline(port, entry.driverPath, entry.meterName);
        if (online.result == 0 && !online.driverName.empty() && Authentic()) {
            driverName = online.driverName;
            meterName = online.meterName;
            return true;
        }
        helper_.Unload();
        LogLine("Detection skipped [" + entry.meterName + "]: no answer from its driver.");
    } catch (const HelperFault&) {
        LogLine("Detection " +
                (platform::sys::ProgramEndAnnounced() ? "stopped [" + entry.meterName + "]: the program is ending."
                                                      : "skipped [" + entry.meterName + "]: its driver ended the helper."));
    }
    return false;
}

// Sends the loaded driver a random number and compares its answer with the one computed from the
// same number and the installation's key. It must run while the driver is loaded.
bool HostDriver::Authentic()
{
    // Without the installation's key no driver counts as genuine.
    DWORD installationKey = 0;
    if (platform::registry::RegGetDword(HKEY_LOCAL_MACHINE, kDriverListKey, JX_DRIVER_KEY_VALUE, installationKey) !=
        ERROR_SUCCESS) {
        LogLine("No \"DriverKey\" below " + std::string(kDriverListKey) + ": no driver can be checked.");
        return false;
    }
    std::uniform_int_distribution<std::int32_t> draw(0, 2147483647);
    const std::int32_t value = draw(random_);
    const DriverHelper::KeyReply key = helper_.GetKey(value);
    return key.result == 0 && key.value == JxKeyAnswer(value, installationKey);
}

// Does nothing in the helper when none is running, so it can be called before the first connect
// and repeatedly.
void HostDriver::Unload()
{
    if (helper_.Running()) {
        helper_.Unload();
    }
    loaded_ = false;
    simulateProgress_ = false;
}

} // namespace velcom32
