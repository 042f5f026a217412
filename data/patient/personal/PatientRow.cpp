/*
 * Moves patients between the PATIENT table, the PatientRow buffer and the _S_PATIENT_INFO record.
 * The table c_patientTexts ties an index in PatientRow::texts to a record field, a length rule and
 * a column, and Binding, From and Into all walk it, so they agree on the order. The two read
 * functions open a ServerSet, let a binding fill one buffer row by row and copy that buffer into
 * the result.
 */
#include "PatientRow.h"

#include "PatientRecords.h"
#include "data/common/CCommonDatabase.h"
#include "platform/com/Bstr.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;
namespace rule = criteria::patient_info;

namespace {
using I = _S_PATIENT_INFO;
using V = _S_PATIENT_INFO_VALIDATION;
using C = _S_PATIENT_INFO_CRITERIA;
// Ordinals count from 1; the date of birth takes the place between the middle initial (5) and the
// first address line (7), the gap in the column numbers of c_patientTexts.
constexpr int c_dateOfBirthColumn = 6;
} // namespace

// The order is the record's, not the table's: Country (12) comes before PostalCode (11). The first
// four entries must stay in place, because the PatientText values index them.
const std::array<PatientTextField, c_patientTextCount> c_patientTexts = {{
    {&I::pszPatientID, &V::pszPatientID, &C::txtPatientID, rule::PatientID, 2},
    {&I::pszFirstName, &V::pszFirstName, &C::txtFirstName, rule::FirstName, 3},
    {&I::pszLastName, &V::pszLastName, &C::txtLastName, rule::LastName, 4},
    {&I::pszMiddleInitial, &V::pszMiddleInitial, &C::txtMiddleInitial, rule::MiddleInitial, 5},
    {&I::pszAddrLine1, &V::pszAddrLine1, &C::txtAddrLine1, rule::AddrLine1, 7},
    {&I::pszAddrLine2, &V::pszAddrLine2, &C::txtAddrLine2, rule::AddrLine2, 8},
    {&I::pszCity, &V::pszCity, &C::txtCity, rule::City, 9},
    {&I::pszStateOrProv, &V::pszStateOrProv, &C::txtStateOrProv, rule::StateOrProv, 10},
    {&I::pszCountry, &V::pszCountry, &C::txtCountry, rule::Country, 12},
    {&I::pszPostalCode, &V::pszPostalCode, &C::txtPostalCode, rule::PostalCode, 11},
    {&I::pszPhone, &V::pszPhone, &C::txtPhone, rule::Phone, 13},
}};

platform::db::RecordBinding PatientRow::Binding()
{
    platform::db::RecordBinding binding;
    binding.bind(1, id, platform::db::RecordBinding::ReadOnly);
    for (std::size_t i = 0; i < c_patientTextCount; ++i)
        binding.bind(c_patientTexts[i].column, texts[i], c_patientTexts[i].rule.nMaxLen);
    binding.bind(c_dateOfBirthColumn, dateOfBirth);
    return binding;
}

PatientRow PatientRow::From(const _S_PATIENT_INFO& record)
{
    PatientRow row;
    row.id = record.orvyPatientID;
    for (std::size_t i = 0; i < c_patientTextCount; ++i)
        row.texts[i] = platform::com::BstrToUtf8(record.*c_patientTexts[i].text);
    row.dateOfBirth = record.dtDateOfBirth;
    return row;
}

void PatientRow::Into(_S_PATIENT_INFO& record) const
{
    record.orvyPatientID = id;
    record.dtDateOfBirth = dateOfBirth;
    // The old pointers are dropped before the first allocation, so that a failure half-way makes
    // FreeTexts free only the strings made here and not ones the caller may still own.
    for (const PatientTextField& f : c_patientTexts) record.*f.text = nullptr;
    try {
        for (std::size_t i = 0; i < c_patientTextCount; ++i) record.*c_patientTexts[i].text = NewBstr(texts[i]);
    } catch (...) {
        FreeTexts(record);
        throw;
    }
}

ServerSet::ServerSet(const Statement& statement, bool writable)
{
    CCommonDatabase::OpenRecordset(set_, statement.sql, true, writable, CCommonDatabase::kServerSide,
                                   statement.parameters);
}

ServerSet::ServerSet(int table)
{
    std::string name;
    CPatientQueries::SetTableName(name, table);
    CCommonDatabase::OpenTableForAdding(set_, name, CCommonDatabase::kServerSide);
}

ServerSet::~ServerSet() { CCommonDatabase::CloseRecordset(set_); }

std::vector<PatientRow> ReadPatients(const Statement& statement)
{
    ServerSet set(statement, false);
    PatientRow row;
    platform::db::RecordBinding binding = row.Binding();
    // From here on the set writes its current row into `row`, so push_back has to copy the buffer
    // before moveNext overwrites it.
    set->bind(binding);
    std::vector<PatientRow> rows;
    for (; !set.Empty() && !set->eof(); set->moveNext()) rows.push_back(row);
    return rows;
}

ReadablePatients ReadReadablePatients(const Statement& statement)
{
    ServerSet set(statement, false);
    // Each row is filled on its own, not through a binding on the set, so a
    // row that does not fit is skipped instead of ending the read.
    std::vector<platform::db::FieldInfo> fields;
    for (int i = 0; i < set->fieldCount(); ++i) fields.push_back(set->fieldInfo(i));
    PatientRow row;
    const platform::db::RecordBinding binding = row.Binding();
    // The highest ordinal bound is 13 (Phone), so a table of 12 columns is refused here. This
    // throw lies outside the try in the loop and so ends the read instead of counting as a damaged
    // row.
    if (binding.maxOrdinal() > static_cast<int>(fields.size()))
        throw platform::db::DbError(platform::db::kErrDataConversion, "The patient table has too few columns",
                                    "ReadReadablePatients");
    ReadablePatients result;
    std::vector<platform::db::Value> values(fields.size());
    for (; !set.Empty() && !set->eof(); set->moveNext()) {
        for (std::size_t i = 0; i < fields.size(); ++i) values[i] = set->value(static_cast<int>(i));
        try {
            binding.fill(values.data(), fields);
            result.rows.push_back(row);
        } catch (const platform::db::DbError& error) {
            // Only a value that does not convert concerns a single row; a failure of another kind
            // ends the whole read.
            if (error.code() != platform::db::kErrDataConversion) throw;
            // The key is the first column. It is taken from the raw value, since `row` may be only
            // partly filled, and -1 stands for a key that is not an integer itself.
            result.unreadable.push_back(values.front().kind() == platform::db::ValueKind::Integer
                                            ? values.front().toInt64()
                                            : -1);
        }
    }
    return result;
}

} // namespace MetaPatient
