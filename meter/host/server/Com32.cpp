/*
 * Implements the interface by turning each method into a DriverCall, sending it through host_ and
 * keeping the records that come back in one list per kind. Run wraps nearly all methods: it clears
 * the shared error record, runs the body and turns its outcome or exception into nCallResult. Read
 * and Put carry whole lists between host and driver, while the record methods work on the lists
 * alone and convert single entries. ErrorCode and GetErrorMsg stay outside Run, since they report
 * what the call before them left behind.
 */
#include "Com32.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "DriverText.h"
#include "HostException.h"
#include "RecordConversion.h"
#include "VelComConException.h"
#include "VelUtilities/Registration.h"
#include "platform/com/ComModule.h"
#include "platform/sys/Library.h"

namespace velcom32 {

using platform::com::AllocBstr;
using platform::com::BstrToUtf8;

namespace {

// Bin/: the folder this module was loaded from.
std::string BinDir() { return std::filesystem::path(platform::sys::ThisModulePath()).parent_path().string(); }

// A call of `function` in `shape` with its item.
DriverCall CallOf(CallShape shape, const char* function, std::int16_t item = 0)
{
    DriverCall call;
    call.shape = shape;
    call.function = function;
    call.item = item;
    return call;
}

// An in/out text: the caller's value is freed before the new one is set.
void Replace(BSTR* target, BSTR value)
{
    // SysFreeString accepts null, so an empty target is fine. The new value is built before this
    // function is entered, so if building it throws, the caller still has its old string.
    SysFreeString(*target);
    *target = value;
}

} // namespace

Com32::Com32() : host_(BinDir()) {}

HRESULT Com32::UpdateRegistry(bool registering)
{
    return CRegistration::UpdateRegistry(platform::com::ThisComModule(), 101, registering);
}

// The body returns true for success and false for failure, which become 0 and 1 in nCallResult. An
// exception also gives 1, so COM callers do not see C++ exceptions from a body.
HRESULT Com32::Run(std::int32_t* nCallResult, const std::function<bool()>& body)
{
    if (!nCallResult) {
        return E_POINTER;
    }
    // Cleared before the body runs, so a later ErrorCode or GetErrorMsg cannot report an error
    // from an earlier call.
    ErrorObj& error = TheErrorObj();
    error.Clear();
    try {
        *nCallResult = body() ? 0 : 1;
    } catch (const HelperFault&) {
        *nCallResult = 1;
        // A helper fault is the one failure in a body that shows in the HRESULT itself. It has to
        // be caught ahead of the catch-all, which would record it and return S_OK.
        return RPC_E_SERVERFAULT;
    } catch (...) {
        error.SetFromCurrentException();
        *nCallResult = 1;
    }
    return S_OK;
}

// For driver functions that take an item and perhaps a text but no records and no progress window.
DriverReply Com32::Call(CallShape shape, const char* function, std::int16_t item, const std::string& text)
{
    DriverCall call = CallOf(shape, function, item);
    call.text = text;
    return host_.Call(call);
}

std::string Com32::ConfigText(std::int16_t item)
{
    return Call(CallShape::ItemTextOut, "JX_GetMtrConfig", item).text;
}

// Tells three cases apart: an empty text means the driver gives no value, a whole number is
// returned, and anything else throws, which Run turns into a failed call.
std::optional<std::int16_t> Com32::ConfigNumber(CONFIGITEMS item)
{
    const std::string text = ConfigText(static_cast<std::int16_t>(item));
    if (text.empty()) {
        return std::nullopt;
    }
    std::int16_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be used up: "12" gives 12, while "12x" stops early and "40000" does not
    // fit 16 bits, so both throw.
    if (error != std::errc() || end != text.data() + text.size()) {
        throw HostException("'" + text + "' is not a valid integer value");
    }
    return number;
}

// Decides how many records the driver gets room for. The sizing item is asked for even when the
// caller names a count, because a driver without that item gets 0 and Read then makes no call.
std::int16_t Com32::Capacity(CONFIGITEMS sizing, std::int16_t asked)
{
    const std::optional<std::int16_t> item = ConfigNumber(sizing);
    if (!item) {
        return 0;
    }
    const std::int16_t room = asked > 0 ? asked : *item;
    // Asked 5000 gives 1680 and asked 200 gives 200; asked 0 with a configured 300 gives 300. A
    // negative configured value ends as 0.
    return std::clamp<std::int16_t>(room, 0, MAXMEASRECS);
}

// Chooses between passing the driver's own progress on to the caller's sink and stepping it from
// the host. The stepper is built in the caller's variable because the returned Progress holds its
// address, so that variable must outlive the driver call.
DriverHelper::Progress Com32::ProgressFor(JX_HWND window, std::int32_t maximum,
                                          std::optional<ProgressStepper>& stepper)
{
    if (window == 0) {
        return {};
    }
    // The window is not a handle but the address of a JX_PROGRESSSINK in this process, so it must
    // be 0 or valid during the whole call.
    const auto* sink = reinterpret_cast<const JX_PROGRESSSINK*>(window);
    if (host_.SimulateProgress() && window > 0) {
        stepper.emplace(*sink, maximum);
        return {nullptr, &*stepper};
    }
    return {sink, nullptr};
}

// Replaces a list with what the driver delivers. The list is emptied and the count zeroed before
// anything can fail, so a failed read leaves no old records behind. callerCount says whether the
// incoming *sRecordCount is a wish or just an output.
template <class R>
DriverReply Com32::Read(HostList<R>& list, DriverCall call, CONFIGITEMS sizing, std::int16_t* sRecordCount,
                        JX_HWND window, bool callerCount)
{
    // Has to be saved here, since the same variable is set to 0 two lines further down.
    const std::int16_t asked = callerCount ? *sRecordCount : std::int16_t{0};
    list.Clear();
    *sRecordCount = 0;
    DriverReply reply;
    // Without a driver call the caller's number of days comes back unchanged instead of as a
    // default.
    reply.days = call.days;
    call.count = Capacity(sizing, asked);
    if (call.count <= 0) {
        return reply;
    }
    // The size of the list's own record type sets the spacing in the buffer, so R must match the
    // driver's layout exactly.
    call.recordSize = sizeof(R);
    std::optional<ProgressStepper> stepper;
    // The progress range is the caller's count where one was given, otherwise the capacity.
    // stepper is declared outside this expression so that it lives until the call ends.
    reply = host_.Call(call, ProgressFor(window, asked >= 1 ? asked : call.count, stepper));
    list.Fill(reply.records);
    *sRecordCount = list.Count();
    return reply;
}

// Sends the whole list in one call and leaves it filled, so the same records can be sent again.
template <class R>
bool Com32::Put(const HostList<R>& list, DriverCall call, JX_HWND window, bool endEntry)
{
    // Returning false gives nCallResult 1 without a driver call.
    if (list.Empty()) {
        return false;
    }
    // With endEntry, three 10-byte records travel as count 4 and 40 bytes, the last ten of them
    // zero. Count and bytes must grow together, as the helper refuses records that exceed size
    // times count.
    call.count = static_cast<std::int16_t>(list.Count() + (endEntry ? 1 : 0));
    call.recordSize = sizeof(R);
    call.records = list.Bytes();
    if (endEntry) {
        call.records.append(sizeof(R), '\0');
    }
    std::optional<ProgressStepper> stepper;
    host_.Call(call, ProgressFor(window, call.count, stepper));
    return true;
}

// Builds the list of known drivers from TMeterList; no driver has to be loaded for this.
HRESULT Com32::GetMtrDrv(std::int16_t* sMaxNum, std::int32_t* nCallResult)
{
    if (!sMaxNum) return E_POINTER;
    return Run(nCallResult, [&] {
        *sMaxNum = 0;
        // Emptied before reading, so a failed read leaves no entries from an earlier one.
        drivers_.Clear();
        TMeterList list;
        if (!list.ReadDrivers()) {
            TheErrorObj().message = list.FailureText();
            // Marks the failure as the host's own; without it GetErrorMsg would ask a loaded
            // driver about an error it knows nothing of.
            TheErrorObj().hostError = true;
            return false;
        }
        // TMeterList counts its entries from 1, hence the loop bounds.
        for (int i = 1; i <= list.Count(); ++i) drivers_.Add(list.GetEntry(i));
        *sMaxNum = drivers_.Count();
        return true;
    });
}

HRESULT Com32::GetMtrDrvRecordAt(std::int16_t sPosition, BSTR* wsDriverName, BSTR* wsMeterName,
                                 std::int32_t* nCallResult)
{
    if (!wsDriverName || !wsMeterName) return E_POINTER;
    return Run(nCallResult, [&] {
        const TMeterRec& entry = drivers_.At(sPosition);
        Replace(wsDriverName, TextToBstr(entry.driverPath));
        Replace(wsMeterName, TextToBstr(entry.meterName));
        return true;
    });
}

// Does not use Run, which would clear the very error being asked for. The answer comes from the
// host's record if the host failed or no driver is loaded, and otherwise from the driver in the
// helper.
HRESULT Com32::ErrorCode(ERRORINFO* ErrorRecord, std::int32_t* nCallResult)
{
    if (!ErrorRecord || !nCallResult) return E_POINTER;
    const ErrorObj& error = TheErrorObj();
    try {
        if (error.hostError || !host_.Loaded()) {
            ErrorRecord->sNumber = error.number;
            ErrorRecord->sClassId = error.classId;
            ErrorRecord->wsSystemError = AllocBstr(error.systemText);
            *nCallResult = 0;
            return S_OK;
        }
        const DriverHelper::ErrorReply reply = host_.Helper().ErrorCode();
        ErrorRecord->sNumber = reply.record.number;
        ErrorRecord->sClassId = reply.record.classId;
        // The driver gives a system error number, which is turned into text here so both sources
        // fill the same field.
        ErrorRecord->wsSystemError = AllocBstr(ErrorObj::SystemText(reply.record.systemError));
        *nCallResult = reply.result == 0 ? 0 : 1;
    } catch (const HelperFault&) {
        *nCallResult = 1;
        return RPC_E_SERVERFAULT;
    }
    return S_OK;
}

// Picks its source by the same test as ErrorCode, so number and message describe the same failure;
// the two conditions must change together.
HRESULT Com32::GetErrorMsg(BSTR* wsMessage, std::int32_t* nCallResult)
{
    if (!wsMessage || !nCallResult) return E_POINTER;
    const ErrorObj& error = TheErrorObj();
    try {
        if (error.hostError || !host_.Loaded()) {
            Replace(wsMessage, AllocBstr(error.message));
            *nCallResult = 0;
            return S_OK;
        }
        const DriverHelper::MessageReply reply = host_.Helper().GetErrorMsg();
        Replace(wsMessage, TextToBstr(reply.message));
        *nCallResult = reply.result == 0 ? 0 : 1;
    } catch (const HelperFault&) {
        *nCallResult = 1;
        return RPC_E_SERVERFAULT;
    }
    return S_OK;
}

// Connects to a meter. The caller's strings are copied to UTF-8 first, and both are written back
// even if the connection was refused.
HRESULT Com32::GetMtrOnline(BSTR* wsDriverName, std::int16_t sComPort, BSTR* wsMeterName, std::int32_t* nCallResult)
{
    if (!wsDriverName || !wsMeterName) return E_POINTER;
    return Run(nCallResult, [&] {
        std::string driverName = BstrToUtf8(*wsDriverName);
        std::string meterName = BstrToUtf8(*wsMeterName);
        try {
            const bool online = host_.Connect(driverName, sComPort, meterName, TheErrorObj()) == 0;
            Replace(wsDriverName, AllocBstr(driverName));
            Replace(wsMeterName, AllocBstr(meterName));
            return online;
        } catch (const HelperFault&) {
            // After a helper fault both names come back as null rather than as stale input. The
            // rethrow lets Run answer RPC_E_SERVERFAULT.
            Replace(wsDriverName, nullptr);
            Replace(wsMeterName, nullptr);
            throw;
        }
    });
}

HRESULT Com32::SetMtrOffline(std::int32_t* nCallResult)
{
    return Run(nCallResult, [&] {
        host_.Disconnect();
        return true;
    });
}

HRESULT Com32::GetMtrConfig(std::int16_t sConfigItem, BSTR* wsResult, std::int32_t* nCallResult)
{
    if (!wsResult) return E_POINTER;
    // Done before Run, so the old text is gone even if the call fails; the answer then replaces a
    // null.
    Replace(wsResult, nullptr);
    return Run(nCallResult, [&] {
        Replace(wsResult, TextToBstr(ConfigText(sConfigItem)));
        return true;
    });
}

// Like SetPower and DeleteParameterData, passes one item to the driver and counts result 0 as
// success.
HRESULT Com32::ResetMtr(std::int16_t sItem, std::int32_t* nCallResult)
{
    return Run(nCallResult, [&] { return Call(CallShape::Item, "JX_ResetMtr", sItem).result == 0; });
}

HRESULT Com32::SetPower(std::int16_t sItem, std::int32_t* nCallResult)
{
    return Run(nCallResult, [&] { return Call(CallShape::Item, "JX_SetPower", sItem).result == 0; });
}

HRESULT Com32::DeleteParameterData(std::int16_t sParameterId, std::int32_t* nCallResult)
{
    return Run(nCallResult, [&] { return Call(CallShape::Item, "JX_DeleteParameterData", sParameterId).result == 0; });
}

HRESULT Com32::GetMtrSetup(std::int16_t sSetupItem, BSTR* wsResult, std::int32_t* nCallResult)
{
    if (!wsResult) return E_POINTER;
    // Emptied up front as in GetMtrConfig, so a failed call returns null and not the previous
    // text.
    Replace(wsResult, nullptr);
    return Run(nCallResult, [&] {
        Replace(wsResult, TextToBstr(Call(CallShape::ItemTextOut, "JX_GetMtrSetup", sSetupItem).text));
        return true;
    });
}

HRESULT Com32::PutMtrSetup(std::int16_t sSetupItem, BSTR wsValue, std::int32_t* nCallResult)
{
    return Run(nCallResult, [&] {
        // The limit leaves one byte for the final zero and matches what the helper copies into its
        // own text buffer.
        const std::string value = BstrToAnsi(wsValue, JX_TEXT_BUFFER_SIZE - 1);
        return Call(CallShape::ItemTextIn, "JX_PutMtrSetup", sSetupItem, value).result == 0;
    });
}

HRESULT Com32::GetParameterConfig(std::int16_t* sRecordCount, std::int32_t* nCallResult)
{
    if (!sRecordCount) return E_POINTER;
    return Run(nCallResult, [&] {
        // The driver is told the record size but not the room, so CI_PARAMETERS is what sizes the
        // buffer. The count returned is what the list holds after Fill.
        Read(parameterConfig_, CallOf(CallShape::SizedRecordsOut, "JX_GetParameterConfig"), CI_PARAMETERS, sRecordCount);
        return true;
    });
}

HRESULT Com32::GetParameterConfigRecordAt(std::int16_t sPosition, PARAMETERINFO* ConfigRecord,
                                          std::int32_t* nCallResult)
{
    if (!ConfigRecord) return E_POINTER;
    return Run(nCallResult, [&] {
        *ConfigRecord = parameterConfig_.At(sPosition);
        return true;
    });
}

HRESULT Com32::GetParameterSetup(std::int16_t* sRecordCount, std::int32_t* nCallResult)
{
    if (!sRecordCount) return E_POINTER;
    return Run(nCallResult, [&] {
        Read(parameterSetup_, CallOf(CallShape::SizedRecordsOut, "JX_GetParameterSetup"), CI_PARAMETERS, sRecordCount);
        return true;
    });
}

HRESULT Com32::GetParameterSetupRecordAt(std::int16_t sPosition, PARAMETERSETUPINFO* SetupRecord,
                                         std::int32_t* nCallResult)
{
    if (!SetupRecord) return E_POINTER;
    return Run(nCallResult, [&] {
        *SetupRecord = parameterSetup_.At(sPosition);
        return true;
    });
}

// Empties the host's list; the driver is not told until PutParameterSetup.
HRESULT Com32::ParameterSetupClear(std::int32_t* nCallResult)
{
    return Run(nCallResult, [&] {
        parameterSetup_.Clear();
        return true;
    });
}

HRESULT Com32::ParameterSetupRecordAdd(PARAMETERSETUPINFO SetupRecord, std::int32_t* nCallResult)
{
    return Run(nCallResult, [&] {
        parameterSetup_.Add(SetupRecord);
        return true;
    });
}

HRESULT Com32::PutParameterSetup(std::int32_t* nCallResult)
{
    // The driver is told the entry size but not the count: every entry
    // travels, ten bytes apart, and an empty entry (size 0) ends them.
    return Run(nCallResult, [&] {
        return Put(parameterSetup_, CallOf(CallShape::SizedRecordsIn, "JX_PutParameterSetup"), 0, true);
    });
}

HRESULT Com32::GetTimeBlocks(std::int16_t* sRecordCount, std::int32_t* nCallResult)
{
    if (!sRecordCount) return E_POINTER;
    return Run(nCallResult, [&] {
        // Here the driver also reports how many blocks it wrote, and the helper refuses a number
        // above the room given.
        Read(timeBlocks_, CallOf(CallShape::SizedCountedOut, "JX_GetTimeBlocks"), CI_TIMEBLOCKS, sRecordCount);
        return true;
    });
}

HRESULT Com32::GetTimeBlocksRecordAt(std::int16_t sPosition, BSTR* wsTimeFrom, BSTR* wsTimeTo,
                                     std::int32_t* nCallResult)
{
    if (!wsTimeFrom || !wsTimeTo) return E_POINTER;
    return Run(nCallResult, [&] {
        const TIMEBLOCKREC& block = timeBlocks_.At(sPosition);
        // FieldToBstr here and BstrToField in TimeBlocksRecordAdd use the same width, kClockChars,
        // so a block reads back as it was added.
        Replace(wsTimeFrom, FieldToBstr(block.timeFrom, kClockChars));
        Replace(wsTimeTo, FieldToBstr(block.timeTo, kClockChars));
        return true;
    });
}

HRESULT Com32::TimeBlocksClear(std::int32_t* nCallResult)
{
    return Run(nCallResult, [&] {
        timeBlocks_.Clear();
        return true;
    });
}

HRESULT Com32::TimeBlocksRecordAdd(BSTR wsTimeFrom, BSTR wsTimeTo, std::int32_t* nCallResult)
{
    return Run(nCallResult, [&] {
        // Zeroed first, so bytes the conversion leaves alone reach the driver as zeros and not as
        // stack contents.
        TIMEBLOCKREC block{};
        BstrToField(wsTimeFrom, block.timeFrom, kClockChars);
        BstrToField(wsTimeTo, block.timeTo, kClockChars);
        timeBlocks_.Add(block);
        return true;
    });
}

HRESULT Com32::PutTimeBlocks(std::int32_t* nCallResult)
{
    // No closing entry is needed, as this shape tells the driver the count.
    return Run(nCallResult, [&] { return Put(timeBlocks_, CallOf(CallShape::SizedCountedIn, "JX_PutTimeBlocks")); });
}

HRESULT Com32::GetBasalProfiles(std::int16_t sProfile, std::int16_t* sRecordCount, std::int32_t* nCallResult)
{
    if (!sRecordCount) return E_POINTER;
    return Run(nCallResult, [&] {
        // CI_MAXPROFILEENTRIES gives the room for one profile. That number goes to the driver by
        // value, so it cannot report a smaller count this way.
        Read(basalProfile_, CallOf(CallShape::ProfileRecordsOut, "JX_GetBasalProfiles", sProfile), CI_MAXPROFILEENTRIES, sRecordCount);
        return true;
    });
}

HRESULT Com32::GetBasalProfilesRecordAt(std::int16_t sProfileNo, BASALPROFILSETUPINFO* BasalRecord,
                                        std::int32_t* nCallResult)
{
    if (!BasalRecord) return E_POINTER;
    return Run(nCallResult, [&] {
        // sProfileNo is used as a position in the list of the profile last read and does not
        // select a profile.
        ToInfo(basalProfile_.At(sProfileNo), *BasalRecord);
        return true;
    });
}

HRESULT Com32::BasalProfileClear(std::int32_t* nCallResult)
{
    return Run(nCallResult, [&] {
        basalProfile_.Clear();
        return true;
    });
}

HRESULT Com32::BasalProfilesRecordAdd(BASALPROFILSETUPINFO BasalRecord, std::int32_t* nCallResult)
{
    return Run(nCallResult, [&] {
        basalProfile_.Add(FromInfo(BasalRecord));
        return true;
    });
}

HRESULT Com32::PutBasalProfiles(std::int16_t sProfile, std::int32_t* nCallResult)
{
    return Run(nCallResult, [&] {
        // sProfile names the profile to write. The list does not remember which one it was read
        // from, so a profile can be read under one number and stored under another.
        return Put(basalProfile_, CallOf(CallShape::ProfileRecordsIn, "JX_PutBasalProfiles", sProfile));
    });
}

HRESULT Com32::GetDiaryDefaults(std::int16_t* sRecordCount, std::int32_t* nCallResult)
{
    if (!sRecordCount) return E_POINTER;
    return Run(nCallResult, [&] {
        // Sized by CI_TIMEBLOCKS, the same item that sizes GetTimeBlocks. The driver gets the
        // count but no record size, so its layout must agree with the list's record type.
        Read(diaryDefaults_, CallOf(CallShape::CountRecordsOut, "JX_GetDiaryDefaults"), CI_TIMEBLOCKS, sRecordCount);
        return true;
    });
}

HRESULT Com32::GetDiaryDefaultsAt(std::int16_t sPosition, DIARYDEFAULTINFO* DiaryDefaultRecord,
                                  std::int32_t* nCallResult)
{
    if (!DiaryDefaultRecord) return E_POINTER;
    return Run(nCallResult, [&] {
        ToInfo(diaryDefaults_.At(sPosition), *DiaryDefaultRecord);
        return true;
    });
}

HRESULT Com32::DiaryDefaultsClear(std::int32_t* nCallResult)
{
    return Run(nCallResult, [&] {
        diaryDefaults_.Clear();
        return true;
    });
}

HRESULT Com32::DiaryDefaultsRecordAdd(DIARYDEFAULTINFO DiaryDefaultRecord, std::int32_t* nCallResult)
{
    return Run(nCallResult, [&] {
        // Converted on entry, so the list holds the driver's layout and Put can send its bytes as
        // they are.
        diaryDefaults_.Add(FromInfo(DiaryDefaultRecord));
        return true;
    });
}

HRESULT Com32::PutDiaryDefaults(std::int32_t* nCallResult)
{
    return Run(nCallResult,
               [&] { return Put(diaryDefaults_, CallOf(CallShape::CountRecordsIn, "JX_PutDiaryDefaults")); });
}

// Besides the records, this call carries days in both directions, the meal factor, flags and a
// progress window.
HRESULT Com32::GetMeasData(std::int16_t sParameterId, std::int16_t* sRecordCount, std::int16_t* sNumberDays,
                           std::int16_t sMealFactorType, JX_HWND nWndProgress, std::int32_t nFlags,
                           std::int32_t* nCallResult)
{
    if (!sRecordCount || !sNumberDays) return E_POINTER;
    return Run(nCallResult, [&] {
        DriverCall call = CallOf(CallShape::MeasurementsOut, "JX_GetMeasData", sParameterId);
        // The incoming number is passed to the driver and then replaced by the one in the reply.
        // If the driver has no CI_MAXRECORDS value, no call is made and the number stays as it
        // was.
        call.days = *sNumberDays;
        call.mealFactor = sMealFactorType;
        call.flags = nFlags;
        *sNumberDays = Read(measurements_, call, CI_MAXRECORDS, sRecordCount, nWndProgress, true).days;
        return true;
    });
}

HRESULT Com32::GetMeasDataRecordAt(std::int16_t sPosition, MEASUREMENTINFO* record, std::int32_t* nCallResult)
{
    if (!record) return E_POINTER;
    return Run(nCallResult, [&] {
        // The list keeps driver records and the conversion happens at each request, so reading an
        // entry twice yields two separate conversions.
        ToInfo(measurements_.At(sPosition), *record);
        return true;
    });
}

HRESULT Com32::MeasDataClear(std::int32_t* nCallResult)
{
    return Run(nCallResult, [&] {
        measurements_.Clear();
        return true;
    });
}

HRESULT Com32::MeasDataRecordAdd(MEASUREMENTINFO* record, std::int32_t* nCallResult)
{
    if (!record) return E_POINTER;
    return Run(nCallResult, [&] {
        measurements_.Add(FromInfo(*record));
        return true;
    });
}

HRESULT Com32::PutMeasData(std::int16_t sParameterId, std::int16_t sMealFactor, JX_HWND nWndProgress,
                           std::int32_t* nCallResult)
{
    return Run(nCallResult, [&] {
        DriverCall call = CallOf(CallShape::MeasurementsIn, "JX_PutMeasData", sParameterId);
        // Set on the call by hand because CallOf fills in just shape, function and item.
        call.mealFactor = sMealFactor;
        return Put(measurements_, call, nWndProgress);
    });
}

// Shared by the three pump histories, which differ in record type and function name. All are sized
// by CI_MAXRECORDS, and a positive incoming count takes the place of that value.
template <class R>
HRESULT Com32::GetHistory(HostList<R>& list, const char* function, std::int16_t* sRecordCount, JX_HWND window,
                          std::int32_t* nCallResult)
{
    if (!sRecordCount) return E_POINTER;
    return Run(nCallResult, [&] {
        Read(list, CallOf(CallShape::HistoryOut, function), CI_MAXRECORDS, sRecordCount, window, true);
        return true;
    });
}

HRESULT Com32::GetBolus(std::int16_t* sRecordCount, JX_HWND nWndProgress, std::int32_t* nCallResult)
{
    return GetHistory(boluses_, "JX_GetBolus", sRecordCount, nWndProgress, nCallResult);
}

HRESULT Com32::GetBolusRecordAt(std::int16_t sPosition, BOLUSINFO* BolusRecord, std::int32_t* nCallResult)
{
    if (!BolusRecord) return E_POINTER;
    return Run(nCallResult, [&] {
        // Works on the list from the last GetBolus and makes no driver call, so it can be used
        // after the meter has gone offline.
        ToInfo(boluses_.At(sPosition), *BolusRecord);
        return true;
    });
}

HRESULT Com32::GetTempBasal(std::int16_t* sRecordCount, JX_HWND nWndProgress, std::int32_t* nCallResult)
{
    return GetHistory(tempBasal_, "JX_GetTempBasal", sRecordCount, nWndProgress, nCallResult);
}

HRESULT Com32::GetTempBasalRecordAt(std::int16_t sPosition, TEMPBASALINFO* TempBasalRecord,
                                    std::int32_t* nCallResult)
{
    if (!TempBasalRecord) return E_POINTER;
    return Run(nCallResult, [&] {
        ToInfo(tempBasal_.At(sPosition), *TempBasalRecord);
        return true;
    });
}

HRESULT Com32::GetSqWaveBolus(std::int16_t* sRecordCount, JX_HWND nWndProgress, std::int32_t* nCallResult)
{
    // Has a list of its own, so reading temporary basal rates does not disturb it although both
    // record methods fill the same struct.
    return GetHistory(sqWaveBoluses_, "JX_GetSqWaveBolus", sRecordCount, nWndProgress, nCallResult);
}

HRESULT Com32::GetSqWaveBolusRecordAt(std::int16_t sPosition, SQWAVEBOLUSINFO* SqWaveRecord,
                                      std::int32_t* nCallResult)
{
    if (!SqWaveRecord) return E_POINTER;
    return Run(nCallResult, [&] {
        ToInfo(sqWaveBoluses_.At(sPosition), *SqWaveRecord);
        return true;
    });
}

HRESULT Com32::GetKey(std::int32_t* nKeyValue, BSTR* identification, std::int32_t* nCallResult)
{
    if (!nKeyValue || !identification) return E_POINTER;
    return Run(nCallResult, [&] {
        // GetKey goes to the helper directly and not through host_.Call, so the check for a loaded
        // driver is made here. Run turns the exception into nCallResult 1.
        if (!host_.Loaded()) {
            throw VelComConException::FunctionNotAvailable();
        }
        const DriverHelper::KeyReply reply = host_.Helper().GetKey(*nKeyValue);
        *nKeyValue = reply.value;
        // Value and identification are handed out even when the driver reports failure, so callers
        // must look at nCallResult before using them.
        Replace(identification, TextToBstr(reply.identification));
        return reply.result == 0;
    });
}

} // namespace velcom32
