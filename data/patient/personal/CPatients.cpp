/*
 * Reads, counts, searches and deletes patients across the whole PATIENT table. Database work runs
 * through ListWork, which turns failures into the E_ODT codes, while null pointers are refused
 * before it starts. The methods that return several patients read rows first and then let HandOut
 * copy them into one task-allocated array that the caller owns. DeletePatient is the one method
 * that writes, and it runs its own transaction. FindMatches and FindPatientMatch use the same
 * query, but the first keeps the rows as PatientRow objects for use inside the program.
 */
#include "CPatients.h"

#include <limits>
#include <string>
#include <vector>

#include "PatientRecords.h"
#include "VelOrviaData/VelOrviaDataTypes.h"
#include "data/common/CCommonDatabase.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;
using VELORVIADATALib::E_ODT_DATABASE_ERR;
using VELORVIADATALib::E_ODT_INVALID_ARG;
using VELORVIADATALib::E_ODT_RECORD_NOT_FOUND;
using Table = CCommonDatabase::TableIndex;

namespace {

// Every table that holds rows of a patient besides PATIENT.
constexpr int c_perPatientTables[] = {
    Table::BASAL_PROFILE,     Table::BASAL_PROFILE_SEGMENTS,
    Table::DIARY_DATA,        Table::METER_LANGUAGE,
    Table::METER_OPTIONS,     Table::METER_TIP_MESSAGES,
    Table::PARAMETER_DATA,    Table::PATIENT_EVENTS,
    Table::PATIENT_INSULINS,  Table::PATIENT_METER,
    Table::PATIENT_PHYSICIAN, Table::PUMP,
    Table::PUMP_DATA,         Table::REGIMEN,
    Table::TARGETS,           Table::TIME_BLOCKS,
    Table::WORKDAYS,
};

// 32767. Sizes are compared with it before they are narrowed, because 32768 cast to 16 bits would
// come out as -32768.
constexpr std::size_t c_maxCount = std::numeric_limits<std::int16_t>::max();

// Stored rows past what a 16-bit count can carry.
platform::db::DbError TooManyRows(const char* source)
{
    // Made to be thrown inside ListWork, so that too many rows end like a failed read, with an
    // error code instead of a wrong count.
    return platform::db::DbError(platform::db::kErrDataConversion, "More patients than a count can carry", source);
}

// Failures of the patient list answer with the system data store's code.
template <class Work>
HRESULT ListWork(const char* where, const char* context, Work&& work)
{
    return StoreWork({"E_ODT_DATABASE_ERR", E_ODT_DATABASE_ERR}, where, context, std::forward<Work>(work));
}

// The rows as a task-allocated array handed to the caller (nothing for no rows).
void HandOut(const std::vector<PatientRow>& rows, _S_PATIENT_INFO** out, std::int16_t* count)
{
    // Relies on the caller having set the outputs to null and 0, which then stand as the answer,
    // and having checked the size against c_maxCount.
    if (rows.empty()) return;
    _S_PATIENT_INFO* array = NewTaskArray<_S_PATIENT_INFO>(rows.size());
    std::size_t made = 0;
    try {
        // made counts the finished elements. If the element at index 3 throws, the texts of 0 to 2
        // are freed and then the array; the outputs are set only after the loop, so the caller
        // never sees a half-filled array.
        for (; made < rows.size(); ++made) rows[made].Into(array[made]);
    } catch (...) {
        for (std::size_t i = 0; i < made; ++i) FreeTexts(array[i]);
        CoTaskMemFree(array);
        throw;
    }
    *out = array;
    *count = static_cast<std::int16_t>(rows.size());
}

// One log line naming the PATIENT rows the list left out.
void LogUnreadable(const std::vector<std::int64_t>& keys)
{
    std::string context = std::to_string(keys.size()) +
                          " patient row(s) could not be read and are left out of the patient list in "
                          "CPatients::GetAllPatientsInfo(), InternalPatientID:";
    // For the keys 4 and 9 the line begins with "2 patient row(s)" and ends with
    // "InternalPatientID: 4 9".
    for (const std::int64_t key : keys) context += " " + std::to_string(key);
    CCommonDatabase::ReportAdoError("E_ODT_DATABASE_ERR", platform::db::kErrDataConversion, context.c_str());
}

// Reads the rows of `statement` into the caller's outputs.
HRESULT ReadAllOut(const Statement& statement, const char* where, const char* context, _S_PATIENT_INFO** out,
                   std::int16_t* count)
{
    if (!out || !count) return E_POINTER;
    *out = nullptr;
    *count = 0;
    return ListWork(where, context, [&] {
        const std::vector<PatientRow> rows = ReadPatients(statement);
        // Has to come before HandOut, which narrows the size without a check of its own.
        if (rows.size() > c_maxCount) throw TooManyRows(where);
        HandOut(rows, out, count);
        return S_OK;
    });
}

} // namespace

HRESULT CPatients::DeletePatient(std::uint32_t orvyPatientID)
{
    // 0 stands for a patient not yet saved, so there is no row to delete.
    if (orvyPatientID == 0) return E_ODT_INVALID_ARG;
    long level = 0;
    // When the transaction does not start, nothing has been changed and there is nothing to roll
    // back.
    if (FAILED(CCommonDatabase::BeginTran(CCommonDatabase::kServerSide, &level))) return E_ODT_DATABASE_ERR;
    const HRESULT hr = ListWork("In CPatients::DeletePatient()", "Error deleting record in CPatients::DeletePatient()", [&] {
        ServerSet patient(CPatientQueries::SelectByPatient(Table::PATIENT, orvyPatientID), true);
        // Checked before any other table is touched, so an unknown id deletes nothing.
        if (patient.Empty()) return E_ODT_RECORD_NOT_FOUND;
        // Each temporary set is there only to run its DELETE and is gone at the end of the
        // statement. A new table with rows per patient must be added to c_perPatientTables, or its
        // rows would outlive the patient. The PATIENT row itself goes last.
        for (int table : c_perPatientTables) ServerSet(CPatientQueries::DeleteByPatient(table, orvyPatientID), true);
        patient->deleteCurrent();
        return S_OK;
    });
    // Covers a failure at any table: the deletes already done are undone, so a patient is never
    // left with part of the data.
    if (FAILED(hr)) {
        CCommonDatabase::RollbackTran(CCommonDatabase::kServerSide);
        return hr;
    }
    // A commit that fails (another program's lock, a full disk) has rolled
    // the delete back: the patient stays.
    return FAILED(CCommonDatabase::CommitTran(CCommonDatabase::kServerSide)) ? E_ODT_DATABASE_ERR : S_OK;
}

HRESULT CPatients::FindMatches(const _S_PATIENT_IDENT& ident, std::vector<PatientRow>& matches)
{
    // Emptied first, so that a failed search does not leave the matches of an earlier call.
    matches.clear();
    return ListWork("In CPatients::FindPatientMatch()",
                    "Error retrieving patient records in CPatients::FindPatientMatch()", [&] {
                        Statement statement;
                        CPatientQueries::BuildPatientMatchQuery(ident, statement);
                        matches = ReadPatients(statement);
                        return S_OK;
                    });
}

HRESULT CPatients::FindPatientMatch(const _S_PATIENT_IDENT* pPatientIdent, _S_PATIENT_INFO** ppPatientInfo,
                                    std::int16_t* pNumMatches)
{
    if (!pPatientIdent) return E_POINTER;
    Statement statement;
    CPatientQueries::BuildPatientMatchQuery(*pPatientIdent, statement);
    // ReadAllOut checks and clears the two outputs. No match is a success, with a null array and a
    // count of 0.
    return ReadAllOut(statement, "In CPatients::FindPatientMatch()",
                      "Error retrieving patient records in CPatients::FindPatientMatch()", ppPatientInfo, pNumMatches);
}

HRESULT CPatients::GetAllPatientsInfo(_S_PATIENT_INFO** ppPatientInfo, std::int16_t* pNumPatients)
{
    // The list leaves out the rows it cannot read, so that the others can
    // still be chosen; the log names the rows left out.
    const char* where = "In CPatients::GetAllPatientsInfo()";
    if (!ppPatientInfo || !pNumPatients) return E_POINTER;
    *ppPatientInfo = nullptr;
    *pNumPatients = 0;
    return ListWork(where, "Unable to retrieve all records in CPatients::GetAllPatientsInfo()", [&] {
        const ReadablePatients read = ReadReadablePatients(CPatientQueries::AllPatients());
        if (read.rows.size() > c_maxCount) throw TooManyRows(where);
        // Rows left out do not turn the result into a failure. With ten stored patients, one of
        // them unreadable, the list holds nine while GetNumPatients answers ten.
        if (!read.unreadable.empty()) LogUnreadable(read.unreadable);
        HandOut(read.rows, ppPatientInfo, pNumPatients);
        return S_OK;
    });
}

HRESULT CPatients::GetNumPatients(std::int16_t* pNumPatients)
{
    if (!pNumPatients) return E_POINTER;
    *pNumPatients = 0;
    return ListWork("In CPatients::GetNumPatients()", "Unable to access PATIENT table in CPatients::GetNumPatients()",
                    [&] {
                        // Counted by the database: no row is read.
                        ServerSet set(CPatientQueries::CountAll(Table::PATIENT), false);
                        const std::int64_t count = set->eof() ? 0 : set->value(0).toInt64();
                        // The sign is tested before the cast to an unsigned type. A count of 32767
                        // still passes; 32768 throws and leaves the output at 0.
                        if (count < 0 || static_cast<std::size_t>(count) > c_maxCount)
                            throw TooManyRows("CPatients::GetNumPatients");
                        *pNumPatients = static_cast<std::int16_t>(count);
                        return S_OK;
                    });
}

HRESULT CPatients::GetPatientInfo(_S_PATIENT_INFO* pPatientInfo)
{
    if (!pPatientInfo) return E_POINTER;
    return ListWork("In CPatients::GetPatientInfo()", "Unable to retrieve record in CPatients::GetPatientInfo()", [&] {
        // The record is both input and output: the id the caller put into it selects the row.
        const std::vector<PatientRow> rows =
            ReadPatients(CPatientQueries::SelectByPatient(Table::PATIENT, pPatientInfo->orvyPatientID));
        // A patient without a row is no failure here: the record stays as passed in and the answer
        // is S_OK, unlike DeletePatient, which reports the missing row.
        if (rows.empty()) return S_OK;
        _S_PATIENT_INFO filled{};
        rows.front().Into(filled);
        // Frees the texts the caller passed in, so each must be null or a valid string on entry; a
        // record that was never cleared would have stray pointers freed.
        FreeTexts(*pPatientInfo);
        *pPatientInfo = filled;
        return S_OK;
    });
}

} // namespace MetaPatient
