/*
 * Keeps the meters assigned to one patient in a limited number of memory slots and moves them to
 * and from the PATIENT_METER table. Meters from a caller and rows read by Load go through the same
 * placing step, so both meet the same field and uniqueness checks. Adding, renaming and removing
 * change the slots only; nothing reaches the table until Save replaces the patient's rows. Slots
 * own their texts, and texts handed out are fresh copies that the caller frees. Work that copies
 * texts for a slot or a caller, or uses the database, runs inside AreaWork.
 */
#include "CPatientMeters.h"

#include <string>

#include "AreaWork.h"
#include "CPatientQueries.h"
#include "PatientRecords.h"
#include "PatientRow.h"
#include "data/common/CriteriaTables.h"
#include "data/common/FieldValidators.h"
#include "data/common/MptErrors.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;
using platform::com::Bstr;
using Table = CCommonDatabase::TableIndex;
namespace rule = criteria::meter_info;

namespace {

// Names, models and serial numbers match only character for character: case
// counts, and no two different characters (such as two letters outside one
// code page) are taken for the same.
bool SameText(BSTR a, BSTR b) { return platform::com::BstrView(a) == platform::com::BstrView(b); }

validation::Code CheckText(BSTR text, const criteria::Text& rule)
{
    return validation::CheckText(validation::CharacterCount(text), rule.bApplicable, rule.bRequired, rule.nMaxLen);
}

// An owned copy of `text`; throws ExOutOfMemory.
Bstr Owned(BSTR text) { return Bstr::Attach(CopyBstr(text)); }

// Field checks of all three texts; true when every one is valid.
bool CheckMeter(const _S_METER_INFO& meter, _S_METER_INFO_VALIDATION& valid)
{
    // All three checks run before the results are combined, so `valid` has a verdict for each
    // field even when the first one fails.
    const validation::Code model = CheckText(meter.pszModel, rule::Model);
    const validation::Code serialNo = CheckText(meter.pszSerialNo, rule::SerialNo);
    const validation::Code name = CheckText(meter.pszMeterName, rule::MeterName);
    valid.pszModel = static_cast<_E_VALIDATION>(model);
    valid.pszSerialNo = static_cast<_E_VALIDATION>(serialNo);
    valid.pszMeterName = static_cast<_E_VALIDATION>(name);
    return model == validation::kValid && serialNo == validation::kValid && name == validation::kValid;
}

// A stored text in full (one too long for its field is then refused, not
// cut); throws ExOutOfMemory.
Bstr Stored(const platform::db::Value& value) { return Bstr::Attach(NewBstr(value.toText())); }

// One PATIENT_METER row as written, by column position.
struct MeterRow {
    std::uint32_t id = 0;
    std::uint32_t patientId = 0;
    std::string model, serialNo, meterName;

    // The binding refers to the members, so the row must outlive it, and changing the row changes
    // what the next addNew writes. The ID is bound read-only, so a new row does not supply one.
    platform::db::RecordBinding Binding()
    {
        platform::db::RecordBinding binding;
        binding.bind(1, id, platform::db::RecordBinding::ReadOnly)
            .bind(2, patientId)
            .bind(3, model, rule::Model.nMaxLen)
            .bind(4, serialNo, rule::SerialNo.nMaxLen)
            .bind(5, meterName, rule::MeterName.nMaxLen);
        return binding;
    }
};

} // namespace

// Works on the slots it is given, so that Load can fill a separate list. The search goes on past a
// free slot, because a clash may sit behind a gap left by a removed meter. Only model and serial
// number together identify a meter: two of one model with different serial numbers may both be
// assigned, under different names.
HRESULT CPatientMeters::Place(Slots& slots, const _S_METER_INFO& meter)
{
    _S_METER_INFO_VALIDATION scratch{};
    if (!CheckMeter(meter, scratch)) return E_MPT_INVALID_DATA;

    Slot* firstFree = nullptr;
    for (Slot& slot : slots) {
        if (!slot.inUse) {
            if (!firstFree) firstFree = &slot;
            continue;
        }
        if (SameText(slot.model.Get(), meter.pszModel) && SameText(slot.serialNo.Get(), meter.pszSerialNo))
            return E_MPT_METER_ASSIGNED;
        if (SameText(slot.name.Get(), meter.pszMeterName)) return E_MPT_DUPLICATE_MEAS;
    }
    // Tested after the search, so a duplicate is reported as such even when every slot is taken.
    if (!firstFree) return E_MPT_TOO_MANY_METERS;
    // Copies first, so that a failed one leaves the slot free.
    Slot taken{true, Owned(meter.pszMeterName), Owned(meter.pszModel), Owned(meter.pszSerialNo)};
    *firstFree = std::move(taken);
    return S_OK;
}

// Place and RenameMeter keep names unique among the slots in use, so the first match is the only
// one.
CPatientMeters::Slot* CPatientMeters::FindByName(BSTR name)
{
    for (Slot& slot : slots_)
        if (slot.inUse && SameText(slot.name.Get(), name)) return &slot;
    return nullptr;
}

const CPatientMeters::Slot* CPatientMeters::FindByName(BSTR name) const
{
    return const_cast<CPatientMeters*>(this)->FindByName(name);
}

HRESULT CPatientMeters::AddMeter(const _S_METER_INFO* pMeterInfo)
{
    if (!pMeterInfo) return E_POINTER;
    return AreaWork("in CPatientMeters::AddMeter().", [&] { return Place(slots_, *pMeterInfo); });
}

HRESULT CPatientMeters::GetMeterByName(BSTR pMeterName, BSTR* ppszModel, BSTR* ppszSerialNo) const
{
    if (!ppszModel || !ppszSerialNo) return E_POINTER;
    *ppszModel = nullptr;
    *ppszSerialNo = nullptr;
    const Slot* slot = FindByName(pMeterName);
    if (!slot) return E_MPT_RECORD_NOT_FOUND;
    return AreaWork("in CPatientMeters::GetMeterByName().", [&] {
        // Both copies exist before either is handed over; if the second fails, the first is freed
        // and both outputs stay null.
        Bstr model = Owned(slot->model.Get());
        Bstr serialNo = Owned(slot->serialNo.Get());
        *ppszModel = model.Detach();
        *ppszSerialNo = serialNo.Detach();
        return S_OK;
    });
}

// Without any meter the result is S_OK with a null block and a count of 0. Otherwise the caller
// owns the block and the three texts of each entry.
HRESULT CPatientMeters::GetAssignedMeters(_S_METER_INFO** ppMeterInfo, std::int16_t* pNumMeters) const
{
    if (!ppMeterInfo || !pNumMeters) return E_POINTER;
    *ppMeterInfo = nullptr;
    *pNumMeters = 0;
    std::int16_t count = 0;
    for (const Slot& slot : slots_) count += slot.inUse ? 1 : 0;
    if (count == 0) return S_OK;
    return AreaWork("In CPatientMeters::GetAssignedMeters()", [&] {
        _S_METER_INFO* block = NewTaskArray<_S_METER_INFO>(count);
        int at = 0;
        try {
            for (const Slot& slot : slots_) {
                if (!slot.inUse) continue;
                // `at` moves on before the texts are copied, so the cleanup also covers a
                // half-filled entry: if the second entry fails, `at` is 2 and entries 0 and 1 are
                // freed. This needs the block's pointers to start out null.
                _S_METER_INFO& out = block[at++];
                out.pszMeterName = CopyBstr(slot.name.Get());
                out.pszModel = CopyBstr(slot.model.Get());
                out.pszSerialNo = CopyBstr(slot.serialNo.Get());
            }
        } catch (...) {
            for (int i = 0; i < at; ++i) {
                SysFreeString(block[i].pszMeterName);
                SysFreeString(block[i].pszModel);
                SysFreeString(block[i].pszSerialNo);
            }
            CoTaskMemFree(block);
            throw;
        }
        *ppMeterInfo = block;
        *pNumMeters = count;
        return S_OK;
    });
}

HRESULT CPatientMeters::IsThisYourMeter(BSTR pszModel, BSTR pszSerialNo, std::int32_t* pbMyMeter) const
{
    if (!pbMyMeter) return E_POINTER;
    *pbMyMeter = 0;
    for (const Slot& slot : slots_)
        if (slot.inUse && SameText(slot.serialNo.Get(), pszSerialNo) && SameText(slot.model.Get(), pszModel))
            *pbMyMeter = 1;
    return S_OK;
}

// An unknown name is no error. The emptied slot is the first candidate for the next meter: after
// removing A from A, B, C and adding D, the order is D, B, C, which Save also writes.
HRESULT CPatientMeters::RemoveMeterByName(BSTR pszMeterName)
{
    if (Slot* slot = FindByName(pszMeterName)) *slot = Slot{};
    return S_OK;
}

HRESULT CPatientMeters::RenameMeter(BSTR pszCurrentName, BSTR pszNewName)
{
    Slot* renamed = FindByName(pszCurrentName);
    if (!renamed) return E_MPT_RECORD_NOT_FOUND;
    if (CheckText(pszNewName, rule::MeterName) != validation::kValid) return E_MPT_INVALID_DATA;
    // The renamed slot is left out, so giving a meter the name it already has succeeds.
    for (const Slot& other : slots_)
        if (&other != renamed && other.inUse && SameText(other.name.Get(), pszNewName)) return E_MPT_DUPLICATE_MEAS;
    return AreaWork("in CPatientMeters::RenameMeter().", [&] {
        // The copy is made before the assignment, so a failed one leaves the old name in place.
        renamed->name = Owned(pszNewName);
        return S_OK;
    });
}

// Checks the fields only. A meter that passes can still be refused by AddMeter, for a clash or for
// want of a free slot.
HRESULT CPatientMeters::ValidateMeter(const _S_METER_INFO* pMeterInfo, _S_METER_INFO_VALIDATION* pValid) const
{
    if (!pMeterInfo || !pValid) return E_POINTER;
    return CheckMeter(*pMeterInfo, *pValid) ? S_OK : E_MPT_INVALID_DATA;
}

HRESULT CPatientMeters::GetValidationCriteria(_S_METER_INFO_CRITERIA* pValidCrit) const
{
    if (!pValidCrit) return E_POINTER;
    pValidCrit->txtModel = criteria::As<_S_TEXT_DESCR>(rule::Model);
    pValidCrit->txtSerialNo = criteria::As<_S_TEXT_DESCR>(rule::SerialNo);
    pValidCrit->txtMeterName = criteria::As<_S_TEXT_DESCR>(rule::MeterName);
    return S_OK;
}

// ID 0 empties the list without reading the database. Otherwise the rows go into a local list that
// replaces the slots only after the last row, so a failed read keeps the earlier meters. Of two
// rows with the same name, the one with the lower PatientMeterID stays.
HRESULT CPatientMeters::Load(std::uint32_t patientId)
{
    patientId_ = patientId;
    if (patientId == 0) {
        slots_ = Slots{};
        return S_OK;
    }
    return AreaWork("Error in CPatientMeters::GetPatientAssignedMetersFromDB().", [&] {
        Statement statement = CPatientQueries::SelectByPatient(Table::PATIENT_METER, patientId);
        statement.sql += " ORDER BY PatientMeterID"; // the order they were written in, whatever the storage
        ServerSet set(statement, false);
        Slots read;
        for (; !set.Empty() && !set->eof(); set->moveNext()) {
            // These positions count from 0, while MeterRow binds from 1: the model is value 2 here
            // and column 3 there.
            const Bstr model = Stored(set->value(2)), serialNo = Stored(set->value(3)), name = Stored(set->value(4));
            const _S_METER_INFO meter{name.Get(), model.Get(), serialNo.Get()};
            Place(read, meter); // a row the checks refuse is dropped
        }
        slots_ = std::move(read);
        return S_OK;
    });
}

// Deletes the patient's rows first and writes the slots in use afterwards. A failed delete ends
// the call, since adding rows then would put them beside the old ones.
HRESULT CPatientMeters::Save(std::uint32_t patientId)
{
    const HRESULT hr = AreaWork("Error in CPatientMeters::DeleteAllMeters().", [&] {
        ServerSet(CPatientQueries::DeleteByPatient(Table::PATIENT_METER, patientId), true);
        return S_OK;
    });
    if (FAILED(hr)) return hr;
    return AreaWork("Error in CPatientMeters::SaveAssignedMeters().", [&] {
        ServerSet set(Table::PATIENT_METER);
        MeterRow row;
        platform::db::RecordBinding binding = row.Binding();
        set->bind(binding);
        for (const Slot& slot : slots_) {
            if (!slot.inUse) continue;
            // One row buffer serves all slots, so each of its bound fields except the ID is set
            // again before addNew.
            row.patientId = patientId;
            row.model = slot.model.ToUtf8();
            row.serialNo = slot.serialNo.ToUtf8();
            row.meterName = slot.name.ToUtf8();
            set->addNew(binding);
        }
        return S_OK;
    });
}

} // namespace MetaPatient
