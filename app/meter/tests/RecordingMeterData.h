#pragma once
// A staging that passes every call on to the patient's real one and records
// the deletes and updates it saw (with their positions), and can be made to
// fail one kind of call with a chosen code. Other interfaces are the real
// object's, so the formatter and the report model reach the patient.
#include "VelMetaPatient/VelMetaPatient.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

#include <string>
#include <vector>

namespace review_testing {

class RecordingMeterData : public platform::com::ComObjectRoot, public VELMETAPATIENTLib::IMeterData {
public:
    static const platform::com::InterfaceEntry* InterfaceMap()
    {
        return platform::com::InterfaceMapOf<RecordingMeterData, VELMETAPATIENTLib::IMeterData>();
    }
    HRESULT QueryInterfaceFallback(REFIID iid, void** object) { return real->QueryInterface(iid, object); }

    // One call: "BG", "pump" or "param" with the positions, or "update BG 1".
    std::vector<std::string> calls;
    std::string failing; // the call that fails ("delete pump", "update pump", ...)
    HRESULT failure = E_FAIL;
    platform::com::ComPtr<VELMETAPATIENTLib::IMeterData> real;

    HRESULT AnyInvalidRecords(std::int32_t* p) override { return real->AnyInvalidRecords(p); }
    HRESULT CancelDownload() override { return real->CancelDownload(); }
    HRESULT DeleteMeterBGMeas(std::uint32_t* p, std::int16_t n) override
    {
        return Delete("BG", p, n, &IMeterData::DeleteMeterBGMeas);
    }
    HRESULT DeleteMeterParamMeas(std::uint32_t* p, std::int16_t n) override
    {
        return Delete("param", p, n, &IMeterData::DeleteMeterParamMeas);
    }
    HRESULT DeleteMeterPumpMeas(std::uint32_t* p, std::int16_t n) override
    {
        return Delete("pump", p, n, &IMeterData::DeleteMeterPumpMeas);
    }
    HRESULT GetBGRecordset(IUnknown** rs) override { return real->GetBGRecordset(rs); }
    HRESULT GetDownloadStats(std::int32_t* a, std::int32_t* b, std::int32_t* c, std::int32_t* d, std::int32_t* e,
                             std::int32_t* f) override
    {
        return real->GetDownloadStats(a, b, c, d, e, f);
    }
    HRESULT GetParamRecordset(IUnknown** rs) override { return real->GetParamRecordset(rs); }
    HRESULT GetPumpRecordset(IUnknown** rs) override { return real->GetPumpRecordset(rs); }
    HRESULT InitMeterDownload() override { return real->InitMeterDownload(); }
    HRESULT MergeMeterData(VELMETAPATIENTLib::_E_MERGE e, std::int32_t* p) override
    {
        return real->MergeMeterData(e, p);
    }
    HRESULT PutMeterBGMeas(VELMETAPATIENTLib::_S_DIARY_DATA* p, std::int16_t n) override
    {
        return real->PutMeterBGMeas(p, n);
    }
    HRESULT PutMeterParamMeas(VELMETAPATIENTLib::_S_PARAM_DATA* p, std::int16_t n) override
    {
        return real->PutMeterParamMeas(p, n);
    }
    HRESULT PutMeterPumpMeas(VELMETAPATIENTLib::_S_PUMP_DATA* p, std::int16_t n) override
    {
        return real->PutMeterPumpMeas(p, n);
    }
    HRESULT UpdateMeterBGRecord(std::uint32_t i, VELMETAPATIENTLib::_S_DIARY_DATA* p) override
    {
        return Update("BG", i) ? failure : real->UpdateMeterBGRecord(i, p);
    }
    HRESULT UpdateMeterParamRecord(std::uint32_t i, VELMETAPATIENTLib::_S_PARAM_DATA* p) override
    {
        return Update("param", i) ? failure : real->UpdateMeterParamRecord(i, p);
    }
    HRESULT UpdateMeterPumpRecord(std::uint32_t i, VELMETAPATIENTLib::_S_PUMP_DATA* p) override
    {
        return Update("pump", i) ? failure : real->UpdateMeterPumpRecord(i, p);
    }

private:
    using DeleteCall = HRESULT (IMeterData::*)(std::uint32_t*, std::int16_t);
    HRESULT Delete(const std::string& kind, std::uint32_t* positions, std::int16_t n, DeleteCall call)
    {
        std::string text = kind;
        for (std::int16_t i = 0; i < n; ++i) text += " " + std::to_string(positions[i]);
        calls.push_back(text);
        if (failing == "delete " + kind) return failure;
        return (real.Get()->*call)(positions, n);
    }
    // Records the update; whether it is to fail.
    bool Update(const std::string& kind, std::uint32_t position)
    {
        calls.push_back("update " + kind + " " + std::to_string(position));
        return failing == "update " + kind;
    }
};

} // namespace review_testing
