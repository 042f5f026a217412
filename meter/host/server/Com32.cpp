#include "Com32.h"

#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "DriverText.h"
#include "VelComConException.h"
#include "VelUtilities/Registration.h"
#include "platform/com/ComModule.h"
#include "platform/sys/Library.h"

namespace velcom32 {

using platform::com::AllocBstr;
using platform::com::BstrToUtf8;

namespace {

// Bin/: the folder this module was loaded from.
std::string BinDir() { return std::filesystem::path(platform::sys::ThisModulePath()).parent_path().string(); }

// An in/out text: the caller's value is freed before the new one is set.
void Replace(BSTR* target, BSTR value)
{
    SysFreeString(*target);
    *target = value;
}

} // namespace

Com32::Com32() : host_(BinDir()) {}

HRESULT Com32::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 101, registering);
}

const platform::com::DispatchTable& Com32::DispatchMap()
{
    static const platform::com::DispatchTable table("VelCom32.Com32", {});
    return table;
}

HRESULT Com32::Run(std::int32_t* nCallResult, const std::function<bool()>& body)
{
    if (!nCallResult) {
        return E_POINTER;
    }
    ErrorObj& error = TheErrorObj();
    error.Clear();
    try {
        *nCallResult = body() ? 0 : 1;
    } catch (const HelperFault&) {
        *nCallResult = 1;
        return RPC_E_SERVERFAULT;
    } catch (...) {
        error.SetFromCurrentException();
        *nCallResult = 1;
    }
    return S_OK;
}

template <class R>
const R& Com32::At(const std::vector<R>& list, std::int16_t position)
{
    if (position < 1 || position > static_cast<int>(list.size())) {
        throw std::out_of_range("List index out of bounds (" + std::to_string(position) + ")");
    }
    return list[static_cast<std::size_t>(position - 1)];
}

HRESULT Com32::GetMtrDrv(std::int16_t* sMaxNum, std::int32_t* nCallResult)
{
    if (!sMaxNum) return E_POINTER;
    return Run(nCallResult, [&] {
        *sMaxNum = 0;
        drivers_.clear();
        TMeterList list;
        if (!list.ReadDrivers()) {
            TheErrorObj().message = list.FailureText();
            TheErrorObj().hostError = true;
            return false;
        }
        for (int i = 1; i <= list.Count(); ++i) drivers_.push_back(list.GetEntry(i));
        *sMaxNum = static_cast<std::int16_t>(drivers_.size());
        return true;
    });
}

HRESULT Com32::GetMtrDrvRecordAt(std::int16_t sPosition, BSTR* wsDriverName, BSTR* wsMeterName,
                                 std::int32_t* nCallResult)
{
    if (!wsDriverName || !wsMeterName) return E_POINTER;
    return Run(nCallResult, [&] {
        const TMeterRec& entry = At(drivers_, sPosition);
        *wsDriverName = TextToBstr(entry.driverPath);
        *wsMeterName = TextToBstr(entry.meterName);
        return true;
    });
}

HRESULT Com32::ErrorCode(ERRORINFO* ErrorRecord, std::int32_t* nCallResult)
{
    if (!ErrorRecord || !nCallResult) return E_POINTER;
    const ErrorObj& error = TheErrorObj();
    try {
        if (error.hostError || !host_.Loaded()) {
            ErrorRecord->sNumber = error.number;
            ErrorRecord->sClassId = error.classId;
            ErrorRecord->wsSystemError = AllocBstr(error.systemText);
            *nCallResult = 0;
            return S_OK;
        }
        const DriverHelper::ErrorReply reply = host_.Helper().ErrorCode();
        ErrorRecord->sNumber = reply.record.number;
        ErrorRecord->sClassId = reply.record.classId;
        ErrorRecord->wsSystemError = AllocBstr(ErrorObj::SystemText(reply.record.systemError));
        *nCallResult = reply.result == 0 ? 0 : 1;
    } catch (const HelperFault&) {
        *nCallResult = 1;
        return RPC_E_SERVERFAULT;
    }
    return S_OK;
}

HRESULT Com32::GetErrorMsg(BSTR* wsMessage, std::int32_t* nCallResult)
{
    if (!wsMessage || !nCallResult) return E_POINTER;
    const ErrorObj& error = TheErrorObj();
    try {
        if (error.hostError || !host_.Loaded()) {
            *wsMessage = AllocBstr(error.message);
            *nCallResult = 0;
            return S_OK;
        }
        const DriverHelper::MessageReply reply = host_.Helper().GetErrorMsg();
        *wsMessage = TextToBstr(reply.message);
        *nCallResult = reply.result == 0 ? 0 : 1;
    } catch (const HelperFault&) {
        *nCallResult = 1;
        return RPC_E_SERVERFAULT;
    }
    return S_OK;
}

HRESULT Com32::GetMtrOnline(BSTR* wsDriverName, std::int16_t sComPort, BSTR* wsMeterName, std::int32_t* nCallResult)
{
    if (!wsDriverName || !wsMeterName) return E_POINTER;
    return Run(nCallResult, [&] {
        std::string driverName = BstrToUtf8(*wsDriverName);
        std::string meterName = BstrToUtf8(*wsMeterName);
        try {
            const bool online = host_.Connect(driverName, sComPort, meterName, TheErrorObj()) == 0;
            Replace(wsDriverName, AllocBstr(driverName));
            Replace(wsMeterName, AllocBstr(meterName));
            return online;
        } catch (const HelperFault&) {
            Replace(wsDriverName, nullptr);
            Replace(wsMeterName, nullptr);
            throw;
        }
    });
}

HRESULT Com32::SetMtrOffline(std::int32_t* nCallResult)
{
    return Run(nCallResult, [&] {
        host_.Disconnect();
        return true;
    });
}

HRESULT Com32::GetParameterSetupRecordAt(std::int16_t sPosition, PARAMETERSETUPINFO* SetupRecord,
                                         std::int32_t* nCallResult)
{
    if (!SetupRecord) return E_POINTER;
    return Run(nCallResult, [&] {
        *SetupRecord = At(parameterSetup_, sPosition);
        return true;
    });
}

HRESULT Com32::ParameterSetupClear(std::int32_t* nCallResult)
{
    return Run(nCallResult, [&] {
        parameterSetup_.clear();
        return true;
    });
}

HRESULT Com32::ParameterSetupRecordAdd(PARAMETERSETUPINFO SetupRecord, std::int32_t* nCallResult)
{
    return Run(nCallResult, [&] {
        if (parameterSetup_.size() >= static_cast<std::size_t>(MAXPARAMETERSETUPRECS)) {
            throw std::out_of_range("List index out of bounds (" + std::to_string(parameterSetup_.size() + 1) + ")");
        }
        parameterSetup_.push_back(SetupRecord);
        return true;
    });
}

HRESULT Com32::GetTimeBlocksRecordAt(std::int16_t sPosition, BSTR* wsTimeFrom, BSTR* wsTimeTo,
                                     std::int32_t* nCallResult)
{
    if (!wsTimeFrom || !wsTimeTo) return E_POINTER;
    return Run(nCallResult, [&] {
        const TIMEBLOCKREC& block = At(timeBlocks_, sPosition);
        *wsTimeFrom = FieldToBstr(block.timeFrom, sizeof block.timeFrom);
        *wsTimeTo = FieldToBstr(block.timeTo, sizeof block.timeTo);
        return true;
    });
}

HRESULT Com32::TimeBlocksClear(std::int32_t* nCallResult)
{
    return Run(nCallResult, [&] {
        timeBlocks_.clear();
        return true;
    });
}

HRESULT Com32::TimeBlocksRecordAdd(BSTR wsTimeFrom, BSTR wsTimeTo, std::int32_t* nCallResult)
{
    return Run(nCallResult, [&] {
        TIMEBLOCKREC block{};
        BstrToField(wsTimeFrom, block.timeFrom, sizeof block.timeFrom);
        BstrToField(wsTimeTo, block.timeTo, sizeof block.timeTo);
        timeBlocks_.push_back(block);
        return true;
    });
}

HRESULT Com32::GetMeasData(std::int16_t sParameterId, std::int16_t* sRecordCount, std::int16_t* sNumberDays,
                           std::int16_t sMealFactorType, JX_HWND, std::int32_t nFlags, std::int32_t* nCallResult)
{
    if (!sRecordCount || !sNumberDays) return E_POINTER;
    return Run(nCallResult, [&] {
        measurements_.clear();
        const std::int16_t asked = *sRecordCount;
        *sRecordCount = 0;
        if (!host_.Loaded()) {
            throw VelComConException::FunctionNotAvailable();
        }
        const std::int16_t capacity = asked > 0 && asked <= MAXMEASRECS ? asked : std::int16_t{MAXMEASRECS};
        DriverHelper::MeasReply reply;
        try {
            reply = host_.Helper().GetMeasData(sParameterId, capacity, *sNumberDays, sMealFactorType, nFlags);
        } catch (const HelperFault&) {
            host_.Disconnect();
            throw;
        }
        if (reply.result != 0) {
            return false;
        }
        measurements_ = std::move(reply.records);
        *sRecordCount = static_cast<std::int16_t>(measurements_.size());
        *sNumberDays = reply.days;
        return true;
    });
}

HRESULT Com32::GetMeasDataRecordAt(std::int16_t sPosition, MEASUREMENTINFO* record, std::int32_t* nCallResult)
{
    if (!record) return E_POINTER;
    return Run(nCallResult, [&] {
        const MEASUREMENTREC& m = At(measurements_, sPosition);
        record->wsDate = FieldToBstr(m.date, sizeof m.date);
        record->wsTime = FieldToBstr(m.time, sizeof m.time);
        record->fValue = m.value;
        record->sRange = m.range;
        record->sControl = m.control;
        record->sHypo = m.hypo;
        for (int i = 0; i < 4; ++i) {
            record->arfInsulin[i] = m.insulin[i];
            record->arsInsulinType[i] = m.insulinType[i];
            record->arsEvent[i] = m.event[i];
        }
        record->wsInjectionPlace = FieldToBstr(m.injectionPlace, sizeof m.injectionPlace);
        record->sDiet = m.diet;
        record->sCarbohydrates = m.carbohydrates;
        record->fEnergy = m.energy;
        record->sExerciseType = m.exerciseType;
        record->sExerciseIntensity = m.exerciseIntensity;
        record->sExerciseDuration = m.exerciseDuration;
        record->nFlags = m.flags;
        record->sMealResorption = m.mealResorption;
        record->sReference = m.reference;
        return true;
    });
}

HRESULT Com32::MeasDataClear(std::int32_t* nCallResult)
{
    return Run(nCallResult, [&] {
        measurements_.clear();
        return true;
    });
}

HRESULT Com32::MeasDataRecordAdd(MEASUREMENTINFO* record, std::int32_t* nCallResult)
{
    if (!record) return E_POINTER;
    return Run(nCallResult, [&] {
        if (measurements_.size() >= static_cast<std::size_t>(MAXMEASRECS)) {
            throw std::out_of_range("List index out of bounds (" + std::to_string(measurements_.size() + 1) + ")");
        }
        MEASUREMENTREC m{};
        BstrToField(record->wsDate, m.date, sizeof m.date);
        BstrToField(record->wsTime, m.time, sizeof m.time);
        BstrToField(record->wsInjectionPlace, m.injectionPlace, sizeof m.injectionPlace);
        m.value = record->fValue;
        m.range = record->sRange;
        m.control = record->sControl;
        m.hypo = record->sHypo;
        for (int i = 0; i < 4; ++i) {
            m.insulin[i] = record->arfInsulin[i];
            m.insulinType[i] = record->arsInsulinType[i];
            m.event[i] = record->arsEvent[i];
        }
        m.diet = record->sDiet;
        m.carbohydrates = record->sCarbohydrates;
        m.energy = record->fEnergy;
        m.exerciseType = record->sExerciseType;
        m.exerciseIntensity = record->sExerciseIntensity;
        m.exerciseDuration = record->sExerciseDuration;
        m.flags = record->nFlags;
        m.mealResorption = record->sMealResorption;
        m.reference = record->sReference;
        measurements_.push_back(m);
        return true;
    });
}

HRESULT Com32::GetKey(std::int32_t* nKeyValue, BSTR* identification, std::int32_t* nCallResult)
{
    if (!nKeyValue || !identification) return E_POINTER;
    return Run(nCallResult, [&] {
        if (!host_.Loaded()) {
            throw VelComConException::FunctionNotAvailable();
        }
        const DriverHelper::KeyReply reply = host_.Helper().GetKey(*nKeyValue);
        *nKeyValue = reply.value;
        *identification = TextToBstr(reply.identification);
        return reply.result == 0;
    });
}

} // namespace velcom32
