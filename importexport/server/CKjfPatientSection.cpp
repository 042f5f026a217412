/*
 * Carries the patient's master data, targets and time blocks between a patient object and the six
 * records of the patient stream. Export queries the patient object for its interfaces and fills
 * the records. The import has two steps: Read turns the records into an Imported value without
 * touching the patient, then Store writes that value, so a malformed text shows up before anything
 * is changed. Store puts the patient record first, and a refusal there ends the import of the
 * section. Time blocks and targets come after it, and a refusal of one of them is only added to
 * the list with a reason worked out by the helpers here.
 */
#include "importexport/server/CKjfPatientSection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "VelKjfFormat/CodeTables.h"
#include "VelKjfFormat/DateTimeText.h"
#include "VelKjfFormat/FormatError.h"
#include "importexport/server/RefusedSetting.h"
#include "importexport/server/StoreCalls.h"
#include "platform/com/ComPtr.h"

namespace ImportExport {
namespace {

using namespace VELMETAPATIENTLib;
using platform::com::ComPtr;
using VelKjfFormat::E_IMX_FORMAT;
using VelKjfFormat::FormatError;

constexpr int kTimeBlocks = 8;
// Dates are counted in days, so a time of day is the fraction seconds / 86400: 05:30 is 19800 /
// 86400, about 0.229.
constexpr int kSecondsPerDay = 86400;

// The target of `param`; all levels 0 when the patient has none.
_S_TARGET_INFO TargetOrZero(IPersonalGoals& goals, _E_MEAS_PARAM param)
{
    _S_TARGET_INFO target{};
    target.eMeasParam = param;
    // The structure is built anew after a failure, so the levels are 0 whatever the call may have
    // written into it. Read takes these zeros as no target.
    if (FAILED(goals.GetTarget(&target))) target = _S_TARGET_INFO{param, 0.0, 0.0, 0.0};
    return target;
}

std::string TimeText(int secondsOfDay)
{
    return VelKjfFormat::ToDateTimeTexts(static_cast<double>(secondsOfDay) / kSecondsPerDay).time;
}

VelKjfFormat::tagPATIENTDATA5 MealTimes(ITimeBlocks& blocks)
{
    TaskArray<_S_TIME_BLOCK> stored;
    CheckStore(blocks.GetTimeBlocks(stored.Address(), stored.Count()), "time blocks");
    // Checked before the loops below index the array by position. Of more than eight blocks only
    // the first eight are used.
    if (stored.Size() < kTimeBlocks)
        throw FormatError(E_IMX_FORMAT, "the patient has " + std::to_string(stored.Size()) +
                                            " time blocks, the exchange file needs eight");
    int starts[kTimeBlocks];
    // The start goes through its text and back to whole seconds, so the ends below are worked out
    // from the same starts that the file will show.
    for (int k = 0; k < kTimeBlocks; ++k)
        starts[k] = VelKjfFormat::SecondsOfTimeText(VelKjfFormat::ToDateTimeTexts(stored[k].dtStartTime).time);
    VelKjfFormat::tagPATIENTDATA5 record;
    // The last block wraps round to starts[0]. Adding a day before the remainder is taken keeps
    // the result from going negative: when the next block starts at 00:00, (0 + 86400 - 1) % 86400
    // gives 86399, which is 23:59:59.
    for (int k = 0; k < kTimeBlocks; ++k) {
        // Each block ends a second before the next begins; the night before the first.
        const int end = (starts[(k + 1) % kTimeBlocks] + kSecondsPerDay - 1) % kSecondsPerDay;
        VelKjfFormat::TimeBlockFrom(record, k + 1) = TimeText(starts[k]);
        VelKjfFormat::TimeBlockTo(record, k + 1) = TimeText(end);
    }
    return record;
}

// The eight blocks to store: the file's starts, and the patient's own start
// for each block the file does not give. None when the file gives no start,
// or when the patient has no start for a block that the file leaves out.
std::optional<std::array<_S_TIME_BLOCK, kTimeBlocks>>
CompletedTimeBlocks(const std::array<std::optional<DATE>, kTimeBlocks>& starts, ITimeBlocks& patientBlocks)
{
    const auto given = [](const std::optional<DATE>& start) { return start.has_value(); };
    if (std::none_of(starts.begin(), starts.end(), given)) return std::nullopt;
    std::array<_S_TIME_BLOCK, kTimeBlocks> blocks{};
    // Index k stands for time block k + 1. The 0.0 for a start not given only holds the place: the
    // loop further down replaces it, or the function returns no blocks at all.
    for (int k = 0; k < kTimeBlocks; ++k)
        blocks[k] = {static_cast<_E_TIME_BLOCK>(k + 1), starts[k].value_or(0.0)};
    // With all eight starts given, the patient's own blocks are not needed and the store is not
    // read.
    if (std::all_of(starts.begin(), starts.end(), given)) return blocks;

    TaskArray<_S_TIME_BLOCK> own;
    CheckStore(patientBlocks.GetTimeBlocks(own.Address(), own.Count()), "time blocks");
    for (int k = 0; k < kTimeBlocks; ++k) {
        if (starts[k]) continue;
        // The patient's blocks are matched by their block number, so their order and count in the
        // store do not matter here.
        const auto found = std::find_if(own.begin(), own.end(),
                                        [&](const _S_TIME_BLOCK& b) { return b.eTimeBlk == blocks[k].eTimeBlk; });
        if (found == own.end()) return std::nullopt;
        blocks[k].dtStartTime = found->dtStartTime;
    }
    return blocks;
}

// A time of day as the clinic reads it: "05:30", or "05:30:15" with seconds.
std::string ClockText(DATE time)
{
    // The remainder drops whole days and catches a time that rounds up to midnight: 0.999999 is
    // 86399.9 seconds, rounds to 86400 and becomes 00:00.
    const int seconds = static_cast<int>(std::lround(time * kSecondsPerDay)) % kSecondsPerDay;
    char text[16];
    // For example 45296 seconds give 12, 754 % 60 = 34 and 56, so the text is 12:34:56.
    if (seconds % 60 != 0)
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    else
        std::snprintf(text, sizeof text, "%02d:%02d", seconds / 3600, seconds / 60 % 60);
    return text;
}

// The eight starts the store refused, and why: two that start at one time,
// else starts that do not follow each other round the day.
RefusedSetting RefusedMealTimes(const std::array<_S_TIME_BLOCK, kTimeBlocks>& blocks)
{
    RefusedSetting refused{refused_text::kMealTimes, {}, refused_text::kOutOfOrder, {}};
    std::string starts;
    for (const auto& block : blocks) starts += (starts.empty() ? "" : ", ") + ClockText(block.dtStartTime);
    refused.values = {starts};
    // Compares each pair once and keeps the first match, since reasonInserts is no longer empty
    // after it. The texts are compared, not the DATE values, so starts that differ by a fraction
    // of a second count as equal when both round to the same second.
    for (int k = 0; k < kTimeBlocks; ++k)
        for (int later = k + 1; later < kTimeBlocks; ++later)
            if (refused.reasonInserts.empty() &&
                ClockText(blocks[k].dtStartTime) == ClockText(blocks[later].dtStartTime)) {
                refused.reason = refused_text::kSameStart;
                refused.reasonInserts = {ClockText(blocks[k].dtStartTime)};
            }
    return refused;
}

// A target the store refused, and why, as the store's own check of it tells.
RefusedSetting RefusedTarget(const _S_TARGET_INFO& target, IPersonalGoals& goals)
{
    const bool bg = target.eMeasParam == VELORVIADATALib::PARAM_BG;
    // The values are listed as high, low, hypo. For HbA1c only the high level is named, the one
    // level the file carries for it.
    RefusedSetting refused{bg ? refused_text::kBgTarget : refused_text::kHba1cTarget,
                           bg ? std::vector<std::string>{NumberText(target.dHighLevel), NumberText(target.dLowLevel),
                                                         NumberText(target.dHypoLevel)}
                              : std::vector<std::string>{NumberText(target.dHighLevel)},
                           0,
                           {}};
    auto copy = target;
    _S_TARGET_INFO_VALIDATION valid{};
    _S_TARGET_INFO_CRITERIA criteria{};
    goals.ValidateTargets(&copy, &valid, 1); // its fields tell why; its result is the refusal again
    // The two order checks must come before the range check. Their results also differ from
    // DATA_VALID, so the loop below would otherwise report them as a level outside its range.
    if (valid.dHighLevel == VELORVIADATALib::DATA_HIGH_TARGET_BELOW_LOW) {
        refused.reason = refused_text::kHighNotAboveLow;
        return refused;
    }
    if (valid.dLowLevel == VELORVIADATALib::DATA_LOW_TARGET_BELOW_HYPO) {
        refused.reason = refused_text::kLowNotAboveHypo;
        return refused;
    }
    if (SUCCEEDED(goals.GetValidationCriteria(target.eMeasParam, &criteria))) {
        // Each result is paired with the range of its own level. The first one that is not valid,
        // in the order high, low, hypo, gives the reason, and its minimum and maximum go into the
        // text.
        const std::pair<_E_VALIDATION, const _S_NUMERIC_DESCR*> levels[] = {
            {valid.dHighLevel, &criteria.fpHighLevel},
            {valid.dLowLevel, &criteria.fpLowLevel},
            {valid.dHypoLevel, &criteria.fpHypoLevel}};
        for (const auto& [result, range] : levels)
            if (result != VELORVIADATALib::DATA_VALID) {
                refused.reason = refused_text::kOutsideRange;
                refused.reasonInserts = {NumberText(range->dMinValue), NumberText(range->dMaxValue)};
                return refused;
            }
    }
    // Reached when the criteria could not be read or when the check found nothing wrong with any
    // level.
    return RefusedByCode(refused);
}

} // namespace

VelKjfFormat::PatientRecords CKjfPatientSection::Export(IUnknown* patient)
{
    // Running out of memory and a FormatError pass through unchanged. Their handlers have to stand
    // before the one for std::exception, which would otherwise catch them and wrap them as well.
    try {
        StoredPatientInfo info;
        CheckStore(Query<IPatient>(patient)->GetPatientInfo(&info), "patient information");
        auto goals = Query<IPersonalGoals>(patient);
        const _S_TARGET_INFO bg = TargetOrZero(*goals.Get(), VELORVIADATALib::PARAM_BG);
        const _S_TARGET_INFO hba1c = TargetOrZero(*goals.Get(), VELORVIADATALib::PARAM_HBA1C);

        VelKjfFormat::PatientRecords records;
        auto& d1 = records.data1;
        d1.m_szPID = Utf8(info.pszPatientID);
        d1.m_szDOB = VelKjfFormat::ToDateTimeTexts(info.dtDateOfBirth).date;
        d1.m_szLastName = Utf8(info.pszLastName);
        d1.m_szFirstName = Utf8(info.pszFirstName);
        d1.m_fLow = static_cast<float>(bg.dLowLevel);
        d1.m_fHigh = static_cast<float>(bg.dHighLevel);
        d1.m_fHypo = static_cast<float>(bg.dHypoLevel);
        auto& d2 = records.data2;
        d2.m_szStreet1 = Utf8(info.pszAddrLine1);
        d2.m_szStreet2 = Utf8(info.pszAddrLine2);
        d2.m_szCity = Utf8(info.pszCity);
        d2.m_szState = Utf8(info.pszStateOrProv);
        d2.m_szCountry = Utf8(info.pszCountry);
        d2.m_szPostal = Utf8(info.pszPostalCode);
        d2.m_szTelephone = Utf8(info.pszPhone);
        records.data5 = MealTimes(*Query<ITimeBlocks>(patient).Get());
        // Only the high level of the HbA1c target has a place in the file; Read sets the other two
        // levels to 0.
        records.data6.m_fHbA1c = static_cast<float>(hba1c.dHighLevel);
        return records;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const FormatError&) {
        throw;
    } catch (const std::exception& e) {
        throw FormatError(E_IMX_FORMAT, std::string("the patient's records could not be read: ") + e.what());
    }
}

CKjfPatientSection::Imported CKjfPatientSection::Read(const VelKjfFormat::PatientRecords& records)
{
    const auto& d1 = records.data1;
    const auto& d2 = records.data2;
    Imported imported;
    imported.patientId = d1.m_szPID;
    // An empty name is replaced by a fixed text, so the patient gets a first and a last name in
    // any case.
    imported.firstName = d1.m_szFirstName.empty() ? "NoFirstName" : d1.m_szFirstName;
    imported.lastName = d1.m_szLastName.empty() ? "NoLastName" : d1.m_szLastName;
    // A missing date of birth is no error, unlike a missing date in a logbook entry; it becomes
    // 0.0.
    imported.dateOfBirth = VelKjfFormat::FromDateTimeTexts(d1.m_szDOB).value_or(0.0);
    imported.addr1 = d2.m_szStreet1;
    imported.addr2 = d2.m_szStreet2;
    imported.city = d2.m_szCity;
    imported.state = d2.m_szState;
    imported.country = d2.m_szCountry;
    imported.postal = d2.m_szPostal;
    imported.phone = d2.m_szTelephone;

    // An empty From text means the block's start is not given.
    for (int k = 1; k <= kTimeBlocks; ++k) {
        const std::string& from = VelKjfFormat::TimeBlockFrom(records.data5, k);
        // A block that starts at 00:00 is kept as 0.0 and still counts as given, because the
        // optional and not its value tells the two cases apart.
        if (!from.empty())
            imported.timeBlockStarts[k - 1] =
                static_cast<double>(VelKjfFormat::SecondsOfTimeText(from)) / kSecondsPerDay;
    }
    // The export writes 0 for each level of a patient without target.
    if (d1.m_fHigh != 0.0F || d1.m_fLow != 0.0F || d1.m_fHypo != 0.0F)
        imported.bgTarget = _S_TARGET_INFO{VELORVIADATALib::PARAM_BG, FileFloatToDouble(d1.m_fHigh),
                                           FileFloatToDouble(d1.m_fLow), FileFloatToDouble(d1.m_fHypo)};
    // A value below 0.001, such as the 0 written for a patient without target, leaves hba1cTarget
    // empty, and Store then passes over it.
    if (records.data6.m_fHbA1c >= 0.001F)
        imported.hba1cTarget =
            _S_TARGET_INFO{VELORVIADATALib::PARAM_HBA1C, FileFloatToDouble(records.data6.m_fHbA1c), 0.0, 0.0};
    return imported;
}

void CKjfPatientSection::Store(const Imported& imported, IUnknown* patient, std::vector<RefusedSetting>& refused)
{
    // The structure holds what the Bstr objects return from Get, so these objects, the local
    // `none` among them, have to live until PutPatientInfo has returned.
    _S_PATIENT_INFO info{};
    info.pszPatientID = imported.patientId.Get();
    info.pszFirstName = imported.firstName.Get();
    info.pszLastName = imported.lastName.Get();
    platform::com::Bstr none("");
    info.pszMiddleInitial = none.Get();
    info.dtDateOfBirth = imported.dateOfBirth;
    info.pszAddrLine1 = imported.addr1.Get();
    info.pszAddrLine2 = imported.addr2.Get();
    info.pszCity = imported.city.Get();
    info.pszStateOrProv = imported.state.Get();
    info.pszCountry = imported.country.Get();
    info.pszPostalCode = imported.postal.Get();
    info.pszPhone = imported.phone.Get();
    // This comes before the other settings, so after a refused patient record neither time blocks
    // nor targets are written.
    if (HRESULT hr = Query<IPatient>(patient)->PutPatientInfo(&info); FAILED(hr))
        throw FormatError(VelKjfFormat::E_IMX_PATIENT_RECORD,
                          "the patient data store refused the patient's record (" + std::to_string(hr) + ")");

    // A setting the store refuses is passed over and named; the patient
    // keeps what a new patient has in its place.
    auto timeBlocks = Query<ITimeBlocks>(patient);
    // When no complete set of eight can be formed nothing is put and nothing is added to
    // `refused`: the blocks were not refused, just not given.
    if (auto blocks = CompletedTimeBlocks(imported.timeBlockStarts, *timeBlocks.Get()))
        if (IsRefused(timeBlocks->PutTimeBlocks(blocks->data(), kTimeBlocks), "time blocks"))
            refused.push_back(RefusedMealTimes(*blocks));
    auto goals = Query<IPersonalGoals>(patient);
    for (const auto& target : {imported.bgTarget, imported.hba1cTarget})
        if (target) {
            // The store gets a copy through a non-const pointer, so the reason for a refusal is
            // worked out from the values as the file gave them.
            auto copy = *target;
            if (IsRefused(goals->PutTarget(&copy), "target")) refused.push_back(RefusedTarget(*target, *goals.Get()));
        }
}

} // namespace ImportExport
