/*
 * Holds a patient's pump switch, active profile number and four basal profiles in memory between
 * loading and saving. Initialize sets the defaults and then reads the profile rows, the segments
 * of each and the pump row; Save demands that this succeeded, because it deletes stored rows
 * before writing new ones. Profiles from a caller are validated as a whole before any is stored,
 * and those handed out are compacted, sorted copies, so the stored segments keep their given
 * order. Each database step runs in AreaWork under its own message, and the first failing HRESULT
 * ends the sequence.
 */
#include "CPump.h"

#include <algorithm>
#include <vector>

#include "AreaWork.h"
#include "CPatientQueries.h"
#include "PatientRecords.h"
#include "PatientRow.h"
#include "data/common/CriteriaTables.h"
#include "data/common/FieldValidators.h"
#include "data/common/MptErrors.h"

namespace MetaPatient {

using namespace VELMETAPATIENTLib;
using Table = CCommonDatabase::TableIndex;
using platform::db::RecordBinding;
namespace rule = criteria::basal_profile;

namespace {

// One BASAL_PROFILE row as bound by column position.
struct ProfileRow {
    std::uint32_t id = 0;
    std::uint32_t patientId = 0;
    std::int16_t number = 0;
    double dateTime = 0;
    std::int16_t insulin = 0;

    RecordBinding Binding()
    {
        // The binding refers to this row's members: moving through a set refills them and addNew
        // writes them out, so the row has to outlive the binding. The key in column 1 is bound
        // read-only, which leaves its value to the database.
        RecordBinding binding;
        binding.bind(1, id, RecordBinding::ReadOnly).bind(2, patientId).bind(3, number).bind(4, dateTime);
        binding.bind(5, insulin);
        return binding;
    }
};

// One BASAL_PROFILE_SEGMENTS row as bound by column position.
struct SegmentRow {
    std::uint32_t id = 0;
    std::uint32_t patientId = 0;
    // The number of the profile the segment belongs to, not its place within it. The place has no
    // column; it is recovered on loading from the order of SegmentID.
    std::int16_t number = 0;
    double startTime = 0;
    double flowRate = 0;

    RecordBinding Binding()
    {
        RecordBinding binding;
        binding.bind(1, id, RecordBinding::ReadOnly).bind(2, patientId).bind(3, number).bind(4, startTime);
        binding.bind(5, flowRate);
        return binding;
    }
};

// The patient's PUMP row as bound by column position.
struct PumpRow {
    std::uint32_t id = 0;
    std::uint32_t patientId = 0;
    bool enabled = false;
    std::int16_t activeProfile = 0;

    RecordBinding Binding()
    {
        RecordBinding binding;
        binding.bind(1, id, RecordBinding::ReadOnly).bind(2, patientId).bind(3, enabled).bind(4, activeProfile);
        return binding;
    }
};

// A number that passes can be used as index number - 1 into the profiles: 1 to 4 give 0 to 3.
bool IsProfileNumber(std::int32_t number) { return number >= 1 && number <= CPump::c_profileCount; }

// The places of the twelve a profile's segment count reaches, whatever the count holds.
int UsedPlaces(const _S_BASAL_PROFILE& profile)
{
    // A count of -3 gives 0 and one of 20 gives 12. CheckProfile needs this because it goes on to
    // the segments even when the count itself has just failed its check.
    return std::clamp<int>(profile.nNumSegments, 0, CPump::c_segmentCount);
}

validation::Code CheckNumber(double value, const criteria::Numeric& d)
{
    return validation::CheckNumber(value, d.bApplicable, d.dMinValue, d.dMaxValue, d.dDefaultValue);
}

validation::Code CheckDateTime(DATE value, const criteria::DateTime& d)
{
    return validation::CheckDateTime(value, d.bApplicable, d.bHasDate);
}

// Every checked field of one profile into its validation record; true when all are valid.
bool CheckProfile(const _S_BASAL_PROFILE& profile, _S_BASAL_PROFILE_VALIDATION& valid)
{
    bool allValid = true;
    // Stores the code first and only then folds it into the result, so a failing field does not
    // stop the later ones from being checked and the record shows every fault of the profile at
    // once.
    const auto put = [&](_E_VALIDATION& field, validation::Code code) {
        field = static_cast<_E_VALIDATION>(code);
        allValid = allValid && code == validation::kValid;
    };
    put(valid.nProfileNumber, CheckNumber(profile.nProfileNumber, rule::ProfileNumber));
    validation::Code date = CheckDateTime(profile.dtDateTime, rule::DateTime_);
    // A profile set for an insulin carries the date it was set on a meter of our time.
    if (profile.eInsulin != 0 && date == validation::kValid) {
        // Both limits are themselves allowed. They are tested only while the date is otherwise
        // valid, so an earlier failure code is not overwritten, and only with an insulin set, so a
        // default profile with date 0 is not measured against them.
        if (profile.dtDateTime < rule::kEarliestDate) date = validation::kBelowLimit;
        if (profile.dtDateTime > rule::kLatestDate) date = validation::kAboveLimit;
    }
    put(valid.dtDateTime, date);
    put(valid.eInsulin, CheckNumber(profile.eInsulin, rule::Insulin));
    put(valid.nNumSegments, CheckNumber(profile.nNumSegments, rule::NumSegments));
    // Places beyond the count get no code; their validation records stay as the caller passed
    // them.
    for (int i = 0; i < UsedPlaces(profile); ++i) {
        put(valid.basalSegments[i].dtStartTime, CheckDateTime(profile.basalSegments[i].dtStartTime, rule::StartTime));
        put(valid.basalSegments[i].dFlowRate, CheckNumber(profile.basalSegments[i].dFlowRate, rule::FlowRate));
    }
    return allValid;
}

// The profile as handed out: its used segments sorted by start time (equal
// starts keep their order), the rest of the twelve zero.
_S_BASAL_PROFILE HandedOut(const _S_BASAL_PROFILE& stored)
{
    _S_BASAL_PROFILE out{};
    out.nProfileNumber = stored.nProfileNumber;
    out.dtDateTime = stored.dtDateTime;
    out.eInsulin = stored.eInsulin;
    // Counts only the segments kept. Stored as 06:00 at 0.8, an empty one and 00:00 at 0.5, a
    // profile goes out as 00:00 at 0.5, 06:00 at 0.8 with a count of 2.
    int count = 0;
    for (int i = 0; i < UsedPlaces(stored); ++i)
        if (!CPump::IsEmptySegment(stored.basalSegments[i])) out.basalSegments[count++] = stored.basalSegments[i];
    // Sorts just the filled places. Taking in all twelve would bring the unused ones, whose start
    // is 0, to the front.
    std::stable_sort(out.basalSegments, out.basalSegments + count,
                     [](const _S_BASAL_SEGMNT& a, const _S_BASAL_SEGMNT& b) { return a.dtStartTime < b.dtStartTime; });
    out.nNumSegments = static_cast<std::int16_t>(count);
    return out;
}

} // namespace

CPump::Profiles CPump::GetDefaultProfiles()
{
    Profiles profiles{};
    for (std::int16_t n = 1; n <= c_profileCount; ++n) {
        profiles[n - 1].nProfileNumber = n;
        // All twelve places count as used although they are empty. HandedOut therefore reports 0
        // segments for a default profile, while SaveSegments writes twelve rows for it.
        profiles[n - 1].nNumSegments = c_segmentCount;
    }
    return profiles;
}

bool CPump::IsEmptySegment(const _S_BASAL_SEGMNT& segment)
{
    return segment.dtStartTime == 0.0 && segment.dFlowRate == 0.0;
}

HRESULT CPump::GetActiveProfileNumber(std::int16_t* pnActive) const
{
    if (!pnActive) return E_POINTER;
    *pnActive = activeProfile_;
    return S_OK;
}

HRESULT CPump::GetAllBasalProfiles(_S_BASAL_PROFILE** ppBasalProfiles, std::int16_t* pNumProfiles) const
{
    if (!ppBasalProfiles || !pNumProfiles) return E_POINTER;
    *ppBasalProfiles = nullptr;
    *pNumProfiles = 0;
    // The outputs are null and 0 by now and are set only after the copy is complete, so a failure
    // inside leaves the caller with nothing to free.
    return AreaWork("In CPump::GetAllBasalProfiles()", [&] {
        _S_BASAL_PROFILE* copy = NewTaskArray<_S_BASAL_PROFILE>(c_profileCount);
        std::transform(profiles_.begin(), profiles_.end(), copy, HandedOut);
        *ppBasalProfiles = copy;
        *pNumProfiles = c_profileCount;
        return S_OK;
    });
}

HRESULT CPump::GetPumpStatus(std::int32_t* pbEnabled) const
{
    if (!pbEnabled) return E_POINTER;
    *pbEnabled = enabled_;
    return S_OK;
}

HRESULT CPump::PutActiveProfileNumber(std::int16_t nActive)
{
    if (!IsProfileNumber(nActive)) return E_MPT_INVALID_ARG;
    activeProfile_ = nActive;
    return S_OK;
}

HRESULT CPump::PutBasalProfiles(const _S_BASAL_PROFILE* pBasalProfiles, std::int16_t nProfiles)
{
    // The count is tested before the pointer, so 0 profiles with a null pointer is
    // E_MPT_INVALID_ARG and not E_POINTER.
    if (nProfiles < 1 || nProfiles > c_profileCount) return E_MPT_INVALID_ARG;
    if (!pBasalProfiles) return E_POINTER;
    // Validation needs somewhere to put its codes; this caller gets only the overall result, so
    // they are discarded.
    std::array<_S_BASAL_PROFILE_VALIDATION, c_profileCount> scratch{};
    // All given profiles are checked before the first is stored. Merging this with the loop below
    // would leave the earlier ones replaced when a later one fails.
    const HRESULT hr = ValidateBasalProfiles(pBasalProfiles, scratch.data(), nProfiles);
    if (FAILED(hr)) return hr;
    for (int p = 0; p < nProfiles; ++p) {
        const _S_BASAL_PROFILE& given = pBasalProfiles[p];
        // Starts from zero and copies only the places the count reaches: with a count of 3,
        // whatever the caller left in places 4 to 12 is not kept.
        _S_BASAL_PROFILE taken{};
        taken.nProfileNumber = given.nProfileNumber;
        taken.dtDateTime = given.dtDateTime;
        taken.eInsulin = given.eInsulin;
        taken.nNumSegments = given.nNumSegments;
        std::copy_n(given.basalSegments, UsedPlaces(given), taken.basalSegments);
        // The index comes from the profile's number and not from its position in the array, so a
        // single profile numbered 3 replaces only the third. If a number occurs twice, the later
        // profile stays.
        profiles_[given.nProfileNumber - 1] = taken;
    }
    return S_OK;
}

HRESULT CPump::PutPumpStatus(std::int32_t bEnabled)
{
    // Any nonzero value means enabled. SavePumpInfo reduces it to a yes or no, so after a reload
    // it reads 1.
    enabled_ = bEnabled;
    return S_OK;
}

HRESULT CPump::ValidateBasalProfiles(const _S_BASAL_PROFILE* pBasalProfiles, _S_BASAL_PROFILE_VALIDATION* pValid,
                                     std::int16_t nProfiles) const
{
    if (nProfiles < 1 || nProfiles > c_profileCount) return E_MPT_INVALID_ARG;
    if (!pBasalProfiles || !pValid) return E_POINTER;
    // Stops at the first invalid profile, whose own record is completely filled by then. pValid
    // needs room for nProfiles records.
    for (int p = 0; p < nProfiles; ++p)
        if (!CheckProfile(pBasalProfiles[p], pValid[p])) return E_MPT_INVALID_DATA;
    return S_OK;
}

HRESULT CPump::GetValidationCriteria(_S_BASAL_PROFILE_CRITERIA* pValidCrit) const
{
    if (!pValidCrit) return E_POINTER;
    // These are the same rules CheckProfile applies, so a caller that limits its input by them
    // agrees with the validation.
    pValidCrit->intProfileNumber = criteria::As<_S_NUMERIC_DESCR>(rule::ProfileNumber);
    pValidCrit->datimDateTime = criteria::As<_S_DATIME_DESCR>(rule::DateTime_);
    pValidCrit->intInsulin = criteria::As<_S_NUMERIC_DESCR>(rule::Insulin);
    pValidCrit->intNumSegments = criteria::As<_S_NUMERIC_DESCR>(rule::NumSegments);
    pValidCrit->basalSegment.timStartTime = criteria::As<_S_DATIME_DESCR>(rule::StartTime);
    pValidCrit->basalSegment.fpFlowRate = criteria::As<_S_NUMERIC_DESCR>(rule::FlowRate);
    return S_OK;
}

HRESULT CPump::Initialize(std::uint32_t patientId)
{
    patientId_ = patientId;
    enabled_ = 0;
    activeProfile_ = 1;
    profiles_ = GetDefaultProfiles();
    // Cleared before any reading, so that every early return below leaves Save refusing.
    loaded_ = false;
    if (patientId != 0) {
        HRESULT hr = ReadProfiles(patientId);
        if (FAILED(hr)) return hr;
        if (FAILED(hr = ReadPumpInfo(patientId))) return hr;
    }
    // Also reached for id 0, which reads nothing: a new patient's defaults can then be saved under
    // the id passed to Save.
    loaded_ = true;
    return S_OK;
}

HRESULT CPump::ReadProfiles(std::uint32_t patientId)
{
    // The rows are collected first and their set is closed when the lambda ends; only then does
    // ReadSegments open a set of its own for each. If this first read fails, no profile has been
    // touched.
    std::vector<ProfileRow> rows;
    const HRESULT hr = AreaWork("Error in CPump::GetAllBasalProfilesFromDB().", [&] {
        Statement statement = CPatientQueries::SelectByPatient(Table::BASAL_PROFILE, patientId);
        statement.sql += " ORDER BY BasalProfileID"; // a later row of the same number wins, as written
        ServerSet set(statement, false);
        ProfileRow row;
        RecordBinding binding = row.Binding();
        set->bind(binding);
        for (; !set.Empty() && !set->eof(); set->moveNext())
            if (IsProfileNumber(row.number)) rows.push_back(row);
        return S_OK;
    });
    if (FAILED(hr)) return hr;
    // Numbers without a row keep their default profile. With two rows for number 2, the second
    // overwrites the first's date and insulin, and the segments are read again with the same
    // result.
    for (const ProfileRow& row : rows) {
        _S_BASAL_PROFILE& profile = profiles_[row.number - 1];
        profile.nProfileNumber = row.number;
        profile.dtDateTime = row.dateTime;
        profile.eInsulin = static_cast<_E_INSULIN>(row.insulin);
        if (const HRESULT read = ReadSegments(patientId, profile); FAILED(read)) return read;
    }
    return S_OK;
}

HRESULT CPump::ReadSegments(std::uint32_t patientId, _S_BASAL_PROFILE& profile)
{
    return AreaWork("Error in CPump::GetBasalProfileSegments().", [&] {
        Statement statement = CPatientQueries::SelectProfileSegments(patientId, profile.nProfileNumber);
        statement.sql += " ORDER BY SegmentID"; // the order they were written in
        ServerSet set(statement, false);
        SegmentRow row;
        RecordBinding binding = row.Binding();
        set->bind(binding);
        // Filled apart from the profile and copied over only after the last row was read, so an
        // error halfway leaves the profile's segments and count as they were.
        _S_BASAL_SEGMNT read[c_segmentCount] = {};
        int count = 0;
        // Stops after twelve segments; further rows are ignored and the array is not overrun.
        for (; !set.Empty() && !set->eof() && count < c_segmentCount; set->moveNext())
            read[count++] = {row.startTime, row.flowRate};
        // Copies all twelve places, not just those read, so that the rest are zero.
        std::copy_n(read, c_segmentCount, profile.basalSegments);
        profile.nNumSegments = static_cast<std::int16_t>(count);
        return S_OK;
    });
}

HRESULT CPump::ReadPumpInfo(std::uint32_t patientId)
{
    return AreaWork("Error in CPump::GetPumpInfoFromDB().", [&] {
        Statement statement = CPatientQueries::SelectByPatient(Table::PUMP, patientId);
        statement.sql += " ORDER BY PumpID";
        ServerSet set(statement, false);
        PumpRow row;
        RecordBinding binding = row.Binding();
        set->bind(binding);
        // Only the first row by PumpID is used, should there be several.
        if (set.Empty() || set->eof()) return S_OK; // no row yet: the defaults stay
        activeProfile_ = row.activeProfile;
        enabled_ = row.enabled ? 1 : 0;
        return S_OK;
    });
}

HRESULT CPump::Save(std::uint32_t patientId)
{
    // Without the loaded_ test, a save after a failed load would delete the patient's stored
    // profiles and write defaults in their place.
    if (patientId == 0 || !loaded_) return E_MPT_INVALID_ARG;
    // The old rows have to go first, since the profile and segment steps below only add rows. An
    // error at any point returns with the earlier steps done, and undoing them is left to the
    // caller's transaction.
    HRESULT hr = AreaWork("Error in CPump::DeleteBasalProfile().", [&] {
        ServerSet(CPatientQueries::DeleteByPatient(Table::BASAL_PROFILE, patientId), true);
        return S_OK;
    });
    if (FAILED(hr)) return hr;
    hr = AreaWork("Error in CPump::DeleteBasalProfileSegments().", [&] {
        ServerSet(CPatientQueries::DeleteByPatient(Table::BASAL_PROFILE_SEGMENTS, patientId), true);
        return S_OK;
    });
    if (FAILED(hr)) return hr;
    if (FAILED(hr = SaveProfiles(patientId))) return hr;
    if (FAILED(hr = SaveSegments(patientId))) return hr;
    return SavePumpInfo(patientId);
}

HRESULT CPump::SaveProfiles(std::uint32_t patientId) const
{
    return AreaWork("Error in CPump::SaveBasalProfile().", [&] {
        ServerSet set(Table::BASAL_PROFILE);
        ProfileRow row;
        RecordBinding binding = row.Binding();
        set->bind(binding);
        // Writes a row for each of the four profiles, unchanged and default ones included, so the
        // next load finds every number.
        for (const _S_BASAL_PROFILE& profile : profiles_) {
            row.patientId = patientId;
            row.number = profile.nProfileNumber;
            row.dateTime = profile.dtDateTime;
            row.insulin = static_cast<std::int16_t>(profile.eInsulin);
            set->addNew(binding);
        }
        return S_OK;
    });
}

HRESULT CPump::SaveSegments(std::uint32_t patientId) const
{
    // All counts are checked before the first segment is written, because the loop below uses them
    // as they are, without UsedPlaces. The profile rows are already in the table by now, so a
    // refusal here also needs the caller's rollback.
    for (const _S_BASAL_PROFILE& profile : profiles_)
        if (!IsProfileNumber(profile.nProfileNumber) || profile.nNumSegments < 0 ||
            profile.nNumSegments > c_segmentCount)
            return E_MPT_INVALID_ARG;
    return AreaWork("Error in CPump::SaveBasalProfileSegment().", [&] {
        ServerSet set(Table::BASAL_PROFILE_SEGMENTS);
        SegmentRow row;
        RecordBinding binding = row.Binding();
        set->bind(binding);
        // Every segment the count reaches, zero-flow ones too, in profile order.
        for (const _S_BASAL_PROFILE& profile : profiles_) {
            // Four default profiles give 4 times 12, that is 48 rows. Keeping the empty ones
            // preserves count and places across a reload; they are left out only when handed out.
            for (int i = 0; i < profile.nNumSegments; ++i) {
                row.patientId = patientId;
                row.number = profile.nProfileNumber;
                row.startTime = profile.basalSegments[i].dtStartTime;
                row.flowRate = profile.basalSegments[i].dFlowRate;
                set->addNew(binding);
            }
        }
        return S_OK;
    });
}

HRESULT CPump::SavePumpInfo(std::uint32_t patientId) const
{
    return AreaWork("Error in CPump::SavePumpInfo().", [&] {
        PumpRow row;
        RecordBinding binding = row.Binding();
        // Binding a set fills the buffer from its current row: the values go in after.
        const auto fill = [&] {
            row.patientId = patientId;
            row.enabled = enabled_ != 0;
            row.activeProfile = activeProfile_;
        };
        ServerSet set(CPatientQueries::SelectByPatient(Table::PUMP, patientId), true);
        set->bind(binding);
        // An existing row is updated in place and keeps its PumpID, unlike the profiles, which are
        // deleted and added anew.
        if (!set.Empty() && !set->eof()) {
            fill();
            set->update(binding);
            return S_OK;
        }
        ServerSet table(Table::PUMP);
        table->bind(binding);
        // Filled only after the second bind, for the same reason as above: values put in before it
        // could be overwritten.
        fill();
        table->addNew(binding);
        return S_OK;
    });
}

} // namespace MetaPatient
