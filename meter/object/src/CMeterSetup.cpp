/*
 * Reads the meter's set-up from the driver host. Single items arrive as texts through
 * ReadSetupItem and are parsed here, while basal profiles and time blocks come as host lists that
 * are read record by record. Each read needs an online, idle meter and holds it busy until its
 * answer is known. Outputs are cleared first and cleared or settled again after a failure, so a
 * caller does not get half a result. IsModel22xx and the profile count go through the
 * configuration object and are asked before a read's own busy span begins.
 */
#include "CMeterSetup.h"

#include <cstdio>

#include "MeterCall.h"
#include "RecordConversion.h"
#include "SetupCall.h"
#include "SetupText.h"

namespace velmeter {

using platform::com::Bstr;
using platform::com::BstrToUtf8;
using platform::com::BstrView;
using VELCOM32Lib::BASALPROFILSETUPINFO;

namespace {

// Also bounds the index into a profile's basalSegments.
constexpr std::size_t kMaxSegments = 12;
constexpr int kMaxEvents = 16;
constexpr int kMaxListEntries = 4;
constexpr std::int16_t kTimeBlocks = 8;

// The count character of a list text and the text after it.
struct CountedText {
    // The code of the text's first character, not a digit: the character with code 3 means 3
    // entries, whereas the digit '3' would mean 51.
    int count = 0;
    std::string rest;
};

// An empty text gives a count of 0 and an empty rest, which ReadSmallList takes as an empty list
// and GetEvents as an error.
CountedText SplitCount(const Bstr& text)
{
    const std::u16string_view view = BstrView(text.Get());
    CountedText out;
    if (view.empty()) return out;
    out.count = view[0];
    const Bstr rest(view.substr(1));
    out.rest = rest.ToUtf8();
    return out;
}

// Insulin types or text languages: up to four 16-bit numbers after the count.
template <class Entry, class Map>
HRESULT ReadSmallList(const char* operation, std::int16_t item, Entry** ppEntries, std::int16_t* pNum, Map&& map)
{
    *ppEntries = nullptr;
    *pNum = 0;
    const HRESULT hr = RunOperation([&]() -> HRESULT {
        CheckMeterState(METER_ONLINE | METER_IDLE);
        SetMeterState(METER_BUSY);
        Bstr text;
        // Read tolerantly: false means that the driver lacks the item, and the state must go back
        // to idle before leaving, as on the normal way out.
        if (!ReadSetupItem(operation, item, false, text)) {
            SetMeterState(METER_IDLE);
            return S_MTR_NOT_SUPPORTED;
        }
        const CountedText list = SplitCount(text);
        if (list.count > 0) {
            const std::vector<std::int16_t> numbers = ReadShorts(list.rest, 0, kMaxListEntries);
            // The count must be covered by the numbers found. A count of 3 with two numbers fails;
            // a count of 2 with four numbers passes and the last two are ignored. A count above 4
            // always fails, as no more than four are asked for.
            if (list.count > kMaxListEntries || static_cast<int>(numbers.size()) < list.count) {
                ThrowMeterError(E_MTR_ERRORCODE_FAILED, GetSetupCallText(item) + ": Invalid number of entries.");
            }
            OutputArray<Entry> out(static_cast<std::size_t>(list.count));
            for (int i = 0; i < list.count; ++i) out[static_cast<std::size_t>(i)] = map(numbers[static_cast<std::size_t>(i)]);
            *ppEntries = out.Release();
            *pNum = static_cast<std::int16_t>(list.count);
        }
        SetMeterState(METER_IDLE);
        return S_OK;
    });
    return SettleOutputs(hr, ppEntries, pNum);
}

} // namespace

HRESULT Fill_S_BASAL_SEGMNT(_S_BASAL_SEGMNT* out, const BASALPROFILSETUPINFO* in)
{
    const std::string start = BstrToUtf8(in->wsStartTime);
    // The text is read by position, with the separator at index 2 skipped: "06:30" gives 6 and 30.
    out->dtStartTime = ClockTime(DigitsAt(start, 0, 2), DigitsAt(start, 3, 2));
    out->dFlowRate = static_cast<double>(in->fFlowRate);
    return S_OK;
}

HRESULT Fill_S_TIME_BLOCK(std::int16_t index, _S_TIME_BLOCK* out, const std::string& from)
{
    // GetTimeBlocks passes its loop index, so a host list of nine blocks fails here on the ninth.
    if (index < 0 || index >= kTimeBlocks) return E_MTR_BAD_VALUE;
    // Relies on the time block values being consecutive: index 0 is TMBLK_BEFORE_BFAST and index 2
    // lies two values after it.
    out->eTimeBlk = static_cast<_E_TIME_BLOCK>(TMBLK_BEFORE_BFAST + index);
    // The zeros stand in for what sscanf cannot read: "7" gives 07:00 and an empty text gives
    // 00:00.
    short hours = 0, minutes = 0;
    std::sscanf(from.c_str(), "%hd:%hd", &hours, &minutes);
    out->dtStartTime = ClockTime(hours, minutes);
    return S_OK;
}

bool CMeterSetup::IsModel22xx()
{
    BSTR model = nullptr, serial = nullptr;
    // 0 lies outside the 2200 range, so a failed identity read answers false.
    int number = 0;
    if (SUCCEEDED(config_.GetMeterIdent(&model, &serial))) number = DigitsAt(BstrToUtf8(model), 0, 16);
    // Both strings belong to this method and are freed whether the read succeeded or not;
    // SysFreeString accepts null.
    SysFreeString(model);
    SysFreeString(serial);
    return number >= 2200 && number <= 2299;
}

HRESULT CMeterSetup::GetBasalProfiles(_S_BASAL_PROFILE** ppProfiles, std::int16_t* pNumProfiles)
{
    *ppProfiles = nullptr;
    *pNumProfiles = 0;
    std::int16_t count = 0;
    // This many profiles are read below, whether or not each one has segments.
    const HRESULT max = config_.GetMaxPumpProfiles(&count);
    if (FAILED(max)) return max;
    if (count < 1) return S_MTR_NOT_SUPPORTED;
    const char* const operation = "CMeterSetup::GetBasalProfiles";
    const HRESULT hr = RunOperation([&]() -> HRESULT {
        CheckMeterState(METER_ONLINE | METER_IDLE);
        SetMeterState(METER_BUSY);
        OutputArray<_S_BASAL_PROFILE> out(static_cast<std::size_t>(count));
        const std::string listMessage = HostCallMessage(operation, "GetBasalProfiles()");
        const std::string recordMessage = HostCallMessage(operation, "GetBasalProfilesRecordAt()");
        // Profile numbers start at 1, array elements at 0.
        for (std::int16_t p = 1; p <= count; ++p) {
            _S_BASAL_PROFILE& profile = out[static_cast<std::size_t>(p - 1)];
            std::int16_t segments = 0;
            std::int32_t result = 1;
            // Makes p the profile whose segments the record call returns. That call takes only a
            // segment position, so all segments of p have to be read before the next profile is
            // asked for.
            GuardHostCall(listMessage, [&] { return SharedCom32()->GetBasalProfiles(p, &segments, &result); });
            CheckCallResult(result, true, "GetBasalProfiles()");
            // Must come before the segment loop, which writes basalSegments[s - 1] without a check
            // of its own; at most 12 segments keep that index at 11 or lower.
            if (segments > static_cast<std::int16_t>(kMaxSegments)) ThrowMeterError(E_MTR_BAD_VALUE, "Fill_S_BASAL_SEGMNT()");
            profile.nProfileNumber = p;
            // A negative count is stored as 0, and the loop below then does not run.
            profile.nNumSegments = segments > 0 ? segments : 0;
            for (std::int16_t s = 1; s <= segments; ++s) {
                HostRecord<BASALPROFILSETUPINFO> host;
                GuardHostCall(recordMessage,
                              [&] { return SharedCom32()->GetBasalProfilesRecordAt(s, &host.record, &result); });
                CheckCallResult(result, true, "GetBasalProfilesRecordAt()");
                // The host repeats insulin and date in the segment records; the first one supplies
                // them for the whole profile. A profile without segments gets neither.
                if (s == 1) {
                    profile.eInsulin = static_cast<_E_INSULIN>(host.record.sInsulinType);
                    DigitsToDateTime(BstrToUtf8(host.record.wsDate), BstrToUtf8(host.record.wsTime), &profile.dtDateTime);
                }
                Fill_S_BASAL_SEGMNT(&profile.basalSegments[s - 1], &host.record);
            }
        }
        *ppProfiles = out.Release();
        *pNumProfiles = count;
        SetMeterState(METER_IDLE);
        return S_OK;
    });
    return SettleOutputs(hr, ppProfiles, pNumProfiles);
}

HRESULT CMeterSetup::GetBGTargets(double* pdHigh, double* pdLow, double* pdHypo)
{
    *pdHigh = *pdLow = *pdHypo = 0.0;
    const char* const operation = "CMeterSetup::GetBGTargets";
    const HRESULT hr = RunOperation([&]() -> HRESULT {
        CheckMeterState(METER_ONLINE | METER_IDLE);
        SetMeterState(METER_BUSY);
        Bstr hypo, high, low;
        HRESULT answer = S_OK;
        // The hypo threshold decides whether the driver knows targets at all, so it is read first.
        if (!ReadSetupItem(operation, SI_HYPOTHRESHOLD, false, hypo)) {
            answer = S_MTR_NOT_SUPPORTED;
        } else {
            *pdHypo = ReadSetupNumber(hypo.ToUtf8());
            if (!ReadSetupItem(operation, SI_HIGHTARGET, false, high)) {
                // Not a failure code, so the hypo threshold already read stays in *pdHypo while
                // high and low remain 0.
                answer = S_MTR_NO_BG_TARGETS;
            } else {
                // Strict: once the high target has been read, a missing low target is an error.
                ReadSetupItem(operation, SI_LOWTARGET, true, low);
                *pdHigh = ReadSetupNumber(high.ToUtf8());
                *pdLow = ReadSetupNumber(low.ToUtf8());
            }
        }
        SetMeterState(METER_IDLE);
        return answer;
    });
    // A failure on a later item would otherwise leave the hypo threshold behind on its own.
    if (FAILED(hr)) *pdHigh = *pdLow = *pdHypo = 0.0;
    return hr;
}

HRESULT CMeterSetup::GetDateTime(DATE* pdtDateTime)
{
    *pdtDateTime = 0.0;
    const char* const operation = "CMeterSetup::GetDateTime";
    const HRESULT hr = RunOperation([&]() -> HRESULT {
        CheckMeterState(METER_ONLINE | METER_IDLE);
        SetMeterState(METER_BUSY);
        Bstr date, time;
        if (!ReadSetupItem(operation, SI_DATE, false, date)) {
            SetMeterState(METER_IDLE);
            return S_MTR_NOT_SUPPORTED;
        }
        // Strict, because a date without its time cannot be turned into a result.
        ReadSetupItem(operation, SI_TIME, true, time);
        DigitsToDateTime(date.ToUtf8(), time.ToUtf8(), pdtDateTime);
        SetMeterState(METER_IDLE);
        return S_OK;
    });
    if (FAILED(hr)) *pdtDateTime = 0.0;
    return hr;
}

HRESULT CMeterSetup::GetEvents(_E_EVENT** ppEvents, std::int16_t* pNumEvents)
{
    *ppEvents = nullptr;
    *pNumEvents = 0;
    const char* const operation = "CMeterSetup::GetEvents";
    const HRESULT hr = RunOperation([&]() -> HRESULT {
        CheckMeterState(METER_ONLINE | METER_IDLE);
        SetMeterState(METER_BUSY);
        Bstr text;
        if (!ReadSetupItem(operation, SI_TEXTEVENTS, false, text)) {
            SetMeterState(METER_IDLE);
            return S_MTR_NOT_SUPPORTED;
        }
        const char* const invalid = "GetMtrSetup(SI_TEXTEVENTS): Invalid number of events.";
        const CountedText table = SplitCount(text);
        // Unlike the small lists, an event table with a count of 0 is an error.
        if (table.count < 1 || table.count > kMaxEvents) ThrowMeterError(E_MTR_ERRORCODE_FAILED, invalid);
        OutputArray<_E_EVENT> out(static_cast<std::size_t>(table.count));
        // Start of the current line in the text, or npos once the last line has been used.
        std::size_t line = 0;
        for (int i = 0; i < table.count; ++i) {
            // The count promised more lines than the text holds. With "7\r12" the first turn takes
            // 7 and moves to offset 2, the second takes 12 and sets npos, and a count of 3 would
            // end here.
            if (line == std::string::npos) ThrowMeterError(E_MTR_ERRORCODE_FAILED, invalid);
            const std::size_t end = table.rest.find('\r', line);
            // Only the first number of each line is wanted; whatever follows it is ignored. After
            // a final '\r' the offset equals the text's length, where substr gives an empty string
            // and does not throw.
            const std::vector<std::int16_t> code =
                ReadShorts(table.rest.substr(line, end == std::string::npos ? std::string::npos : end - line), 0, 1);
            if (code.empty()) ThrowMeterError(E_MTR_ERRORCODE_FAILED, invalid);
            out[static_cast<std::size_t>(i)] = static_cast<_E_EVENT>(code[0]);
            line = end == std::string::npos ? std::string::npos : end + 1;
        }
        *ppEvents = out.Release();
        *pNumEvents = static_cast<std::int16_t>(table.count);
        SetMeterState(METER_IDLE);
        return S_OK;
    });
    return SettleOutputs(hr, ppEvents, pNumEvents);
}

HRESULT CMeterSetup::GetInsulinStatus(std::int32_t* pbInsulinUser)
{
    *pbInsulinUser = 0;
    const char* const operation = "CMeterSetup::GetInsulinStatus";
    const HRESULT hr = RunOperation([&]() -> HRESULT {
        CheckMeterState(METER_ONLINE | METER_IDLE);
        SetMeterState(METER_BUSY);
        Bstr text;
        if (!ReadSetupItem(operation, SI_INSULINSTATUS, false, text)) {
            SetMeterState(METER_IDLE);
            return S_MTR_NOT_SUPPORTED;
        }
        const std::string status = text.ToUtf8();
        // Only the first character is looked at, and it must be the digit 0 or 1.
        if (status.empty() || (status[0] != '0' && status[0] != '1')) {
            ThrowMeterError(E_MTR_ERRORCODE_FAILED, "GetMtrSetup(SI_INSULINSTATUS): Invalid status value.");
        }
        *pbInsulinUser = status[0] == '1' ? 1 : 0;
        SetMeterState(METER_IDLE);
        return S_OK;
    });
    if (FAILED(hr)) *pbInsulinUser = 0;
    return hr;
}

HRESULT CMeterSetup::GetInsulinTypes(_E_INSULIN** ppInsulins, std::int16_t* pNumInsulins)
{
    // The numbers are taken over unchecked as insulin values.
    return ReadSmallList("CMeterSetup::GetInsulinTypes", SI_INSULINTYPES, ppInsulins, pNumInsulins,
                         [](std::int16_t n) { return static_cast<_E_INSULIN>(n); });
}

HRESULT CMeterSetup::GetTextLanguages(_E_METER_LANGUAGE** ppLangs, std::int16_t* pNumLangs)
{
    return ReadSmallList("CMeterSetup::GetTextLanguages", SI_TEXTLANGUAGES, ppLangs, pNumLangs, [](std::int16_t n) {
        // A number outside the known languages becomes MTRLANG_NONE and keeps its place, so the
        // count still matches the meter's list.
        return n >= MTRLANG_GERMAN && n <= MTRLANG_SWEDISH ? static_cast<_E_METER_LANGUAGE>(n) : MTRLANG_NONE;
    });
}

HRESULT CMeterSetup::GetTextMessages(std::uint32_t** ppMsgIds, std::int16_t* pNumMsgs)
{
    *ppMsgIds = nullptr;
    *pNumMsgs = 0;
    return E_NOTIMPL; // tip texts are only written
}

HRESULT CMeterSetup::GetTimeBlocks(_S_TIME_BLOCK** ppTimeBlocks, std::int16_t* pNumBlocks)
{
    *ppTimeBlocks = nullptr;
    *pNumBlocks = 0;
    // The 2200 series is turned away before the host is asked for its blocks.
    if (IsModel22xx()) return S_MTR_NOT_SUPPORTED;
    const char* const operation = "CMeterSetup::GetTimeBlocks";
    const HRESULT hr = RunOperation([&]() -> HRESULT {
        CheckMeterState(METER_ONLINE | METER_IDLE);
        SetMeterState(METER_BUSY);
        std::int16_t count = 0;
        std::int32_t result = 1;
        GuardHostCall(HostCallMessage(operation, "GetTimeBlocks()"),
                      [&] { return SharedCom32()->GetTimeBlocks(&count, &result); });
        if (!CheckCallResult(result, false, "GetTimeBlocks()")) {
            SetMeterState(METER_IDLE);
            return S_MTR_NOT_SUPPORTED;
        }
        if (count > 0) {
            OutputArray<_S_TIME_BLOCK> out(static_cast<std::size_t>(count));
            const std::string message = HostCallMessage(operation, "GetTimeBlocksRecordAt()");
            for (std::int16_t i = 0; i < count; ++i) {
                // The call returns both ends of a block, but only the start goes into the record.
                Bstr from, to;
                GuardHostCall(message, [&] {
                    // The host counts from 1, while Fill_S_TIME_BLOCK takes the index from 0.
                    return SharedCom32()->GetTimeBlocksRecordAt(static_cast<std::int16_t>(i + 1), from.GetAddress(),
                                                                to.GetAddress(), &result);
                });
                CheckCallResult(result, true, "GetTimeBlockRecordAt()");
                const HRESULT filled = Fill_S_TIME_BLOCK(i, &out[static_cast<std::size_t>(i)], from.ToUtf8());
                if (FAILED(filled)) ThrowMeterError(filled, "Fill_S_TIME_BLOCK()");
            }
            *ppTimeBlocks = out.Release();
            *pNumBlocks = count;
        }
        SetMeterState(METER_IDLE);
        return S_OK;
    });
    return SettleOutputs(hr, ppTimeBlocks, pNumBlocks);
}

} // namespace velmeter
