/*
 * Keeps one patient's meter options in memory and moves them between the caller's record and the
 * patient's METER_OPTIONS row. Initialize fills options_ from the row or from the defaults,
 * PutMeterOptions replaces them after a check, and Save hands them to WriteOptionsRow. One table
 * of fields drives both the check and the criteria given out, so the two follow the same rules.
 * OptionsRow is the buffer that reading and writing both bind to. Save does not validate, so the
 * defaults can be stored although PutMeterOptions would refuse their unknown formats.
 */
#include "CMeterOptions.h"

#include <array>

#include "AreaWork.h"
#include "CPatientQueries.h"
#include "MeterCriteria.h"
#include "PatientRow.h"
#include "data/common/MptErrors.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;
using Table = CCommonDatabase::TableIndex;
namespace rule = criteria::meter_options;

namespace {

// The eight fields in the record's order: validation field, criteria field
// and rule.
struct OptionField {
    _E_VALIDATION _S_METER_OPTIONS_VALIDATION::*valid;
    _S_NUMERIC_DESCR _S_METER_OPTIONS_CRITERIA::*criteria;
    criteria::Numeric rule;
};
constexpr OptionField c_fields[] = {
    {&_S_METER_OPTIONS_VALIDATION::eBGUnits, &_S_METER_OPTIONS_CRITERIA::intBGUnits, rule::BGUnits},
    {&_S_METER_OPTIONS_VALIDATION::eDateFmt, &_S_METER_OPTIONS_CRITERIA::intDateFmt, rule::DateFmt},
    {&_S_METER_OPTIONS_VALIDATION::eTimeFmt, &_S_METER_OPTIONS_CRITERIA::intTimeFmt, rule::TimeFmt},
    {&_S_METER_OPTIONS_VALIDATION::eDecimalFmt, &_S_METER_OPTIONS_CRITERIA::intDecimalFmt, rule::DecimalFmt},
    {&_S_METER_OPTIONS_VALIDATION::bBacklightOn, &_S_METER_OPTIONS_CRITERIA::intBacklightOn, rule::BacklightOn},
    {&_S_METER_OPTIONS_VALIDATION::bBeeperOn, &_S_METER_OPTIONS_CRITERIA::intBeeperOn, rule::BeeperOn},
    {&_S_METER_OPTIONS_VALIDATION::eInsulinIncmnt, &_S_METER_OPTIONS_CRITERIA::intInsulinIncmnt, rule::InsulinIncmnt},
    {&_S_METER_OPTIONS_VALIDATION::bTipMsgsEnabled, &_S_METER_OPTIONS_CRITERIA::intTipMsgsEnabled,
     rule::TipMsgsEnabled},
};

// Entry i must be the field that row i of c_fields describes, since the check pairs them by index
// alone. The array takes its length from c_fields, so a row added there without a value here would
// still compile and be checked as 0.
std::array<std::int32_t, std::size(c_fields)> Values(const _S_METER_OPTIONS& o)
{
    return {o.eBGUnits,     o.eDateFmt,  o.eTimeFmt,       o.eDecimalFmt,
            o.bBacklightOn, o.bBeeperOn, o.eInsulinIncmnt, o.bTipMsgsEnabled};
}

// One METER_OPTIONS row by column position.
struct OptionsRow {
    std::uint32_t id = 0;
    std::uint32_t patientId = 0;
    std::int16_t bgUnits = 0, dateFmt = 0, timeFmt = 0, decimalFmt = 0;
    bool backlightOn = false, beeperOn = false;
    std::int16_t insulinIncmnt = 0;
    bool tipMsgsEnabled = false;

    platform::db::RecordBinding Binding()
    {
        platform::db::RecordBinding binding;
        // Positions count from 1 and must follow the table's column order. The binding refers to
        // this object's own fields, so the row has to outlive it and be changed in place.
        binding.bind(1, id, platform::db::RecordBinding::ReadOnly)
            .bind(2, patientId)
            .bind(3, bgUnits)
            .bind(4, dateFmt)
            .bind(5, timeFmt)
            .bind(6, decimalFmt)
            .bind(7, backlightOn)
            .bind(8, beeperOn)
            .bind(9, insulinIncmnt)
            .bind(10, tipMsgsEnabled);
        return binding;
    }
    // Leaves id and patientId alone, so it can be laid over a loaded row. Flags become bool: -1 is
    // stored as true and Options() gives it back as 1.
    void From(const _S_METER_OPTIONS& o)
    {
        bgUnits = static_cast<std::int16_t>(o.eBGUnits);
        dateFmt = static_cast<std::int16_t>(o.eDateFmt);
        timeFmt = static_cast<std::int16_t>(o.eTimeFmt);
        decimalFmt = static_cast<std::int16_t>(o.eDecimalFmt);
        backlightOn = o.bBacklightOn != 0;
        beeperOn = o.bBeeperOn != 0;
        insulinIncmnt = static_cast<std::int16_t>(o.eInsulinIncmnt);
        tipMsgsEnabled = o.bTipMsgsEnabled != 0;
    }
    _S_METER_OPTIONS Options() const
    {
        return {static_cast<_E_UNIT_OF_MEAS>(bgUnits),
                static_cast<_E_METER_DATE_FMT>(dateFmt),
                static_cast<_E_METER_TIME_FMT>(timeFmt),
                static_cast<_E_METER_DECIMAL_FMT>(decimalFmt),
                backlightOn ? 1 : 0,
                beeperOn ? 1 : 0,
                static_cast<_E_METER_INSULIN_INCMNT>(insulinIncmnt),
                tipMsgsEnabled ? 1 : 0};
    }
};

} // namespace

_S_METER_OPTIONS CMeterOptions::GetDefaultMeterOptions()
{
    // The new patient's defaults.
    return {
        static_cast<_E_UNIT_OF_MEAS>(0), DATFMT_UNKNOWN, TIMFMT_UNKNOWN, DECFMT_UNKNOWN, 1, 1, INSINC_TENTH_UNIT, 1};
}

void CMeterOptions::WriteOptionsRow(std::uint32_t patientId, const _S_METER_OPTIONS& options, Columns columns)
{
    ServerSet set(CPatientQueries::SelectByPatient(Table::METER_OPTIONS, patientId), true);
    OptionsRow row;
    platform::db::RecordBinding binding = row.Binding();
    set->bind(binding);
    if (!set.Empty()) {
        // The bind above has loaded the stored row, so with TipMsgsEnabledOnly the other columns
        // are written back with the values they already had.
        if (columns == Columns::All)
            row.From(options);
        else
            row.tipMsgsEnabled = options.bTipMsgsEnabled != 0;
        set->update(binding);
        return;
    }
    // Binding reads a set's current row into the buffer: fill it afterwards.
    ServerSet table(Table::METER_OPTIONS);
    table->bind(binding);
    // Assigned in place, so the binding still refers to these fields while anything the bind read
    // from another row is dropped.
    row = OptionsRow{};
    row.From(options);
    // From() does not carry the patient, so a new row needs it set here.
    row.patientId = patientId;
    table->addNew(binding);
}

HRESULT CMeterOptions::GetMeterOptions(_S_METER_OPTIONS* pMeterOpts) const
{
    if (!pMeterOpts) return E_POINTER;
    *pMeterOpts = options_;
    return S_OK;
}

HRESULT CMeterOptions::PutMeterOptions(const _S_METER_OPTIONS* pMeterOpts)
{
    // Only the verdict matters here, so the results by field go into a throwaway record. A null
    // pMeterOpts comes back from the check as E_POINTER.
    _S_METER_OPTIONS_VALIDATION scratch{};
    const HRESULT hr = ValidateMeterOptions(pMeterOpts, &scratch);
    if (FAILED(hr)) return hr;
    options_ = *pMeterOpts;
    return S_OK;
}

HRESULT CMeterOptions::ValidateMeterOptions(const _S_METER_OPTIONS* pMeterOpts,
                                            _S_METER_OPTIONS_VALIDATION* pValid) const
{
    if (!pMeterOpts || !pValid) return E_POINTER;
    const auto values = Values(*pMeterOpts);
    bool allValid = true;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Checked before allValid is consulted, so each field gets its result even after an
        // earlier one failed: the defaults report all three formats as below the limit, not just
        // the first.
        const _E_VALIDATION result = CheckMeterValue(values[i], c_fields[i].rule);
        pValid->*c_fields[i].valid = result;
        allValid = allValid && result == DATA_VALID;
    }
    return allValid ? S_OK : E_MPT_INVALID_DATA;
}

HRESULT CMeterOptions::GetMeterOptionsValidationCriteria(_S_METER_OPTIONS_CRITERIA* pValidCrit) const
{
    if (!pValidCrit) return E_POINTER;
    for (const OptionField& field : c_fields) pValidCrit->*field.criteria = criteria::As<_S_NUMERIC_DESCR>(field.rule);
    return S_OK;
}

HRESULT CMeterOptions::Initialize(std::uint32_t patientId)
{
    patientId_ = patientId;
    if (patientId == 0) {
        options_ = GetDefaultMeterOptions();
        return S_OK;
    }
    // A database error inside AreaWork comes back as E_MPT_DATABASE_ERR with this text in the
    // error log. options_ is assigned only after the read has succeeded, so a failed load leaves
    // the earlier options.
    return AreaWork("Error in CMeterOptions::GetMeterOptionsFromDB().", [&] {
        ServerSet set(CPatientQueries::SelectByPatient(Table::METER_OPTIONS, patientId), false);
        // A patient without the row (imported or converted) opens with the
        // defaults; its first save with changed options adds the row.
        if (set.Empty()) {
            options_ = GetDefaultMeterOptions();
            return S_OK;
        }
        OptionsRow row;
        platform::db::RecordBinding binding = row.Binding();
        set->bind(binding);
        options_ = row.Options();
        return S_OK;
    });
}

HRESULT CMeterOptions::Save(std::uint32_t patientId)
{
    // Uses the id passed in, not patientId_, so options initialized with 0 can be saved under the
    // id the new patient has since received.
    return AreaWork("Error in CMeterOptions::Save().", [&] {
        WriteOptionsRow(patientId, options_, Columns::All);
        return S_OK;
    });
}

} // namespace MetaPatient
