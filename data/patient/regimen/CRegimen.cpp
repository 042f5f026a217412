/*
 * Keeps a patient's regimen as eight entries in memory and moves them between callers and the
 * REGIMEN table. Load fills the entries from rows or defaults, PutAllRegimenDefaults replaces them
 * after the field checks that ValidateRegimen also offers, and Save deletes the patient's rows and
 * adds the held entries. The entry count is the shared state: it is 8 when there is something to
 * hand out or store and 0 otherwise, so a successful load or an accepted put has to come before
 * Save. Database work runs inside AreaWork under a text that names the step.
 */
#include "CRegimen.h"

#include <algorithm>

#include "AreaWork.h"
#include "CPatientQueries.h"
#include "CTimeBlocks.h"
#include "PatientRecords.h"
#include "PatientRow.h"
#include "data/common/CriteriaTables.h"
#include "data/common/FieldValidators.h"
#include "data/common/MptErrors.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;
using Table = CCommonDatabase::TableIndex;
namespace rule = criteria::regimen;

namespace {

// One REGIMEN row as bound by column position.
struct RegimenRow {
    std::uint32_t id = 0;
    std::uint32_t patientId = 0;
    std::int16_t block = 0;
    double doses[4] = {};
    std::int16_t carbohydrates = 0;
    std::int16_t exerciseType = 0;
    std::int16_t exerciseDuration = 0;
    std::int16_t events[4] = {};

    // The binding works on this object's own fields, so the row has to stay in place for as long
    // as a set uses the binding.
    platform::db::RecordBinding Binding()
    {
        platform::db::RecordBinding binding;
        // The id is bound read-only and From leaves it alone, so adding a row does not supply a
        // key.
        binding.bind(1, id, platform::db::RecordBinding::ReadOnly).bind(2, patientId).bind(3, block);
        // Doses take columns 4 to 7, events 11 to 14: i = 3 binds doses[3] to column 7 and
        // events[3] to column 14.
        for (int i = 0; i < 4; ++i) binding.bind(4 + i, doses[i]);
        binding.bind(8, carbohydrates).bind(9, exerciseType).bind(10, exerciseDuration);
        for (int i = 0; i < 4; ++i) binding.bind(11 + i, events[i]);
        return binding;
    }

    // Overwrites each field except id, so one row object can serve a whole series of adds with
    // nothing carried over from the entry before.
    void From(std::uint32_t patient, const _S_REGIMEN& entry)
    {
        patientId = patient;
        block = static_cast<std::int16_t>(entry.eTimeBlock);
        doses[0] = entry.dIns1Dose, doses[1] = entry.dIns2Dose, doses[2] = entry.dIns3Dose, doses[3] = entry.dIns4Dose;
        carbohydrates = entry.gCarbohydrates;
        exerciseType = static_cast<std::int16_t>(entry.eExerciseType);
        exerciseDuration = entry.nExerciseDuration;
        events[0] = static_cast<std::int16_t>(entry.eEventA), events[1] = static_cast<std::int16_t>(entry.eEventB);
        events[2] = static_cast<std::int16_t>(entry.eEventC), events[3] = static_cast<std::int16_t>(entry.eEventD);
    }

    _S_REGIMEN Entry() const
    {
        // The values are matched to _S_REGIMEN's members by position. Keep this order: two swapped
        // doses would still compile.
        return {static_cast<_E_TIME_BLOCK>(block),
                doses[0],
                doses[1],
                doses[2],
                doses[3],
                carbohydrates,
                static_cast<_E_EXERCISE>(exerciseType),
                exerciseDuration,
                static_cast<_E_EVENT>(events[0]),
                static_cast<_E_EVENT>(events[1]),
                static_cast<_E_EVENT>(events[2]),
                static_cast<_E_EVENT>(events[3])};
    }
};

_S_REGIMEN ZeroEntry(_E_TIME_BLOCK block)
{
    _S_REGIMEN entry{};
    entry.eTimeBlock = block;
    entry.eExerciseType = EXERCISE_NONE;
    return entry;
}

// Each field of an entry with its place in the validation record and its descriptor.
struct FieldRule {
    // A pointer to member lets the one loop in CheckEntry store a result in whichever field the
    // table line names.
    _E_VALIDATION _S_REGIMEN_VALIDATION::*result;
    double (*value)(const _S_REGIMEN&);
    const criteria::Numeric& rule;
};
// The four doses share one descriptor, as do the four events. A field added to _S_REGIMEN goes
// unchecked until it has a line here.
const FieldRule c_fields[] = {
    {&_S_REGIMEN_VALIDATION::eTimeBlock, [](const _S_REGIMEN& e) -> double { return e.eTimeBlock; }, rule::TimeBlock},
    {&_S_REGIMEN_VALIDATION::dIns1Dose, [](const _S_REGIMEN& e) { return e.dIns1Dose; }, rule::InsDose},
    {&_S_REGIMEN_VALIDATION::dIns2Dose, [](const _S_REGIMEN& e) { return e.dIns2Dose; }, rule::InsDose},
    {&_S_REGIMEN_VALIDATION::dIns3Dose, [](const _S_REGIMEN& e) { return e.dIns3Dose; }, rule::InsDose},
    {&_S_REGIMEN_VALIDATION::dIns4Dose, [](const _S_REGIMEN& e) { return e.dIns4Dose; }, rule::InsDose},
    {&_S_REGIMEN_VALIDATION::gCarbohydrates, [](const _S_REGIMEN& e) -> double { return e.gCarbohydrates; },
     rule::GramCarb},
    {&_S_REGIMEN_VALIDATION::eExerciseType, [](const _S_REGIMEN& e) -> double { return e.eExerciseType; },
     rule::ExerType},
    {&_S_REGIMEN_VALIDATION::nExerciseDuration, [](const _S_REGIMEN& e) -> double { return e.nExerciseDuration; },
     rule::ExerDuration},
    {&_S_REGIMEN_VALIDATION::eEventA, [](const _S_REGIMEN& e) -> double { return e.eEventA; }, rule::Event},
    {&_S_REGIMEN_VALIDATION::eEventB, [](const _S_REGIMEN& e) -> double { return e.eEventB; }, rule::Event},
    {&_S_REGIMEN_VALIDATION::eEventC, [](const _S_REGIMEN& e) -> double { return e.eEventC; }, rule::Event},
    {&_S_REGIMEN_VALIDATION::eEventD, [](const _S_REGIMEN& e) -> double { return e.eEventD; }, rule::Event},
};

// Every field of one entry against its descriptor; true when all are valid.
bool CheckEntry(const _S_REGIMEN& entry, _S_REGIMEN_VALIDATION& valid)
{
    bool allValid = true;
    for (const FieldRule& f : c_fields) {
        const criteria::Numeric& d = f.rule;
        // The default is passed along with the range because a value equal to it is accepted even
        // outside the limits: time block -1 is valid although the range is 1 to 8.
        const validation::Code code =
            validation::CheckNumber(f.value(entry), d.bApplicable, d.dMinValue, d.dMaxValue, d.dDefaultValue);
        valid.*f.result = static_cast<_E_VALIDATION>(code);
        // The check has already run when this line is reached, so a failed field does not keep
        // later fields of the entry from getting their result.
        allValid = allValid && code == validation::kValid;
    }
    return allValid;
}

} // namespace

CRegimen::Entries CRegimen::GetDefaultRegimen()
{
    const CTimeBlocks::Blocks blocks = CTimeBlocks::GetDefaultTimeBlocks();
    Entries entries{};
    for (int i = 0; i < c_entryCount; ++i) entries[i] = ZeroEntry(blocks[i].eTimeBlk);
    return entries;
}

HRESULT CRegimen::GetAllRegimenDefaults(_S_REGIMEN** ppRegimen, std::int16_t* pNumReg) const
{
    if (!ppRegimen || !pNumReg) return E_POINTER;
    *ppRegimen = nullptr;
    *pNumReg = 0;
    if (count_ == 0) return S_OK;
    return AreaWork("in CRegimen::GetAllRegimenDefaults().", [&] {
        _S_REGIMEN* copy = NewTaskArray<_S_REGIMEN>(count_);
        // The outputs are set after the copy is complete, so leaving early keeps them at null and
        // 0.
        std::copy_n(entries_.begin(), count_, copy);
        *ppRegimen = copy;
        *pNumReg = count_;
        return S_OK;
    });
}

HRESULT CRegimen::PutAllRegimenDefaults(const _S_REGIMEN* pRegimen, std::int16_t nNumReg)
{
    // The count is judged before the pointer: null with a count of 7 answers E_MPT_INVALID_ARG,
    // null with 8 answers E_POINTER.
    if (nNumReg != c_entryCount) return E_MPT_INVALID_ARG;
    if (!pRegimen) return E_POINTER;
    std::array<_S_REGIMEN_VALIDATION, c_entryCount> scratch{};
    const HRESULT hr = ValidateRegimen(pRegimen, scratch.data(), nNumReg);
    if (FAILED(hr)) return hr;
    std::copy_n(pRegimen, c_entryCount, entries_.begin());
    // Setting the count too means that an area never loaded, or whose load failed, holds entries
    // after a put and can be saved.
    count_ = c_entryCount;
    return S_OK;
}

HRESULT CRegimen::ValidateRegimen(const _S_REGIMEN* pRegimen, _S_REGIMEN_VALIDATION* pValid, std::int16_t nNumReg) const
{
    if (nNumReg < 1 || nNumReg > c_entryCount) return E_MPT_INVALID_ARG;
    if (!pRegimen || !pValid) return E_POINTER;
    for (int i = 0; i < nNumReg; ++i)
        if (!CheckEntry(pRegimen[i], pValid[i])) return E_MPT_INVALID_DATA;
    return S_OK;
}

HRESULT CRegimen::GetValidationCriteria(_S_REGIMEN_CRITERIA* pValidCrit) const
{
    if (!pValidCrit) return E_POINTER;
    // These are the descriptors c_fields checks against, so the limits told to a caller are the
    // ones enforced.
    pValidCrit->intTimeBlock = criteria::As<_S_NUMERIC_DESCR>(rule::TimeBlock);
    pValidCrit->fpInsDose = criteria::As<_S_NUMERIC_DESCR>(rule::InsDose);
    pValidCrit->intGramCarb = criteria::As<_S_NUMERIC_DESCR>(rule::GramCarb);
    pValidCrit->intExerType = criteria::As<_S_NUMERIC_DESCR>(rule::ExerType);
    pValidCrit->intExerDuration = criteria::As<_S_NUMERIC_DESCR>(rule::ExerDuration);
    pValidCrit->intEvent = criteria::As<_S_NUMERIC_DESCR>(rule::Event);
    return S_OK;
}

HRESULT CRegimen::Load(std::uint32_t patientId)
{
    patientId_ = patientId;
    count_ = c_entryCount;
    if (patientId == 0) {
        entries_ = GetDefaultRegimen();
        return S_OK;
    }
    const HRESULT hr = AreaWork("Error in CRegimen::GetRegimenFromDB().", [&] {
        Statement statement = CPatientQueries::SelectByPatient(Table::REGIMEN, patientId);
        statement.sql += " ORDER BY RegimenID"; // the order they were written in, whatever the storage
        ServerSet set(statement, false);
        RegimenRow row;
        platform::db::RecordBinding binding = row.Binding();
        set->bind(binding);
        Entries read{};
        int count = 0;
        // The count test keeps a ninth row from being written past the array.
        for (; !set.Empty() && !set->eof() && count < c_entryCount; set->moveNext()) read[count++] = row.Entry();

        // Entries no row reached: the default blocks not yet named, in order.
        int next = count;
        // With rows for blocks 3 and 5, count is 2 and blocks 1, 2, 4, 6, 7 and 8 fill places 2 to
        // 7. With two rows for block 4, seven blocks are unnamed but six places remain, so the
        // loop ends before block 8.
        for (const _S_REGIMEN& fill : GetDefaultRegimen()) {
            if (next == c_entryCount) break;
            const auto named = [&](const _S_REGIMEN& e) { return e.eTimeBlock == fill.eTimeBlock; };
            if (std::none_of(read.begin(), read.begin() + count, named)) read[next++] = fill;
        }
        entries_ = read;
        return S_OK;
    });
    // entries_ may still hold earlier values here; the zero count hides them from
    // GetAllRegimenDefaults and makes Save refuse.
    if (FAILED(hr)) count_ = 0;
    return hr;
}

HRESULT CRegimen::Save(std::uint32_t patientId)
{
    if (count_ != c_entryCount) return E_MPT_INVALID_ARG; // nothing loaded: keep the stored rows
    // The delete is finished before the first add, so if an add fails the old rows return only
    // when the caller rolls its transaction back.
    const HRESULT hr = AreaWork("Error in CRegimen::DeleteAllRegimen().", [&] {
        ServerSet(CPatientQueries::DeleteByPatient(Table::REGIMEN, patientId), true);
        return S_OK;
    });
    if (FAILED(hr)) return hr;
    return AreaWork("Error in CRegimen::SaveRegimen().", [&] {
        ServerSet set(Table::REGIMEN);
        RegimenRow row;
        platform::db::RecordBinding binding = row.Binding();
        set->bind(binding);
        // Adding in array order is what lets Load restore that order by sorting on RegimenID.
        for (const _S_REGIMEN& entry : entries_) {
            row.From(patientId, entry);
            set->addNew(binding);
        }
        return S_OK;
    });
}

} // namespace MetaPatient
