#include "app/meter/MeterFactory.h"

#include "VelMeter/VelMeter.h"
#include "platform/com/Activation.h"
#include "platform/com/ComPtr.h"

#include <mutex>

namespace {

std::mutex factoryLock;
MeterFactory& Factory()
{
    static MeterFactory factory;
    return factory;
}

HRESULT CreateCoMeter(VELMETERLib::IConnection** meter)
{
    platform::com::ComPtr<IUnknown> object;
    HRESULT hr = CoCreateInstance(VELMETERLib::CLSID_CoMeter, nullptr,
                                  CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER, IUnknown::Iid,
                                  object.ReleaseAndGetVoidAddress());
    if (FAILED(hr)) return hr;
    if (FAILED(hr = OleRun(object.Get()))) return hr;
    return object->QueryInterface(VELMETERLib::IConnection::Iid, reinterpret_cast<void**>(meter));
}

} // namespace

HRESULT CreateMeterObject(VELMETERLib::IConnection** meter)
{
    *meter = nullptr;
    MeterFactory factory;
    {
        std::lock_guard lock(factoryLock);
        factory = Factory();
    }
    return factory ? factory(meter) : CreateCoMeter(meter);
}

void SetMeterFactory(MeterFactory factory)
{
    std::lock_guard lock(factoryLock);
    Factory() = std::move(factory);
}
