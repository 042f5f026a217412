// VelTSR32: the driver of the Glimra Tessera. Each export clears the error
// record, works through the module's one connection, and turns any
// exception into the error record and the result 1.

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "drivers/api/JxDriverApi.h"
#include "drivers/common/DriverRegistry.h"
#include "drivers/serial/DriverExceptions.h"
#include "drivers/serial/ErrorExports.h"
#include "drivers/serial/ExportGuard.h"
#include "drivers/serial/TErrorObj.h"
#include "drivers/serial/VelTSR32/TVelComPort.h"
#include "drivers/serial/VelTSR32/TsrBuilders.h"
#include "drivers/serial/VelTSR32/TsrListExchanges.h"
#include "drivers/serial/VelTSR32/TsrRecord.h"
#include "drivers/serial/VelTSR32/TsrSetupLists.h"
#include "drivers/serial/VelTSR32/TsrTextItems.h"

namespace {

using namespace beacon::serialdrv;
using beacon::tessera::TVelComPort;
namespace tsr = beacon::tessera;

constexpr char kDriverName[] = "VelTSR32.DLL";
constexpr char kMeterName[] = "Glimra Tessera";
constexpr char kNotInDll[] = "Feature not implemented in DLL";
constexpr char kNotInMeter[] = "Feature not implemented in meter";
// Upper limit for one pump download, and the room assumed when the caller's count is 0 or less.
constexpr int16_t kMaxRecords = 1000;

// The module's state: the connection and the one error record, freed with a
// short pause when the library is unloaded.
struct Module {
    std::unique_ptr<TVelComPort> com = std::make_unique<TVelComPort>();
    TErrorObj error;
    ~Module()
    {
        // The connection goes before the pause; left to the member destructors, it would be
        // released only after the sleep.
        com.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
};

// Built on the first export call, so loading the library alone creates no connection object.
Module& module()
{
    static Module instance;
    return instance;
}

// The connection with its port open; a closed one is 3/101.
TVelComPort& online()
{
    TVelComPort& com = *module().com;
    com.Port();
    return com;
}

void copyText(char* buffer, const std::string& text)
{
    CopyText(buffer, JX_TEXT_BUFFER_SIZE, text);
}

// Runs an export's body against the module's one error record. The exports that report that record
// must not come through here, as the record is cleared at the start.
template <typename Body>
int32_t guarded(Body&& body)
{
    return Guarded(module().error, std::forward<Body>(body));
}

int toNumber(const std::string& text)
{
    // stoi stops at the first character that is no digit, so used is compared with the length:
    // "12x" fails. Empty, non-numeric and oversized texts throw inside stoi and end in the same
    // conversion error below.
    try {
        size_t used = 0;
        const int value = std::stoi(text, &used);
        if (used == text.size())
            return value;
    } catch (const std::exception&) {
    }
    throw EConvertError("'" + text + "' is not a valid integer value");
}

// The caller's progress bar, bound for one call only: a later download
// never sends to a window its caller has let go.
struct ProgressScope {
    ProgressScope(TVelComPort& c, JX_HWND window) : com(c) { com.Progress = window; }
    // A destructor clears the window, so this also happens when the download throws.
    ~ProgressScope() { com.Progress = 0; }
    TVelComPort& com;
};

// The record count ("C" 8), then the download: read once per connection and
// kept, restored from the copy afterwards. Empty for a count of 0.
std::vector<uint64_t> downloaded(TVelComPort& com, JX_HWND progress = 0)
{
    // The count is asked for on every call, even when the blocks are already saved, and a count of
    // 0 returns before any download.
    com.RecordCount = static_cast<uint16_t>(toNumber(com.GetConfig(8)));
    if (com.RecordCount == 0)
        return {};
    const ProgressScope bar(com, progress);
    if (com.Blocks().Saved()) {
        com.Blocks().RestoreBlocks();
    } else {
        com.GetRawData();
        // Saved only after GetRawData has returned, so a download that throws stores no partial
        // copy and the next call starts afresh.
        com.Blocks().SaveBlocks();
    }
    return tsr::DownloadedWords(com.Blocks(), com.RecordCount);
}

// The meter's set-up code of the items read and written as one text.
std::string setupCode(int16_t item)
{
    // These items use their own number as the code. The empty text at the end means the item has
    // no code, which both set-up exports turn into an error.
    if (item >= SI_DATE && item <= SI_TIMEFORMAT)
        return std::to_string(item);
    switch (item) {
    case SI_PATIENTID: return "A";
    case SI_PATIENTPHONE: return "P";
    case 16: return "C"; // decimal format
    case 17: return "N"; // backlight
    case 18: return "O"; // beeper
    case 19: return "F"; // insulin status
    case SI_INSULINTYPES: return "G";
    case 21: return "H"; // insulin increment
    case 22: return "I"; // pump status
    case SI_MESSAGESTATUS: return "K";
    default: return {};
    }
}

// The event list's clean-up reads and writes the diary defaults on the same
// connection; a failure throws on to the export's error record.
tsr::DiaryDefaultCalls diaryDefaultCalls(TVelComPort& com)
{
    // Both lambdas hold com by reference, so the pair must not outlive the export call that made
    // it. They report failure by throwing, and the 0 they return only means success.
    return {[&com](int16_t count, DIARYDEFAULTREC* entries) {
                tsr::GetDiaryDefaults(com, count, entries);
                return 0;
            },
            [&com](int16_t, DIARYDEFAULTREC* entries) {
                // The count passed in is ignored, since PutDiaryDefaults refuses anything under
                // eight entries and writes the full set.
                tsr::PutDiaryDefaults(com, tsr::kDiaryDefaults, entries);
                return 0;
            }};
}

// Undoes the lockout set by JX_GetMtrOnline, then powers the meter down; both need the port, so
// closing comes last. The port is closed on failure too, and the error is passed on to the export.
void signOff(TVelComPort& com)
{
    try {
        com.LocalLockout(0);
        com.PowerDown();
    } catch (...) {
        com.CloseComport();
        throw;
    }
    com.CloseComport();
}

} // namespace

JX_EXPORT int32_t JX_GetMtrOnline(char* driverName, int16_t comPort, char* meterName)
{
    return guarded([&] {
        // Cleared first, so a failed connection leaves empty names and not the caller's old buffer
        // contents.
        copyText(driverName, "");
        copyText(meterName, "");
        // A new object drops everything the previous connection held, so records saved from one
        // meter are not taken for those of the next.
        module().com = std::make_unique<TVelComPort>();
        TVelComPort& com = *module().com;
        try {
            com.InitialComport(comPort);
            com.OpenComport();
            // Checked before the wake-up, so a dead cable battery is reported as 107 and not as a
            // meter that will not respond. Without a detected cable the power test is skipped.
            if (com.CableDetected() && !com.CableOn())
                throw ETesseraDLLException(107, "The battery in the cable seems to be dead or missing");
            if (!com.WakeUpTessera())
                throw ETesseraComsException(102, "Meter will not respond");
            // The speed changes only once the meter has answered the wake-up.
            com.SetBaudRate(19200);
            com.LocalLockout(1);
        } catch (...) {
            // With the port closed again, later exports stop at online() until a new connection
            // succeeds.
            com.CloseComport();
            throw;
        }
        // Filled in last, so the names also tell the caller that every step before succeeded.
        copyText(driverName, kDriverName);
        copyText(meterName, kMeterName);
        return 0;
    });
}

JX_EXPORT int32_t JX_SetMtrOffline()
{
    return guarded([] {
        signOff(online());
        return 0;
    });
}

JX_EXPORT int32_t JX_SetPower(int16_t item)
{
    return guarded([&] {
        // Only switching off is offered, and it does the same as JX_SetMtrOffline: the port is
        // closed afterwards.
        if (item != PI_OFF)
            throw ETesseraDLLException(103, kNotInMeter);
        signOff(online());
        return 0;
    });
}

JX_EXPORT int32_t JX_ResetMtr(int16_t item)
{
    return guarded([&] {
        // The item is checked before online(), so an unsupported one gives 102 even with no meter
        // connected and never reaches the reset.
        if (item != RI_MEMORY)
            throw ETesseraDLLException(102, kNotInDll);
        online().ResetMemory();
        return 0;
    });
}

JX_EXPORT int32_t JX_GetMtrConfig(int16_t item, char* result)
{
    return guarded([&] {
        copyText(result, "");
        // The four items answered here are constants and work without a connection; only the
        // default branch needs the port. The 8 and 12 must agree with kTimeBlocks and
        // kProfileSegments.
        switch (item) {
        case CI_PARAMETERS:
            copyText(result, "3");
            return 0;
        case CI_TIMEBLOCKS:
            copyText(result, "8");
            return 0;
        case CI_MAXPUMPPROFILES:
            copyText(result, "4");
            return 0;
        case CI_MAXPROFILEENTRIES:
            copyText(result, "12");
            return 0;
        default:
            // The range is tested before online(), so an unknown item is 102 whether or not the
            // port is open.
            if (item < CI_SWVERSION || item > CI_MAXRECORDS)
                throw ETesseraDLLException(102, kNotInDll);
            copyText(result, online().GetConfig(item));
            return 0;
        }
    });
}

JX_EXPORT int32_t JX_GetMtrSetup(int16_t item, char* result)
{
    return guarded([&] {
        copyText(result, "");
        // Text items come first because setupCode has no code for them and would make them look
        // unsupported.
        if (tsr::IsTextItem(item)) {
            copyText(result, tsr::GetTextItem(online(), item));
            return 0;
        }
        const std::string code = setupCode(item);
        if (code.empty())
            throw ETesseraDLLException(102, kNotInDll);
        const std::string reply = online().GetSetup(code);
        // The three insulin types arrive as one line; the count byte and CR turn it into the list
        // form that JX_PutMtrSetup strips off again.
        copyText(result, item == SI_INSULINTYPES ? std::string(1, '\x03') + reply + "\r" : reply);
        return 0;
    });
}

JX_EXPORT int32_t JX_PutMtrSetup(int16_t item, const char* value)
{
    return guarded([&] {
        // An item is refused only when it has neither a code nor a text exchange of its own.
        const std::string code = setupCode(item);
        if (code.empty() && !tsr::IsTextItem(item))
            throw ETesseraDLLException(103, "Feature not implemented in Meter");
        // The meter separates its fields with ","; the caller's text goes with ";".
        std::string text = value ? value : "";
        std::replace(text.begin(), text.end(), ',', ';');
        if (tsr::IsTextItem(item)) {
            TVelComPort& com = online();
            // False means the nested diary-default call has already filled the error record, so
            // only the result 1 is returned and nothing is thrown.
            return tsr::PutTextItem(com, item, text, diaryDefaultCalls(com)) ? 0 : 1;
        }
        if (item == SI_INSULINTYPES) {
            // Drops the count byte in front and the CR at the end; anything shorter than two
            // characters becomes empty. The TABs are replaced after the caller's own commas have
            // become ";", so the two cannot mix: "\x03A,1\tB\tC\r" goes out as "A;1,B,C".
            text = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
            std::replace(text.begin(), text.end(), '\t', ',');
        }
        if (item == SI_PATIENTPHONE && text.empty())
            text = " ";
        // A CR then "R" would clear the memory: refused before anything is sent.
        tsr::RequirePlainValue(text);
        // The port is asked for only now, so a bad value is reported before a closed connection.
        online().PutSetup(code, text);
        return 0;
    });
}

JX_EXPORT int32_t JX_GetMeasData(int16_t parameterId, int16_t* count, int16_t* days, MEASUREMENTREC* records,
                                 int16_t, JX_HWND hwndProgress, int32_t flags)
{
    return guarded([&] {
        if (parameterId < 1 || parameterId > 3)
            throw ETesseraDLLException(103, kNotInMeter);
        // Tested before the download, which would otherwise run in full only to fail at the end.
        if (!count || !days || !records)
            throw ERangeError(kRangeErrorText);
        const std::vector<uint64_t> words = downloaded(online(), hwndProgress);
        if (words.empty()) {
            *count = 0;
            // With no records only the count is set; *days keeps the caller's value.
            return 0;
        }
        tsr::CreateMeasurementRecords(words, parameterId, *count, *days, flags, records);
        return 0;
    });
}

// Common body of the three pump exports, which differ only in record type and builder. On entry
// *count is the room in records: 50 stays 50 and 5000 is cut to 1000. A count of 0 or less is
// taken as room for 1000, so the caller must then provide that much. On return it holds the number
// the builder gave, or 0 when the meter has no records.
template <typename Rec, typename Build>
int32_t pumpDownload(int16_t* count, Rec* records, JX_HWND progress, Build build)
{
    return guarded([&] {
        if (!count || !records)
            throw ERangeError(kRangeErrorText);
        const std::vector<uint64_t> words = downloaded(online(), progress);
        // The caller's count is its room: the newest records that fit.
        const int16_t room = *count > 0 ? std::min(*count, kMaxRecords) : kMaxRecords;
        *count = words.empty() ? 0 : build(words, room, records);
        return 0;
    });
}

JX_EXPORT int32_t JX_GetBolus(int16_t* count, BOLUSREC* records, JX_HWND hwndProgress)
{
    return pumpDownload(count, records, hwndProgress, tsr::CreateBolusRecords);
}

JX_EXPORT int32_t JX_GetTempBasal(int16_t* count, TEMPBASALREC* records, JX_HWND hwndProgress)
{
    return pumpDownload(count, records, hwndProgress, tsr::CreateTempBasalRecords);
}

// Uses the same record type as JX_GetTempBasal, so only the builder decides which records arrive.
JX_EXPORT int32_t JX_GetSqWaveBolus(int16_t* count, TEMPBASALREC* records, JX_HWND hwndProgress)
{
    return pumpDownload(count, records, hwndProgress, tsr::CreateSqWaveBolusRecords);
}

JX_EXPORT int32_t JX_GetParameterConfig(int16_t entrySize, PARAMETERINFO* entries)
{
    return guarded([&] {
        TVelComPort& com = online();
        // Any size other than 1 or 2, zero and negative ones included, means three entries, and
        // the caller's array must have room for them.
        const int n = entrySize == 1 || entrySize == 2 ? entrySize : 3;
        for (int i = 0; i < n; ++i) {
            // Read anew for each entry, so a failure on the second leaves the first already
            // filled.
            const int16_t transfer = static_cast<int16_t>(toNumber(com.GetConfig(5)));
            entries[i] = PARAMETERINFO{10, static_cast<int16_t>(i + 1), 1000, transfer, 0};
        }
        return 0;
    });
}

// Fills three entries whatever size the caller gives, so the array must hold three. Entry 1 covers
// glucose, entry 2 ketone and entry 3 HbA1c.
JX_EXPORT int32_t JX_GetParameterSetup(int16_t, PARAMETERSETUPINFO* entries)
{
    return guarded([&] {
        TVelComPort& com = online();
        com.RecordCount = 0xFFFF;
        for (int16_t i = 1; i <= 3; ++i) {
            PARAMETERSETUPINFO& e = entries[i - 1];
            e.sSize = 10;
            e.sParameterId = i;
            // Only glucose has target limits in the meter's set-up, items "4" and "5"; the other
            // two entries get -1.
            e.sLowTarget = static_cast<int16_t>(i == 1 ? toNumber(com.GetSetup("4")) : -1);
            e.sHighTarget = static_cast<int16_t>(i == 1 ? toNumber(com.GetSetup("5")) : -1);
            // Called once per entry, but at most the first call transfers the records; later ones
            // read the count again and restore the saved blocks.
            const std::vector<uint64_t> words = downloaded(com);
            if (words.empty()) {
                e.sCountRecords = 0;
                // The targets above are already set, so an empty meter still reports them with a
                // count of 0.
                continue;
            }
            uint16_t n = 0;
            if (i == 1)
                n = tsr::GetParamRecCount(words, tsr::kGlucose) + tsr::GetParamRecCount(words, 9) +
                    tsr::GetParamRecCount(words, 10);
            else
                n = tsr::GetParamRecCount(words, i == 2 ? tsr::kKetone : tsr::kHbA1c);
            e.sCountRecords = static_cast<int16_t>(n);
        }
        return 0;
    });
}

// Reads the eight start times and derives each block's end from the next block's start, because
// the end is not taken from the meter. *count is the room on entry and must be at least 8; it is 8
// on return.
JX_EXPORT int32_t JX_GetTimeBlocks(int16_t, TIMEBLOCKREC* blocks, int16_t* count)
{
    return guarded([&] {
        TVelComPort& com = online();
        if (!count || !blocks || *count < 8)
            throw ERangeError(kRangeErrorText);
        *count = 8;
        // All starts are collected before any block is written: an end needs the following start,
        // and a failed read then leaves the caller's blocks unchanged.
        int starts[8];
        for (int i = 1; i <= 8; ++i) {
            const std::string reply = com.GetTimeBlocks(i);
            // Without this test a short reply such as "073" would pass as 7 hours and 3 minutes.
            if (reply.size() < 4)
                throw EConvertError("'" + reply + "' is not a valid integer value");
            starts[i - 1] = toNumber(reply.substr(0, 2)) * 60 + toNumber(reply.substr(2, 2));
        }
        for (int i = 0; i < 8; ++i) {
            // One minute before the next start, with the last block wrapping round to the first. A
            // next start of 11:00 is 660, and (660 + 1439) % 1440 = 659, or 10:59. Adding a day
            // first keeps a next start of 00:00 from going negative: it gives 1439, or 23:59.
            const int end = (starts[(i + 1) % 8] + 24 * 60 - 1) % (24 * 60);
            char from[8], to[8];
            // The remainder by 100 keeps the hour at two digits for odd replies: "9999" is 6039
            // minutes, or 100 hours, and is shown as "00:39".
            std::snprintf(from, sizeof from, "%02d:%02d", starts[i] / 60 % 100, starts[i] % 60);
            std::snprintf(to, sizeof to, "%02d:%02d", end / 60, end % 60);
            std::memcpy(blocks[i].timeFrom, from, sizeof blocks[i].timeFrom);
            std::memcpy(blocks[i].timeTo, to, sizeof blocks[i].timeTo);
        }
        return 0;
    });
}

// The first argument is not used, and only timeFrom of each block is sent. The ends follow from
// the starts when the blocks are read back.
JX_EXPORT int32_t JX_PutTimeBlocks(int16_t, TIMEBLOCKREC* blocks, int16_t count)
{
    return guarded([&] {
        tsr::PutTimeBlocks(online(), blocks, count);
        return 0;
    });
}

JX_EXPORT int32_t JX_GetDiaryDefaults(int16_t count, DIARYDEFAULTREC* entries)
{
    return guarded([&] {
        // Entries are filled one by one, so after a failure those before it already hold the
        // meter's values.
        tsr::GetDiaryDefaults(online(), count, entries);
        return 0;
    });
}

JX_EXPORT int32_t JX_PutDiaryDefaults(int16_t count, DIARYDEFAULTREC* entries)
{
    return guarded([&] {
        tsr::PutDiaryDefaults(online(), count, entries);
        return 0;
    });
}

JX_EXPORT int32_t JX_GetBasalProfiles(int16_t profile, int16_t count, BASALPROFILEREC* entries)
{
    return guarded([&] {
        tsr::GetBasalProfiles(online(), profile, count, entries);
        return 0;
    });
}

// The first argument is ignored because the written text carries no profile number;
// JX_GetBasalProfiles does use its own.
JX_EXPORT int32_t JX_PutBasalProfiles(int16_t, int16_t count, BASALPROFILEREC* entries)
{
    return guarded([&] {
        tsr::PutBasalProfiles(online(), count, entries);
        return 0;
    });
}

JX_EXPORT int32_t JX_ErrorCode(ERRORREC* record)
{
    // Works on the record before it is answered; in the other order the caller would get the code
    // as it stood before. The call is not wrapped in guarded, which would clear the very error
    // being asked for.
    ReportEchoFailureAsSilence(module().error, "Meter will not respond");
    return AnswerErrorCode(module().error, record);
}

JX_EXPORT int32_t JX_GetErrorMsg(char* message)
{
    // Reads the same record, also outside guarded, so the message stays available after
    // JX_ErrorCode.
    return AnswerErrorMessage(module().error, message);
}

JX_EXPORT int32_t JX_GetKey(int32_t* value, char* identification)
{
    // Needs no open port, so a host can identify the driver before connecting a meter.
    return AnswerKey(module().error, value, identification, std::string("Glimra Tessera meter, driver ") + kDriverName);
}
