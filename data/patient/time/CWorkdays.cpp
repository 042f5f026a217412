/*
 * Keeps seven day flags in memory and copies them between callers and a patient's WORKDAYS row.
 * Load and PutWorkdays replace days_, while GetWorkdays, GetWorkdayFlags and Save read it. The
 * c_days table ties each flag to its column, by name for reading and by position for writing, so
 * both directions go through the same pairs.
 */
#include "CWorkdays.h"

#include "AreaWork.h"
#include "PatientRecords.h"
#include "PatientRow.h"
#include "data/common/MptErrors.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;
using Table = CCommonDatabase::TableIndex;

namespace {

// The record's flags with their WORKDAYS columns (Monday first in the table).
struct DayColumn {
    // A pointer to member lets one loop reach each flag of whichever _S_WORKDAYS it is given.
    std::int32_t _S_WORKDAYS::*flag;
    const char* name;
    int column;
};
constexpr DayColumn c_days[] = {
    {&_S_WORKDAYS::bMonday, "Monday", 3},       {&_S_WORKDAYS::bTuesday, "Tuesday", 4},
    {&_S_WORKDAYS::bWednesday, "Wednesday", 5}, {&_S_WORKDAYS::bThursday, "Thursday", 6},
    {&_S_WORKDAYS::bFriday, "Friday", 7},       {&_S_WORKDAYS::bSaturday, "Saturday", 8},
    {&_S_WORKDAYS::bSunday, "Sunday", 9},
};
constexpr std::size_t c_dayCount = std::size(c_days);

// One WORKDAYS row as written, by column position.
struct WorkdaysRow {
    std::uint32_t id = 0;
    std::uint32_t patientId = 0;
    bool days[c_dayCount] = {};

    platform::db::RecordBinding Binding()
    {
        platform::db::RecordBinding binding;
        binding.bind(1, id, platform::db::RecordBinding::ReadOnly).bind(2, patientId);
        // Day columns start at 3, after the row's id and the patient's id, and the positions come
        // from c_days.
        for (std::size_t i = 0; i < c_dayCount; ++i) binding.bind(c_days[i].column, days[i]);
        return binding;
    }
};

} // namespace

HRESULT CWorkdays::GetWorkdays(_S_WORKDAYS* pWorkdays) const
{
    if (!pWorkdays) return E_POINTER;
    *pWorkdays = days_;
    return S_OK;
}

HRESULT CWorkdays::PutWorkdays(const _S_WORKDAYS* pWorkdays)
{
    if (!pWorkdays) return E_POINTER;
    // Values are not brought to 0 or 1 here. A flag of -1 is handed back as -1 until it has been
    // saved and loaded, after which it reads 1.
    days_ = *pWorkdays;
    return S_OK;
}

HRESULT CWorkdays::GetWorkdayFlags(WorkdayFlags& flags)
{
    // Sunday comes first here, unlike in c_days, so the two orders must not be mixed by index.
    flags = {days_.bSunday,   days_.bMonday, days_.bTuesday, days_.bWednesday,
             days_.bThursday, days_.bFriday, days_.bSaturday};
    return S_OK;
}

HRESULT CWorkdays::Load(std::uint32_t patientId)
{
    // The id changes even when the load then fails; the flags do not.
    patientId_ = patientId;
    if (patientId == 0) {
        days_ = {};
        days_.bMonday = days_.bTuesday = days_.bWednesday = days_.bThursday = days_.bFriday = 1;
        return S_OK;
    }
    return AreaWork("in CWorkdays::GetWorkdaysFromDB().", [&] {
        ServerSet set(CPatientQueries::SelectByPatient(Table::WORKDAYS, patientId), false);
        if (set.Empty()) return E_MPT_RECORD_NOT_FOUND;
        // Flags are collected in a local record, so a failure while reading a column leaves days_
        // whole.
        _S_WORKDAYS read{};
        for (const DayColumn& day : c_days) read.*day.flag = set->value(day.name).toBool() ? 1 : 0;
        days_ = read;
        return S_OK;
    });
}

HRESULT CWorkdays::Save(std::uint32_t patientId)
{
    return AreaWork("in CWorkdays::Save().", [&] {
        ServerSet set(CPatientQueries::SelectByPatient(Table::WORKDAYS, patientId), true);
        WorkdaysRow row;
        platform::db::RecordBinding binding = row.Binding();
        // Binding a set reads its current row into the buffer, so the row is
        // filled only after the set it goes to is bound.
        const auto fill = [&] {
            row.patientId = patientId;
            for (std::size_t i = 0; i < c_dayCount; ++i) row.days[i] = days_.*c_days[i].flag != 0;
        };
        set->bind(binding);
        if (!set.Empty()) {
            fill();
            set->update(binding);
            return S_OK;
        }
        // There is no row to update, so the table itself is opened. Binding it may overwrite the
        // buffer again, which is why fill() runs after this bind and not once at the top.
        ServerSet table(Table::WORKDAYS);
        table->bind(binding);
        fill();
        table->addNew(binding);
        return S_OK;
    });
}

} // namespace MetaPatient
