/*
 * Wraps a real CoMeter object and passes connection, identity and download calls straight to it.
 * Install registers a factory that first creates the real meter, then the wrapper, and stores the
 * first inside the second. Callers receive the wrapper through its IConnection pointer and reach
 * the other two interfaces by querying it.
 */
#pragma once
// The real meter object seen without its settings: the connection's worker
// makes CoMeter as usual but hands on only its connection, identity and
// download, so no settings match reads what a test driver does not hold.
#include "app/meter/MeterFactory.h"
#include "VelMeter/MeterInterfaces.h"
#include "VelMeter/VelMeter.h"
#include "platform/com/Activation.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

namespace meter_testing {

class MeterWithoutSettings : public platform::com::ComObjectRoot,
                             public VELMETERLib::IConnection,
                             public VELMETERLib::IAboutMeter,
                             public VELMETERLib::IDownload {
public:
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        // ISetup is not in this list and the class defines no fallback, so a query for it is not
        // passed on to the real meter.
        return platform::com::InterfaceMapOf<MeterWithoutSettings, VELMETERLib::IConnection, VELMETERLib::IAboutMeter,
                                             VELMETERLib::IDownload>();
    }

    HRESULT Connect(std::int16_t* port, std::int32_t* changed) override { return real_->Connect(port, changed); }
    HRESULT Disconnect() override { return real_->Disconnect(); }
    HRESULT GetMeterIdent(BSTR* model, BSTR* serial) override
    {
        return real_.As<VELMETERLib::IAboutMeter>()->GetMeterIdent(model, serial);
    }
    HRESULT GetBGMeas(VELMETERLib::_S_DIARY_DATA** records, std::int16_t* count, double carbFactor) override
    {
        return real_.As<VELMETERLib::IDownload>()->GetBGMeas(records, count, carbFactor);
    }
    HRESULT GetParamMeas(VELMETERLib::_E_MEAS_PARAM param, VELMETERLib::_S_PARAM_DATA** records,
                         std::int16_t* count) override
    {
        return real_.As<VELMETERLib::IDownload>()->GetParamMeas(param, records, count);
    }
    HRESULT GetPumpMeas(VELMETERLib::_E_PUMP_DATA kind, VELMETERLib::_S_PUMP_DATA** records,
                        std::int16_t* count) override
    {
        return real_.As<VELMETERLib::IDownload>()->GetPumpMeas(kind, records, count);
    }

    // Makes the connection's worker wrap each meter object it makes (until SetMeterFactory(nullptr)).
    static void Install()
    {
        SetMeterFactory([](VELMETERLib::IConnection** out) {
            platform::com::ComPtr<VELMETERLib::IConnection> real;
            HRESULT hr = real.CreateInstance(VELMETERLib::CLSID_CoMeter);
            // The real meter is made first, so if it cannot be created the caller gets that code
            // and no wrapper exists.
            if (FAILED(hr)) return hr;
            hr = platform::com::CreateComInstance<MeterWithoutSettings>(nullptr, VELMETERLib::IConnection::Iid,
                                                                         reinterpret_cast<void**>(out));
            // The cast holds because the line above created exactly this class and asked for its
            // IConnection.
            if (SUCCEEDED(hr)) static_cast<MeterWithoutSettings*>(*out)->real_ = real;
            return hr;
        });
    }

private:
    // Null until Install's factory fills it. The forwarding methods use it unchecked, so a wrapper
    // made in another way must not be called.
    platform::com::ComPtr<VELMETERLib::IConnection> real_;
};

} // namespace meter_testing
