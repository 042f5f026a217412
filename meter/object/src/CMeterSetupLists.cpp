// CMeterSetup's list writes: time blocks, basal profiles and the regimen go
// through the host's put lists (clear, one add per entry, put); the text
// messages go as one table text.
#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CMeterSetup.h"
#include "MeterCall.h"
#include "SetupCall.h"
#include "SetupText.h"
#include "SharedHost.h"

namespace velmeter {

using platform::com::Bstr;
using platform::com::BstrView;
using VELCOM32Lib::BASALPROFILSETUPINFO;
using VELCOM32Lib::DIARYDEFAULTINFO;

namespace {

constexpr std::int16_t kTimeBlocks = 8;
constexpr std::int16_t kMaxProfiles = 4;
// Every profile is sent with exactly this many entries, short ones filled up with empty ones.
constexpr int kProfileEntries = 12;
constexpr std::int16_t kTips = 10;
constexpr std::size_t kTipBytes = 50;
// Compared with the length of the whole message table, not of a single text.
constexpr std::size_t kHostTextBytes = 2047;
// The driver of the Meridel, which takes no text messages.
constexpr const char* kMeridelDriver = "VelMRD32.DLL";

// One guarded host call and its check; false when a tolerant check passed a
// "not supported" over.
template <class Call>
bool ListCall(const char* operation, const char* callText, bool strict, Call&& call)
{
    // Starts as a failure, so only a 0 written by the host counts as success.
    std::int32_t result = 1;
    GuardHostCall(HostCallMessage(operation, callText), [&] { return call(&result); });
    return CheckCallResult(result, strict, callText);
}

// Callers need three answers: NoList can mean an unsupported feature, while PassedOver means that
// the put was not taken but does not stop the operation.
enum class PutOutcome { Taken, NoList, PassedOver };

// The put of a list. NoList when the driver has no such list (number 105 of
// the driver's class); otherwise `strict` decides as for any call, and a
// tolerated failure is passed over.
template <class Call>
PutOutcome PutList(const char* operation, const char* callText, bool strict, Call&& call)
{
    std::int32_t result = 1;
    GuardHostCall(HostCallMessage(operation, callText), [&] { return call(&result); });
    if (result == 0) return PutOutcome::Taken;
    const HostError error = ReadHostError(callText);
    // Tested before `strict` is applied, so even a strict put gets NoList back instead of an
    // error.
    if (error.classId == EC_DLL && error.number == 105) return PutOutcome::NoList;
    // Comes back only when the error may be passed over; otherwise it leaves by throwing.
    JudgeHostError(error, strict, callText);
    return PutOutcome::PassedOver;
}

// One segment in the host's form: the start as a clock text and the rate as a float.
struct ProfileEntry {
    std::string start;
    float rate;
};

// A selected profile ready to send: its number, date texts, insulin and twelve entries.
struct ProfileToSend {
    // Points into the caller's array, which must outlive the selection.
    const _S_BASAL_PROFILE* profile;
    std::string date, time;
    std::vector<ProfileEntry> entries;
};

// The profile's entries: its non-empty segments by start time (a segment is
// empty when start and rate are both 0), then empty entries up to twelve.
std::optional<std::vector<ProfileEntry>> SortBasalSegments(const _S_BASAL_PROFILE& profile)
{
    // Works on copies, so the sorting leaves the caller's segments in their order.
    std::vector<_S_BASAL_SEGMNT> used;
    for (int j = 0; j < profile.nNumSegments; ++j) {
        const _S_BASAL_SEGMNT& segment = profile.basalSegments[j];
        // Either value is enough to keep a segment: a start of 0 (midnight) with a rate of 0.5
        // stays, as does a later start with a rate of 0.
        if (segment.dtStartTime != 0.0 || segment.dFlowRate != 0.0) used.push_back(segment);
    }
    // A profile with nothing to deliver cannot be sent, and SelectBasalProfiles then refuses the
    // whole set.
    if (used.empty()) return std::nullopt;
    std::stable_sort(used.begin(), used.end(),
                     [](const _S_BASAL_SEGMNT& a, const _S_BASAL_SEGMNT& b) { return a.dtStartTime < b.dtStartTime; });
    std::vector<ProfileEntry> entries;
    for (const _S_BASAL_SEGMNT& segment : used) {
        const std::optional<std::string> start = FormatClockTime(segment.dtStartTime);
        if (!start) return std::nullopt;
        entries.push_back({*start, static_cast<float>(segment.dFlowRate)});
    }
    // Three used segments are followed by nine entries of "24:00" at rate 0. As resize would also
    // cut a longer list, the number of segments has to be limited beforehand, which
    // SelectBasalProfiles does.
    entries.resize(kProfileEntries, ProfileEntry{"24:00", 0.0f});
    return entries;
}

// The profiles with a date and an insulin, the others by date, oldest first,
// and the active one last; nothing when none is selected or one cannot be sent.
std::optional<std::vector<ProfileToSend>> SelectBasalProfiles(const _S_BASAL_PROFILE* profiles, std::int16_t count,
                                                              std::int16_t active)
{
    std::vector<ProfileToSend> selected;
    std::set<std::int16_t> numbers;
    for (std::int16_t i = 0; i < count; ++i) {
        const _S_BASAL_PROFILE& profile = profiles[i];
        // A profile without date or insulin is left out without an error, so its other fields are
        // never checked.
        if (profile.dtDateTime == 0.0 || profile.eInsulin == INSULIN_NONE) continue;
        // Has to precede SortBasalSegments, which indexes basalSegments up to this number.
        if (profile.nNumSegments < 0 || profile.nNumSegments > kProfileEntries) return std::nullopt;
        // Two selected profiles with the same number would overwrite each other in the meter, so
        // the set is refused.
        if (!numbers.insert(profile.nProfileNumber).second) return std::nullopt;
        ProfileToSend send{&profile, {}, {}, {}};
        const std::optional<std::vector<ProfileEntry>> entries = SortBasalSegments(profile);
        // One profile that cannot be formatted stops the whole write before anything is sent.
        if (!entries || !FormatMeterDateTime(profile.dtDateTime, send.date, send.time)) return std::nullopt;
        send.entries = *entries;
        selected.push_back(std::move(send));
    }
    if (selected.empty()) return std::nullopt;
    // With profile 2 active and profiles 1, 2 and 3 dated the 5th, 3rd and 1st, the order is 3, 1,
    // 2. If the active number is not among the selected ones, the date alone decides; equal dates
    // keep the caller's order.
    std::stable_sort(selected.begin(), selected.end(), [active](const ProfileToSend& a, const ProfileToSend& b) {
        const bool aActive = a.profile->nProfileNumber == active, bActive = b.profile->nProfileNumber == active;
        // When just one of the two is active, `a` goes first only if `b` is the active one.
        if (aActive != bActive) return bActive;
        return a.profile->dtDateTime < b.profile->dtDateTime;
    });
    return selected;
}

// One row of the message table: id, TAB, four texts each cut to `textBytes`.
std::u16string TipRow(const _S_TIP_MSG_TRANSLATIONS& tip, std::size_t textBytes)
{
    // An id outside 0 to 99 is sent as 0, which keeps the id at two digits or fewer and the
    // table's length bounded.
    const std::int32_t id = tip.nTipMsgID >= 0 && tip.nTipMsgID < 100 ? tip.nTipMsgID : 0;
    std::u16string row = Utf16Digits(id);
    const std::array<BSTR, 4> texts = {tip.pszLang1Text, tip.pszLang2Text, tip.pszLang3Text, tip.pszLang4Text};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        row += u'\t';
        // Cut after the conversion, so the limit applies to the text as it is sent.
        row += AnsiFieldText(BstrView(texts[i])).substr(0, textBytes);
    }
    return row;
}

std::u16string TipTable(const _S_TIP_MSG_TRANSLATIONS* tips, std::size_t textBytes)
{
    // The table opens with the number of rows as a character code, not as digits, the same form in
    // which SplitCount reads lists.
    std::u16string table(1, static_cast<char16_t>(kTips));
    // Reads ten elements without a check; PutTextMessages has made sure of the number before.
    for (std::int16_t i = 0; i < kTips; ++i) table += TipRow(tips[i], textBytes) + u'\r';
    return table;
}

} // namespace

HRESULT CMeterSetup::PutTimeBlocks(_S_TIME_BLOCK* pTimeBlocks, std::int16_t nNumBlks)
{
    // Asked before RunWrite starts, because the identity read is a request of its own.
    const bool series2200 = IsModel22xx();
    if (nNumBlks != kTimeBlocks) return E_MTR_INVALID_ARG;
    // The 2200 series takes the night block first.
    const std::array<int, 8> order =
        series2200 ? std::array<int, 8>{8, 1, 2, 3, 4, 5, 6, 7} : std::array<int, 8>{1, 2, 3, 4, 5, 6, 7, 8};
    // All spans are formatted before the first host call, so a bad time is refused with nothing
    // sent.
    std::vector<std::pair<std::string, std::string>> spans;
    for (int block : order) {
        std::string from, to;
        // A block ends where the next one starts. Block 3 runs from element 2 to element 3; for
        // block 8 the remainder is 0, so it ends at the start of block 1. Blocks are taken by
        // their place in the array, not by eTimeBlk.
        if (!FormatTimeBlockSpan(pTimeBlocks[block - 1].dtStartTime, pTimeBlocks[block % kTimeBlocks].dtStartTime,
                                 from, to)) {
            return E_MTR_INVALID_ARG;
        }
        spans.emplace_back(from, to);
    }
    const char* const operation = "CMeterSetup::PutTimeBlocks";
    return RunWrite(operation, [&](std::vector<std::string>&) -> HRESULT {
        // The host's list has to be emptied first, or the new blocks would be added to earlier
        // ones.
        if (!ListCall(operation, "TimeBlocksClear()", false, [](std::int32_t* r) { return SharedCom32()->TimeBlocksClear(r); })) {
            return S_OK;
        }
        for (const auto& [from, to] : spans) {
            // These own the strings whose pointers are passed on, so they must live until the add
            // has returned.
            const Bstr fromText(from), toText(to);
            ListCall(operation, "TimeBlocksRecordAdd()", true, [&](std::int32_t* r) {
                return SharedCom32()->TimeBlocksRecordAdd(fromText.Get(), toText.Get(), r);
            });
        }
        // The outcome can be dropped: a missing list is accepted, and with `strict` set any other
        // error throws.
        PutList(operation, "PutTimeBlocks()", true, [](std::int32_t* r) { return SharedCom32()->PutTimeBlocks(r); });
        return S_OK; // a driver without time blocks has nothing written, which is no failure
    });
}

HRESULT CMeterSetup::PutBasalProfiles(_S_BASAL_PROFILE* pBasalProfiles, std::int16_t nNumProfiles,
                                      std::int16_t nActiveProfile)
{
    if (nNumProfiles < 1 || nNumProfiles > kMaxProfiles || nActiveProfile < 1 || nActiveProfile > kMaxProfiles) {
        return E_MTR_INVALID_ARG;
    }
    // Checks and formats every profile before the host is touched, so an invalid one cannot leave
    // the meter with only part of the set.
    const std::optional<std::vector<ProfileToSend>> selected =
        SelectBasalProfiles(pBasalProfiles, nNumProfiles, nActiveProfile);
    if (!selected) return E_MTR_INVALID_ARG;
    const char* const operation = "CMeterSetup::PutBasalProfiles";
    return RunWrite(operation, [&](std::vector<std::string>& written) -> HRESULT {
        for (std::size_t i = 0; i < selected->size(); ++i) {
            const ProfileToSend& send = (*selected)[i];
            // Cleared once per profile, since the host's list holds the entries of one profile at
            // a time and the put below sends it under that profile's number.
            if (!ListCall(operation, "BasalProfileClear()", false,
                          [](std::int32_t* r) { return SharedCom32()->BasalProfileClear(r); })) {
                return S_MTR_NOT_SUPPORTED;
            }
            const Bstr date(send.date), time(send.time);
            for (const ProfileEntry& entry : send.entries) {
                const Bstr start(entry.start);
                // The record only borrows its three strings; `date`, `time` and `start` stay alive
                // until the add is done.
                BASALPROFILSETUPINFO info{date.Get(), time.Get(), static_cast<std::int16_t>(send.profile->eInsulin),
                                          entry.rate, start.Get()};
                ListCall(operation, "BasalProfilesRecordAdd()", true,
                         [&](std::int32_t* r) { return SharedCom32()->BasalProfilesRecordAdd(info, r); });
            }
            const std::int16_t number = send.profile->nProfileNumber;
            const PutOutcome put = PutList(operation, "PutBasalProfiles()", false,
                                           [&](std::int32_t* r) { return SharedCom32()->PutBasalProfiles(number, r); });
            // Only the first put can answer for the driver as a whole; by a later one, earlier
            // profiles may already have been written.
            if (put == PutOutcome::NoList && i == 0) return S_MTR_NOT_SUPPORTED; // the driver has no pump profiles
            // Only profiles the driver took are listed; one that was passed over is not, and the
            // loop goes on to the next.
            if (put == PutOutcome::Taken) written.push_back("PutBasalProfiles(" + std::to_string(number) + ")");
        }
        return S_OK;
    });
}

HRESULT CMeterSetup::PutRegimen(_S_REGIMEN* pRegimen, _S_TIME_BLOCK* pTimeBlks, std::int16_t nNumReg)
{
    // Both arrays are searched over eight elements below, so pTimeBlks must hold eight too,
    // although only the regimen's number is passed.
    if (nNumReg != kTimeBlocks) return E_MTR_INVALID_ARG;
    const char* const operation = "CMeterSetup::PutRegimen";
    return RunWrite(operation, [&](std::vector<std::string>&) -> HRESULT {
        if (!ListCall(operation, "DiaryDefaultsClear()", false,
                      [](std::int32_t* r) { return SharedCom32()->DiaryDefaultsClear(r); })) {
            return S_MTR_NOT_SUPPORTED;
        }
        for (std::int16_t block = 1; block <= kTimeBlocks; ++block) {
            // Blocks are sent in the order 1 to 8 whatever the order of the arrays; the start time
            // and the regimen are matched by block value, and the first match counts.
            const _S_TIME_BLOCK* timeBlock = std::find_if(pTimeBlks, pTimeBlks + kTimeBlocks,
                                                          [&](const _S_TIME_BLOCK& t) { return t.eTimeBlk == block; });
            const _S_REGIMEN* regimen = std::find_if(pRegimen, pRegimen + kTimeBlocks,
                                                     [&](const _S_REGIMEN& r) { return r.eTimeBlock == block; });
            std::string date, time;
            // The searches return the end pointer when nothing matches, so this must be tested
            // before either is dereferenced. The order within the condition matters too, as its
            // last part reads timeBlock.
            if (timeBlock == pTimeBlks + kTimeBlocks || regimen == pRegimen + kTimeBlocks ||
                !FormatMeterDateTime(timeBlock->dtStartTime, date, time)) {
                return E_MTR_INVALID_ARG; // what was added stays in the host's list until its next clear
            }
            // Only the time goes to the host; the date text is a by-product of the formatting.
            const Bstr start(time);
            DIARYDEFAULTINFO info{block,
                                  start.Get(),
                                  static_cast<float>(regimen->dIns1Dose),
                                  static_cast<float>(regimen->dIns2Dose),
                                  static_cast<float>(regimen->dIns3Dose),
                                  static_cast<float>(regimen->dIns4Dose),
                                  regimen->gCarbohydrates,
                                  static_cast<std::int16_t>(regimen->eExerciseType),
                                  EncodeExerciseDuration(regimen->nExerciseDuration),
                                  static_cast<std::int16_t>(regimen->eEventA),
                                  static_cast<std::int16_t>(regimen->eEventB),
                                  static_cast<std::int16_t>(regimen->eEventC),
                                  static_cast<std::int16_t>(regimen->eEventD)};
            ListCall(operation, "DiaryDefaultsRecordAdd()", true,
                     [&](std::int32_t* r) { return SharedCom32()->DiaryDefaultsRecordAdd(info, r); });
        }
        const PutOutcome put = PutList(operation, "PutDiaryDefaults()", false,
                                       [](std::int32_t* r) { return SharedCom32()->PutDiaryDefaults(r); });
        return put == PutOutcome::NoList ? S_MTR_NOT_SUPPORTED : S_OK;
    });
}

HRESULT CMeterSetup::PutTextMessages(_S_TIP_MSG_TRANSLATIONS* pMsgTranslations, std::int16_t nNumTips)
{
    if (nNumTips != kTips) return E_MTR_INVALID_ARG;
    if (ConnectedDriverName() == kMeridelDriver) return S_MTR_NOT_SUPPORTED;
    // Forty texts of 50 bytes overrun the host's text by a little: then each is cut to 49.
    std::u16string table = TipTable(pMsgTranslations, kTipBytes);
    // With two-digit ids a row is 2 characters, four times a TAB and 50, and a '\r', which makes
    // 207; ten rows and the count come to 2071. At 49 a row is 203 and the table 2031, which fits
    // within 2047. The shorter table is built afresh from the texts, so every text has the same
    // limit.
    if (table.size() > kHostTextBytes) table = TipTable(pMsgTranslations, kTipBytes - 1);
    const char* const operation = "CMeterSetup::PutTextMessages";
    return RunWrite(operation, [&](std::vector<std::string>&) {
        return WriteSetupItem(operation, SI_TEXTMESSAGES, table) ? S_OK : S_MTR_NOT_SUPPORTED;
    });
}

} // namespace velmeter
