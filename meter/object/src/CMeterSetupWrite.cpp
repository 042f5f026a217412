// CMeterSetup's writes of single settings and of the meter options.
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "CMeterSetup.h"
#include "MeterCall.h"
#include "SetupCall.h"
#include "SetupText.h"

namespace velmeter {

using platform::com::BstrView;

namespace {

// Row 0 counts towards these 16, so a caller can supply at most 15 events.
constexpr int kMaxEventRows = 16;
// The longest event table PutEvents sends, compared with the table's count of UTF-16 units: 2047
// passes, 2048 is refused.
constexpr std::size_t kHostTextBytes = 2047;
// The insulin list's buffer holds 20 wide characters with the terminator.
constexpr std::size_t kMaxInsulinListChars = 19;
constexpr int kTextLanguages = 4;

// Any nonzero value counts as true, so -1 goes out as "1" just as 1 does.
std::u16string Flag(std::int32_t value) { return value ? u"1" : u"0"; }

// A 1-or-2 choice option as its text; nothing for another value.
std::optional<std::u16string> OneOrTwo(std::int32_t value)
{
    if (value != 1 && value != 2) return std::nullopt;
    return Utf16Digits(value);
}

// The text is one lower than the enumeration value, so an accepted value of 2 is sent as "1". A
// value outside the range gives no text, which the callers turn into E_MTR_INVALID_ARG.
std::optional<std::u16string> InsulinIncrementText(_E_METER_INSULIN_INCMNT value)
{
    if (value < INSINC_TENTH_UNIT || value > INSINC_WHOLE_UNIT) return std::nullopt;
    return Utf16Digits(value - 1);
}

// A plain range test, which relies on the enumeration running without gaps from German to Swedish.
bool IsLanguage(std::int32_t value) { return value >= MTRLANG_GERMAN && value <= MTRLANG_SWEDISH; }

// Widens byte by byte without decoding, so it suits only ASCII such as formatted numbers and
// dates.
std::u16string Utf16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Writes one item, recording it when the driver took it.
bool WriteRecorded(const char* operation, std::int16_t item, std::u16string_view text, std::vector<std::string>& written,
                   bool refusalTolerated = true)
{
    // With refusalTolerated left true, a tolerated refusal comes back as false and the caller may
    // go on to its next item. Only items that were taken enter the list, in the order they were
    // sent.
    const bool taken = WriteSetupItem(operation, item, text, refusalTolerated);
    if (taken) written.push_back(PutSetupCallText(item));
    return taken;
}

// A write of one item whose tolerated failure answers `notTaken`.
HRESULT WriteSingle(const char* operation, std::int16_t item, std::u16string_view text, HRESULT notTaken)
{
    // The list of written items is ignored because a single write has none before it to report.
    // Passing S_OK as `notTaken` hides a lacking item from the caller, while S_MTR_NOT_SUPPORTED
    // makes it visible.
    return RunWrite(operation, [&](std::vector<std::string>&) {
        return WriteSetupItem(operation, item, text) ? S_OK : notTaken;
    });
}

} // namespace

HRESULT CMeterSetup::PutBGTargets(double dHigh, double dLow, double dHypo)
{
    // All three values are formatted before the first write, so one that cannot be formatted
    // leaves the other targets unsent.
    const std::optional<std::string> high = FormatTarget(dHigh), low = FormatTarget(dLow), hypo = FormatTarget(dHypo);
    if (!high || !low || !hypo) return E_MTR_INVALID_ARG;
    const char* const operation = "CMeterSetup::PutBGTargets";
    return RunWrite(operation, [&](std::vector<std::string>& written) {
        // The results are not looked at: a target the meter does not take neither stops the next
        // ones nor changes the S_OK answer.
        WriteRecorded(operation, SI_HIGHTARGET, Utf16(*high), written);
        WriteRecorded(operation, SI_LOWTARGET, Utf16(*low), written);
        WriteRecorded(operation, SI_HYPOTHRESHOLD, Utf16(*hypo), written);
        return S_OK;
    });
}

HRESULT CMeterSetup::PutDateTime(DATE dtDateTime)
{
    std::string date, time;
    // The conversion happens outside the operation, so a date that cannot be expressed is refused
    // before anything is sent.
    if (!FormatMeterDateTime(dtDateTime, date, time)) return E_MTR_INVALID_ARG;
    const char* const operation = "CMeterSetup::PutDateTime";
    // Date and time set the clock as one pair, whole or not at all: a value
    // the driver refuses fails the call, and a date it lacks or refuses keeps
    // the time from being sent alone.
    return RunWrite(operation, [&](std::vector<std::string>& written) {
        if (!WriteRecorded(operation, SI_DATE, Utf16(date), written, false)) return S_MTR_NOT_SUPPORTED;
        if (!WriteRecorded(operation, SI_TIME, Utf16(time), written, false)) return S_MTR_NOT_SUPPORTED;
        return S_OK;
    });
}

HRESULT CMeterSetup::PutEvents(_S_EVENT_TEXTS* pEventTexts, std::int16_t nNumEvents)
{
    // Zero is allowed and sends a table of empty rows only; 15 is the largest count, as row 0 is
    // taken.
    if (nNumEvents < 0 || nNumEvents >= kMaxEventRows) return E_MTR_INVALID_ARG;
    // Row 0 is the meter's own empty event; rows past the given events are empty too.
    std::u16string table(1, static_cast<char16_t>(kMaxEventRows));
    // The table opens with one character whose code is the row count, not with the digits "16".
    // Each row is then an event number, four tab-led text fields and a carriage return.
    table += u"0\t\t\t\t\r";
    for (int row = 1; row < kMaxEventRows; ++row) {
        // The table always has 16 rows. With two events, rows 1 and 2 come from pEventTexts[0] and
        // [1], and rows 3 to 15 are empty.
        if (row > nNumEvents) {
            table += u"0\t\t\t\t\r";
            continue;
        }
        const _S_EVENT_TEXTS& event = pEventTexts[row - 1];
        table += Utf16Digits(event.eEvent);
        // The tab goes before each text, so a filled row has the same four tabs as an empty one
        // even when its texts are empty.
        for (BSTR text : {event.pszText1, event.pszText2, event.pszText3, event.pszText4}) {
            table += u'\t';
            table += AnsiFieldText(BstrView(text));
        }
        table += u'\r';
    }
    // The length depends on the texts, so it can only be tested once the table is built. With no
    // events it is 1 + 16 * 6 = 97 units.
    if (table.size() > kHostTextBytes) return E_MTR_INVALID_ARG;
    return WriteSingle("CMeterSetup::PutEvents", SI_TEXTEVENTS, table, S_OK);
}

HRESULT CMeterSetup::PutInsulinStatus(std::int32_t bInsulinUser)
{
    return WriteSingle("CMeterSetup::PutInsulinStatus", SI_INSULINSTATUS, Flag(bInsulinUser), S_OK);
}

HRESULT CMeterSetup::PutInsulinTypes(_E_INSULIN* pInsulins, std::int16_t nNumInsulins)
{
    if (nNumInsulins < 1) return E_MTR_INVALID_ARG;
    std::vector<std::u16string> entries;
    for (std::int16_t i = 0; i < nNumInsulins; ++i) entries.push_back(Utf16Digits(pInsulins[i]));
    const std::u16string list = ListText(nNumInsulins, entries);
    // The limit is on the finished list text, not on the number of insulins, so how many fit
    // depends on how many digits their values have.
    if (list.size() > kMaxInsulinListChars) return E_MTR_INVALID_ARG;
    return WriteSingle("CMeterSetup::PutInsulinTypes", SI_INSULINTYPES, list, S_OK);
}

HRESULT CMeterSetup::PutLanguage(_E_METER_LANGUAGE eLang)
{
    if (!IsLanguage(eLang)) return E_MTR_INVALID_ARG;
    // Unlike the insulin writes, a language the meter does not take is reported to the caller.
    return WriteSingle("CMeterSetup::PutLanguage", SI_LANGUAGE, Utf16Digits(eLang), S_MTR_NOT_SUPPORTED);
}

HRESULT CMeterSetup::PutMessagesStatus(std::int32_t bMsgsEnabled)
{
    return WriteSingle("CMeterSetup::PutMessagesStatus", SI_MESSAGESTATUS, Flag(bMsgsEnabled), S_MTR_NOT_SUPPORTED);
}

HRESULT CMeterSetup::PutPumpStatus(std::int32_t bPumpEnabled)
{
    return WriteSingle("CMeterSetup::PutPumpStatus", SI_INSULINPUMPSTATUS, Flag(bPumpEnabled), S_MTR_NOT_SUPPORTED);
}

HRESULT CMeterSetup::PutTextLanguages(_E_METER_LANGUAGE* peLangs, std::int16_t nLangs, std::int32_t* pbLangsChanged)
{
    *pbLangsChanged = 0;
    // The set is written as a whole, so exactly four languages are required; the changed flag is
    // already 0 when another count is refused.
    if (nLangs != kTextLanguages) return E_MTR_INVALID_ARG;
    _E_METER_LANGUAGE* current = nullptr;
    std::int16_t numCurrent = 0;
    const HRESULT read = GetTextLanguages(&current, &numCurrent);
    // Any answer but S_OK ends the call here, success codes included, since there is then no
    // current set to compare with.
    if (read != S_OK) return read;
    bool same = true;
    // The comparison goes by position: the same four languages in another order count as a change.
    for (int i = 0; i < kTextLanguages; ++i) {
        const _E_METER_LANGUAGE had = i < numCurrent ? current[i] : MTRLANG_NONE; // a missing one is none
        if (had != peLangs[i]) same = false;
    }
    // The array from GetTextLanguages is owned here and is released before the paths part, so both
    // the unchanged and the changed case free it.
    FreeTaskMemory(current);
    if (same) return S_OK;
    *pbLangsChanged = 1;
    const char* const operation = "CMeterSetup::PutTextLanguages";
    return RunWrite(operation, [&](std::vector<std::string>&) -> HRESULT {
        std::vector<std::u16string> entries;
        for (int i = 0; i < kTextLanguages; ++i) {
            // The check runs while the list is being built, ahead of the single write, so one bad
            // language means none is sent.
            if (!IsLanguage(peLangs[i])) return E_MTR_INVALID_ARG;
            entries.push_back(Utf16Digits(peLangs[i]));
        }
        return WriteSetupItem(operation, SI_TEXTLANGUAGES, ListText(kTextLanguages, entries)) ? S_OK
                                                                                                : S_MTR_NOT_SUPPORTED;
    });
}

HRESULT CMeterSetup::PutMeterOptions(_S_METER_OPTIONS* pMeterOpts)
{
    // The checks and the later writes both use this copy, so they see the same values.
    const _S_METER_OPTIONS options = *pMeterOpts;
    // Every value is checked before anything is sent, so a refusal leaves the meter as it was.
    if (!OneOrTwo(options.eDateFmt) || !OneOrTwo(options.eTimeFmt) || !OneOrTwo(options.eDecimalFmt) ||
        !InsulinIncrementText(options.eInsulinIncmnt)) {
        return E_MTR_INVALID_ARG;
    }
    // The setters collect their successes in this member through SetOption; leftovers would
    // distort both the failure report and the test for a meter that lacks all options.
    optionsWritten_.clear();
    const HRESULT hr = RunOperation(
        [&]() -> HRESULT {
            // The state must be online and idle before it is marked busy, and the six writes then
            // run inside one operation.
            CheckMeterState(METER_ONLINE | METER_IDLE);
            SetMeterState(METER_BUSY);
            // A setter's "not supported" is passed over; a failure code stops the sequence.
            const std::array<std::function<HRESULT()>, 6> setters = {
                [&] { return SetDateFormat(options.eDateFmt); },
                [&] { return SetTimeFormat(options.eTimeFmt); },
                [&] { return SetDecimalFormat(options.eDecimalFmt); },
                [&] { return SetBacklight(options.bBacklightOn); },
                [&] { return SetBeeper(options.bBeeperOn); },
                [&] { return SetInsulinInc(options.eInsulinIncmnt); },
            };
            HRESULT answer = S_OK;
            for (const auto& set : setters) {
                answer = set();
                if (FAILED(answer)) break;
            }
            // Idle is restored before the answer is examined, so a setter's failure code does not
            // leave the meter marked busy.
            SetMeterState(METER_IDLE);
            if (FAILED(answer)) return answer;
            // One lacking option is passed over; a meter that lacks all six
            // says so, so that the caller can tell the user nothing was set.
            return optionsWritten_.empty() ? S_MTR_NOT_SUPPORTED : S_OK;
        },
        [&](const ExMeter& error) { ReportWrittenBefore(error, "CMeterSetup::PutMeterOptions", optionsWritten_); });
    // Cleared only after RunOperation has returned, because its error handler reads the list.
    optionsWritten_.clear();
    return hr;
}

// Shared end of the six option setters. Missing text is an error that stops PutMeterOptions, a
// tolerated refusal is not, and only a taken item is recorded. If just the backlight is lacking,
// five items are recorded and the whole call answers S_OK.
HRESULT CMeterSetup::SetOption(const char* setter, std::int16_t item, const std::optional<std::u16string>& text)
{
    if (!text) return E_MTR_INVALID_ARG;
    if (!WriteSetupItem(setter, item, *text)) return S_MTR_NOT_SUPPORTED;
    optionsWritten_.push_back(PutSetupCallText(item));
    return S_OK;
}

HRESULT CMeterSetup::SetDateFormat(_E_METER_DATE_FMT eDateFmt)
{
    return SetOption("CMeterSetup::SetDateFormat", SI_DATEFORMAT, OneOrTwo(eDateFmt));
}

HRESULT CMeterSetup::SetTimeFormat(_E_METER_TIME_FMT eTimeFmt)
{
    return SetOption("CMeterSetup::SetTimeFormat", SI_TIMEFORMAT, OneOrTwo(eTimeFmt));
}

HRESULT CMeterSetup::SetDecimalFormat(_E_METER_DECIMAL_FMT eDecimalFmt)
{
    return SetOption("CMeterSetup::SetDecimalFormat", SI_DECIMALFORMAT, OneOrTwo(eDecimalFmt));
}

HRESULT CMeterSetup::SetBacklight(std::int32_t bBacklightOn)
{
    // Flag always yields text, so this setter and SetBeeper cannot answer E_MTR_INVALID_ARG; that
    // is why PutMeterOptions does not check their values beforehand.
    return SetOption("CMeterSetup::SetBacklight", SI_METERBACKLIGHT, Flag(bBacklightOn));
}

HRESULT CMeterSetup::SetBeeper(std::int32_t bBeeperOn)
{
    return SetOption("CMeterSetup::SetBeeper", SI_BEEPER, Flag(bBeeperOn));
}

HRESULT CMeterSetup::SetInsulinInc(_E_METER_INSULIN_INCMNT eInsulinIncmnt)
{
    // Uses the same conversion as the check in PutMeterOptions, so a value that passed there has
    // text here.
    return SetOption("CMeterSetup::SetInsulinInc", SI_INSULININCREMENT, InsulinIncrementText(eInsulinIncmnt));
}

} // namespace velmeter
