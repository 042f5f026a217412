/*
 * Keeps one patient's record in memory between loading and saving. Initialize fills info_ from the
 * stored row and keeps that row in loaded_; PutPatientInfo replaces info_ after Validate has
 * passed, and touches no row. Save turns info_ into a row, writes it and keeps it in written_.
 * Only when the caller's transaction has committed does written_ become loaded_, through
 * SetPatientId for a new patient or Saved for a stored one. An id_ of 0 marks a new patient and
 * decides between insert and update.
 */
#include "CPatient.h"

#include "PatientRecords.h"
#include "common/errorlog/ErrorLog.h"
#include "data/common/CCommonDatabase.h"
#include "data/common/FieldValidators.h"
#include "data/common/MptErrors.h"
#include "platform/com/Bstr.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;
using Table = CCommonDatabase::TableIndex;
namespace rule = criteria::patient_info;

namespace {

// Database failures of the personal data answer with the patient store's code.
template <class Work>
HRESULT AreaWork(const char* where, const char* context, Work&& work)
{
    return StoreWork({"E_MPT_DATABASE_ERR", E_MPT_DATABASE_ERR}, where, context, std::forward<Work>(work));
}

// SysStringLen gives 0 for a null BSTR too, so a missing text and a text of no characters count
// alike.
bool IsEmpty(BSTR text) { return SysStringLen(text) == 0; }

// Field checks only; true when every field is valid.
bool CheckFields(const _S_PATIENT_INFO& info, _S_PATIENT_INFO_VALIDATION& valid)
{
    valid = {};
    bool ok = true;
    // Stores the code of each field and lets ok fall to false but never rise again. Checking goes
    // on after a failure, so the caller gets a verdict on every field and not just the first bad
    // one.
    auto note = [&](_E_VALIDATION& field, validation::Code code) {
        field = static_cast<_E_VALIDATION>(code);
        ok = ok && code == validation::kValid;
    };
    const criteria::Numeric& id = rule::orvyPatientID;
    note(valid.orvyPatientID,
         validation::CheckNumber(info.orvyPatientID, id.bApplicable, id.dMinValue, id.dMaxValue, id.dDefaultValue));
    for (const PatientTextField& f : c_patientTexts)
        note(valid.*f.valid, validation::CheckText(validation::CharacterCount(info.*f.text), f.rule.bApplicable,
                                                   f.rule.bRequired, f.rule.nMaxLen));
    note(valid.dtDateOfBirth,
         validation::CheckDateTime(info.dtDateOfBirth, rule::DateOfBirth.bApplicable, rule::DateOfBirth.bHasDate));
    return ok;
}

} // namespace

CPatient::CPatient() = default;

CPatient::~CPatient()
{
    // info_ stays null until Initialize has allocated it. The texts go first, because the record
    // holds the only pointers to them.
    if (!info_) return;
    FreeTexts(*info_);
    CoTaskMemFree(info_);
}

void CPatient::SetNewPatientValues()
{
    // Needs info_ allocated. The old texts are freed before the record is cleared, or their
    // pointers would be lost; every text then becomes an empty string, not null.
    FreeTexts(*info_);
    *info_ = {};
    for (const PatientTextField& f : c_patientTexts) info_->*f.text = NewBstr("");
}

HRESULT CPatient::Initialize(std::uint32_t id)
{
    id_ = id;
    // Allocated on the first call and reused by later ones. New task memory has arbitrary content,
    // so it is cleared before anything can call FreeTexts on it.
    if (!info_) {
        info_ = static_cast<_S_PATIENT_INFO*>(CoTaskMemAlloc(sizeof(_S_PATIENT_INFO)));
        if (!info_) {
            WriteErrorLog("E_OUT_OF_HEAP", "In CPatient constructor.");
            return E_OUTOFMEMORY;
        }
        *info_ = {};
    }
    return AreaWork("in CPatient::Initialize().", "Error in CPatient::Initialize().", [&] {
        // Dropped before the read, so that a load that fails leaves no earlier patient's row for
        // Save to compare with.
        loaded_ = {};
        if (id == 0) {
            SetNewPatientValues();
            return S_OK;
        }
        std::vector<PatientRow> rows;
        try {
            rows = ReadPatients(CPatientQueries::SelectByPatient(Table::PATIENT, id));
        } catch (...) {
            // A patient that cannot be read is never written back over its row.
            id_ = 0;
            SetNewPatientValues();
            throw;
        }
        if (rows.empty()) {
            // With the id back at 0 a later Save inserts a new row instead of looking for the
            // missing one.
            id_ = 0;
            SetNewPatientValues();
            return E_MPT_RECORD_NOT_FOUND;
        }
        // The new record is complete before the old texts are freed; if Into throws, info_ still
        // owns valid strings.
        _S_PATIENT_INFO filled{};
        rows.front().Into(filled);
        FreeTexts(*info_);
        *info_ = filled;
        loaded_ = rows.front();
        return S_OK;
    });
}

HRESULT CPatient::GetPatientInfo(_S_PATIENT_INFO* pPatientInfo) const
{
    if (!pPatientInfo) return E_POINTER;
    if (!info_) return E_MPT_NO_PATIENT;
    return AreaWork("in CPatient::GetPatientInfo().", "Error in CPatient::GetPatientInfo().", [&] {
        CopyRecord(*info_, *pPatientInfo);
        return S_OK;
    });
}

HRESULT CPatient::IsNewPatient(std::int32_t* pbNew) const
{
    if (!pbNew) return E_POINTER;
    *pbNew = id_ == 0 ? 1 : 0;
    return S_OK;
}

HRESULT CPatient::IsThisYou(const _S_PATIENT_IDENT* pIdent, std::int32_t* pbMatch) const
{
    if (!pIdent || !pbMatch) return E_POINTER;
    // First name, last name and date of birth are all required, and a date of 0.0 counts as none
    // given.
    if (IsEmpty(pIdent->pszFirstName) || IsEmpty(pIdent->pszLastName) || pIdent->dtDateOfBirth == 0.0)
        return E_MPT_INVALID_ARG;
    if (!info_) return E_MPT_NO_PATIENT;
    using platform::com::BstrView;
    bool match = BstrView(info_->pszFirstName) == BstrView(pIdent->pszFirstName) &&
                 BstrView(info_->pszLastName) == BstrView(pIdent->pszLastName) &&
                 info_->dtDateOfBirth == pIdent->dtDateOfBirth;
    // An identity without an initial matches a stored patient whose initial is M; an identity with
    // the initial K does not.
    if (!IsEmpty(pIdent->pszMiddleInitial))
        match = match && BstrView(info_->pszMiddleInitial) == BstrView(pIdent->pszMiddleInitial);
    *pbMatch = match ? 1 : 0;
    return S_OK;
}

HRESULT CPatient::Validate(const _S_PATIENT_INFO* pPatientInfo, _S_PATIENT_INFO_VALIDATION* pValid)
{
    if (!pPatientInfo || !pValid) return E_POINTER;
    // With a bad field the database is not asked at all. A duplicate is therefore reported only
    // when pValid shows every field as valid, and the return code alone tells of it.
    if (!CheckFields(*pPatientInfo, *pValid)) return E_MPT_INVALID_DATA;

    // Borrows the caller's strings for the length of the search; nothing here is to be freed.
    const _S_PATIENT_IDENT ident{pPatientInfo->pszFirstName, pPatientInfo->pszLastName, pPatientInfo->pszMiddleInitial,
                                 pPatientInfo->dtDateOfBirth};
    std::vector<PatientRow> matches;
    const HRESULT hr = patients_.FindMatches(ident, matches);
    // This code comes from the patient list, so a failed search answers with E_ODT_DATABASE_ERR
    // and not E_MPT_DATABASE_ERR.
    if (FAILED(hr)) return hr;
    const bool withoutInitial = IsEmpty(pPatientInfo->pszMiddleInitial);
    // Say patient 7 is saved and has no initial: a match with id 7 is the patient itself and
    // passes, id 9 with the initial M passes, and id 9 without an initial clashes. While id_ is 0,
    // any match clashes.
    for (const PatientRow& match : matches) {
        // A new patient may have no namesake at all. A saved one clashes with
        // another patient of the same initial; with no initial of its own,
        // only with another patient without one.
        const bool clash = id_ == 0 || (match.id != id_ && (!withoutInitial || match.texts[c_middleInitial].empty()));
        if (clash) return E_MPT_DUPLICATE_PATIENT;
    }
    return S_OK;
}

HRESULT CPatient::PutPatientInfo(const _S_PATIENT_INFO* pPatientInfo)
{
    if (!pPatientInfo) return E_POINTER;
    if (!info_) return E_MPT_NO_PATIENT;
    _S_PATIENT_INFO_VALIDATION valid;
    HRESULT hr = Validate(pPatientInfo, &valid);
    if (FAILED(hr)) return hr;
    return AreaWork("in CPatient::PutPatientInfo().", "Error in CPatient::PutPatientInfo().", [&] {
        _S_PATIENT_INFO taken{};
        CopyRecord(*pPatientInfo, taken); // all or nothing
        taken.orvyPatientID = id_;        // never the caller's
        // Released only now that the copy exists. The caller's strings stay the caller's.
        FreeTexts(*info_);
        *info_ = taken;
        return S_OK;
    });
}

HRESULT CPatient::GetValidationCriteria(_S_PATIENT_INFO_CRITERIA* pCriteria) const
{
    if (!pCriteria) return E_POINTER;
    *pCriteria = {};
    // Built from the same rule constants that CheckFields applies, so the limits shown to a caller
    // and those enforced cannot drift apart. No patient has to be loaded.
    pCriteria->intOrvyPatientID = criteria::As<_S_NUMERIC_DESCR>(rule::orvyPatientID);
    for (const PatientTextField& f : c_patientTexts) pCriteria->*f.criteria = criteria::As<_S_TEXT_DESCR>(f.rule);
    pCriteria->dateDateOfBirth = criteria::As<_S_DATIME_DESCR>(rule::DateOfBirth);
    return S_OK;
}

HRESULT CPatient::Save(std::uint32_t* id)
{
    if (!id) return E_POINTER;
    if (!info_) return E_MPT_NO_PATIENT;
    return AreaWork("in CPatient::Save().", "Error in CPatient::Save().", [&] {
        const PatientRow row = PatientRow::From(*info_);
        PatientRow buffer;
        platform::db::RecordBinding binding = buffer.Binding();
        if (id_ == 0) {
            // A set of no rows (no patient has the key 0) to add to: the
            // stored rows are neither read nor bound, so one that cannot be
            // read never stands in the way of a new patient.
            ServerSet set(CPatientQueries::SelectByPatient(Table::PATIENT, 0), true);
            set->bind(binding);
            buffer.texts = row.texts;
            buffer.dateOfBirth = row.dateOfBirth;
            set->addNew(binding);
            *id = static_cast<std::uint32_t>(set->value(0).toInt64());
            // Not put into loaded_ yet, since the transaction may still roll back. id_ also stays
            // 0, so a repeated Save after a rollback inserts again.
            written_ = buffer;
            return S_OK;
        }
        ServerSet set(CPatientQueries::SelectByPatient(Table::PATIENT, id_), true);
        set->bind(binding);
        if (set.Empty()) return E_MPT_RECORD_NOT_FOUND; // deleted meanwhile
        // Checked against the row as loaded, not as just read: another
        // object's save since then is never overwritten.
        PatientRow expected = loaded_;
        const platform::db::RecordBinding expectedBinding = expected.Binding();
        set->requireAsLoaded(expectedBinding);
        // Assigned after bind, so that nothing bind puts into the buffer can replace the new
        // values.
        buffer.texts = row.texts;
        buffer.dateOfBirth = row.dateOfBirth;
        set->update(binding);
        written_ = buffer;
        *id = id_;
        return S_OK;
    });
}

HRESULT CPatient::CheckStillStored() const
{
    // A new patient has no row that could have been deleted.
    if (id_ == 0) return S_OK;
    return AreaWork("in CPatient::CheckStillStored().", "Error in CPatient::CheckStillStored().", [&] {
        if (!ServerSet(CPatientQueries::SelectByPatient(Table::PATIENT, id_), false).Empty()) return S_OK;
        WriteErrorLog("E_MPT_RECORD_NOT_FOUND", "Patient deleted before CoMetaPatient::Save().");
        return E_MPT_RECORD_NOT_FOUND;
    });
}

void CPatient::SetPatientId(std::uint32_t id)
{
    id_ = id;
    // Relies on Save having filled written_ beforehand; without that, loaded_ would no longer
    // describe the stored row and the next update would be checked against wrong values.
    loaded_ = written_; // handed over after the first save's commit
    if (info_) info_->orvyPatientID = id;
}

} // namespace MetaPatient
