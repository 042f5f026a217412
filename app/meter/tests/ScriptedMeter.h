/*
 * Plays a meter whose answers come from a MeterScript owned by the test. Install registers a
 * factory that creates a ScriptedMeter and points it at that script. From then on, reads copy
 * values out of the script and writes are turned into lines of text in it. Implemented calls go
 * through Note, which also records the calling thread. The script must be filled in before the
 * worker connects and must outlive the factory and the meters it makes.
 */
#pragma once
// A meter object for the match tests, made by the connection's worker in
// place of CoMeter (through the meter factory): it is always found, has the
// identity and settings the test gives, notes what is written to it and on
// which thread each call ran.
#include "app/meter/MeterFactory.h"
#include "VelMeter/MeterErrors.h"
#include "VelMeter/MeterInterfaces.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"

#include <QThread>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace meter_testing {

using VELMETERLib::S_MTR_NOT_SUPPORTED;

// What the scripted meter holds; shared between the test and the object.
struct MeterScript {
    std::string model = "FAKE", serial = "F0001";
    // Model and serial are filled in whatever this code is, so a test can pair a failure with
    // texts.
    HRESULT identResult = S_OK; // what reading the identity answers
    // The optional settings start as not supported, so a test switches on just the ones it needs
    // by setting both the result and the values.
    HRESULT timeBlocksResult = S_MTR_NOT_SUPPORTED;
    std::vector<VELMETERLib::_S_TIME_BLOCK> timeBlocks;
    // Shared by GetInsulinStatus and GetInsulinTypes, so the two reads cannot be given different
    // results.
    HRESULT insulinResult = S_MTR_NOT_SUPPORTED;
    std::int32_t insulinStatus = 0;
    std::vector<VELMETERLib::_E_INSULIN> insulinTypes;
    HRESULT putInsulinTypesResult = S_OK;
    HRESULT targetsResult = S_MTR_NOT_SUPPORTED;
    double high = 0, low = 0, hypo = 0;
    HRESULT putTargetsResult = S_OK;
    HRESULT eventsResult = S_MTR_NOT_SUPPORTED;
    std::vector<VELMETERLib::_E_EVENT> events;
    HRESULT dateTimeResult = S_MTR_NOT_SUPPORTED;
    DATE dateTime = 0;

    // What was written, one line per call ("PutBGTargets 180 70 60").
    std::vector<std::string> writes;
    // One entry per Note, including reads and the making of the meter, so this list can be longer
    // than writes and its positions do not match.
    std::vector<Qt::HANDLE> threads;
    // Guards writes and threads inside Note only. A test that reads the lists directly should wait
    // until the worker has finished its calls.
    std::mutex mutex;

    // Called without text by reads and connection calls, which then add a thread but no line.
    void Note(const std::string& write = {})
    {
        std::lock_guard lock(mutex);
        threads.push_back(QThread::currentThreadId());
        if (!write.empty()) writes.push_back(write);
    }
};

// Formats with %g, which keeps six significant digits and drops trailing zeros: 180.0 becomes
// "180", 0.25 stays "0.25", but 46370.34375 becomes "46370.3". A date with a time of day therefore
// loses precision in the log.
inline std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Copies a list into a CoTaskMemAlloc array that the receiver must free. An empty list gives a
// count of 0 but still allocates room for one item. The copy is bytewise, so T must be a plain
// type without owned resources.
template <class T>
HRESULT Hand(const std::vector<T>& items, T** out, std::int16_t* count)
{
    *count = static_cast<std::int16_t>(items.size());
    *out = static_cast<T*>(CoTaskMemAlloc(sizeof(T) * (items.empty() ? 1 : items.size())));
    // Skipped for an empty list, whose data pointer may be null and must not be passed to memcpy.
    if (!items.empty()) std::memcpy(*out, items.data(), sizeof(T) * items.size());
    return S_OK;
}

class ScriptedMeter : public platform::com::ComObjectRoot,
                      public VELMETERLib::IConnection,
                      public VELMETERLib::IAboutMeter,
                      public VELMETERLib::ISetup {
public:
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<ScriptedMeter, VELMETERLib::IConnection, VELMETERLib::IAboutMeter,
                                             VELMETERLib::ISetup>();
    }
    // Not owned. It is null until Install's factory sets it, and the noting methods use it
    // unchecked.
    MeterScript* script = nullptr;

    // Makes the connection's worker use a scripted meter from now on.
    static void Install(MeterScript& script)
    {
        // The script is captured by reference and shared, not copied, so changes the test makes
        // later are seen by meters already made.
        SetMeterFactory([&script](VELMETERLib::IConnection** out) {
            // Noted before the object exists, so the thread that makes the meter is the first one
            // recorded for it.
            script.Note();
            const HRESULT hr = platform::com::CreateComInstance<ScriptedMeter>(
                nullptr, VELMETERLib::IConnection::Iid, reinterpret_cast<void**>(out));
            if (SUCCEEDED(hr)) static_cast<ScriptedMeter*>(*out)->script = &script;
            return hr;
        });
    }

    // Succeeds without touching the port argument and reports changed as 0.
    HRESULT Connect(std::int16_t*, std::int32_t* changed) override
    {
        script->Note();
        *changed = 0;
        return S_OK;
    }
    HRESULT Disconnect() override
    {
        script->Note();
        return S_OK;
    }
    HRESULT GetMeterIdent(BSTR* model, BSTR* serial) override
    {
        script->Note();
        *model = platform::com::Bstr(script->model).Detach();
        *serial = platform::com::Bstr(script->serial).Detach();
        return script->identResult;
    }

    HRESULT GetBasalProfiles(VELMETERLib::_S_BASAL_PROFILE**, std::int16_t*) override { return E_NOTIMPL; }
    // The values are written before the scripted result is returned, even when that result is a
    // failure or S_MTR_NOT_SUPPORTED. The other scripted reads work the same way.
    HRESULT GetBGTargets(double* high, double* low, double* hypo) override
    {
        script->Note();
        *high = script->high;
        *low = script->low;
        *hypo = script->hypo;
        return script->targetsResult;
    }
    HRESULT GetDateTime(DATE* when) override
    {
        script->Note();
        *when = script->dateTime;
        return script->dateTimeResult;
    }
    HRESULT GetEvents(VELMETERLib::_E_EVENT** ids, std::int16_t* count) override
    {
        script->Note();
        // The array is allocated whatever eventsResult says, so the receiver has something to free
        // even when the read is scripted to fail.
        Hand(script->events, ids, count);
        return script->eventsResult;
    }
    HRESULT GetInsulinStatus(std::int32_t* status) override
    {
        script->Note();
        *status = script->insulinStatus;
        return script->insulinResult;
    }
    HRESULT GetInsulinTypes(VELMETERLib::_E_INSULIN** types, std::int16_t* count) override
    {
        script->Note();
        Hand(script->insulinTypes, types, count);
        return script->insulinResult;
    }
    HRESULT GetTextLanguages(VELMETERLib::_E_METER_LANGUAGE**, std::int16_t*) override { return E_NOTIMPL; }
    HRESULT GetTextMessages(std::uint32_t**, std::int16_t*) override { return E_NOTIMPL; }
    HRESULT GetTimeBlocks(VELMETERLib::_S_TIME_BLOCK** blocks, std::int16_t* count) override
    {
        script->Note();
        Hand(script->timeBlocks, blocks, count);
        return script->timeBlocksResult;
    }
    HRESULT PutBasalProfiles(VELMETERLib::_S_BASAL_PROFILE*, std::int16_t, std::int16_t) override { return E_NOTIMPL; }
    // The write is noted before its scripted result is returned, so a refused write still shows up
    // in writes. The values are not stored back, so a later GetBGTargets still answers the
    // script's own.
    HRESULT PutBGTargets(double high, double low, double hypo) override
    {
        script->Note("PutBGTargets " + Number(high) + " " + Number(low) + " " + Number(hypo));
        return script->putTargetsResult;
    }
    // The date goes through Number, so 46370.34375 is noted as "PutDateTime 46370.3".
    HRESULT PutDateTime(DATE when) override
    {
        script->Note("PutDateTime " + Number(when));
        return S_OK;
    }
    HRESULT PutEvents(VELMETERLib::_S_EVENT_TEXTS* texts, std::int16_t count) override
    {
        std::string line = "PutEvents";
        // Each event adds its number and its first text only: event 3 with the text Walk gives
        // "PutEvents 3:Walk". A count of 0 leaves the bare method name.
        for (int i = 0; i < count; ++i)
            line += " " + std::to_string(texts[i].eEvent) + ":" + platform::com::BstrToUtf8(texts[i].pszText1);
        script->Note(line);
        return S_OK;
    }
    HRESULT PutInsulinStatus(std::int32_t status) override
    {
        script->Note("PutInsulinStatus " + std::to_string(status));
        return S_OK;
    }
    HRESULT PutInsulinTypes(VELMETERLib::_E_INSULIN* types, std::int16_t count) override
    {
        std::string line = "PutInsulinTypes";
        // Types are noted as numbers in the order given, so types 2 and 5 give "PutInsulinTypes 2
        // 5".
        for (int i = 0; i < count; ++i) line += " " + std::to_string(types[i]);
        script->Note(line);
        return script->putInsulinTypesResult;
    }
    // This and the other E_NOTIMPL methods do not call Note, so using them leaves no trace in
    // writes or threads.
    HRESULT PutLanguage(VELMETERLib::_E_METER_LANGUAGE) override { return E_NOTIMPL; }
    HRESULT PutMessagesStatus(std::int32_t) override { return E_NOTIMPL; }
    HRESULT PutMeterOptions(VELMETERLib::_S_METER_OPTIONS*) override { return E_NOTIMPL; }
    HRESULT PutPumpStatus(std::int32_t) override { return E_NOTIMPL; }
    HRESULT PutRegimen(VELMETERLib::_S_REGIMEN*, VELMETERLib::_S_TIME_BLOCK*, std::int16_t) override
    {
        return E_NOTIMPL;
    }
    HRESULT PutTextLanguages(VELMETERLib::_E_METER_LANGUAGE*, std::int16_t, std::int32_t*) override
    {
        return E_NOTIMPL;
    }
    HRESULT PutTextMessages(VELMETERLib::_S_TIP_MSG_TRANSLATIONS*, std::int16_t) override { return E_NOTIMPL; }
    HRESULT PutTimeBlocks(VELMETERLib::_S_TIME_BLOCK* blocks, std::int16_t count) override
    {
        std::string line = "PutTimeBlocks";
        for (int i = 0; i < count; ++i)
            line += " " + std::to_string(blocks[i].eTimeBlk) + "@" + Number(blocks[i].dtStartTime);
        script->Note(line);
        return S_OK;
    }
};

} // namespace meter_testing
