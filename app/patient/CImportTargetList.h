#pragma once
// The patients an import's target dialog lists, with the grid rows that
// show them (last name, first name, middle initial, date of birth), sorted
// ascending as the dialog's grid sorts; each row's data word is its
// patient's place in the list. Kept apart from the dialog so that an import
// run sorts its list of stored patients once for all its dialogs. No user
// interface.
#include "app/shell/grids/CListBoxRowStore.h"
#include "app/shell/views/RecordHolder.h"
#include "VelMetaPatient/PatientInfo.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CImportTargetList {
public:
    // `lcid` the program's locale: the rows' sort order and date format.
    explicit CImportTargetList(unsigned long lcid);

    // Replaces the list by copies of `patients`.
    void Assign(const VELMETAPATIENTLib::_S_PATIENT_INFO* patients, std::size_t count);
    // Her row as `patient` now holds, or a new row when she is not listed;
    // whether she was added.
    bool Put(const VELMETAPATIENTLib::_S_PATIENT_INFO& patient);
    void Clear();

    std::size_t size() const { return patients_.size(); }
    // The patient of a row's data word.
    const VELMETAPATIENTLib::_S_PATIENT_INFO& Patient(std::uint32_t index) const { return patients_.at(index)->Get(); }
    const CListBoxRowStore& Rows() const { return rows_; }

    // A patient's row text: her cells separated by tabs.
    static std::string RowText(const VELMETAPATIENTLib::_S_PATIENT_INFO& patient, unsigned long lcid);

private:
    unsigned long lcid_;
    std::vector<std::unique_ptr<CPatientInfoHolder>> patients_;
    CListBoxRowStore rows_;
};
