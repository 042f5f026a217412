#pragma once
// The merge of diary records: a new record equal to a stored one of its
// minute is not stored again; the same reading with other details is an
// overlap the caller decides (keep the stored row, let the new record
// overwrite it at its time, or drop the new record). Insulin doses 1 to 3
// are compared, after the stored and new insulin types are brought to their
// current catalogue entries, an insulin only where its slot holds a dose on
// either side; the fourth dose is copied but never compared, since an
// exchange file cannot hold it and a record would never meet its own export.
//
// Records from an exchange file carry no time block (the staging takes the
// rules' block for their time and events) and no fourth dose: for them the
// block is no detail, and a stored row they overwrite keeps its block and
// its fourth dose.
#include "CMergeRun.h"
#include "VelOrviaData/VelOrviaData.h"
#include "data/patient/diary/CDiaryDataRs.h"
#include "platform/com/ComPtr.h"

namespace MetaPatient {

class CMergeDiaryData
    : public CMergeRun<CMergeDiaryData, VELMETAPATIENTLib::_S_DIARY_DATA, CDiaryDataRs> {
public:
    // `insulins` converts old insulin types; without it every merge answers
    // E_MPT_DATABASE_ERR rather than compare unconverted types.
    explicit CMergeDiaryData(platform::com::ComPtr<VELORVIADATALib::IInsulins> insulins);
    ~CMergeDiaryData() override;

    bool Ready() const { return insulins_ != nullptr; }
    // The new records of the next merges come from an exchange file (or not).
    void TakeFromFile(bool fromFile) { fromFile_ = fromFile; }

    bool IsSameMeas(const VELMETAPATIENTLib::_S_DIARY_DATA& record, const CDiaryDataRs& row);
    // A hand edit of `row` into `record` changes nothing: the same
    // measurement, and every compared slot keeps its insulin, dosed or not
    // (the user who picks an insulin for an empty slot wants it kept).
    bool IsUnchangedEdit(const VELMETAPATIENTLib::_S_DIARY_DATA& record, const CDiaryDataRs& row);
    bool IsConflictingMeas(const CDiaryDataRs& row, const VELMETAPATIENTLib::_S_DIARY_DATA& record);
    static bool Skipped(const CDiaryDataRs& row) { return (row.MeterFlags & c_skippedMeterFlags) != 0; }
    static const char* MergeContext() { return "in CMergeDiaryData::MergeRecordset()."; }
    static const char* RulesContext() { return "in CMergeDiaryData::ApplyMergeRules()."; }
    // Before `record` overwrites the stored `row`: what the row keeps of its own.
    void KeepOnOverwrite(VELMETAPATIENTLib::_S_DIARY_DATA& record, const CDiaryDataRs& row) const;

private:
    // The dose slots the comparison looks at.
    static constexpr int c_comparedDoses = 3;

    std::int32_t Converted(std::int32_t insulin);
    bool IsSameReading(const VELMETAPATIENTLib::_S_DIARY_DATA& record, const CDiaryDataRs& row) const;
    bool HasSameDetails(const VELMETAPATIENTLib::_S_DIARY_DATA& record, const CDiaryDataRs& row);
    // Carbohydrates of an arriving record and a stored row are the same.
    static bool SameCarbs(double arriving, double stored);

    platform::com::ComPtr<VELORVIADATALib::IInsulins> insulins_;
    bool fromFile_ = false;
};

} // namespace MetaPatient
