#pragma once
// One row of the PATIENT table as the store binds it (by column ordinal),
// its copies to and from the _S_PATIENT_INFO record, and the patient query
// that reads PATIENT rows.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CPatientQueries.h"
#include "VelMetaPatient/PatientInfo.h"
#include "data/common/CriteriaTables.h"
#include "platform/db/RecordBinding.h"
#include "platform/db/Recordset.h"

namespace MetaPatient {

// The eleven texts of a patient: record field, validation field, criteria
// field and rule, and the table column, in the record's order.
struct PatientTextField {
    BSTR VELMETAPATIENTLib::_S_PATIENT_INFO::*text;
    VELMETAPATIENTLib::_E_VALIDATION VELMETAPATIENTLib::_S_PATIENT_INFO_VALIDATION::*valid;
    VELMETAPATIENTLib::_S_TEXT_DESCR VELMETAPATIENTLib::_S_PATIENT_INFO_CRITERIA::*criteria;
    criteria::Text rule;
    int column;
};
inline constexpr std::size_t c_patientTextCount = 11;
extern const std::array<PatientTextField, c_patientTextCount> c_patientTexts;
enum PatientText { c_patientId, c_firstName, c_lastName, c_middleInitial };

struct PatientRow {
    std::uint32_t id = 0; // read, never written: the database gives it
    std::array<std::string, c_patientTextCount> texts;
    double dateOfBirth = 0;

    // Binds this buffer; it must stay where it is while the binding is used.
    platform::db::RecordBinding Binding();
    // A missing text becomes an empty one.
    static PatientRow From(const VELMETAPATIENTLib::_S_PATIENT_INFO& record);
    // Gives every text of `record` a new string (its old texts are not
    // freed); throws ExOutOfMemory leaving `record` without texts.
    void Into(VELMETAPATIENTLib::_S_PATIENT_INFO& record) const;
};

// A record set on the server-side connection, closed when it goes.
class ServerSet {
public:
    // Raises platform::db::DbError.
    ServerSet(const Statement& statement, bool writable);
    // A table opened by name for adding rows: the set reads none of the
    // rows stored, so adding costs what is added, not what the table holds.
    explicit ServerSet(int table);
    ~ServerSet();
    ServerSet(const ServerSet&) = delete;
    ServerSet& operator=(const ServerSet&) = delete;

    platform::db::Recordset* operator->() const { return set_.get(); }
    bool Empty() const { return !set_->isOpen() || (set_->bof() && set_->eof()); }

private:
    std::shared_ptr<platform::db::Recordset> set_;
};

// Every PATIENT row `statement` selects, in the order the database gives
// them; raises platform::db::DbError.
std::vector<PatientRow> ReadPatients(const Statement& statement);

// The rows of a list read with ReadReadablePatients: those that could be read
// and the keys (InternalPatientID) of those that could not.
struct ReadablePatients {
    std::vector<PatientRow> rows;
    std::vector<std::int64_t> unreadable;
};

// As ReadPatients, except that a row whose values do not fit a patient record
// (a date of birth stored as text or as bytes) is left out and its key noted,
// so that one damaged row does not hide every other patient. Other failures
// raise platform::db::DbError.
ReadablePatients ReadReadablePatients(const Statement& statement);

} // namespace MetaPatient
