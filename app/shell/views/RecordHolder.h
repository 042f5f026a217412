#pragma once
// Holders that free interface records when they go, so that no exit path
// leaks their strings: one record (zero-filled at first) or an array a data
// store allocated with the task allocator.
//
//   CReportInfoHolder info;                       // frees with FreeReportInfo
//   CheckResult(reports->GetReportInfo(&info.Get()));
//   CRecordArrayHolder<_S_REPORT_INFO_MINI, FreeReportInfoMini> minis;
//   CheckResult(reports->GetAllReportsForGroup(group, minis.Receive(), minis.ReceiveCount()));
#include "app/shell/views/RecordUtilities.h"
#include "platform/com/Activation.h"

#include <cstdint>

template <class Record, void (*Free)(Record&)>
class CRecordHolder {
public:
    CRecordHolder() { std::memset(&record_, 0, sizeof record_); }
    ~CRecordHolder() { Free(record_); }
    CRecordHolder(const CRecordHolder&) = delete;
    CRecordHolder& operator=(const CRecordHolder&) = delete;

    Record& Get() { return record_; }
    const Record& Get() const { return record_; }
    Record* operator->() { return &record_; }
    const Record* operator->() const { return &record_; }

private:
    Record record_;
};

using CMeterInfoHolder = CRecordHolder<_S_METER_INFO, ClearMeterInfo>;
using CPatientIdentHolder = CRecordHolder<_S_PATIENT_IDENT, FreePatientIdent>;
using CPatientInfoHolder = CRecordHolder<_S_PATIENT_INFO, FreePatientInfo>;
using CPatientInsulinHolder = CRecordHolder<_S_PATIENT_INSULIN, FreePatientInsulin>;
using CCarbInfoHolder = CRecordHolder<_S_CARB_INFO, FreeCarbInfo>;
using CPhysicianInfoHolder = CRecordHolder<_S_PHYSICIAN_INFO, FreePhysicianInfo>;
using CReportInfoHolder = CRecordHolder<_S_REPORT_INFO, FreeReportInfo>;
using CReportInfoMiniHolder = CRecordHolder<_S_REPORT_INFO_MINI, FreeReportInfoMini>;

// An array of records from a data store: each element freed with `Free`, then
// the block with the task allocator. `CountT` is the type the interface counts in.
template <class Record, void (*Free)(Record&), class CountT = std::int16_t>
class CRecordArrayHolder {
public:
    CRecordArrayHolder() = default;
    ~CRecordArrayHolder() { Reset(); }
    CRecordArrayHolder(const CRecordArrayHolder&) = delete;
    CRecordArrayHolder& operator=(const CRecordArrayHolder&) = delete;

    // Out-parameters for the interface call; whatever was held is freed first.
    Record** Receive()
    {
        Reset();
        return &records_;
    }
    CountT* ReceiveCount() { return &count_; }

    Record* begin() const { return records_; }
    Record* end() const { return records_ ? records_ + count_ : records_; }
    CountT Count() const { return records_ ? count_ : 0; }
    Record& operator[](CountT index) const { return records_[index]; }

    void Reset()
    {
        if (records_) {
            for (CountT i = 0; i < count_; ++i) Free(records_[i]);
            CoTaskMemFree(records_);
        }
        records_ = nullptr;
        count_ = 0;
    }

private:
    Record* records_ = nullptr;
    CountT count_ = 0;
};
