/*
 * Keeps copies of patient records together with the sorted rows that show them. Each row carries
 * the index of its record in patients_ as its data, so sorting the rows does not break the link.
 * That holds because records are appended or cleared together with the rows, and never removed
 * singly.
 */
#include "app/patient/CImportTargetList.h"

#include "app/patient/ImportIdentity.h"
#include "platform/com/Bstr.h"

using VELMETAPATIENTLib::_S_PATIENT_INFO;
using platform::com::BstrToUtf8;

CImportTargetList::CImportTargetList(unsigned long lcid) : lcid_(lcid)
{
    rows_.SetLocale(static_cast<platform::locale::LCID>(lcid));
    rows_.SetInsertMode(CListBoxRowStore::Ascending);
}

std::string CImportTargetList::RowText(const _S_PATIENT_INFO& patient, unsigned long lcid)
{
    return BstrToUtf8(patient.pszLastName) + "\t" + BstrToUtf8(patient.pszFirstName) + "\t" +
           BstrToUtf8(patient.pszMiddleInitial) + "\t" + import_identity::BirthDateText(patient.dtDateOfBirth, lcid);
}

void CImportTargetList::Clear()
{
    rows_.Clear();
    patients_.clear();
}

void CImportTargetList::Assign(const _S_PATIENT_INFO* patients, std::size_t count)
{
    Clear();
    patients_.reserve(count);
    // Appended, then sorted once: n log n comparisons and no row moved n times.
    rows_.SetInsertMode(CListBoxRowStore::Append);
    // A null array counts as empty, whatever the count says.
    for (std::size_t i = 0; patients && i < count; ++i) {
        auto copy = std::make_unique<CPatientInfoHolder>();
        CopyPatientInfo(copy->Get(), patients[i]);
        // The size before the push_back is the index the record is about to get.
        rows_.Add(RowText(copy->Get(), lcid_), static_cast<std::uint32_t>(patients_.size()));
        patients_.push_back(std::move(copy));
    }
    rows_.SetInsertMode(CListBoxRowStore::Ascending);
}

// Returns true for a patient not yet held and false for one replaced in place;
// CStoredPatientList::Stored raises its expected count on true.
bool CImportTargetList::Put(const _S_PATIENT_INFO& patient)
{
    for (std::size_t index = 0; index < patients_.size(); ++index) {
        if (patients_[index]->Get().orvyPatientID != patient.orvyPatientID) continue;
        AssignPatientInfo(patients_[index]->Get(), patient);
        // The sorted position of a row says nothing about its record, so the row is looked up by
        // its data.
        for (std::size_t row = 0; row < rows_.size(); ++row)
            if (rows_.GetData(row) == index) rows_.SetText(row, RowText(patient, lcid_));
        return false;
    }
    auto copy = std::make_unique<CPatientInfoHolder>();
    CopyPatientInfo(copy->Get(), patient);
    rows_.Add(RowText(copy->Get(), lcid_), static_cast<std::uint32_t>(patients_.size()));
    patients_.push_back(std::move(copy));
    return true;
}
