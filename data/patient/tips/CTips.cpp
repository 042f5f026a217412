/*
 * Keeps a patient's tip list in memory and moves it to and from METER_TIP_MESSAGES, while the
 * enabled flag lives in the CMeterOptions object given at construction. Loading collects both
 * values in locals and takes them over only after both reads succeed. Saving deletes the old tip
 * rows, inserts the list and then writes the flag. Each database step runs in AreaWork under its
 * own context text, and the first failed step ends the call with its HRESULT.
 */
#include "CTips.h"

#include <algorithm>
#include <new>
#include <set>

#include "AreaWork.h"
#include "CPatientQueries.h"
#include "PatientRecords.h"
#include "PatientRow.h"
#include "data/common/MptErrors.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;
using Table = CCommonDatabase::TableIndex;

namespace {

// One METER_TIP_MESSAGES row by column position.
struct TipRow {
    std::uint32_t id = 0;
    std::uint32_t patientId = 0;
    std::uint32_t tip = 0;

    // The binding refers to this row's fields: Save binds once and then changes patientId and tip
    // before each addNew. The row must therefore outlive the binding and stay in place.
    platform::db::RecordBinding Binding()
    {
        platform::db::RecordBinding binding;
        binding.bind(1, id, platform::db::RecordBinding::ReadOnly).bind(2, patientId).bind(3, tip);
        return binding;
    }
};

} // namespace

std::vector<std::uint32_t> CTips::GetDefaultTips()
{
    // The new patient's defaults.
    return {12, 11, 5, 6, 2, 3, 13, 1, 10, 9};
}

HRESULT CTips::GetTipMsgsStatus(std::int32_t* pbsEnabled) const
{
    if (!pbsEnabled) return E_POINTER;
    *pbsEnabled = options_.TipMsgsEnabled();
    return S_OK;
}

HRESULT CTips::GetTips(std::uint32_t** ppTipMsgIDs, std::int16_t* pNumTips) const
{
    if (!ppTipMsgIDs || !pNumTips) return E_POINTER;
    *ppTipMsgIDs = nullptr;
    *pNumTips = 0;
    if (tips_.empty()) return S_OK;
    auto* copy = static_cast<std::uint32_t*>(CoTaskMemAlloc(sizeof(std::uint32_t) * tips_.size()));
    if (!copy) return LogOutOfMemory("in CTips::GetTips().");
    std::copy(tips_.begin(), tips_.end(), copy);
    *ppTipMsgIDs = copy;
    *pNumTips = static_cast<std::int16_t>(tips_.size());
    return S_OK;
}

HRESULT CTips::PutTipMsgsStatus(std::int32_t bEnabled)
{
    options_.SetTipMsgsEnabled(bEnabled);
    return S_OK;
}

HRESULT CTips::PutTips(const std::uint32_t* pTipMsgIDs, std::int16_t nNumTips)
{
    // The count is checked before the pointer, so a null list with a wrong count gives
    // E_MPT_INVALID_ARG, not E_POINTER.
    if (nNumTips != c_tipCount) return E_MPT_INVALID_ARG;
    if (!pTipMsgIDs) return E_POINTER;
    try {
        std::vector<std::uint32_t> given(pTipMsgIDs, pTipMsgIDs + nNumTips);
        // A set drops repeats: 1 to 9 followed by another 1 leaves 9 IDs of 10, and the list is
        // refused.
        if (std::set<std::uint32_t>(given.begin(), given.end()).size() != given.size()) return E_MPT_INVALID_DATA;
        tips_ = std::move(given);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return LogOutOfMemory("in CTips::PutTips()."); // the list stays as it was
    }
}

HRESULT CTips::Load(std::uint32_t patientId)
{
    patientId_ = patientId;
    if (patientId == 0) {
        tips_ = GetDefaultTips();
        options_.SetTipMsgsEnabled(1);
        return S_OK;
    }
    std::vector<std::uint32_t> read;
    HRESULT hr = AreaWork("Error in CTips::GetTipMessagesFromDB().", [&] {
        Statement statement = CPatientQueries::SelectByPatient(Table::METER_TIP_MESSAGES, patientId);
        statement.sql += " ORDER BY MeterTipMessagesID"; // the order they were written in, whatever the storage
        ServerSet set(statement, false);
        TipRow row;
        platform::db::RecordBinding binding = row.Binding();
        set->bind(binding);
        for (; !set.Empty() && !set->eof(); set->moveNext()) read.push_back(row.tip);
        return S_OK;
    });
    if (FAILED(hr)) return hr;
    bool enabled = CMeterOptions::GetDefaultMeterOptions().bTipMsgsEnabled != 0;
    hr = AreaWork("in CTips::GetTipStatusFromDB().", [&] {
        ServerSet set(CPatientQueries::SelectByPatient(Table::METER_OPTIONS, patientId), false);
        if (set.Empty()) return S_OK; // no meter options: the default flag, as the options have
        enabled = set->value("TipMsgsEnabled").toBool();
        return S_OK;
    });
    if (FAILED(hr)) return hr;
    tips_ = std::move(read);
    // A loaded flag becomes 1 or 0, whereas PutTipMsgsStatus keeps a value such as -1 as given.
    options_.SetTipMsgsEnabled(enabled ? 1 : 0);
    return S_OK;
}

HRESULT CTips::Save(std::uint32_t patientId)
{
    // The old rows go first, so a failure in a later step leaves them deleted unless the caller
    // rolls its transaction back.
    HRESULT hr = AreaWork("Error in CTips::DeleteAllTips().", [&] {
        ServerSet(CPatientQueries::DeleteByPatient(Table::METER_TIP_MESSAGES, patientId), true);
        return S_OK;
    });
    if (FAILED(hr)) return hr;
    hr = AreaWork("Error in CTips::SaveTips().", [&] {
        ServerSet set(Table::METER_TIP_MESSAGES);
        TipRow row;
        platform::db::RecordBinding binding = row.Binding();
        set->bind(binding);
        // Inserting in list order is what lets Load restore the order by sorting on
        // MeterTipMessagesID.
        for (const std::uint32_t tip : tips_) {
            row.patientId = patientId;
            row.tip = tip;
            set->addNew(binding);
        }
        return S_OK;
    });
    if (FAILED(hr)) return hr;
    return AreaWork("Error in CTips::SaveTipStatus().", [&] {
        // The defaults matter only when a row has to be added; for an existing row the column
        // choice limits the write to the flag.
        _S_METER_OPTIONS options = CMeterOptions::GetDefaultMeterOptions();
        options.bTipMsgsEnabled = options_.TipMsgsEnabled();
        CMeterOptions::WriteOptionsRow(patientId, options, CMeterOptions::Columns::TipMsgsEnabledOnly);
        return S_OK;
    });
}

} // namespace MetaPatient
