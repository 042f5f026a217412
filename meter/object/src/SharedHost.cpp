/*
 * Keeps the process's single driver host behind one mutex. AcquireSharedCom32 creates it through
 * the current factory when there is none and counts the caller; ReleaseSharedCom32 counts down and
 * frees it with the last one. SharedCom32 lends the pointer without adding a reference, so a
 * caller must hold an acquired count for as long as it uses the host.
 */
#include "SharedHost.h"

#include <mutex>
#include <utility>

#include "MeterState.h"
#include "platform/com/Activation.h"
#include "platform/sys/Utf.h"

namespace velmeter {

namespace {

constexpr std::size_t kDriverNameChars = 39;

HRESULT CreateCom32(ICom32** host)
{
    return CoCreateInstance(VELCOM32Lib::CLSID_Com32, nullptr, CLSCTX_INPROC_SERVER, VELCOM32Lib::IID_ICom32,
                            reinterpret_cast<void**>(host));
}

struct Shared {
    std::mutex mutex;
    HostFactory factory = CreateCom32;
    ICom32* host = nullptr;
    long liveObjects = 0;
    std::string driverName;
};

Shared& State()
{
    static Shared shared;
    return shared;
}

} // namespace

void SetHostFactory(HostFactory factory)
{
    std::lock_guard lock(State().mutex);
    State().factory = factory ? std::move(factory) : HostFactory(CreateCom32);
}

HRESULT AcquireSharedCom32()
{
    Shared& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.host) {
        ICom32* host = nullptr;
        const HRESULT hr = s.factory(&host);
        // A factory that reports success but hands back no pointer counts as failed, with
        // E_POINTER.
        if (FAILED(hr) || !host) {
            return FAILED(hr) ? hr : E_POINTER;
        }
        s.host = host;
    }
    ++s.liveObjects;
    return S_OK;
}

void ReleaseSharedCom32(const std::function<void()>& signOff)
{
    Shared& s = State();
    {
        std::lock_guard lock(s.mutex);
        if (!s.host || s.liveObjects > 1) {
            if (s.host) --s.liveObjects;
            return;
        }
    }
    // The lock is given up before this call, so signOff may itself use SharedCom32 or
    // ConnectedDriverName, which take the same non-recursive mutex.
    if (IsMeterState(METER_ONLINE) && signOff) signOff();
    std::lock_guard lock(s.mutex);
    s.host->Release();
    s.host = nullptr;
    s.liveObjects = 0;
    ResetMeterState();
}

ICom32* SharedCom32()
{
    std::lock_guard lock(State().mutex);
    return State().host;
}

std::string ConnectedDriverName()
{
    std::lock_guard lock(State().mutex);
    return State().driverName;
}

void SetConnectedDriverName(BSTR hostText)
{
    const std::string text = platform::com::BstrToUtf8(hostText);
    std::lock_guard lock(State().mutex);
    State().driverName = std::string(platform::sys::Utf8Prefix(text, kDriverNameChars));
}

} // namespace velmeter
